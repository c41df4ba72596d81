// The ending's credits roll, driven through morvask-script as an author
// would: how long it lasts, what its frames show, and keys while it runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/Session.h"
#include "platform/Fonts.h"
#include "platform/GameError.h"
#include "platform/Png.h"
#include "platform/SoundSystem.h"
#include "tests/SoundFiles.h"
#include "tests/TestUtil.h"

namespace morvask {
namespace {

using json = nlohmann::json;
using test::Sjis;

// The frame 175 ticks into the roll at 480 × 416: the title's cell at y 100,
// a heading at 196, a name at 244, a heading at 340, a name cut at 416.
constexpr char kAt175[] = "space\nright\ntick 175\n";

struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// The box around the non-black pixels of rows [top, bottom).
Ink InkIn(const Bitmap& frame, int top, int bottom) {
  Ink ink;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < frame.Width(); ++x)
      if (frame.Pixel(x, y) != kBlack) {
        ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
               std::max(ink.bottom, y + 1)};
      }
  return ink;
}

// Whether every pixel of rows [top, bottom) is black or a shade of color
// (anti-aliased over black), with color itself among them.
bool InkOfColor(const Bitmap& frame, int top, int bottom, Color color) {
  bool full = false;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < frame.Width(); ++x) {
      const Color p = frame.Pixel(x, y);
      full |= p == color;
      int level = -1;
      for (int shift : {16, 8, 0}) {
        const int got = (p >> shift) & 0xFF;
        if (!((color >> shift) & 0xFF)) {
          if (got != 0) return false;
        } else if (level != -1 && got != level) {
          return false;
        } else {
          level = got;
        }
      }
    }
  return full;
}

Bitmap Crop(const Bitmap& from, Rect r) {
  Bitmap out(r.Width(), r.Height());
  out.Draw(from, -r.left, -r.top);
  return out;
}

class CreditsTest : public ::testing::Test {
 protected:
  // One step right runs the ending; the hero stays put on an emptied map.
  void SetUp() override {
    dir_.Write("Morvask.dat", test::ArchiveBytes({{"Map1.txt", "aE"},
                                                  {"Map1Def.txt", "DefX=0\nDefY=0\nE=a,Ending"}}));
  }
  std::vector<json> Run(const std::string& script) {
    std::vector<json> out;
    std::istringstream lines(test::RunScript(dir_.Path(), script));
    for (std::string line; std::getline(lines, line);) out.push_back(json::parse(line));
    return out;
  }
  Bitmap Snap(const std::string& script) {
    const std::string png = pictures_.File("frame.png");
    std::filesystem::remove(png);
    test::RunScript(dir_.Path(), script + "snap " + png + "\n");
    return ReadPng(png);
  }
  test::TempDir dir_;
  test::TempDir pictures_;  // outside the data folder, where nothing is written
};

TEST_F(CreditsTest, RollEndsOnTheTickTheLastLineIsAboveTheTop) {
  struct Case {
    int clientHeight, field, ticks;
  };
  // The last line starts 31 × 48 below the field's foot and leaves at −32.
  for (const Case& c : {Case{497, 416, 485}, Case{400, 319, 460}, Case{60, 0, 381}}) {
    SCOPED_TRACE(c.clientHeight);
    const auto s =
        Run("resize 480 " + std::to_string(c.clientHeight) + "\nspace\nright\nstate\nwait " +
            std::to_string(64 * c.ticks - 1) + "\nstate\nwait 1\nstate\n");
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0]["state"], "Credits");
    EXPECT_EQ(s[0]["creditsOffset"], c.field);
    EXPECT_EQ(s[0]["timer"], (json{{"enabled", true}, {"interval", 64}}));
    EXPECT_EQ(s[0]["messages"], json::array());
    EXPECT_EQ(s[0]["map"]["rows"], 0);
    EXPECT_EQ(s[0]["map"]["defs"], 0);
    EXPECT_EQ(s[1]["state"], "Credits");
    EXPECT_EQ(s[1]["creditsOffset"], c.field - 4 * (c.ticks - 1));
    EXPECT_EQ(s[2]["state"], "Idle");
    EXPECT_EQ(s[2]["creditsOffset"], c.field - 4 * c.ticks);
    EXPECT_EQ(s[2]["timer"]["enabled"], false);
  }
}

