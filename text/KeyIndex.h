#pragma once
// Finds the first of a sequence of "key=value" texts whose key equals a name
// ignoring letter case, in one hash probe instead of a scan. It answers
// exactly what the first-match scan answers: the same folding, no trimming,
// a key ending at the first "=". Used by text lists and the archive's
// directory, which may hold a million names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/CaseFold.h"
#include "text/FoldedHash.h"

namespace morvask {

class KeyIndex {
 public:
  // What the index is built over: texts whose key ends at the first "=".
  // Texts without "=" either have no key (a text list's lines) or are all
  // key (archive names, whose directory lines always get "=index").
  enum class Unkeyed { kSkip, kWholeText };

  // Indexes texts[0 .. count), reading text k as textOf(k) (a string_view).
  template <class TextOf>
  void Build(size_t count, TextOf textOf, Unkeyed unkeyed);
  void Clear() {
    slots_.clear();
    mask_ = 0;
  }

  // The first text whose key equals key ignoring letter case, or −1.
  template <class TextOf>
  int64_t First(std::string_view key, TextOf textOf) const;

 private:
  // Entries are tag << 32 | (position + 1), 0 for an empty slot. The tag is
  // the hash's high half, so most probes that miss never touch the texts.
  static uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }
  template <class TextOf>
  void Insert(uint64_t hash, size_t k, std::string_view key, TextOf& textOf);

  std::vector<uint64_t> slots_;
  uint64_t mask_ = 0;
};

// ---- Implementation of the templates ----

template <class TextOf>
void KeyIndex::Build(size_t count, TextOf textOf, Unkeyed unkeyed) {
  size_t capacity = 16;
  while (capacity < count * 2) capacity *= 2;
  slots_.assign(capacity, 0);
  mask_ = capacity - 1;
  // The slots are placed at random, so a block's hashes come first and its
  // slots are fetched together: the wait for memory overlaps, not adds up.
  constexpr size_t kBlock = 32;
  uint64_t hashes[kBlock];
  uint32_t lengths[kBlock];
  for (size_t base = 0; base < count; base += kBlock) {
    const size_t n = std::min(kBlock, count - base);
    for (size_t i = 0; i < n; ++i) {
      size_t length = 0;
      bool hasEquals = false;
      hashes[i] = FoldedKeyHash(textOf(base + i), length, hasEquals);
      lengths[i] =
          !hasEquals && unkeyed == Unkeyed::kSkip ? UINT32_MAX : static_cast<uint32_t>(length);
      __builtin_prefetch(&slots_[hashes[i] & mask_], 1);
    }
    for (size_t i = 0; i < n; ++i)
      if (lengths[i] != UINT32_MAX)
        Insert(hashes[i], base + i, textOf(base + i).substr(0, lengths[i]), textOf);
  }
}

template <class TextOf>
void KeyIndex::Insert(uint64_t hash, size_t k, std::string_view key, TextOf& textOf) {
  const uint32_t tag = Tag(hash);
  for (uint64_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
    const uint64_t held = slots_[slot];
    if (held == 0) {
      slots_[slot] = uint64_t{tag} << 32 | (k + 1);
      return;
    }
    // An earlier text with the same key keeps the slot: the first wins.
    if (static_cast<uint32_t>(held >> 32) == tag) {
      std::string_view other = textOf(static_cast<uint32_t>(held) - 1);
      if (SameTextIgnoringCase(other.substr(0, other.find('=')), key)) return;
    }
  }
}

template <class TextOf>
int64_t KeyIndex::First(std::string_view key, TextOf textOf) const {
  if (slots_.empty()) return -1;
  const uint64_t hash = FoldedHash(key);
  const uint32_t tag = Tag(hash);
  for (uint64_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
    const uint64_t held = slots_[slot];
    if (held == 0) return -1;
    if (static_cast<uint32_t>(held >> 32) != tag) continue;
    const size_t k = static_cast<uint32_t>(held) - 1;
    std::string_view text = textOf(k);
    if (SameTextIgnoringCase(text.substr(0, text.find('=')), key)) return static_cast<int64_t>(k);
  }
}

}  // namespace morvask
