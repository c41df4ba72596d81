// Music and effects as a player meets them, through morvask-script and its
// virtual clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/SoundFiles.h"
#include "tests/TestUtil.h"

namespace morvask {
namespace {

using nlohmann::json;
using test::Sjis;

// The hero starts at (1,1). Up: field music; right of that, two effects.
// Left: a one-hit slime; right: death, also just below the first effect;
// down: MIDI field music, and left of that the ending.
class SoundScriptTest : public ::testing::Test {
 protected:
  SoundScriptTest() {
    dir_.Write("Morvask.dat",
               test::ArchiveBytes({
                   {"Map1.txt", "aBSTaa\nEaGaaa\nXMaaaa"},
                   {"Map1Def.txt", Sjis("DefX=1\nDefY=1\nB=a,Bgm,music.wav\nS=a,Se,door.wav\n"
                                        "T=a,Se,door2.wav\nE=a,Enemy,Slime\nG=a,GameOver\n"
                                        "M=a,Bgm,field.mid\nX=a,Ending")},
                   {"Enemy.txt", "Slime=m,1,1,1,1"},
               }));
    test::WriteWav(dir_.File("music.wav"), 1000);
    test::WriteWav(dir_.File("door.wav"), 300);
    test::WriteWav(dir_.File("door2.wav"), 500);
    test::WriteWav(dir_.File("battle.wav"), 800);
    // 1.5 s: a beat at 120 bpm, then one at 60 bpm.
    dir_.Write(
        "field.mid",
        test::MidiWriter(480).NoteOn(0, 0, 60).Tempo(480, 1000000).NoteOff(480, 0, 60).Bytes());
  }

  // The sound part of each "state" line the script prints.
  std::vector<json> Run(const std::string& script, const std::string& options = "") {
    dir_.Write("script.txt", script);
    const std::string command = std::string(MORVASK_BUILD_DIR) + "/morvask-script --data " +
                                dir_.Path().string() + " " + options + " < " +
                                dir_.File("script.txt");
    FILE* out = popen(command.c_str(), "r");
    std::vector<json> states;
    char line[8192];
    while (out && std::fgets(line, sizeof line, out)) {
      json j = json::parse(line);
      EXPECT_FALSE(j.contains("error")) << line;
      if (j.contains("sound")) states.push_back(j["sound"]);
      if (j.contains("state")) states.back()["game"] = j["state"];
    }
    if (out) {
      EXPECT_EQ(pclose(out), 0);
    }
    return states;
  }

  test::TempDir dir_;
};

// "file,playing,position" of a player.
std::string P(const json& sound, const char* player) {
  const json& p = sound[player];
  return p["file"].get<std::string>() + "," + (p["playing"].get<bool>() ? "playing" : "stopped") +
         "," + std::to_string(p["position"].get<int64_t>());
}

TEST_F(SoundScriptTest, AnEffectInterruptsTheMusicWhichResumesAndLoops) {
  auto s =
      Run("space\nup\nwait 400\nstate\n"
          "down\nup\nstate\n"  // the same music again: it goes on
          "right\nwait 100\nstate\n"
          "wait 250\nstate\n"
          "wait 600\nstate\n");
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0]["current"], "mpBGM");
  EXPECT_EQ(P(s[0], "mpBGM"), "music.wav,playing,400");
  EXPECT_EQ(P(s[1], "mpBGM"), "music.wav,playing,400");
  EXPECT_EQ(s[2]["current"], "mpSE");
  EXPECT_EQ(P(s[2], "mpBGM"), "music.wav,stopped,400");
  EXPECT_EQ(P(s[2], "mpSE"), "door.wav,playing,100");
  // The effect ended 50 ms ago; the music went on from where it stopped.
  EXPECT_EQ(s[3]["current"], "mpBGM");
  EXPECT_EQ(P(s[3], "mpSE"), "door.wav,stopped,300");
  EXPECT_EQ(P(s[3], "mpBGM"), "music.wav,playing,450");
  // The music reached its end 50 ms ago and started over.
  EXPECT_EQ(P(s[4], "mpBGM"), "music.wav,playing,50");
}

TEST_F(SoundScriptTest, ASecondEffectCutsTheFirstAndTheMusicResumesUnderIt) {
  auto s =
      Run("space\nup\nwait 200\nright\nwait 100\nright\nstate\n"
          "wait 100\nstate\nwait 400\nstate\n");
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0]["current"], "mpBGM");
  EXPECT_EQ(P(s[0], "mpSE"), "door2.wav,playing,0");
  EXPECT_EQ(P(s[0], "mpBGM"), "music.wav,playing,200");
  EXPECT_EQ(P(s[1], "mpSE"), "door2.wav,playing,100");
  EXPECT_EQ(P(s[1], "mpBGM"), "music.wav,playing,300");
  // The second effect's end hands the sound to the music that already plays.
  EXPECT_EQ(s[2]["current"], "mpBGM");
  EXPECT_EQ(P(s[2], "mpSE"), "door2.wav,stopped,500");
  EXPECT_EQ(P(s[2], "mpBGM"), "music.wav,playing,700");
}

