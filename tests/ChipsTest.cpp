#include "assets/Chips.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>

namespace morvask {
namespace {

TEST(Chips, TwentyOneChipsWithTheirMaskedPixelCounts) {
  auto chips = TImageList::GameChips();
  ASSERT_EQ(chips.Count(), 21);
  const std::map<int, int> masked = {{0, 16}, {2, 147}, {11, 8}, {12, 8},
                                     {13, 3}, {14, 3},  {15, 3}};
  for (int i = 0; i < chips.Count(); ++i) {
    const Chip& chip = chips[i];
    int count = std::accumulate(chip.mask.begin(), chip.mask.end(), 0);
    EXPECT_EQ(count, masked.contains(i) ? masked.at(i) : 0) << "chip " << i;
    for (size_t p = 0; p < chip.mask.size(); ++p) {
      if (chip.mask[p]) {
        EXPECT_EQ(chip.picture.Pixels()[p], kBlack) << "chip " << i;
      }
    }
  }
}

TEST(Chips, OnePaletteOfSixteenColours) {
  auto chips = TImageList::GameChips();
  std::set<Color> used;
  for (int i = 0; i < chips.Count(); ++i)
    used.insert(chips[i].picture.Pixels().begin(), chips[i].picture.Pixels().end());
  EXPECT_LE(used.size(), 16u);
}

TEST(Chips, MaskedPixelsKeepTheDestination) {
  auto chips = TImageList::GameChips();
  Bitmap canvas(64, 64, 0x123456);
  chips.Draw(canvas, 16, 16, 2);
  const Chip& house = chips[2];
  for (int y = 0; y < kChipSize; ++y) {
    for (int x = 0; x < kChipSize; ++x) {
      Color expected = house.mask[y * kChipSize + x] ? Color{0x123456} : house.picture.Pixel(x, y);
      EXPECT_EQ(canvas.Pixel(16 + x, 16 + y), expected);
    }
  }
  Bitmap before = canvas;
  chips.Draw(canvas, 0, 0, 21);  // no picture: nothing drawn, no error
  chips.Draw(canvas, 0, 0, -1);
  EXPECT_EQ(canvas, before);
}

}  // namespace
}  // namespace morvask
