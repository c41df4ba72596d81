// The authors' reading of an adventure: items and commands as the game takes
// them, and the warnings of `lla check --content`.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "tests/TestUtil.h"
#include "tools/check/ContentCheck.h"

namespace morvask {
namespace {

using test::Sjis;
using test::TempDir;

// Splits each text twice, with the game's own TextList and with SplitItems, so that the checker
// cannot drift from what the game reads. cutAtBlank is set on an item that ended at a blank, or
// right after its closing quote, instead of at a comma: "Hello World" without quotes marks "Hello"
// and not "World".
TEST(AdventureItemsTest, SplitAgreesWithTheGameAndMarksBlankCuts) {
  struct Case {
    std::string text;
    // One flag for each expected item, in order. The loop indexes it by the item number, so it
    // must be as long as the split result.
    std::vector<bool> cut;
  };
  const std::vector<Case> cases = {
      {"Mes,Hello World", {false, true, false}},
      {"Mes,\"Hello World\"", {false, false}},
      {"\"ab\"cd,e", {true, false, false}},
      {"a,,b", {false, false, false}},
      {" a , b ", {false, false}},
      {"a \"unclosed", {true, false}},
      {"", {}},
  };
  for (const auto& c : cases) {
    TextList game;
    game.SetCommaText(c.text);
    const auto items = SplitItems(c.text);
    // Asserted, not expected: the loop below indexes both lists with the same number.
    ASSERT_EQ(items.size(), static_cast<size_t>(game.Count())) << c.text;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].text, game[static_cast<int>(i)]) << c.text;
      EXPECT_EQ(items[i].cutAtBlank, c.cut[i]) << c.text << " item " << i;
    }
  }
}

TEST(AdventureItemsTest, CommandsTakeTheirArgumentsAsTheInterpreterDoes) {
  // Writes a parsed list as one line: the word, its argument count in brackets, "+" if it waits
  // for a battle to be won and "x" if it can never run. Words that are no commands show up too,
  // with a count of 0.
  auto words = [](const std::string& list) {
    std::string out;
    for (const auto& c : ParseCommands(SplitItems(list))) {
      out += c.text.text + "(" + std::to_string(c.args.size()) + ")";
      if (c.afterBattle) out += "+";
      if (c.neverRuns) out += "x";
      out += " ";
    }
    return out;
  };
  EXPECT_EQ(words("Buki,5,Mes,Hi"), "Buki(2) Hi(0) ");  // the name takes "Mes"
  // "Jump" takes the two items after its map whatever they are, so "Mes" and "Hi" become its
  // coordinates and "Yado" is the next command. With nothing after the map it takes the map alone.
  EXPECT_EQ(words("Jump,Town,Mes,Hi,Yado"), "Jump(3) Yado(0) ");
  EXPECT_EQ(words("Jump,Town"), "Jump(1) ");
  // With fewer than three items left "Change" takes none of them, and they are read as stray words
  // of their own.
  EXPECT_EQ(words("Change,1,2"), "Change(0) 1(0) 2(0) ");
  // What follows the first "Enemy" waits for that battle. The second "Enemy" is itself among those
  // deferred commands, and what stands behind it is marked as never running.
  EXPECT_EQ(words("Enemy,Rat,Mes,Won,Enemy,Bat,Mes,Lost"), "Enemy(1) Mes(1)+ Enemy(1)+ Mes(1)+x ");
  EXPECT_EQ(words("Ending,Mes,After"), "Ending(0) Mes(1)x ");
}

// A small adventure that is clean, and the one fault each case puts into it.
class ContentCheckTest : public ::testing::Test {
 protected:
  using Entries = std::map<std::string, std::string>;  // UTF-8 name and text

  // The hero starts at (1, 1) on Map1. "D" at (3, 1) jumps to (1, 1) of Cave, "U" there jumps back
  // to (2, 1), and "E" at (2, 2) ends the game, so both maps and the ending can be reached. The
  // walls are "h", chip 8, counting from "a" as chip 1. Each cell letter, enemy and sound used
  // here is defined; keep it so, or other tests will see warnings they did not cause.
  static Entries Clean() {
    return {
        {"Enemy.txt", "スライム=m,5,3,1,2\n"},
        {"Map1.txt", "hhhhh\nhaaDh\nhhEhh\n"},
        {"Map1Def.txt",
         "DefX=1\nDefY=1\nEnemy=10,スライム\nIN=,Bgm,town.mid,Mes,\"ようこそ むら へ\"\n"
         "D=e,Jump,Cave,1,1\nE=g,Ending\n"},
        {"Cave.txt", "hhhh\nhaUh\nhhhh\n"},
        {"CaveDef.txt", "DefX=1\nDefY=1\nU=f,Se,door.wav,Jump,Map1,2,1\n"},
    };
  }

