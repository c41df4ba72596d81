// The POSIX file calls over the wide-character Windows ones.
#include <errno.h>

#include <cstdarg>
#include <random>

#include "hosts/windows/shim/Win32.h"

using namespace morvask::windows;

namespace {

// The result counts whole seconds, with the remaining steps turned into nanoseconds: a FILETIME of
// 116444736010000005 leaves 10000005 ticks, so 1 second and 500 ns.
struct timespec TimeOf(FILETIME t) {
  // 100 ns steps since 1601 to seconds since 1970.
  const int64_t ticks = (int64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime) - 116444736000000000;
  return {static_cast<time_t>(ticks / 10000000), static_cast<long>(ticks % 10000000 * 100)};
}

// Owns a handle the call opened only to look or act.
struct Handle {
  HANDLE h;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  // A copy would close the same handle a second time, so copying is ruled out.
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

// Sharing delete as well as read and write lets a file be renamed or removed while it is open
// here, as POSIX programs expect.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Asks for attributes alone, so a file whose contents cannot be read may still be looked at.
// Backup semantics are what let CreateFileW open a folder. Without follow, the handle is on the
// link itself and not on what it points to.
HANDLE OpenToLook(const std::wstring& path, bool follow) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                     nullptr);
}

// An empty path means that Resolve could not tell the folder and has set errno, so that errno is
// left as it is. The other calls here that return -1 on an empty path do so for the same reason.
int StatPath(const std::wstring& path, struct stat* st, bool follow) {
  if (path.empty()) return -1;
  const Handle file(OpenToLook(path, follow));
  if (file.h == INVALID_HANDLE_VALUE) return FailWithLastError();
  return StatHandle(file.h, st);
}

DWORD Access(int flags) {
  // O_PATH is tested before the access mode, because it asks for a descriptor that names the file
  // without reading or writing it.
  if (flags & O_PATH) return FILE_READ_ATTRIBUTES;
  switch (flags & O_ACCMODE) {
    case O_WRONLY:
      return GENERIC_WRITE;
    case O_RDWR:
      return GENERIC_READ | GENERIC_WRITE;
    default:
      return GENERIC_READ;
  }
}

DWORD Disposition(int flags) {
  // The order matters, as the first match wins: O_CREAT with O_EXCL must fail on an existing file
  // even when O_TRUNC is given too, so CREATE_NEW comes before CREATE_ALWAYS.
  if ((flags & O_CREAT) && (flags & O_EXCL)) return CREATE_NEW;
  if ((flags & O_CREAT) && (flags & O_TRUNC)) return CREATE_ALWAYS;
  if (flags & O_CREAT) return OPEN_ALWAYS;
  if (flags & O_TRUNC) return TRUNCATE_EXISTING;
  return OPEN_EXISTING;
}

