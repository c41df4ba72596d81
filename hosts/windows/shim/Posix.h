#pragma once
// The POSIX calls the game and its tools make, for Windows, forced into every
// file of the Windows build. Paths are UTF-8, as everywhere in the game, and
// reach Windows as wide characters; descriptors are the C runtime's, folders
// included (opened as handles with backup semantics), so the *at calls find
// their folder from the descriptor itself.
//
// MinGW's C runtime has some of these under the same names but with the
// ANSI code page's paths and without what POSIX adds (st_mtim, O_DIRECTORY,
// a mode for mkdir): its declarations are taken in under other names here,
// so the POSIX ones below are the only ones the game sees.
#ifdef __cplusplus

#define stat morvask_crt_stat
#define fstat morvask_crt_fstat
#define wstat morvask_crt_wstat
#define open morvask_crt_open
#define access morvask_crt_access
#define chdir morvask_crt_chdir
#define getcwd morvask_crt_getcwd
#define mkdir morvask_crt_mkdir
#define rmdir morvask_crt_rmdir
#define unlink morvask_crt_unlink
#define rename morvask_crt_rename
#define chmod morvask_crt_chmod
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>
#include <wchar.h>
#undef stat
#undef fstat
#undef wstat
#undef open
#undef access
#undef chdir
#undef getcwd
#undef mkdir
#undef rmdir
#undef unlink
#undef rename
#undef chmod

#include <stdint.h>

using nlink_t = unsigned int;

struct stat {
  uint64_t st_dev;
  uint64_t st_ino;
  mode_t st_mode;
  nlink_t st_nlink;
  int64_t st_size;
  struct timespec st_atim, st_mtim, st_ctim;
};

#ifndef S_IFLNK
#define S_IFLNK 0xA000
#endif
#ifndef S_ISLNK
#define S_ISLNK(m) (((m)&S_IFMT) == S_IFLNK)
#endif

// Flags POSIX has beyond the C runtime's, in bits it leaves free.
#define O_CLOEXEC O_NOINHERIT
#define O_NOCTTY 0
#define O_NONBLOCK 0
#define O_NOFOLLOW 0x01000000
#define O_DIRECTORY 0x02000000
#define O_PATH 0x04000000
#define O_TMPFILE (0x08000000 | O_DIRECTORY)

#define AT_FDCWD (-100)
#define AT_SYMLINK_NOFOLLOW 0x100
#define AT_REMOVEDIR 0x200
#define AT_SYMLINK_FOLLOW 0x400

#define F_GETFD 1
#define F_SETFD 2
#define F_GETFL 3
#define F_SETFL 4
#define FD_CLOEXEC 1

int open(const char* path, int flags, ...);
// A path's own characters (std::filesystem::path::c_str() on Windows).
int open(const wchar_t* path, int flags, ...);
int openat(int folder, const char* path, int flags, ...);
int fstat(int fd, struct stat* st);
int stat(const char* path, struct stat* st);
int lstat(const char* path, struct stat* st);
int fstatat(int folder, const char* path, struct stat* st, int flags);
int access(const char* path, int mode);
int faccessat(int folder, const char* path, int mode, int flags);
int chdir(const char* path);
char* getcwd(char* buffer, size_t size);
int mkdir(const char* path, mode_t mode);
int mkdirat(int folder, const char* path, mode_t mode);
int rmdir(const char* path);
int unlink(const char* path);
int unlinkat(int folder, const char* path, int flags);
int rename(const char* from, const char* to);
int renameat(int fromFolder, const char* from, int toFolder, const char* to);
int link(const char* from, const char* to);
int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags);
int symlink(const char* target, const char* path);
int mkfifo(const char* path, mode_t mode);  // Windows has none: always fails
int chmod(const char* path, mode_t mode);
int fchmod(int fd, mode_t mode);
int fsync(int fd);
int fcntl(int fd, int command, ...);
ssize_t pread(int fd, void* buffer, size_t size, off_t offset);
ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset);
ssize_t readlink(const char* path, char* buffer, size_t size);
char* mkdtemp(char* pattern);
int setenv(const char* name, const char* value, int overwrite);
int unsetenv(const char* name);

#include <string>
#include <string_view>

namespace morvask::windows {

// UTF-8 and the system's wide characters; invalid sequences become U+FFFD.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
// The full path of what fd has open, as UTF-8 with "/" between its parts
// (links and junctions resolved); empty when it cannot be told.
std::string FinalPath(int fd);
// The folder the running program's file is in, as UTF-8.
std::string ProgramFolder();

}  // namespace morvask::windows

#endif  // __cplusplus
