#include "text/KeyIndex.h"

#include <string>

namespace morvask::folded_hash {
namespace {

// Folded bytes sixteen at a time; fold is applied to every word read.
template <class Fold>
uint64_t HashBytes(const char* p, size_t length, Fold fold) {
  uint64_t h = 0;
  size_t i = 0;
  for (; length - i > 16; i += 16)
    h = Mum(fold(LoadWord(p + i, 8)) ^ kWordKey ^ h, fold(LoadWord(p + i + 8, 8)) ^ kMultiplier);
  const size_t rest = length - i;
  const uint64_t a = fold(LoadWord(p + i, std::min<size_t>(8, rest)));
  const uint64_t b = rest > 8 ? fold(LoadWord(p + i + 8, rest - 8)) : 0;
  return Last(a, b, h, length);
}

// The one definition of the hash: the folded text's bytes. The ASCII paths
// give the same, folding eight bytes at once.
uint64_t HashFolded(std::string_view text) {
  const std::string folded = FoldCase(text);
  return HashBytes(folded.data(), folded.size(), [](uint64_t w) { return w; });
}

bool AllAscii(std::string_view text) {
  for (size_t i = 0; i < text.size(); i += 8)
    if (LoadWord(text.data() + i, std::min<size_t>(8, text.size() - i)) & kHighBits) return false;
  return true;
}

}  // namespace

uint64_t SlowHash(std::string_view text) {
  if (!AllAscii(text)) return HashFolded(text);
  return HashBytes(text.data(), text.size(), LowerAscii);
}

uint64_t SlowKeyHash(std::string_view text, size_t& keyLength, bool& hasEquals) {
  const size_t equals = text.find('=');
  hasEquals = equals != std::string_view::npos;
  keyLength = hasEquals ? equals : text.size();
  return SlowHash(text.substr(0, keyLength));
}

}  // namespace morvask::folded_hash
