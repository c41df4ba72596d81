#include "assets/Chips.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>

namespace morvask {
namespace {

int Masked(const Chip& chip) {
  return std::accumulate(chip.mask.begin(), chip.mask.end(), 0);
}

// Only the hero and the house let what is below show; the rest of the chips
// a map can show are whole, up to the last, and past it no look has one.
TEST(Chips, EveryLookHasItsChipAndTheHeroStandsOnEach) {
  auto chips = TImageList::GameChips();
  ASSERT_EQ(chips.Count(), 2 * kMapChips + 1);
  for (int corner : {0, 31, 32 * 31, 32 * 32 - 1})  // the knight, his ground around him
    EXPECT_EQ(chips[0].mask[corner], 1) << corner;
  EXPECT_EQ(Masked(chips[2]), 147);  // the house's dark walls
  for (int i = 1; i <= kLastChip; ++i) {
    if (i != 2) {
      EXPECT_EQ(Masked(chips[i]), 0) << "chip " << i;
    }
  }
  for (int i = kLastChip + 1; i < kMapChips; ++i) {
    EXPECT_EQ(Masked(chips[i]), 32 * 32) << "chip " << i;
    EXPECT_EQ(chips[i].onWhite, Bitmap(kChipSize, kChipSize)) << "chip " << i;
  }
  for (int i = 0; i < kMapChips; ++i) {
    const Chip& chip = chips[i];
    for (size_t p = 0; p < chip.mask.size(); ++p) {
      if (chip.mask[p]) {
        EXPECT_EQ(chip.picture.Pixels()[p], kBlack) << "chip " << i;
      }
    }
  }
  // The hero on each ground, and on black outside the map: his own pixels
  // over the ground as a cell shows it.
  for (int ground : {-1, 0, 1, 3, 6, 8, kLastChip + 1}) {
    const Chip& on = chips[TImageList::HeroOn(ground)];
    ASSERT_EQ(Masked(on), 0) << ground;
    const Bitmap under = ground < 0 ? Bitmap(kChipSize, kChipSize, kBlack) : chips[ground].onWhite;
    for (int y = 0; y < kChipSize; ++y)
      for (int x = 0; x < kChipSize; ++x)
        EXPECT_EQ(on.picture.Pixel(x, y), chips[0].mask[y * kChipSize + x]
                                              ? under.Pixel(x, y)
                                              : chips[0].picture.Pixel(x, y))
            << ground << " at " << x << "," << y;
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
  chips.Draw(canvas, 0, 0, kLastChip + 1);  // no picture: nothing drawn, no error
  chips.Draw(canvas, 0, 0, chips.Count());
  chips.Draw(canvas, 0, 0, -1);
  EXPECT_EQ(canvas, before);
}

}  // namespace
}  // namespace morvask
