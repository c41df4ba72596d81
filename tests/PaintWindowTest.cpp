// The window's frame is kept and only the controls whose data changed are
// repainted: after any handler it must hold exactly what a whole repaint
// draws, and every pixel that changed must lie in a rectangle it reports.
#include "app/PaintWindow.h"

#include <gtest/gtest.h>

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

class KeptFrame : public test::GameTest {
 protected:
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
    const Bitmap before = session_->Frame();
    session_->Paint(fonts_);
    const Bitmap& frame = session_->Frame();
    ASSERT_EQ(frame, PaintWindow(session_->Form(), fonts_)) << what;
    if (before.Width() != frame.Width() || before.Height() != frame.Height()) return;
    for (int y = 0; y < frame.Height(); ++y)
      for (int x = 0; x < frame.Width(); ++x)
        ASSERT_TRUE(frame.Pixel(x, y) == before.Pixel(x, y) || Reported(x, y))
            << what << " changed (" << x << ", " << y << ") unreported";
  }
  bool Reported(int x, int y) const {
    for (const Rect& r : session_->Damage())
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
  }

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
  for (int key : {VK_DOWN, VK_RIGHT, VK_RIGHT, VK_UP}) Key("the way round the slime", key);
  Key("the ending", VK_RIGHT);
  ASSERT_EQ(session_->Form().GameState, Credits);
  for (int tick = 0; tick < 5; ++tick) Do("a credits tick", [](TfmMain& f) { f.TimerTimer(); });
}

}  // namespace
}  // namespace morvask
