#include <gtest/gtest.h>

#include "tests/GameFixture.h"
#include "text/TextError.h"

namespace morvask {
namespace {

using test::GameTest;
using test::Sjis;
using test::SjisLines;

// A 5 × 3 room: walls (h) around, a door D, a sign S, a jump J.
const test::Entries kRoom = {
    {"Map1.txt", "hhhhh\nhaDSJ\nhhhhh"},
    {"Map1Def.txt", "DefX=1\nDefY=1\nEnemy=100,Slime\nD=h,Change,,,a\nS=h,Mes,Sign\nJ=a,Jump,Map2"},
    {"Map2.txt", "aaa\naha"},
    {"Map2Def.txt", "DefX=0\nDefY=0"},
    {"Enemy.txt", "Slime=m,5"},
};

TEST_F(GameTest, NewGameSetsTheStatusAndLoadsTheFirstMap) {
  TfmMain& f = Play(kRoom);
  EXPECT_EQ(f.GameState, Walking);
  EXPECT_EQ(f.Level, 1);
  EXPECT_EQ(f.Hp, 10);
  EXPECT_EQ(f.MaxHp, 10);
  EXPECT_EQ(f.Attack, 3);
  EXPECT_EQ(f.Defense, 3);
  EXPECT_EQ(f.lbEXP.Caption, "0");
  EXPECT_EQ(f.stWeapon.Caption, Sjis("こんぼう"));
  EXPECT_FALSE(f.lbLogo1.Visible || f.lbLogo2.Visible || f.Timer.Enabled());
  EXPECT_EQ(f.EnemyTable.Count(), 1);
  EXPECT_FALSE(f.mpBattle.Enabled);  // no sound device yet
  EXPECT_EQ(f.PlayerX, 1);
}

TEST_F(GameTest, SetLevelAndSetWeaponKeepTheDerivedValues) {
  TfmMain& f = Play(kRoom);
  f.SetWeapon(5);
  f.SetLevel(2);
  EXPECT_EQ(f.MaxHp, 20);
  EXPECT_EQ(f.Hp, 20);
  EXPECT_EQ(f.Attack, 11);
  EXPECT_EQ(f.Defense, 6);
  EXPECT_EQ(f.lbLV.Caption, "2");
  EXPECT_EQ(f.lbHP.Caption, "20");
}

TEST_F(GameTest, WallsBlockWithoutAnEncounter) {
  TfmMain& f = Play(kRoom);
  f.FormKeyUp(VK_UP);
  EXPECT_EQ(f.PlayerY, 1);
  EXPECT_EQ(f.GameState, Walking);  // a weight of 100 would have met the slime
}

TEST_F(GameTest, PlainStepsRollAnEncounterEveryTime) {
  TfmMain& f =
      Play({{"Map1.txt", "aaa"}, {"Map1Def.txt", "Enemy=100,Slime"}, {"Enemy.txt", "Slime=m"}});
  f.FormKeyUp(VK_RIGHT);
  EXPECT_EQ(f.GameState, Fighting);
  EXPECT_EQ(f.PlayerX, 1);
}

TEST_F(GameTest, BlockedEventCellsRunTheirEventAndLeaveThePlayerWhereTheyStood) {
  TfmMain& f = Play(kRoom);
  f.PlayerX = 2;  // beside the sign
  f.FormKeyUp(VK_RIGHT);
  EXPECT_EQ(f.PlayerX, 2);
  EXPECT_EQ(Messages(), SjisLines({"Sign"}));
  EXPECT_EQ(f.GameState, Walking);  // event cells roll no encounter
  f.FormKeyUp(VK_RIGHT);
  EXPECT_EQ(Messages(), SjisLines({"Sign"}));  // the area is emptied each step
}

TEST_F(GameTest, ADoorOpensAndIsEnteredWithTheSameKey) {
  TfmMain& f = Play(kRoom);
  f.FormKeyUp(VK_RIGHT);
  EXPECT_EQ(f.PlayerX, 2);
  EXPECT_EQ(f.MapRows[1], "haaSJ");
  EXPECT_EQ(f.GameState, Walking);
}

TEST_F(GameTest, AJumpIsFollowedByTheWalkTestOnTheNewMap) {
  TfmMain& f = Play(kRoom);
  f.PlayerX = 3;
  f.PlayerY = 1;
  // J jumps to Map2 at (0, 0); (0, 0) there is grass, so the new start stands.
  f.MapRows.Put(1, "haaaJ");
  f.FormKeyUp(VK_RIGHT);
  EXPECT_EQ(f.MapRows.Count(), 2);
  EXPECT_EQ(f.PlayerX, 0);
  EXPECT_EQ(f.PlayerY, 0);
}

TEST_F(GameTest, AJumpOntoABlockedCellAppliesTheRememberedPlaceOnTheNewMap) {
  TfmMain& f = Play({{"Map1.txt", "aJ"},
                     {"Map1Def.txt", "J=a,Jump,Map2"},
                     {"Map2.txt", "aaa\nahh"},
                     {"Map2Def.txt", "DefX=1\nDefY=1"}});
  f.FormKeyUp(VK_RIGHT);
  EXPECT_EQ(f.MapRows[0], "aaa");
  EXPECT_EQ(f.PlayerX, 0);  // (1, 1) on Map2 blocks: back to (0, 0), now on Map2
  EXPECT_EQ(f.PlayerY, 0);
}

TEST_F(GameTest, AnEventErrorEndsTheStepOnTheEventCell) {
  TfmMain& f = Play({{"Map1.txt", "aX"}, {"Map1Def.txt", "X=h,Mes,before,Change,0,0,,x"}});
  Bitmap before = f.imgField.Picture;
  EXPECT_THROW(f.FormKeyUp(VK_RIGHT), GameError);
  EXPECT_EQ(f.PlayerX, 1);  // not walkable, but the test never ran
  EXPECT_EQ(Messages(), SjisLines({"before"}));
  EXPECT_EQ(f.imgField.Picture, before);
}

// A step redraws only the cells whose tile changed: after a walk over mixed
// ground, a door that opened and a stretch of plain, the picture is what a
// whole redraw gives.
TEST_F(GameTest, AStepsRedrawOfTheChangedCellsLeavesTheWholeView) {
  TfmMain& f = Play(
      {{"Map1.txt", "abcdabcdabcdaaaaaaaaaaaaaaaaaaaaaaaa\nabcaDaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
       {"Map1Def.txt", "DefX=2\nDefY=0\nD=h,Change,,,a"}});
  const int keys[] = {VK_RIGHT, VK_DOWN,  VK_RIGHT, VK_LEFT,  VK_DOWN,  VK_RIGHT, VK_RIGHT,
                      VK_UP,    VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_LEFT};
  for (int key : keys) {
    f.FormKeyUp(key);
    const Bitmap stepped = f.imgField.Picture;
    f.imgField.Picture.Touch();  // no longer shows a known view: drawn whole
    f.DrawField();
    ASSERT_EQ(f.imgField.Picture, stepped) << "after key " << key << " at " << f.PlayerX;
  }
}

TEST_F(GameTest, KeysOutsideTheirStateDoNothing) {
  TfmMain& f = Start(kRoom);
  f.FormKeyUp(VK_LEFT);
  f.FormKeyUp(VK_RETURN);
  EXPECT_EQ(f.GameState, Idle);
  f.FormKeyUp(VK_SPACE);
  f.FormKeyUp(VK_SPACE);  // no new game while walking
  f.FormKeyUp('A');
  EXPECT_EQ(f.PlayerX, 1);
  EXPECT_EQ(f.Hp, 10);
}

}  // namespace
}  // namespace morvask
