#pragma once
// Letter case as a Japanese-locale user expects it: ASCII letters and the
// double-byte Latin, Greek and Cyrillic letters have two cases; nothing else.
#include <string>
#include <string_view>

namespace morvask {

// True for a Shift-JIS lead byte (the first byte of a double-byte character).
bool IsLeadByte(unsigned char b);

// Letter case folded. Folding keeps the length, so two texts are equal
// ignoring case exactly when their foldings are equal.
std::string FoldCase(std::string_view text);
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace morvask
