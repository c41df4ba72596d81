#pragma once
// CP932 (Windows Shift-JIS) decoding for the browser, whose C library knows
// Shift-JIS but not Microsoft's extensions. The tables are glibc's answers,
// written out by the desktop build, so both builds read the same text.
#include <cstddef>
#include <cstdint>

namespace morvask::web {

inline constexpr char16_t kNoChar = 0xFFFF;  // in kCp932Single: no character
inline constexpr char16_t kLead = 0xFFFE;    // in kCp932Single: starts a pair
inline constexpr int kFirstTrail = 0x40, kTrails = 0xFD - 0x40;

extern const char16_t kCp932Single[256];
// [lead − 0x80][trail − 0x40]; 0 where the pair is no character.
extern const char16_t kCp932Double[128][kTrails];

struct Decoded {
  enum Kind { kChar, kInvalid, kIncomplete } kind;
  char32_t c = 0;
  int bytes = 0;  // consumed for kChar
};

// The character at p, as glibc's iconv reads it: an unknown pair is invalid
// at its first byte; a lead byte at the end is incomplete.
Decoded DecodeCp932(const unsigned char* p, size_t left);

}  // namespace morvask::web
