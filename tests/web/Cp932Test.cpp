// The browser's CP932 decoder reads every text as the desktop's glibc does.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "hosts/web/shim/Cp932.h"
#include "text/Encoding.h"

namespace {

// What the game's conversion makes of the bytes with the browser's decoder:
// a replacement for each byte that starts no character, then on.
std::u32string ReadWithTables(const std::string& bytes) {
  std::u32string text;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t left = bytes.size();
  while (left > 0) {
    const auto d = morvask::web::DecodeCp932(p, left);
    const int used = d.kind == morvask::web::Decoded::kChar ? d.bytes : 1;
    text += d.kind == morvask::web::Decoded::kChar ? d.c : U'\uFFFD';
    p += used;
    left -= used;
  }
  return text;
}

TEST(Cp932Tables, EveryPairAndSingleByteReadsAsGlibc) {
  for (int a = 0; a < 256; ++a) {
    const std::string one(1, static_cast<char>(a));
    ASSERT_EQ(ReadWithTables(one), morvask::SjisToUtf32(one)) << a;
    for (int b = 0; b < 256; ++b) {
      const std::string two{static_cast<char>(a), static_cast<char>(b)};
      ASSERT_EQ(ReadWithTables(two), morvask::SjisToUtf32(two)) << a << " " << b;
    }
  }
}

TEST(Cp932Tables, RandomTextsReadAsGlibc) {
  std::mt19937 random(21);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 2000; ++i) {
    std::string text(static_cast<size_t>(byte(random) % 12), '\0');
    for (char& c : text) c = static_cast<char>(byte(random));
    ASSERT_EQ(ReadWithTables(text), morvask::SjisToUtf32(text));
  }
}

}  // namespace
