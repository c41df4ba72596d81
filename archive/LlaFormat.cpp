#include "archive/LlaFormat.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/GameError.h"

namespace morvask {
namespace {

int32_t LittleEndian32(const char* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return static_cast<int32_t>(v);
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
  layout.entries.reserve(static_cast<size_t>(std::count(dir, end, '\0')));
  while (s < end) {
    auto* nul = static_cast<const char*>(std::memchr(s, '\0', static_cast<size_t>(end - s)));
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
