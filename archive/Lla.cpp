/*
 * Opens an archive, keeps its descriptor and directory layout, and copies entries out by name.
 * Both ways of opening close the previous archive first, then meet in OpenFd. Entry bounds are
 * checked against the file's present size, not the size at opening, because the file may change
 * while it is open.
 */
#include "archive/Lla.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/Files.h"
#include "platform/GameError.h"

namespace morvask {
namespace {

int64_t FileSize(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) ThrowStreamReadError();
  return st.st_size;
}

// An unnamed temporary file holding what fd holds now; empty when none can
// be made.
UniqueFd PrivateCopy(int fd) {
  std::unique_ptr<FILE, int (*)(FILE*)> temp(std::tmpfile(), std::fclose);
  if (!temp) return {};
  // The duplicate keeps the unnamed file alive after temp is closed on return.
  UniqueFd copy(::dup(::fileno(temp.get())));
  if (!copy) return {};
  std::vector<char> buffer(1 << 16);
  for (int64_t at = 0;;) {
    // Reading at an explicit offset leaves fd's own position alone. A file of 100000 bytes takes
    // reads of 65536 and 34464, then one of 0 that ends the copy.
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {};
    if (got == 0) return copy;
    // A write may take fewer bytes than asked, so the rest is offered again.
    for (ssize_t put = 0; put < got;) {
      const ssize_t n =
          ::pwrite(copy.Get(), buffer.data() + put, static_cast<size_t>(got - put), at + put);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return {};
      put += n;
    }
    at += got;
  }
}

}  // namespace

bool TLla::Open(const std::string& fileName) {
  // The old archive is gone even if the new file then fails to open.
  Close();
  std::string why;
  UniqueFd fd = OpenRegularFile(fileName, &why);
  if (!fd) ThrowFileOpenError(fileName, why);
  return OpenFd(std::move(fd));
}

bool TLla::OpenCopy(const std::string& fileName) {
  Close();
  std::string why;
  UniqueFd fd = OpenRegularFile(fileName, &why);
  if (!fd) ThrowFileOpenError(fileName, why);
  UniqueFd copy = PrivateCopy(fd.Get());
  // With no private copy to be had, the file itself is read.
  return OpenFd(copy ? std::move(copy) : std::move(fd));
}

bool TLla::OpenFd(UniqueFd fd) {
  if (!ReadLlaLayout(fd.Get(), FileSize(fd.Get()), layout_)) return false;
  stream_ = std::move(fd);
  return true;
}

// The pointer leads into layout_.entries and holds until the next Open or Close.
const TLla::FileInLla* TLla::FirstDamagedEntry() const {
  const int64_t size = FileSize(stream_.Get());
  for (const auto& entry : layout_.entries)
    if (!LlaEntryInBounds(entry, layout_.dataStart, size)) return &entry;
  return nullptr;
}

// The buffers stay for the next Open.
bool TLla::Close() {
  stream_.Reset();
  layout_.entries.clear();
  layout_.directoryLength = 0;
  layout_.dataStart = 0;
  // The index yields positions in the entries just cleared, so it must go with them.
  index_.Reset();
  return true;
}

const TLla::FileInLla* TLla::Find(std::string_view name) const {
  int32_t k = index_.FirstMatch(layout_.entries, name);
  return k < 0 ? nullptr : &layout_.entries[k];
}

// A missing name gives false, while an entry that cannot be read whole raises an error.
bool TLla::Extract(std::string_view name, MemoryStream* destination) const {
  const FileInLla* entry = Find(name);
  if (!entry || !destination) return false;
  ExtractEntry(*entry, *destination);
  return true;
}

void TLla::ExtractEntry(const FileInLla& entry, MemoryStream& destination) const {
  // Checked before Reserve, so that a damaged size asks for no memory.
  if (!LlaEntryInBounds(entry, layout_.dataStart, FileSize(stream_.Get()))) ThrowStreamReadError();
  size_t previousSize = destination.Data().size();
  auto room = destination.Reserve(static_cast<size_t>(entry.size));
  if (!ReadExactly(stream_.Get(), entry.offset, room.data(), room.size())) {
    // Takes back the reserved room after a short read, down to the size destination had before.
    destination.Uncommit(previousSize);
    ThrowStreamReadError();
  }
  destination.Commit(room.size());
}

}  // namespace morvask
