// iconv for the conversions the game makes, CP932 to UTF-8 or UTF-32LE, in
// place of the C library's (which has no CP932). Errors as glibc gives them.
#include <errno.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "hosts/web/shim/Cp932.h"

namespace {

enum Target : uintptr_t { kUtf8 = 1, kUtf32 = 2 };

int Encode(Target target, char32_t c, char* out) {
  if (target == kUtf32) {
    std::memcpy(out, &c, 4);  // wasm is little-endian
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

}  // namespace

extern "C" {

iconv_t iconv_open(const char* to, const char* from) {
  const std::string_view target(to);
  if (std::string_view(from) == "CP932") {
    if (target == "UTF-8") return reinterpret_cast<iconv_t>(kUtf8);
    if (target == "UTF-32LE") return reinterpret_cast<iconv_t>(kUtf32);
  }
  errno = EINVAL;
  return reinterpret_cast<iconv_t>(-1);
}

size_t iconv(iconv_t cd, char** in, size_t* inLeft, char** out, size_t* outLeft) {
  if (!in || !*in) return 0;  // a reset: there is no shift state
  const auto target = static_cast<Target>(reinterpret_cast<uintptr_t>(cd));
  while (*inLeft > 0) {
    const auto decoded =
        morvask::web::DecodeCp932(reinterpret_cast<const unsigned char*>(*in), *inLeft);
    if (decoded.kind != morvask::web::Decoded::kChar) {
      errno = decoded.kind == morvask::web::Decoded::kIncomplete ? EINVAL : EILSEQ;
      return static_cast<size_t>(-1);
    }
    char bytes[4];
    const int n = Encode(target, decoded.c, bytes);
    if (*outLeft < static_cast<size_t>(n)) {
      errno = E2BIG;
      return static_cast<size_t>(-1);
    }
    std::memcpy(*out, bytes, n);
    *out += n;
    *outLeft -= n;
    *in += decoded.bytes;
    *inLeft -= decoded.bytes;
  }
  return 0;
}

int iconv_close(iconv_t) {
  return 0;
}

}  // extern "C"
