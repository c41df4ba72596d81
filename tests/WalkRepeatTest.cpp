// Hold to walk: when a held key steps, what its release gives, and what
// ends a walk.
#include "app/WalkRepeat.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/GameFixture.h"

namespace morvask {
namespace {

// Two sources of key presses. Release names the source and not the key, so they only have to
// differ.
constexpr int kKeyboard = 1, kPad = -5;

// The steps a walk gives from `from` to `to` ms, as the loop takes them.
std::vector<uint64_t> StepsUntil(WalkRepeat& walk, uint64_t from, uint64_t to) {
  std::vector<uint64_t> at;
  for (uint64_t now = from; now <= to;) {
    if (walk.Due(now)) at.push_back(now);
    const int wait = walk.Wait(now);
    // A negative wait means that nothing is held, and more time would bring no step. A wait of 0
    // still moves the clock by 1 ms, or the loop could stay on one moment for ever.
    if (wait < 0) break;
    now += wait ? wait : 1;
  }
  return at;
}

TEST(WalkRepeat, AHeldKeyStepsAfterAQuarterSecondThenSixTimesASecond) {
  WalkRepeat walk;
  EXPECT_EQ(walk.Wait(0), -1) << "nothing held, nothing to wait for";
  walk.Press(kKeyboard, VK_RIGHT, 1000);
  EXPECT_EQ(walk.Wait(1000), 250);
  EXPECT_EQ(walk.Due(1249), 0);
  EXPECT_EQ(walk.Due(1250), VK_RIGHT);
  // The first step came at 1250 and the others follow 167 ms apart; the next would be at 2085,
  // past the end.
  EXPECT_EQ(StepsUntil(walk, 1251, 2000), (std::vector<uint64_t>{1417, 1584, 1751, 1918}));
  EXPECT_FALSE(walk.Release(kKeyboard)) << "the walk ends where it stands";
  EXPECT_EQ(walk.Wait(2000), -1);
}

TEST(WalkRepeat, ATapIsOneStepOnItsRelease) {
  WalkRepeat walk;
  walk.Press(kKeyboard, VK_LEFT, 0);
  EXPECT_EQ(walk.Due(249), 0);
  EXPECT_TRUE(walk.Release(kKeyboard));
  EXPECT_EQ(walk.Wait(300), -1);
  // True tells the caller to act on the release, so keys that were never pressed into the walk
  // still work.
  EXPECT_TRUE(walk.Release(kPad)) << "a release with no press before it (Enter, Space)";
}

TEST(WalkRepeat, AStoppedWalkWaitsForTheKeyToBePressedAgain) {
  WalkRepeat walk;
  walk.Press(kKeyboard, VK_RIGHT, 0);
  ASSERT_EQ(walk.Due(250), VK_RIGHT);
  walk.Stop();  // a battle
  EXPECT_EQ(walk.Wait(1000), -1);
  EXPECT_EQ(walk.Due(5000), 0);
  EXPECT_FALSE(walk.Release(kKeyboard)) << "no step into the battle's aftermath";
  walk.Press(kKeyboard, VK_RIGHT, 6000);
  EXPECT_EQ(walk.Due(6250), VK_RIGHT);
}

// Right's next step would be at 250 + 167 = 417, but Down, pressed at 300, has taken over and
// first steps at 550, then at 717. Releasing Right leaves that rhythm alone.
TEST(WalkRepeat, TheNewestKeyWalksAndEachReleaseCountsForItsOwnKey) {
  WalkRepeat walk;
  walk.Press(kKeyboard, VK_RIGHT, 0);
  ASSERT_EQ(walk.Due(250), VK_RIGHT);
  walk.Press(kPad, VK_DOWN, 300);
  EXPECT_EQ(walk.Due(417), 0) << "Right no longer walks";
  EXPECT_EQ(walk.Due(550), VK_DOWN);
  EXPECT_FALSE(walk.Release(kKeyboard)) << "Right had walked";
  EXPECT_EQ(walk.Due(717), VK_DOWN) << "Down walks on";
  walk.Press(kPad, VK_LEFT, 800);  // the stick turned: the same source
  EXPECT_TRUE(walk.Release(kPad)) << "Left, let go before it repeated";
  EXPECT_EQ(walk.Wait(900), -1);
}

TEST(WalkRepeat, ALoopHeldUpGoesOnWithoutABurst) {
  WalkRepeat walk;
  walk.Press(kKeyboard, VK_UP, 0);
  ASSERT_EQ(walk.Due(250), VK_UP);
  // Steps fell due at 417, 584, 751 and 918, yet one is given for all four, and the next is
  // counted from 1000.
  ASSERT_EQ(walk.Due(1000), VK_UP);  // a long map load
  EXPECT_EQ(walk.Wait(1000), 167);
}

// The steps that end a walk: the game's own rules decide, seen from outside.
class PlainSteps : public test::GameTest {};

TEST_F(PlainSteps, ABattleAMessageOrAnotherMapEndsAWalk) {
  TfmMain& form =
      Play({{"Map1.txt", "aaaSaJaDaaaa\nhhhhhhhhhhhh"},
            {"Map1Def.txt", "DefX=0\nDefY=0\nS=a,Mes,かんばん\nJ=a,Jump,Map2\nD=a,Enemy,Slime"},
            {"Map2.txt", "aaaaDaa\nhhhhhhh"},
            {"Map2Def.txt", "DefX=6\nDefY=0\nD=a,Enemy,Slime"},
            {"Enemy.txt", "Slime=m,1,1,0,1"}});
  // The steps build on each other. From column 0 the hero reaches the sign at column 3 and the
  // jump at 5, then starts at column 6 of Map2 and meets the battle at 4. The wall counts as plain
  // because nothing happens there.
  const struct {
    int key;
    bool plain;
    const char* what;
  } steps[] = {
      {VK_RIGHT, true, "grass"},      {VK_DOWN, true, "into the wall below"},
      {VK_RIGHT, true, "grass"},      {VK_RIGHT, false, "the sign"},
      {VK_RIGHT, true, "grass"},      {VK_RIGHT, false, "the jump to another map"},
      {VK_LEFT, true, "grass on it"}, {VK_LEFT, false, "a battle"},
  };
  for (const auto& s : steps) {
    // The look must be taken before the key, since PlainStep compares it with the form afterwards.
    const StepLook before = LookBeforeStep(form);
    form.FormKeyUp(s.key);
    EXPECT_EQ(PlainStep(before, form), s.plain) << s.what;
  }
  EXPECT_EQ(form.GameState, Fighting);
}

}  // namespace
}  // namespace morvask
