#pragma once
// The conversions the game makes, CP932 to UTF-8 or UTF-32LE and UTF-8 to
// CP932, for Windows, whose C library has no iconv. The same answers and
// errors as glibc's: the tables are glibc's, written out by the desktop build.
#include <cstddef>

using iconv_t = void*;

extern "C" {
iconv_t iconv_open(const char* to, const char* from);
size_t iconv(iconv_t cd, char** in, size_t* inLeft, char** out, size_t* outLeft);
int iconv_close(iconv_t cd);
}