TEST_F(CreditsTest, FrameShowsEachStyleCentredOnBlack) {
  const Bitmap f = Snap(kAt175);
  ASSERT_EQ(f.Width(), 480);
  ASSERT_EQ(f.Height(), 416);
  EXPECT_TRUE(InkOfColor(f, 100, 148, kYellow));  // the title
  EXPECT_TRUE(InkOfColor(f, 196, 228, kAqua));    // "きかく："
  EXPECT_TRUE(InkOfColor(f, 244, 276, kWhite));   // "TVarno"
  EXPECT_TRUE(InkOfColor(f, 340, 372, kAqua));    // "プログラム："
  EXPECT_TRUE(InkOfColor(f, 388, 416, kWhite));   // "Ｎ.霞", cut by the foot
  for (auto [top, bottom] : {std::pair{0, 100}, {148, 196}, {276, 340}})
    EXPECT_EQ(InkIn(f, top, bottom).right, -1) << top;  // blank lines and gaps

  const Ink title = InkIn(f, 100, 148), heading = InkIn(f, 196, 228);
  EXPECT_GT(title.Height(), 36);  // a 48-pixel line
  EXPECT_LT(heading.Height(), 32);
  for (const Ink& ink : {title, heading, InkIn(f, 244, 276)})
    EXPECT_NEAR(ink.left + ink.right, 480, 8) << ink.left << ".." << ink.right;
}

// x is (width div 2) − (text width div 2): a line of odd width sits one
// pixel further right than (width − text width) div 2 would put it, so on a
// field one pixel wider nothing may move.
TEST_F(CreditsTest, CentringHalvesFieldAndTextEachTruncating) {
  FontEngine fonts;
  const TFont title{std::string(kProportionalGothic), 48, true, kYellow};
  const TFont line{std::string(kProportionalGothic), 32, true, kWhite};
  const bool someOdd = fonts.TextWidth(Sjis("モルバスク"), title) % 2 ||
                       fonts.TextWidth("TVarno", line) % 2 ||
                       fonts.TextWidth(Sjis("Ｎ.霞"), line) % 2;
  ASSERT_TRUE(someOdd) << "no line of odd width in the frame; pick another tick";

  const Bitmap even = Snap(kAt175);
  const Bitmap odd = Snap("resize 481 497\n" + std::string(kAt175));
  ASSERT_EQ(odd.Width(), 481);
  EXPECT_EQ(Crop(odd, {0, 0, 480, 416}), even);
  EXPECT_EQ(Crop(odd, {480, 0, 481, 416}), Bitmap(1, 416, kBlack));
}

TEST_F(CreditsTest, ResizeTakesEffectOnTheNextTickAndKeepsThePlaces) {
  const Bitmap before = Snap("space\nright\ntick 174\n");
  const Bitmap unresized = Snap(kAt175);
  const std::string resized = "space\nright\ntick 174\nresize 600 400\n";
  EXPECT_EQ(Snap(resized), before);  // the old picture until the next tick
  const Bitmap after = Snap(resized + "tick\n");
  ASSERT_EQ(after.Width(), 600);
  ASSERT_EQ(after.Height(), 319);
  // The lines keep their heights and centre on the wider field.
  EXPECT_EQ(Crop(after, {60, 0, 540, 319}), Crop(unresized, {0, 0, 480, 319}));
  const auto s = Run(resized + "tick 310\nstate\ntick\nstate\n");
  EXPECT_EQ(s[0]["state"], "Credits");
  EXPECT_EQ(s[1]["state"], "Idle");
}

TEST_F(CreditsTest, KeysAreIgnoredUntilTheEndThenSpaceStartsAgain) {
  const Bitmap field = Snap("space\n");
  EXPECT_EQ(Snap("space\nright\n"), field);  // kept until the first tick

  const std::string keys = "space\nleft\nup\nright\ndown\nenter\nbackspace\nkey 65\n";
  const std::string rolling = "space\nright\ntick 100\n";
  const auto s =
      Run(rolling + "state\n" + keys + "state\ntick 384\nstate\ntick\nstate\nspace\nstate\n");
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[1], s[0]);
  EXPECT_EQ(Snap(rolling + keys), Snap(rolling));
  EXPECT_EQ(s[2]["state"], "Credits");  // still 485 ticks in all
  EXPECT_EQ(s[3]["state"], "Idle");
  EXPECT_EQ(s[4]["state"], "Walking");
  EXPECT_EQ(s[4]["level"], 1);
  EXPECT_EQ(s[4]["map"]["rows"], 1);
  EXPECT_EQ(s[4]["messages"], json::array({"ぼうけん かいし"}));

  EXPECT_EQ(Snap("space\nright\ntick 485\n"), Bitmap(480, 416, kBlack));  // the last frame
}

