// morvask-atlas: pictures of every map of an adventure and a page listing
// their events, so an author can look at a map instead of reading its rows.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/Png.h"
#include "text/Encoding.h"
#include "tools/Atlas.h"

namespace {

constexpr const char* kUsage =
    "usage: morvask-atlas DATA_DIR OUT_DIR\n"
    "Draws each map of DATA_DIR/Morvask.dat whole at chip size into OUT_DIR/<map>.png,\n"
    "with event cells, the start and jump landings marked, and writes OUT_DIR/index.html.\n";

// Gives main its exit status 1 along with the message; wrong arguments return 2 instead.
int Fail(const std::string& what) {
  std::cerr << "morvask-atlas: " << what << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace morvask;
  namespace fs = std::filesystem;
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (argc != 3) {
    std::cerr << kUsage;
    return 2;
  }
  const fs::path data(argv[1]), out(argv[2]);
  TLla archive;
  const std::string path = (data / "Morvask.dat").string();
  try {
    // Open tells a wrong magic by returning false and other trouble by throwing, and the text of
    // the exception is turned from Shift-JIS into UTF-8 for the terminal.
    if (!archive.Open(path)) return Fail(path + ": not an archive (bad magic)");
  } catch (const std::exception& e) {
    return Fail(path + ": " + SjisToUtf8(e.what()));
  }
  std::error_code ec;
  // Making the inner folder makes OUT_DIR too. Folders that exist already are no error, so a
  // second run writes over the same files.
  fs::create_directories(out / "chips", ec);
  if (ec) return Fail(out.string() + ": " + ec.message());

  const Adventure adventure(archive);
  const TImageList chips = TImageList::GameChips();
  FontEngine fonts;
  std::string why;
  // Each chip goes to a file named by its index, chip 0 to chips/0.png.
  for (int chip = 0; chip < chips.Count(); ++chip) {
    Bitmap picture(kChipSize, kChipSize);
    chips.Draw(picture, 0, 0, chip);
    const std::string file = (out / "chips" / (std::to_string(chip) + ".png")).string();
    if (!WritePng(picture, file, why)) return Fail(file + ": " + why);
  }
  for (const Map* map : adventure.Maps()) {
    // A map too large to draw is named on stderr and passed over; the run goes on and can still
    // end with 0.
    if (!Drawable(*map)) {
      std::cerr << "morvask-atlas: " << SjisToUtf8(map->name) << ": " << map->Width() << " × "
                << map->rows.Count() << " cells, too large to draw\n";
      continue;
    }
    const std::string file = (out / (PictureName(*map) + ".png")).string();
    if (!WritePng(AtlasPicture(adventure, *map, chips, fonts), file, why))
      return Fail(file + ": " + why);
  }
  const fs::path index = out / "index.html";
  std::ofstream page(index, std::ios::binary);
  page << AtlasPage(adventure);
  // One test covers the opening too: a stream that failed to open ignores what is written to it
  // and is still false here.
  if (!page.flush()) return Fail(index.string() + ": cannot write");
  std::cout << index.string() << ": " << adventure.Maps().size() << " maps\n";
  return 0;
}