// Opens by handle first and checks afterwards what was opened, so that the checks speak of the
// very file the descriptor will have. Until the descriptor takes the handle over, owned closes it
// on each early return.
int OpenWide(const std::wstring& path, int flags) {
  if (path.empty()) return -1;
  // O_TMPFILE contains the O_DIRECTORY bit, so the whole value is compared; a plain bit test would
  // also catch O_DIRECTORY alone.
  if ((flags & O_TMPFILE) == O_TMPFILE) return Fail(EOPNOTSUPP);  // no nameless files here
  const DWORD extra = (flags & O_NOFOLLOW) ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
  // Backup semantics let folders open too, which the *at calls need for their folder descriptors.
  // The null security attributes keep child processes from inheriting the handle, whether or not
  // O_CLOEXEC was given.
  HANDLE h = CreateFileW(path.c_str(), Access(flags), kShareAll, nullptr, Disposition(flags),
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS | extra, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FailWithLastError();
  Handle owned(h);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return FailWithLastError();
  const bool folder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  // With O_NOFOLLOW the link itself was opened, so its reparse attribute shows here and the call
  // fails as POSIX has it.
  if ((flags & O_NOFOLLOW) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return Fail(ELOOP);
  if ((flags & O_DIRECTORY) && !folder) return Fail(ENOTDIR);
  if (folder && (flags & O_ACCMODE) != O_RDONLY) return Fail(EISDIR);
  // Just the access mode and O_APPEND go on to the C runtime, the rest having been dealt with
  // above. _O_BINARY stops it from changing line ends and from taking Ctrl-Z for the end of a
  // file.
  const int fd =
      _open_osfhandle(reinterpret_cast<intptr_t>(h), (flags & (O_ACCMODE | O_APPEND)) | _O_BINARY);
  if (fd < 0) return Fail(EMFILE);
  owned.h = INVALID_HANDLE_VALUE;  // the descriptor has it now
  return fd;
}

int OpenVa(int folder, const char* path, int flags) {
  return OpenWide(Resolve(folder, path), flags);
}

int Moved(const std::wstring& from, const std::wstring& to) {
  if (from.empty() || to.empty()) return -1;
  // An existing target file is replaced, as rename requires, but an existing folder is not.
  // Copying is not allowed, so a file bound for another volume fails with EXDEV.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return FailWithLastError();
  return 0;
}

}  // namespace

namespace morvask::windows {

int StatHandle(HANDLE handle, struct stat* st) {
  *st = {};
  // Consoles and pipes have no file information to ask for, so they are answered from their type
  // alone, with the other fields zero.
  switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR:
      st->st_mode = S_IFCHR;
      return 0;
    case FILE_TYPE_PIPE:
      st->st_mode = S_IFIFO;
      return 0;
    default:
      break;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return FailWithLastError();
  const DWORD a = info.dwFileAttributes;
  // The reparse test comes before the folder one because a link to a folder has both attributes. A
  // handle opened through the link shows the target's attributes, so stat and lstat differ by how
  // StatPath opened it.
  st->st_mode = (a & FILE_ATTRIBUTE_REPARSE_POINT) ? S_IFLNK
                : (a & FILE_ATTRIBUTE_DIRECTORY)   ? S_IFDIR
                                                   : S_IFREG;
  // The read-only attribute is the one permission told: 0555 with it, 0777 without.
  st->st_mode |= (a & FILE_ATTRIBUTE_READONLY) ? 0555 : 0777;
  st->st_dev = info.dwVolumeSerialNumber;
  // The two halves make one 64-bit number: high 1 and low 2 give 0x100000002. Together with st_dev
  // it tells whether two paths name the same file.
  st->st_ino = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  st->st_nlink = info.nNumberOfLinks;
  st->st_size = static_cast<int64_t>(uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow);
  st->st_atim = TimeOf(info.ftLastAccessTime);
  st->st_mtim = TimeOf(info.ftLastWriteTime);
  st->st_ctim = st->st_mtim;  // Windows keeps no change time
  return 0;
}

}  // namespace morvask::windows

int open(const char* path, int flags, ...) {
  return OpenVa(AT_FDCWD, path, flags);
}

// Takes the path without Resolve, so a relative one is read against the process's current folder.
// The mode argument is not looked at, here or in the other opens.
int open(const wchar_t* path, int flags, ...) {
  std::wstring wide(path);
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return OpenWide(wide, flags);
}

int openat(int folder, const char* path, int flags, ...) {
  return OpenVa(folder, path, flags);
}

int fstat(int fd, struct stat* st) {
  const HANDLE h = HandleOf(fd);
  return h == INVALID_HANDLE_VALUE ? -1 : StatHandle(h, st);
}

int stat(const char* path, struct stat* st) {
  return StatPath(Resolve(AT_FDCWD, path), st, true);
}

int lstat(const char* path, struct stat* st) {
  return StatPath(Resolve(AT_FDCWD, path), st, false);
}

int fstatat(int folder, const char* path, struct stat* st, int flags) {
  return StatPath(Resolve(folder, path), st, !(flags & AT_SYMLINK_NOFOLLOW));
}

// Asks whether the path exists and, for W_OK, whether it lacks the read-only attribute. Read and
// execute requests are answered by existence alone, and access lists are not consulted.
int faccessat(int folder, const char* path, int mode, int) {
  const std::wstring wide = Resolve(folder, path);
  if (wide.empty()) return -1;
  const DWORD a = GetFileAttributesW(wide.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return FailWithLastError();
  if ((mode & W_OK) && (a & FILE_ATTRIBUTE_READONLY)) return Fail(EACCES);
  return 0;
}

int access(const char* path, int mode) {
  return faccessat(AT_FDCWD, path, mode, 0);
}

int chdir(const char* path) {
  const std::wstring wide = Resolve(AT_FDCWD, path);
  if (wide.empty() || !SetCurrentDirectoryW(wide.c_str())) return FailWithLastError();
  return 0;
}

char* getcwd(char* buffer, size_t size) {
  // Asked with no buffer, the call returns the size with the terminating zero; asked with one, it
  // returns the length without it. The resize therefore drops the zero from the string.
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring wide(n, L'\0');
  wide.resize(GetCurrentDirectoryW(n, wide.data()));
  const std::string path = Utf8(wide);
  // The size is checked after the change to UTF-8, as a path can take more bytes than it has wide
  // characters. One more is needed for the zero: a path of 10 bytes needs a buffer of 11.
  if (path.size() + 1 > size) {
    errno = ERANGE;
    return nullptr;
  }
  path.copy(buffer, path.size());
  buffer[path.size()] = '\0';
  return buffer;
}

int mkdirat(int folder, const char* path, mode_t) {
  const std::wstring wide = Resolve(folder, path);
  if (wide.empty() || !CreateDirectoryW(wide.c_str(), nullptr)) return FailWithLastError();
  return 0;
}

int mkdir(const char* path, mode_t mode) {
  return mkdirat(AT_FDCWD, path, mode);
}

int unlinkat(int folder, const char* path, int flags) {
  const std::wstring wide = Resolve(folder, path);
  if (wide.empty()) return -1;
  // Windows has separate calls for files and folders, and RemoveDirectoryW takes empty folders
  // only; one with entries left fails with ENOTEMPTY.
  const bool done =
      (flags & AT_REMOVEDIR) ? RemoveDirectoryW(wide.c_str()) : DeleteFileW(wide.c_str());
  return done ? 0 : FailWithLastError();
}

int unlink(const char* path) {
  return unlinkat(AT_FDCWD, path, 0);
}

int rmdir(const char* path) {
  return unlinkat(AT_FDCWD, path, AT_REMOVEDIR);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  return Moved(Resolve(fromFolder, from), Resolve(toFolder, to));
}

int rename(const char* from, const char* to) {
  return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int) {
  const std::wstring source = Resolve(fromFolder, from), target = Resolve(toFolder, to);
  if (source.empty() || target.empty()) return -1;
  // CreateHardLinkW takes the new name first, the reverse of link's order.
  if (!CreateHardLinkW(target.c_str(), source.c_str(), nullptr)) return FailWithLastError();
  return 0;
}

int link(const char* from, const char* to) {
  return linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int symlink(const char* target, const char* path) {
  const std::wstring wide = Resolve(AT_FDCWD, path);
  // The target is not put through Resolve: it is stored in the link as given, so a relative one
  // counts from the link's folder. Its slashes are turned because Windows does not turn those
  // inside a stored target.
  std::wstring to = Wide(target);
  for (wchar_t& c : to)
    if (c == L'/') c = L'\\';
  if (wide.empty() ||
      !CreateSymbolicLinkW(wide.c_str(), to.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
    return FailWithLastError();
  return 0;
}

int mkfifo(const char*, mode_t) {
  return Fail(EOPNOTSUPP);
}

int chmod(const char* path, mode_t mode) {
  const std::wstring wide = Resolve(AT_FDCWD, path);
  const DWORD a = wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return FailWithLastError();
  // The owner's write bit decides alone: 0644 clears the read-only attribute, 0444 sets it. The
  // other attributes are kept.
  const DWORD changed =
      (mode & 0200) ? a & ~DWORD{FILE_ATTRIBUTE_READONLY} : a | FILE_ATTRIBUTE_READONLY;
  return SetFileAttributesW(wide.c_str(), changed) ? 0 : FailWithLastError();
}

int fchmod(int fd, mode_t) {
  return HandleOf(fd) == INVALID_HANDLE_VALUE ? -1 : 0;
}

int fsync(int fd) {
  const HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  return FlushFileBuffers(h) ? 0 : FailWithLastError();
}

int fcntl(int fd, int, ...) {
  return HandleOf(fd) == INVALID_HANDLE_VALUE ? -1 : 0;
}

// At an offset, leaving the descriptor's own position where it was, as
// POSIX says: ReadFile at an offset moves it.
ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  const HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  if (offset < 0) return Fail(EINVAL);
  LARGE_INTEGER here{}, zero{};
  if (!SetFilePointerEx(h, zero, &here, FILE_CURRENT)) return FailWithLastError();
  OVERLAPPED at{};
  // The offset goes in as two 32-bit halves, so 0x100000010 becomes 0x10 and 1. Widening to
  // uint64_t first keeps the shift by 32 valid even where off_t has 32 bits.
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  DWORD got = 0;
  // At most 1 GiB is read in one call, so a caller wanting more must loop. A bare cast to DWORD
  // would turn a size of 4 GiB into 0, which looks like the end of the file.
  const DWORD want = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
  // Reading at or past the end with an offset fails with ERROR_HANDLE_EOF, where POSIX wants 0
  // bytes and success.
  const bool ok = ReadFile(h, buffer, want, &got, &at) || GetLastError() == ERROR_HANDLE_EOF;
  // Taken before the position is put back, as SetFilePointerEx may change the last error.
  const int error = ok ? 0 : ErrnoOfLastError();
  SetFilePointerEx(h, here, nullptr, FILE_BEGIN);
  return ok ? static_cast<ssize_t>(got) : Fail(error);
}

// Works as pread does: saves the position, writes at the offset, keeps the error, then restores
// the position. More than 1 GiB is written short, and the count returned tells how much went out.
ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
  const HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  if (offset < 0) return Fail(EINVAL);
  LARGE_INTEGER here{}, zero{};
  if (!SetFilePointerEx(h, zero, &here, FILE_CURRENT)) return FailWithLastError();
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  DWORD put = 0;
  const DWORD want = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
  const bool ok = WriteFile(h, buffer, want, &put, &at);
  const int error = ok ? 0 : ErrnoOfLastError();
  SetFilePointerEx(h, here, nullptr, FILE_BEGIN);
  return ok ? static_cast<ssize_t>(put) : Fail(error);
}

ssize_t readlink(const char*, char*, size_t) {
  return Fail(EINVAL);
}

// Changes pattern in place and returns it, so it must be writable and end in six X's. On failure
// those six may already hold letters.
char* mkdtemp(char* pattern) {
  std::string_view name(pattern);
  if (!name.ends_with("XXXXXX")) {
    errno = EINVAL;
    return nullptr;
  }
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  char* x = pattern + name.size() - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The array has 37 characters with its terminating zero; the remainder by 36 gives 0 to 35 and
    // so never picks the zero.
    for (int i = 0; i < 6; ++i) x[i] = kLetters[random() % 36];
    // mkdir fails on a name already taken, so success means that the folder is new. Only EEXIST is
    // worth another name; after 100 tries errno is still EEXIST.
    if (mkdir(pattern, 0700) == 0) return pattern;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

int setenv(const char* name, const char* value, int overwrite) {
  const std::wstring wide = Wide(name);
  // Without overwrite, a variable that is already set counts as success and keeps its value.
  if (!overwrite && _wgetenv(wide.c_str())) return 0;
  return _wputenv_s(wide.c_str(), Wide(value).c_str()) == 0 ? 0 : Fail(EINVAL);
}

int unsetenv(const char* name) {
  return _wputenv_s(Wide(name).c_str(), L"") == 0 ? 0 : Fail(EINVAL);
}
