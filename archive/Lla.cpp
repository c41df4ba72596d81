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
  auto layout = ReadLlaLayout(fd.Get(), FileSize(fd.Get()));
  if (!layout) return false;
  stream_ = std::move(fd);
  directory_ = std::move(layout->directory);
  entries_ = std::move(layout->entries);
  dataStart_ = layout->dataStart;
  index_.Build(entries_);
  return true;
}

bool TLla::Close() {
  stream_.Reset();
  entries_.clear();
  directory_.reset();
  dataStart_ = 0;
  index_.Clear();
  return true;
}

const TLla::FileInLla* TLla::Find(std::string_view name) const {
  int32_t k = index_.FirstMatch(entries_, name);
  return k < 0 ? nullptr : &entries_[k];
}

bool TLla::Extract(std::string_view name, MemoryStream* destination) const {
  const FileInLla* entry = Find(name);
  if (!entry || !destination) return false;
  ExtractEntry(*entry, *destination);
  return true;
}

void TLla::ExtractEntry(const FileInLla& entry, MemoryStream& destination) const {
  if (!LlaEntryInBounds(entry, dataStart_, FileSize(stream_.Get()))) ThrowStreamReadError();
  size_t previousSize = destination.Data().size();
  auto room = destination.Reserve(static_cast<size_t>(entry.size));
  if (!ReadExactly(stream_.Get(), entry.offset, room.data(), room.size())) {
    destination.Uncommit(previousSize);
    ThrowStreamReadError();
  }
  destination.Commit(room.size());
}

}  // namespace morvask
