/*
 * Drives the main window without a screen: the tests call its handlers directly, as the timer,
 * keys and resizing would, and read the controls' fields afterwards. Most build the window through
 * the fixture, which restores the current folder at the end because starting a window changes it.
 * The error and painting tests go through Session instead, which holds the window, runs handlers
 * on it, returns their errors as texts and redraws its frame on demand.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/PaintWindow.h"
#include "app/Session.h"
#include "platform/GameError.h"
#include "tests/GameFixture.h"

namespace morvask {
namespace {

using test::GameTest;
using test::Sjis;

TEST_F(GameTest, StartsIdleWithTheMakersNameAndTheTitleAfterOneTick) {
  TfmMain& f = Start({});
  EXPECT_EQ(f.GameState, Idle);
  EXPECT_TRUE(f.lbLogo1.Visible);
  EXPECT_FALSE(f.lbLogo2.Visible);
  EXPECT_TRUE(f.Timer.Enabled());
  EXPECT_EQ(f.Timer.Interval(), 1000);
  EXPECT_EQ(test::ItemsOf(f.mmMes.Lines),
            std::vector<std::string>{Sjis("スペース キー で ぼうけん かいし")});
  EXPECT_EQ(std::filesystem::current_path(), dir_.Path());
  // Called by hand, so no second has to pass. The handler switches its own timer off, making the
  // tick a single one.
  f.TimerTimer();
  EXPECT_TRUE(f.lbLogo2.Visible);
  EXPECT_FALSE(f.Timer.Enabled());
}

TEST_F(GameTest, ResizeCentresTheLogosFromTheOuterWidthAndDrawsNothingWhileIdle) {
  TfmMain& f = Start({});
  const struct {
    // The figures fit logos 341 and 332 wide and an outer width 16 above the client's. At 300 the
    // first gives (316 - 341) / 2 = -12, where rounding down would give -13.
    int width, logo1, logo2;
  } cases[] = {{480, 77, 82}, {481, 78, 82}, {300, -12, -8}, {100, -112, -108}};
  for (const auto& c : cases) {
    f.SetClientSize(c.width, 497);
    f.FormResize();
    EXPECT_EQ(f.lbLogo1.Left, c.logo1) << c.width;  // truncating toward zero
    EXPECT_EQ(f.lbLogo2.Left, c.logo2) << c.width;
  }
  EXPECT_TRUE(f.imgField.Picture.Empty());
}

TEST_F(GameTest, AScreenOfTwiceTheDpiDoublesTheLayout) {
  TfmMain& f = Start({});
  f.ScaleBy(192, 96);
  EXPECT_EQ(f.ClientWidth(), 960);
  EXPECT_EQ(f.ClientHeight(), 994);
  EXPECT_EQ(f.Panel1.Top, 994 - 160);
  EXPECT_EQ(f.imgField.Height, 994 - 161);
  EXPECT_EQ(f.mmMes.Left, 288);
  EXPECT_EQ(f.mmMes.Font.height, 30);
  EXPECT_EQ(f.lbLogo1.Font.height, 128);
  f.FormResize();
  // Only the logo's width has grown with the scale; the 16 added for the window's borders stays as
  // it was, giving 155.
  EXPECT_EQ(f.lbLogo1.Left, (960 + 16 - 666) / 2);
}

TEST_F(GameTest, MessageAreaPassesTheFocusToTheWeapon) {
  TfmMain& f = Start({});
  f.mmMesEnter();
  EXPECT_EQ(f.Focus, "stWeapon");
}

TEST_F(GameTest, WithoutTheDataFolderTheArchiveIsLookedForInTheCurrentFolder) {
  dir_.Write("Morvask.dat", test::ArchiveBytes({{"Map1.txt", "abc"}}));
  std::filesystem::current_path(dir_.Path());
  // The named folder does not exist, so the archive can only come from the current one, set just
  // above.
  TfmMain f(StartOptions{(dir_.Path() / "no-such-folder").string(), 1});
  EXPECT_NE(f.Archive.Find("map1.txt"), nullptr);
}

// The game runs on empty texts as its rules say, but not in silence.
TEST_F(GameTest, ABadMagicRunsWithoutTextsAndSaysSoOnce) {
  // Only the case of the letters differs from a good magic, so the comparison must be exact. Eight
  // zero bytes fill the header up to its 12.
  dir_.Write("Morvask.dat", "\x07lla" + std::string(8, '\0'));
  TfmMain& f = StartOnFolder();
  f.FormKeyUp(VK_SPACE);
  EXPECT_EQ(f.GameState, Walking);
  ASSERT_FALSE(warnings_.empty());
  EXPECT_EQ(warnings_[0],
            dir_.File("Morvask.dat") + ": not an archive (bad magic); running without texts");
  // Starting a game looks for map entries and may add warnings of its own, but the one about the
  // magic must not be repeated.
  EXPECT_EQ(std::count_if(warnings_.begin(), warnings_.end(),
                          [](const std::string& w) { return w.find("magic") != w.npos; }),
            1);
}

TEST_F(GameTest, AMissingArchiveEndsTheStartWithTheFileError) {
  try {
    TfmMain f(StartOptions{dir_.Path().string(), 1});
    FAIL();
  } catch (const GameError& e) {
    EXPECT_EQ(WithErrorBoxPeriod(e.Message()), Sjis("ファイル Morvask.dat は開けません."));
  }
}

TEST_F(GameTest, HandlerErrorsAreShownAndTheGameGoesOn) {
  dir_.Write("Morvask.dat", test::ArchiveBytes({}));
  FontEngine fonts;
  Session session(StartOptions{dir_.Path().string(), 1});
  auto errors = session.Handle([](TfmMain& f) {
    f.Hp = 5;
    // Taking the first byte of an empty text throws, so the line after it is not reached. Hp stays
    // 5: what the handler did before the error is kept, not rolled back.
    FirstByte("");
    f.Hp = 6;
  });
  EXPECT_EQ(errors, std::vector<std::string>{Sjis("範囲チェックエラー.")});
  EXPECT_EQ(session.Form().Hp, 5);
  // Each call returns its own errors only, so the earlier one does not show up again.
  EXPECT_TRUE(session.Handle([](TfmMain& f) { f.FormKeyUp(VK_SPACE); }).empty());
  EXPECT_EQ(session.Form().GameState, Walking);
}

TEST_F(GameTest, WindowRepaintsOnlyWhenSomethingChanged) {
  dir_.Write("Morvask.dat", test::ArchiveBytes({}));
  FontEngine fonts;
  Session session(StartOptions{dir_.Path().string(), 1});
  // Paint returns whether it drew. The first call has no earlier frame to keep, so it must draw.
  EXPECT_TRUE(session.Paint(fonts));
  EXPECT_EQ(session.Frame().Width(), 480);
  EXPECT_EQ(session.Frame().Height(), 497);
  EXPECT_FALSE(session.Paint(fonts));
  session.Handle([](TfmMain& f) { f.FormKeyUp(VK_LEFT); });  // nothing happens while Idle
  EXPECT_FALSE(session.Paint(fonts));
  // The tick makes the second logo visible, which is a change to draw.
  session.Handle([](TfmMain& f) { f.TimerTimer(); });
  EXPECT_TRUE(session.Paint(fonts));
  // The panel is black and the status shows in white.
  const Bitmap& frame = session.Frame();
  // Rows run from 0 to 496, so this is the bottom one, inside the panel that starts at 417 on an
  // unscaled window.
  EXPECT_EQ(frame.Pixel(200, 496), kBlack);
  EXPECT_EQ(frame.Pixel(2, 2), kButtonFace);
}

}  // namespace
}  // namespace morvask