  // Warnings as "entry:line: text" lines, with a data folder holding the
  // sound files the clean adventure names.
  std::vector<std::string> Check(const Entries& entries, bool withData = true,
                                 const std::map<std::string, std::string>& raw = {}) {
    // Entries are converted to Shift-JIS on the way in, while raw ones are packed byte for byte,
    // which lets a test pack text in a wrong or broken encoding.
    std::vector<std::pair<std::string, std::string>> packed;
    for (const auto& [name, text] : entries) packed.emplace_back(Sjis(name), Sjis(text));
    for (const auto& [name, bytes] : raw) packed.emplace_back(name, bytes);
    const std::string path = dir_.Write("Morvask.dat", test::ArchiveBytes(packed));
    // The files need only exist: one byte of content is enough for the check.
    for (const char* sound : {"town.mid", "door.wav", "battle.wav"}) dir_.Write(sound, "x");
    TLla archive;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one.
    EXPECT_TRUE(archive.Open(path));
    std::vector<std::string> out;
    // Without a folder the checker gets nullopt and does not look for sound files at all.
    const auto dataFolder = withData ? std::optional(dir_.Path().string()) : std::nullopt;
    for (const auto& w : CheckContent(Adventure(archive), dataFolder)) out.push_back(w.ToString());
    return out;
  }

  // Lasts for one test. Repeated calls of Check() in it write Morvask.dat and the sound files over
  // the earlier ones.
  TempDir dir_;
};

// The baseline for the cases below: a warning raised here would also turn up beside the one fault
// each of them expects.
TEST_F(ContentCheckTest, CleanAdventureHasNoWarnings) {
  EXPECT_EQ(Check(Clean()), std::vector<std::string>{});
}

