// UTF-8 paths to wide ones, folders of descriptors, errors.
#include <errno.h>

#include <vector>

#include "hosts/windows/shim/Win32.h"

namespace morvask::windows {
namespace {

// "C:notes.txt" counts as absolute too: a drive of its own cannot be put under another folder.
bool IsAbsolute(std::string_view path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  return path.size() >= 2 && path[1] == ':';
}

// A final path without the "\\?\" the system puts before it, which would
// keep "." and "/" from being read as they are in other paths.
std::wstring Plain(std::wstring path) {
  // The UNC form must be tested first, as it also begins with the shorter prefix.
  // \\?\UNC\server\share becomes \\server\share, while \\?\C:\a becomes C:\a.
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\" + path.substr(7);
  if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  return path;
}

std::wstring FinalWidePath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    // On success n leaves out the terminating zero; when the buffer is too small n is the size
    // needed, so the loop grows it and asks again. On failure the last error is left for Resolve
    // to turn into errno.
    if (n < path.size()) {
      path.resize(n);
      return Plain(std::move(path));
    }
    path.resize(n + 1);
  }
}

}  // namespace

std::wstring Wide(std::string_view utf8) {
  // Windows refuses a length of 0, so empty text is answered here. Otherwise the first call
  // measures and the second fills; the length is given, so no terminating zero is needed or
  // counted.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::string FinalPath(int fd) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::string path = Utf8(FinalWidePath(handle));
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return ".";
    // When the path does not fit, the call cuts it and returns the buffer's full size, so just a
    // smaller n proves the path whole. Otherwise the buffer is doubled.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  // The last separator is left off: C:\Games\play.exe gives C:\Games, and callers add their own.
  return Utf8(path.substr(0, path.find_last_of(L"\\/")));
}

HANDLE HandleOf(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) errno = EBADF;
  return handle;
}

// With the folder open on C:\data, "a/b" gives C:\data\a\b. The folder's path is asked from its
// handle at each call, so a folder renamed since it was opened is still found.
std::wstring Resolve(int folder, const char* path) {
  std::wstring wide = Wide(path);
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  if (folder == AT_FDCWD || IsAbsolute(path)) return wide;
  const HANDLE handle = HandleOf(folder);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::wstring base = FinalWidePath(handle);
  if (base.empty()) {
    FailWithLastError();
    return {};
  }
  // A drive's root, such as C:\, already ends in a separator.
  if (!base.ends_with(L'\\')) base += L'\\';
  return base + wide;
}

// Reads the thread's last error, so it must run before another Windows call can replace it. Errors
// not listed become EIO.
int ErrnoOfLastError() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    // A file being deleted keeps its name until its last handle closes; to callers it is already
    // gone.
    case ERROR_DELETE_PENDING:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return EOPNOTSUPP;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    default:
      return EIO;
  }
}

int FailWithLastError() {
  return Fail(ErrnoOfLastError());
}

// The -1 lets a call set errno and return in one statement.
int Fail(int error) {
  errno = error;
  return -1;
}

}  // namespace morvask::windows