// Right from the start: the field music, an effect, the ending; the ending
// also just below the music.
class CreditsSoundTest : public ::testing::Test {
 protected:
  CreditsSoundTest() {
    dir_.Write("Morvask.dat", test::ArchiveBytes({{"Map1.txt", "aBSE\naE"},
                                                  {"Map1Def.txt",
                                                   "DefX=0\nDefY=0\nB=a,Bgm,music.wav\n"
                                                   "S=a,Se,door.wav\nE=a,Ending"}}));
    test::WriteWav(dir_.File("music.wav"), 1000);
    test::WriteWav(dir_.File("door.wav"), 300);
  }
  ~CreditsSoundTest() override { std::filesystem::current_path(cwd_); }
  test::TempDir dir_;
  std::filesystem::path cwd_ = std::filesystem::current_path();
};

TEST_F(CreditsSoundTest, AnEffectEndingDuringTheRollResumesNothing) {
  std::vector<json> s;
  std::istringstream lines(test::RunScript(
      dir_.Path(), "space\nright\nwait 200\nright\nright\nstate\nwait 400\nstate\n"));
  for (std::string line; std::getline(lines, line);) s.push_back(json::parse(line));
  ASSERT_EQ(s.size(), 2u);
  // The effect is left to finish; the music stays stopped and disabled.
  EXPECT_EQ(s[0]["state"], "Credits");
  EXPECT_EQ(s[0]["sound"]["current"], "mpSE");
  EXPECT_EQ(s[0]["sound"]["mpSE"]["playing"], true);
  EXPECT_EQ(s[0]["sound"]["mpBGM"]["playing"], false);
  EXPECT_EQ(s[0]["sound"]["mpBGM"]["enabled"], false);
  EXPECT_EQ(s[0]["sound"]["mpBattle"]["enabled"], false);
  // Its end hands the sound to nobody, and the roll goes on.
  EXPECT_EQ(s[1]["state"], "Credits");
  EXPECT_EQ(s[1]["sound"]["current"], nullptr);
  EXPECT_EQ(s[1]["sound"]["mpSE"]["playing"], false);
  EXPECT_EQ(s[1]["sound"]["mpBGM"]["playing"], false);
  EXPECT_EQ(s[1]["sound"]["mpBGM"]["position"], s[0]["sound"]["mpBGM"]["position"]);
  EXPECT_EQ(s[1]["creditsOffset"], 416 - 4 * 6);
}

// Stopping the music at the ending fails when its player was closed since it
// became current; the roll must start all the same, or no key would ever
// reach the game again.
TEST_F(CreditsSoundTest, EndingRollsWhenTheCurrentPlayerWasClosed) {
  SoundSystem sound;
  sound.SetOutput([](AudioMixer&) { return true; });
  Session session(StartOptions{dir_.Path().string(), 1, &sound});
  auto key = [&](int k) { return session.Handle([k](TfmMain& f) { f.FormKeyUp(k); }); };
  TfmMain& f = session.Form();
  key(VK_SPACE);
  key(VK_RIGHT);
  ASSERT_EQ(f.CurrentPlayer, &f.mpBGM);
  f.mpBGM.Close();
  EXPECT_THROW(f.mpBGM.Stop(), GameError);

  EXPECT_EQ(key(VK_DOWN), std::vector<std::string>{});
  EXPECT_EQ(f.GameState, Credits);
  EXPECT_TRUE(f.Timer.Enabled());
  EXPECT_EQ(f.Timer.Interval(), 64);
  EXPECT_FALSE(f.mpBGM.Enabled);
  EXPECT_FALSE(f.mpBattle.Enabled);
  EXPECT_EQ(f.MapRows.Count(), 0);
  EXPECT_EQ(f.CreditsOffset, 416);
  for (int i = 0; i < 485; ++i) session.Handle([](TfmMain& form) { form.TimerTimer(); });
  EXPECT_EQ(f.GameState, Idle);
  key(VK_SPACE);
  EXPECT_EQ(f.GameState, Walking);
}

}  // namespace
}  // namespace morvask
