// The archive reader on any bytes: it opens or refuses them, never reads or
// reserves outside the file, and its hashed index answers every lookup
// exactly as a plain first-match scan of the "name=index" directory lines.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "archive/Lla.h"
#include "platform/GameError.h"
#include "text/TextList.h"

namespace morvask {
namespace {

// The input as a file: a memory file, rewritten for each run.
int InputFile() {
  static const int fd = ::memfd_create("archive-fuzz", MFD_CLOEXEC);
  return fd;
}

void Require(bool condition) {
  if (!condition) std::abort();
}

// What the directory's key=value lookup finds: the reference.
int ScanFor(const TextList& directory, std::string_view name) {
  return StrToIntDef(directory.Value(name), -1);
}

int IndexOf(const TLla& archive, const TLla::FileInLla* entry) {
  return entry ? static_cast<int>(entry - archive.Entries().data()) : -1;
}

void CheckLookups(const TLla& archive, std::string_view extra) {
  TextList directory;
  const auto& entries = archive.Entries();
  for (size_t i = 0; i < entries.size(); ++i)
    directory.Add(std::string(entries[i].name) + "=" + IntToStr(static_cast<int32_t>(i)));
  auto check = [&](std::string_view name) {
    Require(IndexOf(archive, archive.Find(name)) == ScanFor(directory, name));
  };
  for (const auto& e : entries) {
    check(e.name);
    check(FoldCase(e.name));
    check(e.name.substr(0, e.name.find('=')));
  }
  check(extra);
  check(FoldCase(extra));
}

void CheckExtraction(const TLla& archive, std::string_view file, int64_t dataStart) {
  for (const auto& e : archive.Entries()) {
    MemoryStream out;
    out.Write("keep");
    const bool fits = LlaEntryInBounds(e, dataStart, static_cast<int64_t>(file.size()));
    try {
      archive.ExtractEntry(e, out);
      Require(fits && out.Data() == "keep" + std::string(file.substr(e.offset, e.size)));
    } catch (const GameError&) {
      Require(!fits && out.Data() == "keep");
    }
  }
}

}  // namespace
}  // namespace morvask

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvask;
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const int fd = InputFile();
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
    std::abort();
  TLla archive;
  try {
    if (!archive.Open("/proc/self/fd/" + std::to_string(fd))) return 0;
  } catch (const GameError&) {
    return 0;  // cut short
  }
  // The data start, as the directory length says.
  int64_t directoryLength = 0;
  for (int i = 11; i >= 8; --i) directoryLength = directoryLength << 8 | data[i];
  const int64_t dataStart = 12 + directoryLength;
  CheckLookups(archive, file.substr(size - std::min<size_t>(size, 16)));
  CheckExtraction(archive, file, dataStart);
  return 0;
}
