// The window's frame is kept and only the controls whose data changed are
// repainted: after any handler it must hold exactly what a whole repaint
// draws, and every pixel that changed must lie in a rectangle it reports.
#include "app/PaintWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/Session.h"
#include "tests/GameFixture.h"

namespace morvask {
namespace {

using test::Sjis;

// A village to walk, a sign, an inn, a sword, a slime that dies at one blow
// and a door to the ending.
const test::Entries kWorld = {
    {"Map1.txt", "aSaIaWaBaE\naaaaaaaaaa"},
    {"Map1Def.txt",
     "DefX=0\nDefY=1\nS=a,Mes,かんばん,Mes,\"Line two\",Mes,Three,Mes,Four,Mes,Five,Mes,Six\n"
     "I=a,Yado,Mes,やどや\nW=a,Buki,9,つるぎ\nB=a,Enemy,Slime,Mes,Won\nE=a,Ending"},
    {"Enemy.txt", "Slime=m,1,1,0,250"},
};

// Runs a real session on a small archive. Each step goes through Do or Key, which end in Check, so
// a stale pixel is reported against the step that left it.
class KeptFrame : public test::GameTest {
 protected:
  // The archive has to be on disk before the session opens its directory, and the form gets its
  // fonts before the first paint.
  void SetUp() override {
    std::vector<std::pair<std::string, std::string>> sjis;
    for (const auto& [name, text] : kWorld) sjis.emplace_back(Sjis(name), Sjis(text));
    dir_.Write("Morvask.dat", test::ArchiveBytes(sjis));
    session_ = std::make_unique<Session>(StartOptions{dir_.Path().string(), 3});
    session_->Form().UseFonts(fonts_);
    Check("the first paint");
  }
  void TearDown() override { session_.reset(); }

  void Do(const char* what, const std::function<void(TfmMain&)>& handler) {
    session_->Handle(handler);
    Check(what);
  }
  void Key(const char* what, int key) {
    Do(what, [key](TfmMain& f) { f.FormKeyUp(key); });
  }

  void Check(const char* what) {
    // This must be a copy taken before Paint, which updates the kept frame in place; a reference
    // would compare the new frame with itself.
    const Bitmap before = session_->Frame();
    session_->Paint(fonts_);
    const Bitmap& frame = session_->Frame();
    ASSERT_EQ(frame, PaintWindow(session_->Form(), fonts_)) << what;
    // After a change of size, pixels no longer correspond, so only the comparison with a whole
    // repaint applies.
    if (before.Width() != frame.Width() || before.Height() != frame.Height()) return;
    // The check goes one way: a reported rectangle may cover unchanged pixels, but a changed pixel
    // outside all of them fails.
    for (int y = 0; y < frame.Height(); ++y)
      for (int x = 0; x < frame.Width(); ++x)
        ASSERT_TRUE(frame.Pixel(x, y) == before.Pixel(x, y) || Reported(x, y))
            << what << " changed (" << x << ", " << y << ") unreported";
  }
  // The box around every pixel the Space line changes, empty when none does:
  // the same window painted as in a battle, where the line is never shown.
  Rect LineBox() {
    // Works on the form directly and leaves the session's kept frame alone. The game state is put
    // back after the second painting, so later steps don't find themselves in a battle.
    TfmMain& form = session_->Form();
    const Bitmap with = PaintWindow(form, fonts_);
    const int32_t state = form.GameState;
    form.GameState = Fighting;
    const Bitmap without = PaintWindow(form, fonts_);
    form.GameState = state;
    // Starts inside out, with left and top at the far edges and right and bottom at 0, so the
    // first differing pixel sets all four sides. One pixel at (10, 5) gives {10, 5, 11, 6}, of
    // width 1. With no difference left stays above right, and an empty box is returned.
    Rect box{with.Width(), with.Height(), 0, 0};
    for (int y = 0; y < with.Height(); ++y)
      for (int x = 0; x < with.Width(); ++x)
        if (with.Pixel(x, y) != without.Pixel(x, y))
          box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                 std::max(box.bottom, y + 1)};
    return box.left < box.right ? box : Rect{};
  }
  // Right and bottom are exclusive, so a rectangle from 0 to 10 covers pixels 0 to 9.
  bool Reported(int x, int y) const {
    for (const Rect& r : session_->Damage())
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
  }

