#include "archive/LlaFormat.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/GameError.h"
#include "platform/LittleEndian.h"

namespace morvask {
namespace {

int32_t LittleEndian32(const char* p) {
  return static_cast<int32_t>(ReadLe32(p));
}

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

// The first NUL in [s, end), or nullptr. Names are short: a word at a time
// beats a call to memchr.
const char* FindNul(const char* s, const char* end) {
  for (; end - s >= 8; s += 8)
    if (uint64_t zeros = ZeroBytes(Word(s))) {
      if constexpr (std::endian::native == std::endian::little)
        return s + __builtin_ctzll(zeros) / 8;
      return static_cast<const char*>(std::memchr(s, '\0', 8));
    }
  return static_cast<const char*>(std::memchr(s, '\0', static_cast<size_t>(end - s)));
}

void AppendLittleEndian32(std::string& out, int32_t value) {
  out += Le32Bytes(static_cast<uint32_t>(value));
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
  LlaLayout layout;
  if (!ReadLlaLayout(fd, fileSize, layout)) return std::nullopt;
  return layout;
}

namespace {

// Reads and checks the header: false for a bad magic, else d is the
// directory's length, which the file holds.
bool ReadHeader(int fd, int64_t fileSize, int32_t& d) {
  char header[kLlaHeaderSize];
  size_t headerBytes = static_cast<size_t>(std::min<int64_t>(fileSize, kLlaHeaderSize));
  if (headerBytes < 4 || !ReadExactly(fd, 0, header, headerBytes)) ThrowStreamReadError();
  if (std::string_view(header, 4) != kLlaMagic) return false;
  if (headerBytes < kLlaHeaderSize) ThrowStreamReadError();
  d = LittleEndian32(header + 8);
  if (d < 0 || d > fileSize - kLlaHeaderSize) ThrowStreamReadError();
  return true;
}

// The directory arrives a piece at a time, each parsed while it is still in
// the cache.
constexpr size_t kPiece = 128 << 10;

// The NUL ending the entry whose name search goes on at scan, when the whole
// entry (NUL and size too) lies before available; else nullptr, and scan is
// where the search goes on once more has arrived.
const char* WholeEntry(const char*& scan, const char* available) {
  const char* nul = FindNul(scan, available);
  if (nul && available - nul >= 5) return nul;
  scan = nul ? nul : available;
  return nullptr;
}

}  // namespace

bool ReadLlaLayout(int fd, int64_t fileSize, LlaLayout& layout) {
  layout.entries.clear();
  layout.directoryLength = 0;
  layout.dataStart = 0;
  layout.directoryCutShort = false;
  int32_t d = 0;
  if (!ReadHeader(fd, fileSize, d)) return false;
  if (layout.directoryCapacity < static_cast<size_t>(d)) {
    layout.directory = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(d));
    layout.directoryCapacity = static_cast<size_t>(d);
  }
  char* const dir = layout.directory.get();
  const char* const end = dir + d;
  layout.directoryLength = d;
  // Each entry takes at least five bytes: the table is sized once and never
  // moves while it fills (capacity it does not use is never touched).
  layout.entries.reserve(static_cast<size_t>(d) / 5);

  char* read = dir;  // the bytes before it have arrived
  layout.dataStart = int64_t{kLlaHeaderSize} + d;
  int64_t dataPosition = layout.dataStart;
  const char* s = dir;
  const char* scan = dir;
  while (s < end) {
    const char* nul = WholeEntry(scan, read);
    if (!nul) {
      if (read == end) {
        layout.directoryCutShort = true;
        break;
      }
      const size_t n = std::min(kPiece, static_cast<size_t>(end - read));
      if (!ReadExactly(fd, kLlaHeaderSize + (read - dir), read, n)) ThrowStreamReadError();
      read += n;
      continue;
    }
    int32_t size = LittleEndian32(nul + 1);
    layout.entries.push_back(
        {std::string_view(s, static_cast<size_t>(nul - s)), dataPosition, size});
    dataPosition += size;
    s = scan = nul + 5;
  }
  return true;
}

LlaWalk ForEachLlaEntry(int fd, int64_t fileSize,
                        const std::function<void(const LlaEntry&)>& visit) {
  int32_t d = 0;
  if (!ReadHeader(fd, fileSize, d)) return LlaWalk::kBadMagic;
  // A window on the directory: what is parsed leaves it at the front, what
  // arrives joins at the back, and a name longer than it makes it grow.
  size_t capacity = std::min<size_t>(kPiece * 2, static_cast<size_t>(d));
  auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
  int64_t consumed = 0;  // directory bytes before the buffer's first
  int64_t dataPosition = int64_t{kLlaHeaderSize} + d;
  const char* s = buffer.get();
  const char* scan = s;
  char* read = buffer.get();
  while (consumed + (s - buffer.get()) < d) {
    const char* nul = WholeEntry(scan, read);
    if (!nul) {
      const int64_t arrived = consumed + (read - buffer.get());
      if (arrived == d) return LlaWalk::kCutShort;
      // Keep the entry begun, then fill up after it.
      const size_t kept = static_cast<size_t>(read - s), scanned = static_cast<size_t>(scan - s);
      if (kept == capacity) {
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity * 2);
        std::memcpy(bigger.get(), s, kept);
        buffer = std::move(bigger);
        capacity *= 2;
      } else {
        std::memmove(buffer.get(), s, kept);
      }
      consumed = arrived - static_cast<int64_t>(kept);
      s = buffer.get();
      scan = s + scanned;
      read = buffer.get() + kept;
      const size_t n = static_cast<size_t>(
          std::min<int64_t>(static_cast<int64_t>(capacity - kept), d - arrived));
      if (!ReadExactly(fd, kLlaHeaderSize + arrived, read, n)) ThrowStreamReadError();
      read += n;
      continue;
    }
    const int32_t size = LittleEndian32(nul + 1);
    visit({std::string_view(s, static_cast<size_t>(nul - s)), dataPosition, size});
    dataPosition += size;
    s = scan = nul + 5;
  }
  return LlaWalk::kWhole;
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