// Replaces one entry of the clean adventure at a time and expects exactly one warning, so a case
// proves both that its fault is found and that it sets off no second complaint. A replacement text
// must therefore stay clean apart from its fault. For instance, most CaveDef.txt cases keep the
// jump back to Map1.
TEST_F(ContentCheckTest, EachFaultIsNamedWithItsEntryAndLine) {
  struct Case {
    const char* name;
    std::string entry, text;  // the entry replaced, its new text
    // Compared as a prefix, so the rest of a long message can be reworded without touching the
    // table.
    std::string expected;     // the start of the one warning
  };
  // Positions are entry:line:column, counted from 1, and some warnings give the line alone. In
  // "U=f,Jump,Cellar" the map name starts at column 10. Columns count characters, not bytes: in
  // "スライム=m,5,3,1,2,9,9" the first number too many is at column 16, though each kana takes two
  // bytes in the archive. Something lacking is reported just past the end, as at column 13 of
  // "スライム=m,5,3,1" or column 4 of the row "haU".
  const std::vector<Case> cases = {
      {"unreached map", "Map1Def.txt", "DefX=1\nDefY=1\nD=e,Mes,Hi\nE=g,Ending\n",
       "CaveDef.txt: the map \"Cave\" is reached by no \"Jump\""},
      {"jump to nowhere", "CaveDef.txt", "DefX=1\nDefY=1\nU=f,Jump,Cellar\n",
       "CaveDef.txt:3:10: \"Jump\" to \"Cellar\": no such map"},
      {"unknown enemy in an event", "CaveDef.txt",
       "DefX=1\nDefY=1\nU=f,Enemy,ドラゴン,Jump,Map1,2,1\n",
       "CaveDef.txt:3:11: enemy \"ドラゴン\" is not in Enemy.txt"},
      {"unknown enemy in encounters", "CaveDef.txt",
       "DefX=1\nDefY=1\nEnemy=5,Rat\nU=f,Jump,Map1,2,1\n",
       "CaveDef.txt:3: encounter enemy \"Rat\" is not in Enemy.txt"},
      {"unpaired encounters", "CaveDef.txt",
       "DefX=1\nDefY=1\nEnemy=5,スライム,7\nU=f,Jump,Map1,2,1\n",
       "CaveDef.txt:3: the encounter list does not pair up: \"7\""},
      {"weights over 100", "CaveDef.txt",
       "DefX=1\nDefY=1\nEnemy=60,スライム,50,スライム\nU=f,Jump,Map1,2,1\n",
       "CaveDef.txt:3: encounter weights add up to 110, over 100"},
      {"unquoted message", "CaveDef.txt", "DefX=1\nDefY=1\nU=f,Mes,くらい どうくつ,Jump,Map1,2,1\n",
       "CaveDef.txt:3: the message \"くらい\" ends at a blank"},
      {"look without a chip", "CaveDef.txt", "DefX=1\nDefY=1\nU=`,Jump,Map1,2,1\n",
       "CaveDef.txt:3: look \"`\" of \"U\" gives no chip (chip 0 is the hero)"},
      {"look past the last chip", "CaveDef.txt", "DefX=1\nDefY=1\nU=\x7f,Jump,Map1,2,1\n",
       "CaveDef.txt:3: look \"\x7f\" of \"U\" gives no chip (no chip 31; the chips are 1 "
       "(\"a\") to 30 (\"~\"))"},
      {"cell without a definition", "Cave.txt", "hhhh\nhaUh\nhQhh\n",
       "Cave.txt:3: cell (1, 2) \"Q\" has no definition"},
      {"start on a wall", "CaveDef.txt", "DefX=0\nDefY=1\nU=f,Jump,Map1,2,1\n",
       "CaveDef.txt:1: the start (0, 1) is on a blocking cell (chip 8)"},
      {"landing on a wall", "CaveDef.txt", "DefX=1\nDefY=1\nU=f,Jump,Map1,4,1\n",
       "CaveDef.txt:3:5: \"Jump\" lands on (4, 1) of \"Map1\", on a blocking cell"},
      {"missing sound file", "CaveDef.txt", "DefX=1\nDefY=1\nU=f,Se,gong.wav,Jump,Map1,2,1\n",
       "CaveDef.txt:3:8: \"Se\" \"gong.wav\": no such file"},
      {"sound file outside the data folder", "CaveDef.txt",
       "DefX=1\nDefY=1\nU=f,Se,../door.wav,Jump,Map1,2,1\n",
       "CaveDef.txt:3:8: \"Se\" \"../door.wav\": no such file in"},
      {"word in the wrong case", "CaveDef.txt", "DefX=1\nDefY=1\nU=f,mes,Hi,Jump,Map1,2,1\n",
       "CaveDef.txt:3:5: \"mes\" is not a command: did you mean \"Mes\"?"},
      {"jump eating commands", "CaveDef.txt", "DefX=1\nDefY=1\nU=f,Jump,Map1,Mes,Hi\n",
       "CaveDef.txt:3: \"Jump\" takes the two items after its map"},
      {"entry event without its comma", "CaveDef.txt",
       "DefX=1\nDefY=1\nIN=Mes,Hi\nU=f,Jump,Map1,2,1\n",
       "CaveDef.txt:3: the first item of IN, \"Mes\", is dropped like a look"},
      {"commands after the ending", "CaveDef.txt",
       "DefX=1\nDefY=1\nU=f,Jump,Map1,2,1,Ending,Mes,Bye\n",
       "CaveDef.txt:3: \"Mes\" and what follows never run"},
      {"change to an empty byte", "CaveDef.txt",
       "DefX=1\nDefY=1\nU=f,Change,1,1,\"\",Jump,Map1,2,1\n",
       "CaveDef.txt:3:5: \"Change\" with an empty cell byte raises an error"},
      {"message before the ending", "CaveDef.txt", "DefX=1\nDefY=1\nU=f,Mes,Bye,Ending\n",
       "CaveDef.txt:3: the message \"Bye\" comes just before \"Ending\""},
      {"message wider than the area", "CaveDef.txt",
       "DefX=1\nDefY=1\nU=f,Mes,\"あいうえお かきくけこ さしすせそ たちつてと なにぬねの "
       "はひふへほ\",Jump,Map1,2,1\n",
       "CaveDef.txt:3: the message \"あいうえお"},
      {"misspelt command", "CaveDef.txt",
       "DefX=1\nDefY=1\nU=f,Se,door.wav,Chnage,,,a,Jump,Map1,2,1\n",
       "CaveDef.txt:3:17: \"Chnage\" is not a command: did you mean \"Change\"?"},
      {"jump with one coordinate", "CaveDef.txt", "DefX=1\nDefY=1\nU=f,Jump,Map1,2\n",
       "CaveDef.txt:3:5: \"Jump\" to \"Map1\" has one coordinate, \"2\""},
      {"change without a chip", "CaveDef.txt", "DefX=1\nDefY=1\nU=f,Change,7,3,\n",
       "CaveDef.txt:3:5: \"Change\" takes a column, a row and a cell byte"},
      {"message without a text", "CaveDef.txt", "DefX=1\nDefY=1\nU=f,Jump,Map1,2,1,Mes\n",
       "CaveDef.txt:3:19: \"Mes\" takes an item after it and has none"},
      {"unclosed quote", "CaveDef.txt", "DefX=1\nDefY=1\nU=f,Mes,\"くらい,Jump,Map1,2,1\n",
       "CaveDef.txt:3:9: the double quote opened here is never closed"},
      {"enemy with too many numbers", "Enemy.txt", "スライム=m,5,3,1,2,9,9\n",
       "Enemy.txt:1:16: enemy \"スライム\" has 6 numbers after its look; it takes four"},
      {"enemy with too few numbers", "Enemy.txt", "スライム=m,5,3,1\n",
       "Enemy.txt:1:13: enemy \"スライム\" has 3 numbers after its look; it takes four"},
      {"row cut short", "Cave.txt", "hhhh\nhaU\nhhhh\n",
       "Cave.txt:2:4: row 1 is 3 cells long and the map 4 wide"},
      {"more lines than the area shows", "CaveDef.txt",
       "DefX=1\nDefY=1\nU=f,Mes,1,Mes,2,Mes,3,Mes,4,Mes,5,Jump,Map1,2,1\n",
       "CaveDef.txt:3: the event adds 5 message lines"},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that faults do not pile up.
    Entries entries = Clean();
    entries[c.entry] = c.text;
    const auto warnings = Check(entries);
    // Stops the test at the first case with another count, since the next line reads warnings[0];
    // the list is printed to show what came instead.
    ASSERT_EQ(warnings.size(), 1u) << c.name << ": " << ::testing::PrintToString(warnings);
    EXPECT_EQ(warnings[0].substr(0, c.expected.size()), c.expected) << c.name;
  }
}

