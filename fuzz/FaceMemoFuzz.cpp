// The face note of any bytes: read or ignored as a bad note, never an answer
// that is no regular file, and rewritten whole after a new answer.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/FaceMemo.h"

namespace {

namespace fs = std::filesystem;

void Require(bool condition) {
  if (!condition) std::abort();
}

class Folder {
 public:
  // The remembered answer names this face, so it has to exist as a regular file for the last
  // lookup to return it.
  Folder() {
    fs::create_directories(path_);
    std::ofstream(Face()) << "a face";
    std::ofstream(Config()) << "<fontconfig/>";
  }
  // The error code overload keeps a failed removal from throwing out of the destructor.
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string Memo() const { return (path_ / "faces").string(); }
  std::string Face() const { return (path_ / "face.ttf").string(); }
  std::string Config() const { return (path_ / "fonts.conf").string(); }

 private:
  // The process id keeps fuzzers running side by side out of each other's folder.
  fs::path path_ =
      fs::temp_directory_path() / ("morvask-facememo-fuzz-" + std::to_string(::getpid()));
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvask;
  static const Folder folder;
  // Truncating drops what the previous run remembered, so each input starts from its own bytes.
  std::ofstream(folder.Memo(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  FaceMemo memo(folder.Memo(), {folder.Config()});
  for (const char* pattern : {"IPAPGothic", "IPAGothic", "DejaVu Sans:bold", ""})
    if (auto face = memo.Find(pattern)) Require(fs::is_regular_file(face->file));
  memo.Remember("IPAPGothic", {folder.Face(), static_cast<int>(size % 3)});
  // A second memo on the same paths has to find the answer, which shows it reached the file. A
  // 5-byte input expects index 2.
  Require(FaceMemo(folder.Memo(), {folder.Config()}).Find("IPAPGothic") ==
          (FoundFace{folder.Face(), static_cast<int>(size % 3)}));
  return 0;
}
