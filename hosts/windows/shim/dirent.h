#pragma once
// Folder listings for Windows with UTF-8 names, in place of MinGW's, whose
// names are in the ANSI code page.
#include <memory>

struct dirent {
  unsigned char d_type;
  char d_name[260 * 3 + 1];  // a file name of the system's at most, as UTF-8
};

struct DIR;

DIR* opendir(const char* path);
// Takes fd, which closedir closes.
DIR* fdopendir(int fd);
dirent* readdir(DIR* dir);
int closedir(DIR* dir);

#define DT_UNKNOWN 0
#define DT_DIR 4
#define DT_REG 8
#define DT_LNK 10
