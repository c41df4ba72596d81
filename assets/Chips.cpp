/*
 * Turns embedded text art into the finished pictures that drawing code picks by index. The palette
 * is parsed first, then each art text becomes a chip with its picture, mask, opaque runs and a
 * copy on white. Blank chips fill the list up to 32, and 33 pictures of the hero follow, built
 * from chip 0. That order must hold, because HeroOn works out positions from it. Art of the wrong
 * size or with an unknown colour throws while the list is built, whereas drawing tolerates an
 * index out of range.
 */
#include "assets/Chips.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "assets/ChipData.h"

namespace morvask {
namespace {

constexpr char kMaskedPixel = '~';

// The views point into text, which must outlive them. Blank lines and lines starting with "#" are
// dropped, so no picture row can begin with "#".
std::vector<std::string_view> ArtLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line[0] != '#') lines.push_back(line);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return lines;
}

// Each letter's colour, looked up for every pixel of every chip at start.
using Palette = std::array<std::optional<Color>, 256>;

// The letter is column 0 and six hex digits start at column 3: "a  FF8000" stores 0xFF8000 under
// 'a'. A repeated letter keeps its last colour.
Palette ReadPalette(std::string_view text) {
  Palette palette;
  for (auto line : ArtLines(text))
    palette[static_cast<unsigned char>(line[0])] =
        std::stoul(std::string(line.substr(3, 6)), nullptr, 16);
  return palette;
}

// The art is checked by the tests; a bad file is a build-time mistake.
Chip ReadChip(std::string_view text, const Palette& palette) {
  Chip chip{Bitmap(kChipSize, kChipSize, kBlack),
            std::vector<uint8_t>(kChipSize * kChipSize, 0),
            {},
            true,
            Bitmap(kChipSize, kChipSize)};
  auto lines = ArtLines(text);
  if (lines.size() != kChipSize) throw std::logic_error("chip art must have 32 rows");
  for (int y = 0; y < kChipSize; ++y) {
    if (lines[y].size() != kChipSize) throw std::logic_error("chip art rows hold 32 pixels");
    for (int x = 0; x < kChipSize; ++x) {
      char c = lines[y][x];
      if (c == kMaskedPixel) {
        chip.mask[y * kChipSize + x] = 1;
        chip.whole = false;
        continue;
      }
      const std::optional<Color>& colour = palette[static_cast<unsigned char>(c)];
      if (!colour) throw std::logic_error("chip art uses a colour not in the palette");
      chip.picture.Row(y)[x] = *colour;
    }
  }
  // Runs are half-open: a row of two masked pixels, three coloured ones and the rest masked gives
  // the single span {y, 2, 5}.
  for (int y = 0; y < kChipSize; ++y) {
    for (int x = 0; x < kChipSize;) {
      if (chip.mask[y * kChipSize + x]) {
        ++x;
        continue;
      }
      int left = x;
      while (x < kChipSize && !chip.mask[y * kChipSize + x]) ++x;
      chip.opaque.push_back({y, left, x});
    }
  }
  chip.onWhite.DrawSpans(chip.picture, chip.opaque, 0, 0);
  return chip;
}

// An index without a picture: every pixel masked, white on a new bitmap.
Chip NoPicture() {
  return {Bitmap(kChipSize, kChipSize, kBlack),
          std::vector<uint8_t>(kChipSize * kChipSize, 1),
          {},
          false,
          Bitmap(kChipSize, kChipSize)};
}

// The hero drawn over the ground as a cell shows it, one whole picture, so
// that a host that keeps the chips draws his cell like any other.
Chip HeroOver(const Chip& hero, const Bitmap& ground) {
  Chip chip{ground, std::vector<uint8_t>(kChipSize * kChipSize, 0), {}, true, ground};
  chip.picture.DrawSpans(hero.picture, hero.opaque, 0, 0);
  for (int y = 0; y < kChipSize; ++y) chip.opaque.push_back({y, 0, kChipSize});
  chip.onWhite = chip.picture;
  return chip;
}

}  // namespace

TImageList TImageList::GameChips() {
  TImageList list;
  auto palette = ReadPalette(kChipPalette);
  for (auto text : kChipTexts) list.chips_.push_back(ReadChip(text, palette));
  if (list.Count() > kMapChips) throw std::logic_error("a look reaches chips 0 to 31 only");
  while (list.Count() < kMapChips) list.chips_.push_back(NoPicture());
  // Ground g lands at 32 + g, so HeroOn(5) is 37; the black ground added after the loop is 64, the
  // answer for ground off the map. HeroOver returns a finished chip before push_back can move the
  // vector, so its references stay valid.
  for (int ground = 0; ground < kMapChips; ++ground)
    list.chips_.push_back(HeroOver(list.chips_[0], list.chips_[ground].onWhite));
  list.chips_.push_back(HeroOver(list.chips_[0], Bitmap(kChipSize, kChipSize, kBlack)));
  return list;
}

void TImageList::Draw(Bitmap& canvas, int x, int y, int index) const {
  if (index < 0 || index >= Count()) return;
  canvas.DrawSpans(chips_[index].picture, chips_[index].opaque, x, y);
}

void TImageList::DrawOnWhite(Bitmap& canvas, int x, int y, int index) const {
  if (index < 0 || index >= Count())
    canvas.FillRect({x, y, x + kChipSize, y + kChipSize}, kWhite);
  else
    canvas.Draw(chips_[index].onWhite, x, y);
}

}  // namespace morvask
