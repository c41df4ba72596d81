#pragma once
// Where `lla build` writes: a fresh folder beside OUT that takes OUT's place
// only once every file is written, so OUT holds the old build or the new one
// and never a mix. A watcher process removes the folder should the build die
// (killed, out of memory), so nothing is left behind either way.
#include <sys/types.h>

#include <string>

#include "platform/UniqueFd.h"

namespace morvask::lla {

class BuildFolder {
 public:
  // Checks OUT (not inside SRC nor SRC inside it, a folder of files or
  // nothing, a link only to a folder) and makes the folder beside it;
  // raises BuildError.
  BuildFolder(const std::string& src, const std::string& out);
  // Removes the folder unless it took OUT's place, then the old OUT.
  ~BuildFolder();
  BuildFolder(const BuildFolder&) = delete;
  BuildFolder& operator=(const BuildFolder&) = delete;

  // A new file of the build, open for writing; raises BuildError.
  UniqueFd Create(const std::string& name) const;
  // Where a file of the build is written now, for writers that want a path.
  std::string WorkPath(const std::string& name) const;
  // Where it will be: OUT/name.
  std::string OutPath(const std::string& name) const;
  const std::string& Out() const { return out_; }

  // A file of the old OUT, open for reading; none when there is none.
  UniqueFd OpenOld(const std::string& name) const;
  // The old OUT's file taken into the build as it is (a hard link): a file
  // that did not change is not written again. False when it cannot be.
  bool LinkOld(const std::string& name) const;

  // Files of the old OUT that the build did not make stay in the new one;
  // then the new folder takes OUT's place in one step.
  void Commit();

 private:
  void StartWatcher();
  void CarryOver();

  std::string out_, work_;
  UniqueFd folder_;
  UniqueFd alive_;  // the watcher's pipe: its end is the build's end
  pid_t watcher_ = -1;
};

}  // namespace morvask::lla