TEST_F(SoundScriptTest, BattleMusicTakesOverLoopsAndHandsBack) {
  auto s =
      Run("space\nstate\nup\nwait 200\ndown\nleft\nstate\n"
          "wait 900\nstate\n"
          "enter\nstate\n"
          "right\nleft\nwait 50\nstate\n");
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0]["current"], nullptr);
  EXPECT_EQ(s[0]["mpBattle"]["open"], true);
  EXPECT_EQ(s[0]["mpBattle"]["enabled"], true);
  EXPECT_EQ(s[1]["game"], "Fighting");
  EXPECT_EQ(s[1]["current"], "mpBattle");
  EXPECT_EQ(P(s[1], "mpBattle"), "battle.wav,playing,0");
  EXPECT_EQ(P(s[1], "mpBGM"), "music.wav,stopped,200");
  EXPECT_EQ(P(s[2], "mpBattle"), "battle.wav,playing,100");
  // Won: the field music resumes; the battle music keeps its place.
  EXPECT_EQ(s[3]["game"], "Walking");
  EXPECT_EQ(s[3]["current"], "mpBGM");
  EXPECT_EQ(P(s[3], "mpBGM"), "music.wav,playing,200");
  EXPECT_EQ(P(s[3], "mpBattle"), "battle.wav,stopped,100");
  EXPECT_EQ(P(s[4], "mpBattle"), "battle.wav,playing,150");
}

TEST_F(SoundScriptTest, AfterDeathTheSameMusicStaysSilentAndAnEffectEndingIdleResumesNothing) {
  auto s =
      Run("space\nup\nwait 100\ndown\nright\nstate\n"  // GameOver
          "space\nup\nwait 100\nstate\n"
          "down\ndown\nstate\n"  // a MIDI piece: the music switches
          "wait 1600\nstate\n");
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0]["game"], "Idle");
  EXPECT_EQ(s[0]["current"], "mpBGM");
  EXPECT_EQ(P(s[0], "mpBGM"), "music.wav,stopped,100");
  EXPECT_EQ(s[1]["current"], "mpBGM");
  EXPECT_EQ(P(s[1], "mpBGM"), "music.wav,stopped,100");
  EXPECT_EQ(P(s[2], "mpBGM"), "field.mid,playing,0");
  EXPECT_EQ(P(s[3], "mpBGM"), "field.mid,playing,100");

  // An effect cut short by death hands the sound to nobody.
  s = Run("space\nup\nright\ndown\nstate\nwait 1000\nstate\n");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0]["game"], "Idle");
  EXPECT_EQ(s[0]["current"], nullptr);
  EXPECT_EQ(P(s[0], "mpBGM"), "music.wav,stopped,0");
  EXPECT_EQ(P(s[0], "mpSE"), "door.wav,stopped,0");
  EXPECT_EQ(s[1], s[0]);
}

TEST_F(SoundScriptTest, AfterTheEndingTheFieldMusicStaysOffUntilAnotherPieceStarts) {
  auto s =
      Run("space\ndown\nleft\nwait 40000\nstate\n"  // the credits roll out
          "space\ndown\nstate\n"                    // the same piece: still off
          "up\nleft\nenter\nstate\n"                // a won battle resumes nothing
          "right\ndown\nstate\n");                  // now it is not current: it starts
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0]["game"], "Idle");
  EXPECT_EQ(s[0]["current"], "mpBGM");
  EXPECT_EQ(s[0]["mpBGM"]["enabled"], false);
  EXPECT_EQ(P(s[0], "mpBGM"), "field.mid,stopped,0");
  EXPECT_EQ(s[1]["current"], "mpBGM");
  EXPECT_EQ(P(s[1], "mpBGM"), "field.mid,stopped,0");
  EXPECT_EQ(s[2]["game"], "Walking");
  EXPECT_EQ(s[2]["current"], "mpBattle");
  EXPECT_EQ(P(s[2], "mpBGM"), "field.mid,stopped,0");
  EXPECT_EQ(P(s[2], "mpBattle"), "battle.wav,stopped,0");
  EXPECT_EQ(s[3]["current"], "mpBGM");
  EXPECT_EQ(s[3]["mpBGM"]["enabled"], true);
  EXPECT_EQ(P(s[3], "mpBGM"), "field.mid,playing,0");
}

TEST_F(SoundScriptTest, WithoutASoundDeviceEveryPlayerStaysClosedAndTheGameGoesOn) {
  auto s = Run("space\nup\nright\nwait 500\nleft\ndown\nleft\nenter\nstate\n", "--no-sound");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0]["game"], "Walking");
  EXPECT_EQ(s[0]["current"], nullptr);
  for (const char* p : {"mpBGM", "mpBattle", "mpSE"}) {
    EXPECT_EQ(s[0][p]["open"], false) << p;
    EXPECT_EQ(s[0][p]["enabled"], false) << p;
  }
}

}  // namespace
}  // namespace morvask
