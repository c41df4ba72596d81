#pragma once
// What the POSIX calls for Windows share: paths, handles and errors.
#include <windows.h>

#include <string>
#include <string_view>

namespace morvask::windows {

// errno for the thread's last Windows error.
int ErrnoOfLastError();
// Sets errno from the last Windows error and returns -1.
int FailWithLastError();
// Sets errno and returns -1.
int Fail(int error);

// The wide path a POSIX call names: path as it is when absolute, or when
// folder is AT_FDCWD; else under the folder open as descriptor folder.
// Empty, with errno set, when the folder cannot be told.
std::wstring Resolve(int folder, const char* path);

// The descriptor's handle, or INVALID_HANDLE_VALUE with errno EBADF.
HANDLE HandleOf(int fd);

// Fills st from an open handle; fails like fstat.
int StatHandle(HANDLE handle, struct ::stat* st);

}  // namespace morvask::windows