  // Declared before the session so that it is destroyed after it: the form was handed these fonts.
  FontEngine fonts_;
  std::unique_ptr<Session> session_;
};

TEST_F(KeptFrame, HoldsWhatAWholePaintDrawsAfterEveryHandler) {
  EXPECT_FALSE(session_->Paint(fonts_));  // nothing changed
  EXPECT_TRUE(session_->Damage().empty());
  Do("the title", [](TfmMain& f) { f.TimerTimer(); });
  Key("a new game", VK_SPACE);
  Key("grass", VK_UP);
  Key("the sign, whose lines scroll the messages", VK_RIGHT);
  Key("grass", VK_RIGHT);
  Key("the inn", VK_RIGHT);
  Key("grass", VK_RIGHT);
  Key("the sword", VK_RIGHT);
  Key("grass", VK_RIGHT);
  Key("the slime", VK_RIGHT);
  // The next key is a blow only in a battle, so the test stops here if the slime was not met.
  ASSERT_EQ(session_->Form().GameState, Fighting);
  Key("the blow", VK_RETURN);
  ASSERT_EQ(session_->Form().GameState, Walking);
  Do("a wider window", [](TfmMain& f) {
    f.SetClientSize(700, 600);
    f.FormResize();
  });
  Key("a step in it", VK_LEFT);
  Do("a narrower window", [](TfmMain& f) {
    f.SetClientSize(300, 497);
    f.FormResize();
  });
  Do("back to the design size", [](TfmMain& f) {
    f.SetClientSize(480, 497);
    f.FormResize();
  });
  // The slime's cell is (7, 0), where the fight left the player, and the step left led to (6, 0).
  // These keys go through (6, 1), (7, 1) and (8, 1) to (8, 0), next to the ending at (9, 0).
  for (int key : {VK_DOWN, VK_RIGHT, VK_RIGHT, VK_UP}) Key("the way round the slime", key);
  Key("the ending", VK_RIGHT);
  ASSERT_EQ(session_->Form().GameState, Credits);
  for (int tick = 0; tick < 5; ++tick) Do("a credits tick", [](TfmMain& f) { f.TimerTimer(); });
}

TEST_F(KeptFrame, SaysSpaceStartsAgainOverTheFieldAfterTheCreditsAndADeath) {
  TfmMain& form = session_->Form();
  Do("the title", [](TfmMain& f) { f.TimerTimer(); });
  EXPECT_EQ(LineBox().Width(), 0) << "the title has its own prompt";
  Key("a new game", VK_SPACE);
  // Nine steps from the start at (0, 1) lead to (9, 1), just below the ending, and meet no event
  // on the way.
  for (int i = 0; i < 9; ++i) Key("along the bottom row", VK_RIGHT);
  Key("the ending", VK_UP);
  ASSERT_EQ(form.GameState, Credits);
  // The bound makes credits that never finish fail the next assertion instead of hanging the test.
  for (int tick = 0; tick < 1000 && form.GameState == Credits; ++tick)
    Do("a credits tick", [](TfmMain& f) { f.TimerTimer(); });
  ASSERT_EQ(form.GameState, Idle);
  // Kept as the measure for the later steps: the line after a death must be as wide, and in a
  // wider window it must start further right.
  const Rect box = LineBox();
  const Rect field = form.imgField.Bounds();
  EXPECT_GT(box.Width(), 100) << "the line, once the credits have rolled";
  EXPECT_TRUE(box.left >= field.left && box.right <= field.right && box.top >= field.Height() / 2 &&
              box.bottom <= field.bottom)
      << "low over the field: " << box.left << "," << box.top << " " << box.right << ","
      << box.bottom;
  EXPECT_EQ(form.mmMes.Lines.Count(), 0) << "not written into the messages";

  Key("Space starts again", VK_SPACE);
  EXPECT_EQ(LineBox().Width(), 0);
  Do("a death", [](TfmMain& f) { f.EndGame(); });
  EXPECT_EQ(LineBox().Width(), box.Width()) << "the line, after a death";
  Do("a wider window", [](TfmMain& f) {
    f.SetClientSize(700, 600);
    f.FormResize();
  });
  EXPECT_GT(LineBox().left, box.left) << "kept in the middle";
  Key("Space again", VK_SPACE);
  EXPECT_EQ(LineBox().Width(), 0);
}

}  // namespace
}  // namespace morvask
