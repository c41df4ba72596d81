#pragma once
// A 64-bit hash of a text with its letter case folded: texts equal ignoring
// case hash alike. Keys of up to sixteen ASCII bytes, nearly every name a
// game or an archive holds, hash inline in two loads and one multiplication.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace morvask {
namespace folded_hash {

inline constexpr uint64_t kOnes = 0x0101010101010101ull;
inline constexpr uint64_t kHighBits = 0x8080808080808080ull;
// Odd constants with bytes of 128 and above, so no word of ASCII text can
// cancel them out.
inline constexpr uint64_t kWordKey = 0xA0761D6478BD642Full;
inline constexpr uint64_t kMultiplier = 0xE7037ED1A0B428DBull;

// The 128-bit product folded to 64 bits: every input bit reaches every
// output bit.
inline uint64_t Mum(uint64_t a, uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

// n (1 to 8) bytes at p as a little-endian word, zero above them, with no
// read outside them.
inline uint64_t LoadWord(const char* p, size_t n) {
  uint64_t w = 0;
  if (n == 8) {
    std::memcpy(&w, p, 8);
  } else if (n >= 4) {
    uint32_t low, high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + n - 4, 4);
    w = low | uint64_t{high} << (8 * (n - 4));
  } else if (n > 0) {
    const auto b = [p](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])}; };
    w = b(0) | b(n / 2) << (8 * (n / 2)) | b(n - 1) << (8 * (n - 1));
  }
  return w;
}

// Marks the bytes of x that are zero with their high bit; exact for the
// lowest such byte, which is all that is asked of it.
inline uint64_t ZeroBytes(uint64_t x) {
  return (x - kOnes) & ~x & kHighBits;
}

// The low `bytes` bytes of a word (0 to 7).
inline uint64_t LowBytes(uint64_t w, int bytes) {
  return bytes == 0 ? 0 : w & (~0ull >> (64 - 8 * bytes));
}

// ASCII letters to lower case in eight bytes at once; no byte may be 128
// or above.
inline uint64_t LowerAscii(uint64_t x) {
  const uint64_t atLeastA = x + (0x80 - 'A') * kOnes;
  const uint64_t aboveZ = x + (0x80 - 'Z' - 1) * kOnes;
  return x | ((atLeastA & ~aboveZ & kHighBits) >> 2);
}

// The last (or only) sixteen folded bytes a, b of a text of this length,
// after the state h of the bytes before them.
inline uint64_t Last(uint64_t a, uint64_t b, uint64_t h, size_t length) {
  return Mum(a ^ kWordKey ^ h, b ^ kMultiplier ^ length);
}

// Longer or double-byte texts.
uint64_t SlowHash(std::string_view text);
uint64_t SlowKeyHash(std::string_view text, size_t& keyLength, bool& hasEquals);

}  // namespace folded_hash

inline uint64_t FoldedHash(std::string_view text) {
  using namespace folded_hash;
  const size_t n = text.size();
  if (n > 16) return SlowHash(text);
  const uint64_t a = LoadWord(text.data(), std::min<size_t>(8, n));
  const uint64_t b = n > 8 ? LoadWord(text.data() + 8, n - 8) : 0;
  if ((a | b) & kHighBits) return SlowHash(text);
  return Last(LowerAscii(a), LowerAscii(b), 0, n);
}

// The hash of a text's key: the part before its first "=", whose length is
// put in keyLength; hasEquals tells whether there was an "=".
inline uint64_t FoldedKeyHash(std::string_view text, size_t& keyLength, bool& hasEquals) {
  using namespace folded_hash;
  const size_t n = text.size();
  if (n > 16) return SlowKeyHash(text, keyLength, hasEquals);
  uint64_t a = LoadWord(text.data(), std::min<size_t>(8, n));
  uint64_t b = n > 8 ? LoadWord(text.data() + 8, n - 8) : 0;
  keyLength = n;
  // The zero bytes that pad a short text never read as "=".
  const uint64_t equalsA = ZeroBytes(a ^ ('=' * kOnes)), equalsB = ZeroBytes(b ^ ('=' * kOnes));
  hasEquals = (equalsA | equalsB) != 0;
  if (equalsA) {
    keyLength = static_cast<size_t>(__builtin_ctzll(equalsA) / 8);
    a = LowBytes(a, static_cast<int>(keyLength));
    b = 0;
  } else if (equalsB) {
    keyLength = 8 + static_cast<size_t>(__builtin_ctzll(equalsB) / 8);
    b = LowBytes(b, static_cast<int>(keyLength - 8));
  }
  if ((a | b) & kHighBits) return SlowKeyHash(text, keyLength, hasEquals);
  return Last(LowerAscii(a), LowerAscii(b), 0, keyLength);
}

}  // namespace morvask
