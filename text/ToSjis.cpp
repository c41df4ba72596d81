#include "text/ToSjis.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace morvask {
namespace {

// The UTF-8 sequence at the front of s, decoded to its code point strictly:
// length 0 when its bytes are no character (a stray or missing continuation
// byte, an overlong form, a surrogate, past U+10FFFF); cutOff when s ends
// inside a sequence that could still be whole.
struct Decoded {
  size_t length = 0;
  bool cutOff = false;
};

// The length a lead byte announces; 0 for a byte that leads nothing.
size_t SequenceLength(char lead) {
  const auto b = static_cast<unsigned char>(lead);
  return b < 0x80             ? 1
         : (b & 0xE0) == 0xC0 ? 2
         : (b & 0xF0) == 0xE0 ? 3
         : (b & 0xF8) == 0xF0 ? 4
                              : 0;
}

Decoded DecodeOne(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return {1};
  const size_t n = SequenceLength(s[0]);
  if (n == 0) return {};
  char32_t code = b0 & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    if (i >= s.size()) return {0, true};
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return {};
    code = code << 6 | (b & 0x3F);
    // The second byte already tells an overlong or out-of-range form.
    if (i == 1 && ((n == 3 && code < 0x20) || (n == 4 && (code < 0x10 || code > 0x10F)) ||
                   (n == 3 && code >= 0x360 && code < 0x380)))
      return {};
  }
  if (n == 2 && code < 0x80) return {};
  return {n};
}

SjisRefusal Refused(size_t offset, std::string character, bool invalidUtf8 = false,
                    bool nul = false) {
  SjisRefusal refusal;
  refusal.offset = offset;
  refusal.character = std::move(character);
  refusal.invalidUtf8 = invalidUtf8;
  refusal.nul = nul;
  return refusal;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += {kHex[b >> 4], kHex[b & 15]};
  }
  return out;
}

using Iconv = std::unique_ptr<std::remove_pointer_t<iconv_t>, int (*)(iconv_t)>;

Iconv OpenToCp932() {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error("iconv cannot convert UTF-8 to CP932");
  return Iconv(cd, iconv_close);
}

// Converts text that is whole UTF-8 with no NUL; the offset of the first
// character Shift-JIS cannot hold, or nullopt.
std::optional<size_t> Convert(std::string_view utf8, std::string& out) {
  if (utf8.empty()) return std::nullopt;
  Iconv cd = OpenToCp932();
  const size_t start = out.size();
  // Two bytes of Shift-JIS at most for each character, which takes at least
  // one byte of UTF-8.
  out.resize(start + utf8.size() * 2);
  std::string in(utf8);  // iconv wants a non-const input pointer
  char* inp = in.data();
  size_t inLeft = in.size();
  char* outp = out.data() + start;
  size_t outLeft = utf8.size() * 2;
  const size_t done = iconv(cd.get(), &inp, &inLeft, &outp, &outLeft);
  out.resize(out.size() - outLeft);
  if (done != static_cast<size_t>(-1)) return std::nullopt;
  return static_cast<size_t>(inp - in.data());
}

}  // namespace

std::string CodePointName(std::string_view character) {
  if (character.empty()) return {};
  const auto b = static_cast<unsigned char>(character[0]);
  const size_t n = SequenceLength(character[0]);
  char32_t c = n <= 1 ? b : b & (0x7F >> n);
  for (size_t i = 1; i < n && i < character.size(); ++i)
    c = (c << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

std::string RefusalText(const SjisRefusal& refusal) {
  if (refusal.nul) return "a NUL byte, which no text may hold";
  if (refusal.invalidUtf8)
    return refusal.character.empty()
               ? "not UTF-8: the text ends inside a character"
               : "not UTF-8: the bytes " + Hex(refusal.character) + " are no character";
  return "\"" + refusal.character + "\" cannot be written in Shift-JIS";
}

// The bytes of whole characters at the front of carry_, up to a NUL or bytes
// that are no UTF-8 (refused) or a character cut off at the end (refused
// only when final: nothing more will come).
size_t SjisStream::Scan(bool final, std::optional<SjisRefusal>& refusal) const {
  const std::string_view text = carry_;
  size_t whole = 0;
  while (whole < text.size()) {
    if (text[whole] == '\0') {
      refusal = Refused(offset_ + whole, {}, false, true);
      break;
    }
    const Decoded d = DecodeOne(text.substr(whole));
    if (d.length > 0) {
      whole += d.length;
      continue;
    }
    // The bad bytes: the lead and the continuation bytes that follow it, as
    // many as it asks for; more may be on their way.
    const size_t wanted = std::max<size_t>(1, SequenceLength(text[whole]));
    size_t end = whole + 1;
    while (end < text.size() && end - whole < wanted &&
           (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
      ++end;
    if (!final && end == text.size() && end - whole < wanted) break;
    if (d.cutOff)
      refusal = Refused(offset_ + whole, {}, true);
    else
      refusal = Refused(offset_ + whole, std::string(text.substr(whole, end - whole)), true);
    break;
  }
  return whole;
}

bool SjisStream::DropByteOrderMark() {
  if (markSettled_) return true;
  if (carry_.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(carry_)) return false;
  markSettled_ = true;
  if (carry_.starts_with(kByteOrderMark)) {
    carry_.erase(0, kByteOrderMark.size());
    offset_ = kByteOrderMark.size();
  }
  return true;
}

std::optional<SjisRefusal> SjisStream::Feed(std::string_view piece, std::string& out) {
  carry_.append(piece);
  if (!DropByteOrderMark()) return std::nullopt;
  std::optional<SjisRefusal> refusal;
  const size_t whole = Scan(false, refusal);
  const std::string_view text = carry_;
  if (auto at = Convert(text.substr(0, whole), out)) {
    const size_t n = DecodeOne(text.substr(*at)).length;
    return Placed(Refused(offset_ + *at, std::string(text.substr(*at, n))));
  }
  if (refusal) return Placed(refusal);
  place_.Advance(text.substr(0, whole));
  offset_ += whole;
  carry_.erase(0, whole);
  return std::nullopt;
}

std::optional<SjisRefusal> SjisStream::Finish() const {
  std::optional<SjisRefusal> refusal;
  Scan(true, refusal);
  return Placed(refusal);
}

std::optional<SjisRefusal> SjisStream::Placed(std::optional<SjisRefusal> refusal) const {
  if (!refusal) return refusal;
  PlaceCounter counter = place_;
  counter.Advance(std::string_view(carry_).substr(0, refusal->offset - offset_));
  refusal->place = counter.Place();
  return refusal;
}

std::variant<std::string, SjisRefusal> Utf8ToSjis(std::string_view utf8) {
  SjisStream stream;
  std::string out;
  out.reserve(utf8.size());
  if (auto refusal = stream.Feed(utf8, out)) return *refusal;
  if (auto refusal = stream.Finish()) return *refusal;
  return out;
}

void PlaceCounter::Advance(std::string_view bytes) {
  for (const char c : bytes) {
    if (c == '\n' && afterCr_) {
      afterCr_ = false;  // the CR before it ended the line
    } else if (c == '\n' || c == '\r') {
      ++place_.line;
      place_.column = 1;
      afterCr_ = c == '\r';
    } else {
      afterCr_ = false;
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++place_.column;
    }
  }
}

TextPlace PlaceOf(std::string_view utf8, size_t offset) {
  const size_t start = utf8.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  PlaceCounter counter;
  if (offset > start) counter.Advance(utf8.substr(start, std::min(offset, utf8.size()) - start));
  return counter.Place();
}

}  // namespace morvask
