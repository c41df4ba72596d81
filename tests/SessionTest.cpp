// The contract every host keeps: keys, time and window events in, on the
// host's clock. Hold to walk and the game's timer run here once for all
// hosts, so they are tested here on a clock the test moves.
#include "app/Session.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/GameFixture.h"

namespace morvask {
namespace {

class SessionTest : public test::GameTest {
 protected:
  Session& Open(const test::Entries& entries) {
    std::vector<std::pair<std::string, std::string>> sjis;
    for (const auto& [name, text] : entries) sjis.emplace_back(test::Sjis(name), test::Sjis(text));
    dir_.Write("Morvask.dat", test::ArchiveBytes(sjis));
    session_ = std::make_unique<Session>(StartOptions{dir_.Path().string(), 1});
    session_->UseClock([this] { return now_; });
    return *session_;
  }
  // Moves the clock on, running what falls due as a host does; the errors.
  Session::Errors Wait(uint64_t ms) {
    Session::Errors errors;
    const uint64_t until = now_ + ms;
    for (int wake; (wake = session_->WakeIn()) >= 0 && now_ + wake <= until;) {
      now_ += wake;
      for (auto& e : session_->Advance()) errors.push_back(e);
    }
    now_ = until;
    return errors;
  }
  void Tap(int key) {
    session_->KeyDown(key);
    session_->KeyUp(key);
  }
  int32_t X() const { return session_->Form().PlayerX; }

  std::unique_ptr<Session> session_;
  uint64_t now_ = 0;
};

// A lane of grass with a sign, a jump and a slime on it.
const test::Entries kLane = {
    {"Map1.txt", "aaaaaaSaaaaaaaJaaaaaaaaDaaaa\nhhhhhhhhhhhhhhhhhhhhhhhhhhhh"},
    {"Map1Def.txt", "DefX=0\nDefY=0\nS=a,Mes,かんばん\nJ=a,Jump,Map2\nD=a,Enemy,Slime"},
    {"Map2.txt", "aaaaaaaaaa"},
    {"Map2Def.txt", "DefX=0\nDefY=0"},
    {"Enemy.txt", "Slime=m,1,1,0,1"},
};

TEST_F(SessionTest, TheTitleComesASecondAfterTheStartOnTheHostsClock) {
  Session& s = Open(kLane);
  EXPECT_EQ(s.WakeIn(), 1000);
  now_ = 999;
  EXPECT_EQ(s.WakeIn(), 1);
  now_ = 1000;
  EXPECT_TRUE(s.Advance().empty());
  EXPECT_TRUE(s.Form().lbLogo2.Visible);
  EXPECT_EQ(s.WakeIn(), -1) << "nothing due: the host sleeps until the next input";
}

TEST_F(SessionTest, AHeldKeyWalksAfterAQuarterSecondThenSixTimesASecond) {
  Session& s = Open(kLane);
  Tap(VK_SPACE);
  s.KeyDown(VK_RIGHT);
  now_ += 249;
  EXPECT_TRUE(s.Advance().empty());
  EXPECT_EQ(X(), 0) << "not yet: a tap steps on its release";
  Wait(1000 - 249);
  EXPECT_EQ(X(), 5) << "at 250, 417, 584, 751 and 918 ms";
  s.KeyUp(VK_RIGHT);
  EXPECT_EQ(X(), 5) << "the walk ends where it stands";
  EXPECT_EQ(s.WakeIn(), -1);
  Tap(VK_LEFT);
  EXPECT_EQ(X(), 4) << "a tap is one step";
}

TEST_F(SessionTest, AWalkStopsAtAMessageAnotherMapOrABattle) {
  const struct {
    int32_t from;
    int32_t stopsAt;
    const char* what;
  } cases[] = {{0, 6, "the sign's message"}, {7, 0, "the jump to Map2"}, {16, 23, "the battle"}};
  for (const auto& c : cases) {
    Session& s = Open(kLane);
    Tap(VK_SPACE);
    s.Handle([&](TfmMain& f) { f.PlayerX = c.from; });
    s.KeyDown(VK_RIGHT);
    Wait(5000);
    EXPECT_EQ(X(), c.stopsAt) << c.what;
    s.KeyUp(VK_RIGHT);
    EXPECT_EQ(X(), c.stopsAt) << c.what << ": its release is no step";
  }
  EXPECT_EQ(session_->Form().GameState, Fighting);
}

TEST_F(SessionTest, KeysLostOrAnErrorEndTheWalkAndItsReleaseIsNoStep) {
  Session& s = Open(kLane);
  Tap(VK_SPACE);
  s.KeyDown(VK_RIGHT);
  Wait(300);
  ASSERT_EQ(X(), 1);
  s.KeysLost();  // focus went to another window
  Wait(1000);
  s.KeyUp(VK_RIGHT);
  EXPECT_EQ(X(), 1);

  s.KeyDown(VK_DOWN);  // into the wall below: a plain step that goes nowhere
  Wait(300);
  const auto errors = s.Handle([](TfmMain&) { throw std::runtime_error("boom"); });
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(s.WakeIn(), -1) << "the error box took the keys";
}

TEST_F(SessionTest, AClickOnTheMessageAreaGivesItTheFocus) {
  Session& s = Open(kLane);
  const TfmMain& f = s.Form();
  s.Click(f.Panel1.Left + f.mmMes.Left - 1, f.Panel1.Top + f.mmMes.Top);
  EXPECT_EQ(f.Focus, "fmMain");
  s.Click(f.Panel1.Left + f.mmMes.Left, f.Panel1.Top + f.mmMes.Top);
  EXPECT_EQ(f.Focus, f.stWeapon.Name) << "as the toolkit hands it on";
}

}  // namespace
}  // namespace morvask
