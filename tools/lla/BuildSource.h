#pragma once
// What `lla build` reads of an author's SRC folder: the files of archive/,
// music/ and sound/, never through a link (a link may lead out of SRC, or
// round in a loop: it is skipped with a warning, as `lla pack` does), and
// the texts made Shift-JIS a piece at a time, whatever their size.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UniqueFd.h"

namespace morvask::lla {

// Why a build stops: the whole message after "lla: ".
struct BuildError {
  std::string text;
};

class BuildSource {
 public:
  // Opens SRC; raises BuildError when it cannot be.
  explicit BuildSource(const std::string& src);

  // The regular files directly in SRC/folder (archive, music or sound), in
  // byte order of their names; none when the folder is not there.
  std::vector<std::string> Files(const std::string& folder) const;
  // A file of Files(folder), open for reading; raises BuildError.
  UniqueFd Open(const std::string& folder, const std::string& name) const;
  // A whole file's bytes (note lists, which are small).
  std::string Read(const std::string& folder, const std::string& name) const;
  // SRC/folder/name as the author knows it.
  std::string PathOf(const std::string& folder, const std::string& name) const;

  // The UTF-8 text of a file made Shift-JIS, handed to put a piece at a
  // time; raises BuildError at the first character it cannot carry over,
  // with FILE:LINE:COLUMN.
  using Sink = std::function<void(std::string_view)>;
  void ConvertText(const std::string& folder, const std::string& name, const Sink& put) const;
  // A file's name as an archive entry's (Shift-JIS), or BuildError naming the file.
  std::string EntryName(const std::string& folder, const std::string& name) const;

 private:
  UniqueFd Folder(const std::string& folder) const;

  std::string path_;
  UniqueFd src_;
};

}  // namespace morvask::lla
