#pragma once
// The archive file's layout: magic, four ignored bytes, directory length D,
// the directory (name, NUL, 32-bit size per entry), then the contents back to
// back. Shared by the game's reader and the authors' `lla` tool.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvask {

inline constexpr std::string_view kLlaMagic{"\x07LLA", 4};
inline constexpr int kLlaHeaderSize = 12;

struct LlaEntry {
  std::string_view name;  // bytes inside the layout's directory buffer
  // Absolute position of the contents in the file: the sum of the sizes
  // before it, in 64 bits so that hostile sizes cannot wrap it round.
  int64_t offset;
  int32_t size;
};

struct LlaLayout {
  std::unique_ptr<char[]> directory;  // the D directory bytes, as read
  size_t directoryCapacity = 0;       // the size of that buffer, D or more
  int32_t directoryLength = 0;
  int64_t dataStart = 0;  // where the first entry's contents begin: 12 + D
  std::vector<LlaEntry> entries;
  // An entry's NUL or size field did not fit inside D: the directory ends
  // before it, keeping the entries read so far.
  bool directoryCutShort = false;
};

// Reads the header and directory through positioned reads of fd. Returns
// nullopt for a bad magic. A header or directory that the file is too short
// to hold (or a negative D) raises the stream read error. Never allocates
// more than the file holds.
std::optional<LlaLayout> ReadLlaLayout(int fd, int64_t fileSize);
// The same into a layout read before, whose buffers it reuses when they are
// large enough: an archive opened again costs no fresh memory. False for a
// bad magic (the layout is then empty).
bool ReadLlaLayout(int fd, int64_t fileSize, LlaLayout& layout);

// The same rules and errors, but each entry handed to visit as it is read,
// its name valid during the call only: an archive of any size is walked in
// a little memory (for listing it).
enum class LlaWalk { kBadMagic, kWhole, kCutShort };
LlaWalk ForEachLlaEntry(int fd, int64_t fileSize,
                        const std::function<void(const LlaEntry&)>& visit);

// Whether an entry's contents lie wholly inside the data area of a file of
// this size. A negative size earlier in the directory can move an offset
// back into the header or before the file's start: such an entry is as
// damaged as one that runs past the end.
bool LlaEntryInBounds(const LlaEntry& entry, int64_t dataStart, int64_t fileSize);

// Reads exactly n bytes at offset into out; false on a short read.
bool ReadExactly(int fd, int64_t offset, char* out, size_t n);

// The header and directory of an archive holding entries of these names and
// sizes; their contents follow it in the same order.
std::string LlaHeaderAndDirectory(const std::vector<std::pair<std::string, int32_t>>& entries);

}  // namespace morvask
