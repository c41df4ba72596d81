#include "archive/NameIndex.h"

#include <cstring>

#include "text/TextList.h"

namespace morvask {
namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// ASCII letters to lower case in eight bytes at once; the word must hold no
// byte of 128 or above (double-byte text takes the slow path).
uint64_t LowerAscii8(uint64_t x) {
  uint64_t atLeastA = x + (0x80 - 'A') * kOnes;
  uint64_t aboveZ = x + (0x80 - 'Z' - 1) * kOnes;
  uint64_t upper = atLeastA & ~aboveZ & kHighBits;
  return x | (upper >> 2);
}

uint64_t Mix(uint64_t h, uint64_t word) {
  h = (h ^ word) * 0x9E3779B97F4A7C15ull;
  return (h << 29) | (h >> 35);
}

// Every input bit must reach the low bits, which pick the slot.
uint64_t Finish(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

uint64_t LoadTail(const char* p, size_t n) {
  uint64_t w = 0;
  std::memcpy(&w, p, n);
  return w;
}

// The folded text's bytes, hashed as they stand (folding lowers ASCII too).
uint64_t KeyHashFolded(std::string_view text) {
  const std::string folded = FoldCase(text);
  uint64_t h = folded.size();
  size_t i = 0;
  for (; i + 8 <= folded.size(); i += 8) h = Mix(h, LoadTail(folded.data() + i, 8));
  if (i < folded.size()) h = Mix(h, LoadTail(folded.data() + i, folded.size() - i));
  return Finish(h);
}

// Hash of the text with letter case folded. Pure ASCII folds eight bytes at
// a time; double-byte text is folded character by character first.
uint64_t KeyHash(std::string_view text) {
  uint64_t h = text.size();
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t w = LoadTail(text.data() + i, 8);
    if (w & kHighBits) return KeyHashFolded(text);
    h = Mix(h, LowerAscii8(w));
  }
  if (i < text.size()) {
    uint64_t w = LoadTail(text.data() + i, text.size() - i);
    if (w & kHighBits) return KeyHashFolded(text);
    h = Mix(h, LowerAscii8(w));
  }
  return Finish(h);
}

}  // namespace

std::string_view DirectoryKey(std::string_view name) {
  auto eq = name.find('=');
  return eq == std::string_view::npos ? name : name.substr(0, eq);
}

void NameIndex::Build(const std::vector<LlaEntry>& entries) {
  size_t capacity = 16;
  while (capacity < entries.size() * 2) capacity *= 2;
  slots_.assign(capacity, 0);
  mask_ = capacity - 1;
  // Hashes first, in one sequential pass, so the slot of an entry a few
  // places ahead can be fetched while this one is placed: the placing is
  // bound by memory latency, not by work.
  std::vector<uint64_t> hashes(entries.size());
  for (size_t k = 0; k < entries.size(); ++k) hashes[k] = KeyHash(DirectoryKey(entries[k].name));
  constexpr size_t kAhead = 16;
  for (size_t k = 0; k < entries.size(); ++k) {
    if (k + kAhead < entries.size()) __builtin_prefetch(&slots_[hashes[k + kAhead] & mask_], 1);
    std::string_view key = DirectoryKey(entries[k].name);
    for (uint64_t slot = hashes[k] & mask_;; slot = (slot + 1) & mask_) {
      uint32_t held = slots_[slot];
      if (held == 0) {
        slots_[slot] = static_cast<uint32_t>(k + 1);
        break;
      }
      // An earlier entry with the same key keeps the slot: first match wins.
      if (hashes[held - 1] == hashes[k] &&
          SameTextIgnoringCase(DirectoryKey(entries[held - 1].name), key))
        break;
    }
  }
}

int32_t NameIndex::FirstMatch(const std::vector<LlaEntry>& entries, std::string_view name) const {
  if (slots_.empty()) return -1;
  for (uint64_t slot = KeyHash(name) & mask_;; slot = (slot + 1) & mask_) {
    uint32_t held = slots_[slot];
    if (held == 0) return -1;
    const LlaEntry& entry = entries[held - 1];
    if (SameTextIgnoringCase(DirectoryKey(entry.name), name)) {
      // A name holding "=" answers its key with a value that is no number.
      return entry.name.size() == DirectoryKey(entry.name).size() ? static_cast<int32_t>(held - 1)
                                                                  : -1;
    }
  }
}

}  // namespace morvask
