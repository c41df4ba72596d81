#include "text/ToSjis.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace morvask {
namespace {

// The length of the UTF-8 sequence starting with lead byte b; 0 when b
// cannot start one.
size_t SequenceLength(unsigned char b) {
  return b < 0x80             ? 1
         : (b & 0xE0) == 0xC0 ? 2
         : (b & 0xF0) == 0xE0 ? 3
         : (b & 0xF8) == 0xF0 ? 4
                              : 0;
}

std::string CharacterAt(std::string_view utf8, size_t offset) {
  const size_t n = SequenceLength(static_cast<unsigned char>(utf8[offset]));
  if (n == 0 || offset + n > utf8.size()) return {};
  return std::string(utf8.substr(offset, n));
}

std::variant<std::string, SjisRefusal> Convert(std::string_view utf8);

}  // namespace

std::variant<std::string, SjisRefusal> Utf8ToSjis(std::string_view utf8) {
  // Editors on Windows start a UTF-8 file with a byte-order mark; it marks
  // the encoding and is no text. Offsets still count from the first byte.
  const size_t bom = utf8.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  auto result = Convert(utf8.substr(bom));
  if (auto* refusal = std::get_if<SjisRefusal>(&result)) refusal->offset += bom;
  return result;
}

std::string CodePointName(std::string_view character) {
  if (character.empty()) return {};
  const auto b = static_cast<unsigned char>(character[0]);
  const size_t n = SequenceLength(b);
  char32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
  for (size_t i = 1; i < n && i < character.size(); ++i)
    c = (c << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

namespace {

std::variant<std::string, SjisRefusal> Convert(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error("iconv cannot convert UTF-8 to CP932");
  // Two bytes of Shift-JIS at most for each character, which takes at
  // least one byte of UTF-8.
  std::string out(utf8.size() * 2 + 1, '\0');
  std::string in(utf8);  // iconv wants a non-const input pointer
  char* inp = in.data();
  size_t inLeft = in.size();
  char* outp = out.data();
  size_t outLeft = out.size();
  const size_t done = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  const int why = errno;
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) {
    SjisRefusal refusal;
    refusal.offset = static_cast<size_t>(inp - in.data());
    refusal.character = CharacterAt(utf8, refusal.offset);
    // A character iconv cannot carry over comes as EILSEQ too: only one that
    // is not UTF-8 at all is invalid.
    refusal.invalidUtf8 = why == EINVAL || refusal.character.empty() ||
                          (why == EILSEQ && refusal.character.size() == 1 &&
                           static_cast<unsigned char>(refusal.character[0]) >= 0x80);
    return refusal;
  }
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

TextPlace PlaceOf(std::string_view utf8, size_t offset) {
  TextPlace place;
  const size_t start = utf8.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  for (size_t i = start; i < offset && i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == '\n' || (c == '\r' && (i + 1 >= utf8.size() || utf8[i + 1] != '\n'))) {
      ++place.line;
      place.column = 1;
    } else if (c != '\r' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++place.column;
    }
  }
  return place;
}

}  // namespace morvask
