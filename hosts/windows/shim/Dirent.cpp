// Folder listings over FindFirstFileW, "." and ".." included as POSIX has them.
#include <dirent.h>
#include <errno.h>

#include <cstring>

#include "hosts/windows/shim/Win32.h"

using namespace morvask::windows;

// An open listing with what it owns: the search handle and, from fdopendir, the descriptor, both
// given up when it is destroyed. opendir passes -1, which the destructor leaves alone. readdir
// hands out a pointer into entry, so the next entry overwrites a name the caller has not copied.
struct DIR {
  HANDLE find = INVALID_HANDLE_VALUE;
  int fd = -1;
  bool pending = false;  // the first entry, found by FindFirstFileW
  WIN32_FIND_DATAW found{};
  dirent entry{};
  ~DIR() {
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
    if (fd >= 0) _close(fd);
  }
};

namespace {

DIR* Listing(std::wstring folder, int fd) {
  auto dir = std::make_unique<DIR>();
  dir->fd = fd;
  if (folder.empty()) return nullptr;
  if (!folder.ends_with(L'\\')) folder += L'\\';
  dir->find = FindFirstFileW((folder + L"*").c_str(), &dir->found);
  if (dir->find == INVALID_HANDLE_VALUE) {
    dir->fd = -1;  // the caller keeps it on failure
    FailWithLastError();
    return nullptr;
  }
  // FindFirstFileW has already read an entry into found; the first readdir hands that one out
  // before it asks FindNextFileW for more.
  dir->pending = true;
  return dir.release();
}

}  // namespace

DIR* opendir(const char* path) {
  return Listing(Resolve(AT_FDCWD, path), -1);
}

DIR* fdopendir(int fd) {
  return Listing(Resolve(fd, "."), fd);
}

dirent* readdir(DIR* dir) {
  if (!dir->pending && !FindNextFileW(dir->find, &dir->found)) return nullptr;
  dir->pending = false;
  const std::string name = Utf8(dir->found.cFileName);
  const size_t n = std::min(name.size(), sizeof dir->entry.d_name - 1);
  std::memcpy(dir->entry.d_name, name.data(), n);
  dir->entry.d_name[n] = '\0';
  const DWORD a = dir->found.dwFileAttributes;
  // A link to a folder carries both attributes, so the reparse test comes first and gives DT_LNK,
  // not DT_DIR.
  dir->entry.d_type = (a & FILE_ATTRIBUTE_REPARSE_POINT) ? DT_LNK
                      : (a & FILE_ATTRIBUTE_DIRECTORY)   ? DT_DIR
                                                         : DT_REG;
  return &dir->entry;
}

int closedir(DIR* dir) {
  std::unique_ptr<DIR> owned(dir);
  return 0;
}
