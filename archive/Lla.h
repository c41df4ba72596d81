#pragma once
// The game's resource archive reader. The directory is parsed once at Open;
// the file stays open, read-only, and single entries are copied out on
// request.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/LlaFormat.h"
#include "archive/NameIndex.h"
#include "platform/MemoryStream.h"
#include "platform/UniqueFd.h"

namespace morvask {

class TLla {
 public:
  using FileInLla = LlaEntry;

  TLla() = default;
  TLla(const TLla&) = delete;
  TLla& operator=(const TLla&) = delete;
  TLla(TLla&&) = default;
  TLla& operator=(TLla&&) = default;
  ~TLla() { Close(); }

  // False for a bad magic (the archive then stays empty). A file that cannot
  // be opened, or is no regular file (a FIFO would block), raises
  // "ファイル %s は開けません" (a FileOpenError with the reason); a header or
  // directory the file is too short to hold raises the stream read error.
  bool Open(const std::string& fileName);
  // The same over a private copy of the file, taken first: what is written
  // to the file afterwards, in place or by a rename, never reaches the
  // archive being read. Where no copy can be made, the file itself.
  bool OpenCopy(const std::string& fileName);
  bool Close();

  // The first entry whose name equals name ignoring letter case, as the
  // directory's key=value lookup answers it; nullptr when none.
  const FileInLla* Find(std::string_view name) const;

  // Copies the entry's bytes into destination at its position. False when
  // the name is not found or there is no destination. An entry whose bytes
  // do not lie inside the file's data area (past the end, a negative size or
  // offset) raises the stream read error and writes nothing.
  bool Extract(std::string_view name, MemoryStream* destination) const;
  // The same for one record of Entries(), found or hidden.
  void ExtractEntry(const FileInLla& entry, MemoryStream& destination) const;

  const std::vector<FileInLla>& Entries() const { return layout_.entries; }
  // The first entry whose bytes do not lie wholly inside the file (cut short,
  // a negative size or offset), or nullptr when every one does: an archive
  // with none can give each of its entries.
  const FileInLla* FirstDamagedEntry() const;
  bool IsOpen() const { return static_cast<bool>(stream_); }

 private:
  bool OpenFd(UniqueFd fd);

  UniqueFd stream_;
  LlaLayout layout_;         // the directory and the entries whose names point into it
  mutable NameIndex index_;  // built by the lookups themselves
};

}  // namespace morvask
