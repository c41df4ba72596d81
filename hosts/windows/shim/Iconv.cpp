/*
 * Converts text between CP932 and Unicode one character at a time, behind the iconv interface.
 * iconv_open turns the pair of names into a Mode and hands it out as the descriptor itself, so
 * nothing is allocated. iconv then takes a Step for each character, from FromCp932 or FromUtf8,
 * and moves the caller's pointers only once the whole character has been written. After an error
 * they therefore stand at the character that stopped it.
 */
#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "hosts/web/shim/Cp932.h"
#include "hosts/windows/shim/Cp932Encode.h"

namespace {

// Starts at 1 so that no mode makes a null descriptor; none can equal the -1 of a failed
// iconv_open either.
enum Mode : uintptr_t { kToUtf8 = 1, kToUtf32 = 2, kToCp932 = 3 };

// Returns the number of bytes written, 4 at most, which is the room Step has. U+3042 in UTF-8
// becomes E3 81 82.
int EncodeUtf(Mode mode, char32_t c, char* out) {
  if (mode == kToUtf32) {
    std::memcpy(out, &c, 4);  // Windows is little-endian
    return 4;
  }
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | c >> 6);
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | c >> 12);  // CP932 stays in the BMP
  out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
  out[2] = static_cast<char>(0x80 | (c & 0x3F));
  return 3;
}

struct Step {
  int error = 0;  // EILSEQ, EINVAL, or 0 with the bytes below
  int used = 0;
  char bytes[4] = {};
  int n = 0;
};

Step FromCp932(Mode mode, const unsigned char* p, size_t left) {
  const auto decoded = morvask::web::DecodeCp932(p, left);
  // EINVAL tells the caller that more input may complete the character, EILSEQ that it never will.
  if (decoded.kind != morvask::web::Decoded::kChar)
    return {decoded.kind == morvask::web::Decoded::kIncomplete ? EINVAL : EILSEQ};
  Step step;
  step.used = decoded.bytes;
  step.n = EncodeUtf(mode, decoded.c, step.bytes);
  return step;
}

// One UTF-8 character as glibc reads it: overlong forms, surrogates and
// anything above U+10FFFF are invalid; a sequence cut off at the end is
// incomplete.
Step FromUtf8(const unsigned char* p, size_t left) {
  const unsigned char b = p[0];
  const int n = b < 0x80             ? 1
                : (b & 0xE0) == 0xC0 ? 2
                : (b & 0xF0) == 0xE0 ? 3
                : (b & 0xF8) == 0xF0 ? 4
                                     : 0;
  if (n == 0) return {EILSEQ};
  // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  char32_t c = n == 1 ? b : b & (0x7F >> n);
  for (int i = 1; i < n; ++i) {
    // The length is checked before p[i] is read. A wrong byte met before the cut still gives
    // EILSEQ.
    if (static_cast<size_t>(i) >= left) return {EINVAL};
    if ((p[i] & 0xC0) != 0x80) return {EILSEQ};
    c = c << 6 | (p[i] & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // kLeast holds the smallest character each length may carry: C0 80 decodes to 0, below 0x80, and
  // is refused as overlong.
  if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return {EILSEQ};
  using morvask::windows::kCp932Encode;
  const uint32_t* end = kCp932Encode + morvask::windows::kCp932EncodeSize;
  // Entries are sorted, with the character in the high half and its CP932 bytes in the low:
  // 0x304282A0 would mean U+3042 as 82 A0.
  const uint32_t* found = std::lower_bound(kCp932Encode, end, static_cast<uint32_t>(c) << 16);
  // Above 0xFFFF the shift drops the top bits, so U+10041 would be looked up as U+0041; the first
  // test refuses it.
  if (c > 0xFFFF || found == end || *found >> 16 != c) return {EILSEQ};
  Step step;
  step.used = n;
  const unsigned bytes = *found & 0xFFFF;
  if (bytes < 0x100) {
    step.bytes[0] = static_cast<char>(bytes);
    step.n = 1;
  } else {
    step.bytes[0] = static_cast<char>(bytes >> 8);
    step.bytes[1] = static_cast<char>(bytes & 0xFF);
    step.n = 2;
  }
  return step;
}

// Names must match exactly, case included; a suffix such as "//TRANSLIT" is refused.
std::optional<Mode> ModeOf(std::string_view to, std::string_view from) {
  if (from == "CP932" && to == "UTF-8") return kToUtf8;
  if (from == "CP932" && to == "UTF-32LE") return kToUtf32;
  if (from == "UTF-8" && to == "CP932") return kToCp932;
  return std::nullopt;
}

}  // namespace

extern "C" {

iconv_t iconv_open(const char* to, const char* from) {
  if (auto mode = ModeOf(to, from)) return reinterpret_cast<iconv_t>(uintptr_t{*mode});
  errno = EINVAL;
  return reinterpret_cast<iconv_t>(-1);
}

size_t iconv(iconv_t cd, char** in, size_t* inLeft, char** out, size_t* outLeft) {
  if (!in || !*in) return 0;  // a reset: there is no shift state
  const auto mode = static_cast<Mode>(reinterpret_cast<uintptr_t>(cd));
  while (*inLeft > 0) {
    const auto* p = reinterpret_cast<const unsigned char*>(*in);
    const Step step = mode == kToCp932 ? FromUtf8(p, *inLeft) : FromCp932(mode, p, *inLeft);
    if (step.error) {
      errno = step.error;
      return static_cast<size_t>(-1);
    }
    if (*outLeft < static_cast<size_t>(step.n)) {
      errno = E2BIG;
      return static_cast<size_t>(-1);
    }
    std::memcpy(*out, step.bytes, step.n);
    *out += step.n;
    *outLeft -= step.n;
    *in += step.used;
    *inLeft -= step.used;
  }
  return 0;
}

int iconv_close(iconv_t) {
  return 0;
}

}  // extern "C"
