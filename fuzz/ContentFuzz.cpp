// The authors' reading of any archive: the content check and the atlas page
// (and the pictures of small maps) run on it without a memory error,
// undefined behaviour, a leak or a hang.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/atlas/Atlas.h"
#include "tools/check/ContentCheck.h"

namespace morvask {
namespace {

// The archive of every run, removed when the fuzzer ends.
class ArchiveFile {
 public:
  ~ArchiveFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_ = (std::filesystem::temp_directory_path() /
                       ("morvask-content-fuzz-" + std::to_string(::getpid()) + ".dat"))
                          .string();
};

}  // namespace
}  // namespace morvask

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvask;
  static const ArchiveFile file;
  static const TImageList chips = TImageList::GameChips();
  static FontEngine fonts;
  std::ofstream(file.Path(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  TLla archive;
  try {
    if (!archive.Open(file.Path())) return 0;
  } catch (const std::exception&) {
    return 0;
  }
  const Adventure adventure(archive);
  CheckContent(adventure, std::nullopt, &fonts);
  AtlasPage(adventure);
  for (const Map* map : adventure.Maps())
    if (Drawable(*map) && map->Width() * map->rows.Count() <= 1024)
      AtlasPicture(adventure, *map, chips, fonts);
  return 0;
}
