// The field view's pixels, taken through morvask-script's snap as an author
// would take them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "assets/Chips.h"
#include "platform/Png.h"
#include "tests/TestUtil.h"

namespace morvask {
namespace {

using test::TempDir;

class FieldViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("Morvask.dat", test::ArchiveBytes({{"Map1.txt", "abc\nuv`"},
                                                  {"Map1Def.txt", "DefX=0\nDefY=0\n`=`"}}));
  }
  // Runs a script and returns the snapped field picture.
  Bitmap Snap(const std::string& script) {
    std::string png = pictures_.File("field.png");
    std::ofstream(dir_.File("script.txt")) << script << "snap " << png << "\n";
    std::string command = std::string(MORVASK_BUILD_DIR) + "/morvask-script --data " +
                          dir_.Path().string() + " < " + dir_.File("script.txt");
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ReadPng(png);
  }
  // A chip as the view draws it: masked pixels keep the view's white.
  static Bitmap ChipOnWhite(int index) {
    Bitmap cell(kChipSize, kChipSize);
    TImageList::GameChips().Draw(cell, 0, 0, index);
    return cell;
  }
  static Bitmap Block(const Bitmap& b, int x, int y) {
    Bitmap out(kChipSize, kChipSize);
    out.Draw(b, -x, -y);
    return out;
  }
  TempDir dir_;
  TempDir pictures_;  // outside the data folder, where nothing is written
};

TEST_F(FieldViewTest, ViewAroundTheHeroAtTheMapsLeftEdge) {
  Bitmap field = Snap("space\n");
  ASSERT_EQ(field.Width(), 480);
  ASSERT_EQ(field.Height(), 416);
  for (int x : {0, 100, 223})
    for (int y : {0, 200, 415}) EXPECT_EQ(field.Pixel(x, y), kBlack) << x << "," << y;
  EXPECT_EQ(Block(field, 224, 192), ChipOnWhite(0));  // the hero
  EXPECT_EQ(Block(field, 256, 192), ChipOnWhite(2));  // "b" right of the hero
  EXPECT_EQ(Block(field, 288, 192), ChipOnWhite(3));
  EXPECT_EQ(Block(field, 224, 224), Bitmap(32, 32, kWhite));  // "u" has no picture
  EXPECT_EQ(Block(field, 288, 224), ChipOnWhite(0));          // a look of chip 0
  EXPECT_EQ(Block(field, 320, 192), Bitmap(32, 32, kBlack));  // past the row's end
  EXPECT_EQ(Block(field, 224, 160), Bitmap(32, 32, kBlack));  // above the map
}

TEST_F(FieldViewTest, WideFieldKeepsTheAspectWithButtonFaceBars) {
  Bitmap narrow = Snap("space\n");
  Bitmap wide = Snap("space\nresize 960 497\n");
  ASSERT_EQ(wide.Width(), 960);
  ASSERT_EQ(wide.Height(), 416);
  for (int y : {0, 415}) {
    EXPECT_EQ(wide.Pixel(0, y), kButtonFace);
    EXPECT_EQ(wide.Pixel(239, y), kButtonFace);
    EXPECT_EQ(wide.Pixel(720, y), kButtonFace);
    EXPECT_EQ(wide.Pixel(959, y), kButtonFace);
  }
  Bitmap middle(480, 416);
  middle.Draw(wide, -240, 0);
  EXPECT_EQ(middle, narrow);  // the view 1:1 between the bars
}

TEST_F(FieldViewTest, TallFieldScalesWithoutSmoothing) {
  Bitmap big = Snap("space\nresize 960 913\n");  // 960 × 832: exactly twice the view
  Bitmap narrow = Snap("space\n");
  ASSERT_EQ(big.Height(), 832);
  for (int y = 0; y < 832; y += 37)
    for (int x = 0; x < 960; x += 41) ASSERT_EQ(big.Pixel(x, y), narrow.Pixel(x / 2, y / 2));
}

TEST_F(FieldViewTest, IdleResizeDrawsNothing) {
  std::ofstream(dir_.File("s.txt")) << "resize 600 500\nsnap " << pictures_.File("x.png") << "\n";
  std::string command = std::string(MORVASK_BUILD_DIR) + "/morvask-script --data " +
                        dir_.Path().string() + " < " + dir_.File("s.txt");
  FILE* out = popen(command.c_str(), "r");
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  pclose(out);
  EXPECT_NE(std::string(line).find("empty"), std::string::npos) << line;
}

}  // namespace
}  // namespace morvask
