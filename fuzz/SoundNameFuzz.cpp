// Sound names of any bytes, as "Bgm" and "Se" give them, resolved in a data
// folder that holds files, folders, links that stay inside and links that
// lead out, a FIFO and Shift-JIS names: whatever opens is a regular file
// inside the folder, and nothing ever waits on the FIFO.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/DataFile.h"

namespace {

namespace fs = std::filesystem;

void Require(bool condition) {
  if (!condition) std::abort();
}

// The folder of every run, made once and removed when the fuzzer ends.
class Folders {
 public:
  Folders() {
    fs::create_directories(data_ / "Sound" / "Deep");
    fs::create_directories(root_ / "outside");
    Write(root_ / "outside" / "secret.wav");
    Write(data_ / "field.mid");
    Write(data_ / "Sound" / "door.wav");
    Write(data_ / "Sound" / "Deep" / "inn.wav");
    Write(data_ / "\x83\x5c.wav");      // Shift-JIS "ソ", whose trail byte is "\"
    Write(data_ / "\xe3\x83\x86.wav");  // "テ" as UTF-8
    fs::create_symlink("../outside/secret.wav", data_ / "out.wav");
    fs::create_symlink(root_ / "outside", data_ / "Away");
    fs::create_symlink("..", data_ / "Sound" / "Up");
    fs::create_symlink("../..", data_ / "Sound" / "Top");
    fs::create_symlink("Sound/door.wav", data_ / "in.wav");
    fs::create_symlink("/dev/zero", data_ / "zero.wav");
    ::mkfifo((data_ / "pipe.wav").c_str(), 0600);
    folder_ = ::open(data_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    inside_ = fs::canonical(data_).string() + "/";
  }
  ~Folders() {
    ::close(folder_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  int Folder() const { return folder_; }
  const std::string& Inside() const { return inside_; }

 private:
  static void Write(const fs::path& path) { std::ofstream(path) << "sound"; }
  fs::path root_ =
      fs::temp_directory_path() / ("morvask-soundname-fuzz-" + std::to_string(::getpid()));
  fs::path data_ = root_ / "data";
  int folder_ = -1;
  std::string inside_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvask;
  static const Folders folders;
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  UniqueFd file = OpenDataFileAt(folders.Folder(), name);
  if (!file) return 0;
  struct stat st {};
  Require(::fstat(file.Get(), &st) == 0 && S_ISREG(st.st_mode));
  std::error_code ec;
  const std::string reached =
      fs::read_symlink("/proc/self/fd/" + std::to_string(file.Get()), ec).string();
  Require(!ec && reached.starts_with(folders.Inside()));
  return 0;
}
