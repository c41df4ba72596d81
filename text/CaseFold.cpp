/*
 * Folds and compares letter case in Shift-JIS text character by character, since a trail byte can
 * have the value of an ASCII letter: in ア, 0x83 0x41, the 0x41 must not become 'a'. FoldCase and
 * SameTextIgnoringCase both step over a lead byte together with its follower and share
 * FoldDoubleByte, so they agree on which letters match.
 */
#include "text/CaseFold.h"

namespace morvask {

bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

namespace {

// Folds one double-byte character to its lower-case form, in place.
void FoldDoubleByte(unsigned char lead, unsigned char& trail) {
  if (lead == 0x82 && trail >= 0x60 && trail <= 0x79) {  // Ａ-Ｚ → ａ-ｚ
    trail = static_cast<unsigned char>(trail + 0x21);
  } else if (lead == 0x83 && trail >= 0x9F && trail <= 0xB6) {  // Α-Ω → α-ω
    trail = static_cast<unsigned char>(trail + 0x20);
  } else if (lead == 0x84 && trail >= 0x40 && trail <= 0x60) {  // А-Я → а-я (0x7F is unused)
    // А (0x40) becomes 0x70; the sixteenth letter, 0x4F, would land on 0x7F and moves to 0x80, as
    // do all after it by one, up to Я (0x60) at 0x91.
    int k = trail - 0x40;
    int lower = 0x70 + k;
    if (lower >= 0x7F) ++lower;
    trail = static_cast<unsigned char>(lower);
  }
}

}  // namespace

std::string FoldCase(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    auto b = static_cast<unsigned char>(out[i]);
    if (IsLeadByte(b) && i + 1 < out.size()) {
      auto trail = static_cast<unsigned char>(out[i + 1]);
      FoldDoubleByte(b, trail);
      out[i + 1] = static_cast<char>(trail);
      ++i;
    } else if (b >= 'A' && b <= 'Z') {
      out[i] = static_cast<char>(b + 32);
    }
  }
  return out;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y && !(IsLeadByte(x) || IsLeadByte(y))) {
      // Setting bit 0x20 lowers a letter, but '@' and '`' also differ only in that bit, so the
      // result must lie in a to z.
      if ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z') return false;
      continue;
    }
    if (IsLeadByte(x) || IsLeadByte(y)) {
      // Compare the whole character, folded; both must be lead bytes alike.
      if (x != y || i + 1 >= a.size()) return x == y && a.substr(i) == b.substr(i);
      auto tx = static_cast<unsigned char>(a[i + 1]), ty = static_cast<unsigned char>(b[i + 1]);
      FoldDoubleByte(x, tx);
      FoldDoubleByte(y, ty);
      if (tx != ty) return false;
      ++i;
    }
  }
  return true;
}

}  // namespace morvask