TEST_F(ContentCheckTest, EncodingFaultsNameTheEntry) {
  Entries entries = Clean();
  // Taken out first, because the raw version is packed under the same name and the archive would
  // otherwise hold the entry twice.
  entries.erase("Map1Def.txt");
  // The definitions packed as UTF-8, as an author forgetting to convert would.
  auto utf8 = Check(entries, true, {{"Map1Def.txt", Clean()["Map1Def.txt"]}});
  ASSERT_FALSE(utf8.empty());
  EXPECT_EQ(utf8[0].substr(0, 32), "Map1Def.txt:3: UTF-8 text, not S");

  entries = Clean();
  entries.erase("Enemy.txt");
  auto broken = Check(entries, true, {{"Enemy.txt", Sjis("スライム=m\n") + "\x85\x40=m\n"}});
  // A single warning also means that Map1's encounter with "スライム" is not reported as unknown when
  // the enemy list itself cannot be read.
  ASSERT_EQ(broken.size(), 1u) << ::testing::PrintToString(broken);
  // Its first line, short of numbers, is not judged: the entry reads as garbage.
  EXPECT_EQ(broken[0],
            "Enemy.txt:2:1: not valid Shift-JIS text: the rest of this entry is not checked");
}

// A landing in a wall puts the hero back where they stepped from, which a
// smaller map may not have.
TEST_F(ContentCheckTest, LandingWithNowhereToGoBackStrandsTheHero) {
  Entries entries = Clean();
  // Widened to seven columns so that "D" moves to (5, 1), where the walls leave (4, 1) as the one
  // cell to step from. Cave has columns 0 to 3, so that cell does not exist there, and (0, 0) of
  // Cave is a wall.
  entries["Map1.txt"] = "hhhhhhh\nhaaaaDh\nhhhhhhh\n";
  entries["Map1Def.txt"] = "DefX=1\nDefY=1\nIN=,Bgm,town.mid\nD=e,Jump,Cave,0,0\n";
  // The route check has its say about this adventure too; the landing is one line of it.
  EXPECT_THAT(
      Check(entries),
      ::testing::Contains(
          "Map1Def.txt:4:5: \"Jump\" lands on (0, 0) of \"Cave\", on a blocking cell (chip 8): "
          "the hero is put back at the coordinates they came from, and (4, 1) is outside "
          "the map of \"Cave\": the hero would be stranded"));
}

