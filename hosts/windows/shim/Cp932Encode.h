#pragma once
// glibc's CP932 for each character it can write, written out by the desktop
// build (morvask-web-prep cp932-encode): (code point << 16) | bytes, by code
// point; a byte below 0x100 is a single byte.
#include <cstddef>
#include <cstdint>

namespace morvask::windows {

extern const uint32_t kCp932Encode[];
extern const size_t kCp932EncodeSize;

}  // namespace morvask::windows
