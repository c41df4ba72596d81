#include "archive/Lla.h"

#include <sys/stat.h>

#include "platform/Files.h"
#include "platform/GameError.h"

namespace morvask {
namespace {

int64_t FileSize(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) ThrowStreamReadError();
  return st.st_size;
}

}  // namespace

bool TLla::Open(const std::string& fileName) {
  Close();
  std::string why;
  UniqueFd fd = OpenRegularFile(fileName, &why);
  if (!fd) ThrowFileOpenError(fileName, why);
  if (!ReadLlaLayout(fd.Get(), FileSize(fd.Get()), layout_)) return false;
  stream_ = std::move(fd);
  return true;
}

// The buffers stay for the next Open.
bool TLla::Close() {
  stream_.Reset();
  layout_.entries.clear();
  layout_.directoryLength = 0;
  layout_.dataStart = 0;
  index_.Reset();
  return true;
}

const TLla::FileInLla* TLla::Find(std::string_view name) const {
  int32_t k = index_.FirstMatch(layout_.entries, name);
  return k < 0 ? nullptr : &layout_.entries[k];
}

bool TLla::Extract(std::string_view name, MemoryStream* destination) const {
  const FileInLla* entry = Find(name);
  if (!entry || !destination) return false;
  ExtractEntry(*entry, *destination);
  return true;
}

void TLla::ExtractEntry(const FileInLla& entry, MemoryStream& destination) const {
  if (!LlaEntryInBounds(entry, layout_.dataStart, FileSize(stream_.Get()))) ThrowStreamReadError();
  size_t previousSize = destination.Data().size();
  auto room = destination.Reserve(static_cast<size_t>(entry.size));
  if (!ReadExactly(stream_.Get(), entry.offset, room.data(), room.size())) {
    destination.Uncommit(previousSize);
    ThrowStreamReadError();
  }
  destination.Commit(room.size());
}

}  // namespace morvask