TEST_F(ContentCheckTest, TheAdventuresOwnTextsAreChecked) {
  Entries entries = Clean();
  entries["Title.txt"] = "Maker\nTitle\n";
  entries["Opening.txt"] = "はじまり\n";
  entries["Weapon.txt"] = "3,ぼう\n";
  entries["Credits.txt"] = "#おわり\n";
  // Well-formed texts first: two title lines, a short opening, POWER,NAME for the weapon. The
  // assignments below then break three of them, and Credits.txt stays as it is.
  EXPECT_EQ(Check(entries), std::vector<std::string>{});
  entries["Title.txt"] = "Maker\nTitle\nMore\n";
  entries["Opening.txt"] = "1\n2\n3\n4\n5\n";
  entries["Weapon.txt"] = "ぼう\n";
  // The whole list is compared, order included. That order is the checker's own: the archive holds
  // Opening.txt before Title.txt, since the entries come from a sorted map.
  EXPECT_EQ(
      Check(entries),
      (std::vector<std::string>{
          "Title.txt:3: the title screen shows two lines: the maker's, then the title",
          "Opening.txt:5: the message area shows 4 lines, so the first ones scroll away",
          "Weapon.txt:1: the starting weapon is written POWER,NAME (its power counts as 0)"}));
}

TEST_F(ContentCheckTest, SoundFilesAreLookedForOnlyWithADataFolder) {
  Entries entries = Clean();
  // none.mid is not among the files Check() writes, so it is missed when there is a folder to look
  // in and passed over when there is none.
  entries["Map1Def.txt"] = "DefX=1\nDefY=1\nIN=,Bgm,none.mid\nD=e,Jump,Cave,1,1\nE=g,Ending\n";
  EXPECT_EQ(Check(entries, false), std::vector<std::string>{});
  EXPECT_EQ(Check(entries).size(), 1u);
  // Found as the game finds it: letter case aside, "\\" as a separator.
  entries["Map1Def.txt"] = "DefX=1\nDefY=1\nIN=,Bgm,TOWN.MID\nD=e,Jump,Cave,1,1\nE=g,Ending\n";
  EXPECT_EQ(Check(entries), std::vector<std::string>{});
}

TEST_F(ContentCheckTest, LandingsAndReachAreWorkedOutFromTheMaps) {
  const auto entries = Clean();
  std::vector<std::pair<std::string, std::string>> packed;
  for (const auto& [name, text] : entries) packed.emplace_back(Sjis(name), Sjis(text));
  TLla archive;
  // Opened here and not through Check(), which returns warnings alone; this test looks at the maps
  // and landings behind them.
  ASSERT_TRUE(archive.Open(dir_.Write("Morvask.dat", test::ArchiveBytes(packed))));
  const Adventure adventure(archive);
  ASSERT_EQ(adventure.Maps().size(), 2u);
  // Map1 comes first although Cave.txt is packed before it.
  EXPECT_EQ(adventure.Maps()[0]->name, "Map1");
  EXPECT_TRUE(adventure.Maps()[1]->reached);
  // One landing for each "Jump": "D" into Cave and "U" back to Map1.
  ASSERT_EQ(adventure.Landings().size(), 2u);
  // Picked by where it starts, so the test does not depend on the order of the landings.
  const Landing& back = adventure.Landings()[0].from->name == "Cave" ? adventure.Landings()[0]
                                                                     : adventure.Landings()[1];
  EXPECT_EQ(back.to->name, "Map1");
  // "U" names both coordinates, so both hold a value here.
  EXPECT_EQ(*back.x, 2);
  EXPECT_EQ(*back.y, 1);
}

}  // namespace
}  // namespace morvask
