#include "archive/LlaFormat.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/GameError.h"

namespace morvask {
namespace {

int32_t LittleEndian32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return static_cast<int32_t>(v);
}

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

uint64_t Word(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// The high bit of every zero byte of x, and nothing else.
uint64_t ZeroBytes(uint64_t x) {
  return ~(((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

// NUL bytes in [s, end): sixteen at a time where SSE2 is (all x86-64), else
// eight.
size_t CountNuls(const char* s, const char* end) {
  size_t n = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  while (end - s >= 16) {
    // Each lane counts down once per NUL, at most 255 times before the sum.
    __m128i lanes = zero;
    for (int i = 0; i < 255 && end - s >= 16; ++i, s += 16)
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), zero));
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    n += static_cast<size_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
  }
#endif
  // One bit per zero byte, at the foot of its byte; the multiply sums them.
  for (; end - s >= 8; s += 8) n += ((ZeroBytes(Word(s)) >> 7) * kOnes) >> 56;
  return n + static_cast<size_t>(std::count(s, end, '\0'));
}

// The first NUL in [s, end), or nullptr. Names are short: a word at a time
// beats a call to memchr.
const char* FindNul(const char* s, const char* end) {
  for (; end - s >= 8; s += 8)
    if (uint64_t zeros = ZeroBytes(Word(s))) {
      if constexpr (std::endian::native == std::endian::little) return s + __builtin_ctzll(zeros) / 8;
      return static_cast<const char*>(std::memchr(s, '\0', 8));
    }
  return static_cast<const char*>(std::memchr(s, '\0', static_cast<size_t>(end - s)));
}

void AppendLittleEndian32(std::string& out, int32_t value) {
  auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

bool ReadExactly(int fd, int64_t offset, char* out, size_t n) {
  while (n > 0) {
    ssize_t got = ::pread(fd, out, n, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    offset += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

std::optional<LlaLayout> ReadLlaLayout(int fd, int64_t fileSize) {
  char header[kLlaHeaderSize];
  size_t headerBytes = static_cast<size_t>(std::min<int64_t>(fileSize, kLlaHeaderSize));
  if (headerBytes < 4 || !ReadExactly(fd, 0, header, headerBytes)) ThrowStreamReadError();
  if (std::string_view(header, 4) != kLlaMagic) return std::nullopt;
  if (headerBytes < kLlaHeaderSize) ThrowStreamReadError();

  LlaLayout layout;
  layout.directoryLength = LittleEndian32(header + 8);
  const int32_t d = layout.directoryLength;
  if (d < 0 || d > fileSize - kLlaHeaderSize) ThrowStreamReadError();
  layout.directory = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(d));
  const char* dir = layout.directory.get();
  if (!ReadExactly(fd, kLlaHeaderSize, layout.directory.get(), static_cast<size_t>(d)))
    ThrowStreamReadError();

  layout.dataStart = int64_t{kLlaHeaderSize} + d;
  int64_t dataPosition = layout.dataStart;
  const char* s = dir;
  const char* end = dir + d;
  // Every entry holds one NUL: counting them first sizes the table once.
  layout.entries.reserve(CountNuls(dir, end));
  while (s < end) {
    const char* nul = FindNul(s, end);
    if (!nul || end - nul < 5) {
      layout.directoryCutShort = true;
      break;
    }
    int32_t size = LittleEndian32(nul + 1);
    layout.entries.push_back(
        {std::string_view(s, static_cast<size_t>(nul - s)), dataPosition, size});
    dataPosition += size;
    s = nul + 5;
  }
  return layout;
}

bool LlaEntryInBounds(const LlaEntry& entry, int64_t dataStart, int64_t fileSize) {
  return entry.size >= 0 && entry.offset >= dataStart && entry.offset <= fileSize - entry.size;
}

std::string LlaHeaderAndDirectory(const std::vector<std::pair<std::string, int32_t>>& entries) {
  std::string directory;
  for (const auto& [name, size] : entries) {
    directory += name;
    directory += '\0';
    AppendLittleEndian32(directory, size);
  }
  std::string out(kLlaMagic);
  AppendLittleEndian32(out, 0);
  AppendLittleEndian32(out, static_cast<int32_t>(directory.size()));
  return out + directory;
}

}  // namespace morvask
