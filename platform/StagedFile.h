#pragma once
// A file written whole before it gets its name: it is made without a name in
// its folder, so a failure, or the process killed while writing, leaves
// nothing behind and never a file cut short under its final name.
#include <string>
#include <string_view>
#include <utility>

#include "platform/UniqueFd.h"

namespace morvask {

class StagedFile {
 public:
  // A new file in the open folder (kept open by the caller until published).
  // False, with the system's reason in why, when it cannot be made.
  bool Create(int folder, std::string& why);
  StagedFile() = default;
  StagedFile(StagedFile&& other) noexcept
      : folder_(other.folder_), fd_(std::move(other.fd_)), temp_(std::exchange(other.temp_, {})) {}
  StagedFile& operator=(StagedFile&&) = delete;
  ~StagedFile();

  int Fd() const { return fd_.Get(); }
  bool Write(std::string_view bytes, std::string& why);
  // Gives the file its name, which nothing may stand at yet (not even a
  // link): what stands there is not ours.
  bool PublishNew(const std::string& name, std::string& why);
  // Gives the file its name in place of what stood there, in one step.
  bool PublishOver(const std::string& name, std::string& why);

 private:
  bool LinkAs(const std::string& name);

  int folder_ = -1;
  UniqueFd fd_;
  std::string temp_;  // where the folder has no nameless files: a fresh name
};

}  // namespace morvask
