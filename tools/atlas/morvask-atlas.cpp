// morvask-atlas: pictures of every map of an adventure and a page listing
// their events, so an author can look at a map instead of reading its rows.
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "platform/Png.h"
#include "text/Encoding.h"
#include "tools/atlas/Atlas.h"

namespace {

constexpr const char* kUsage =
    "usage: morvask-atlas DATA_DIR OUT_DIR\n"
    "Draws each map of DATA_DIR/Morvask.dat whole at chip size into OUT_DIR/<map>.png,\n"
    "with event cells, the start and jump landings marked, and writes OUT_DIR/index.html.\n";

// Returns the exit status, so main can report and leave in one statement; wrong usage exits with 2
// instead.
int Fail(const std::string& what) {
  std::cerr << "morvask-atlas: " << what << "\n";
  return 1;
}

// Every file of the atlas, written nameless and named only when all are
// written: a failure, a full disk or a kill leaves the last atlas as it was.
class AtlasFiles {
 public:
  // The folder is one of the descriptors AtlasFiles owns, borrowed here and not closed with the
  // entry.
  struct Staged {
    int folder;
    std::filesystem::path path;
    morvask::StagedFile file;
  };
  bool Open(const std::filesystem::path& out, std::string& why) {
    // O_PATH gives a handle that only names the directory, enough to create files relative to it.
    // Open does not create the folders; they must exist by then.
    out_.Reset(::open(out.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    chips_.Reset(::open((out / "chips").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!out_ || !chips_) why = std::strerror(errno);
    return out_ && chips_;
  }
  int Out() const { return out_.Get(); }
  int Chips() const { return chips_.Get(); }
  // The reference points into a vector, so the next Add may invalidate it. Finish with one entry
  // before adding another, as main does.
  Staged& Add(int folder, std::filesystem::path path) {
    return staged_.emplace_back(Staged{folder, std::move(path), {}});
  }
  // The failure's file and reason, or empty.
  std::string Publish() {
    std::string why;
    // Files get their names in the order they were added and the first failure ends the loop. Only
    // the last part of each path is used, since the folder is already fixed by the descriptor.
    for (Staged& s : staged_)
      if (!s.file.PublishOver(s.path.filename().string(), why)) return s.path.string() + ": " + why;
    return "";
  }

 private:
  morvask::UniqueFd out_, chips_;
  std::vector<Staged> staged_;
};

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
    // Open reports a file that is no archive by returning false and other trouble by throwing; the
    // exception's text is Shift-JIS and is converted for the terminal.
    if (!archive.Open(path)) return Fail(path + ": not an archive (bad magic)");
  } catch (const std::exception& e) {
    return Fail(path + ": " + SjisToUtf8(e.what()));
  }
  std::error_code ec;
  // Creates OUT_DIR and its chips folder in one call; folders that already exist are no error.
  fs::create_directories(out / "chips", ec);
  if (ec) return Fail(out.string() + ": " + ec.message());
  AtlasFiles files;
  std::string why;
  if (!files.Open(out, why)) return Fail(out.string() + ": " + why);

  // The adventure keeps a reference to the archive, so the archive has to be declared before it
  // and outlive it.
  const Adventure adventure(archive);
  const TImageList chips = TImageList::GameChips();
  FontEngine fonts;
  for (int chip = 0; chip <= kLastChip; ++chip) {
    Bitmap picture(kChipSize, kChipSize);
    chips.Draw(picture, 0, 0, chip);
    auto& s = files.Add(files.Chips(), out / "chips" / (std::to_string(chip) + ".png"));
    if (!StagePng(picture, s.folder, s.file, why)) return Fail(s.path.string() + ": " + why);
  }
  for (const Map* map : adventure.Maps()) {
    if (!Drawable(*map)) {
      // A map too large to draw is reported and skipped without failing the run, and it still
      // counts in the total printed at the end.
      std::cerr << "morvask-atlas: " << SjisToUtf8(map->name) << ": " << map->Width() << " × "
                << map->rows.Count() << " cells, too large to draw\n";
      continue;
    }
    auto& s = files.Add(files.Out(), out / (PictureName(*map) + ".png"));
    if (!StagePng(AtlasPicture(adventure, *map, chips, fonts), s.folder, s.file, why))
      return Fail(s.path.string() + ": " + why);
  }
  const fs::path index = out / "index.html";
  // The page is added last and so named last, after the pictures are in place.
  auto& page = files.Add(files.Out(), index);
  if (!page.file.Create(page.folder, why) || !page.file.Write(AtlasPage(adventure), why))
    return Fail(index.string() + ": " + why);
  if (const std::string failed = files.Publish(); !failed.empty()) return Fail(failed);
  std::cout << index.string() << ": " << adventure.Maps().size() << " maps\n";
  return 0;
}
