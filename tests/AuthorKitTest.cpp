// What the game offers authors: its own texts from optional entries,
// test-play from anywhere, warnings for jumps it cannot carry out, and
// reloading a changed archive under a running game.
#include <gtest/gtest.h>

#include "app/RouteRecorder.h"
#include "app/Session.h"
#include "tests/GameFixture.h"
#include "text/ToSjis.h"

namespace morvask::test {
namespace {

const Entries kTwoMaps = {
    {"Enemy.txt", "スライム=m,5,3,1,2\n"},
    {"Map1.txt", "aaaa\naaJa\naaaa\n"},
    {"Map1Def.txt", "DefX=1\nDefY=1\nJ=a,Jump,Cave,5,0\n"},
    {"Cave.txt", "aaa\naaa\n"},
    {"CaveDef.txt", "DefX=2\nDefY=1\nIN=,Mes,くらい\n"},
};

class AuthorKitTest : public GameTest {
 protected:
  TfmMain& StartAt(const Entries& entries, const TestStart& start) {
    Start(entries);
    form_ =
        std::make_unique<TfmMain>(StartOptions{dir_.Path().string(), 1, nullptr, start},
                                  [this](const std::string& line) { warnings_.push_back(line); });
    form_->FormKeyUp(VK_SPACE);
    return *form_;
  }
};

TEST_F(AuthorKitTest, OptionalEntriesGiveTheAdventureItsOwnTexts) {
  Entries entries = kTwoMaps;
  entries.insert(entries.end(), {{"Title.txt", "Harbour Games\nとうだい\n"},
                                 {"Opening.txt", "みなと の むら\nとうだい へ いこう\n"},
                                 {"Weapon.txt", "2,\"ぼう きれ\"\n"},
                                 {"Credits.txt", "#とうだい\n\n+つくった ひと:\nだれか\n"}});
  TfmMain& f = Start(entries);
  EXPECT_EQ(f.lbLogo1.Caption, "Harbour Games");
  EXPECT_EQ(f.lbLogo2.Caption, Sjis("とうだい"));
  f.FormKeyUp(VK_SPACE);
  EXPECT_EQ(Messages(), SjisLines({"みなと の むら", "とうだい へ いこう"}));
  EXPECT_EQ(f.stWeapon.Caption, Sjis("ぼう きれ"));
  EXPECT_EQ(f.WeaponPower, 2);
  EXPECT_EQ(f.Attack, 5);
  Run("Ending");
  ASSERT_TRUE(f.CreditLines);
  const auto& rolled = f.CreditLines->Items();
  EXPECT_EQ(std::vector<std::string>(rolled.begin(), rolled.end()),
            SjisLines({"#とうだい", "", "+つくった ひと:", "だれか"}));
}

TEST_F(AuthorKitTest, WithoutThemTheGameKeepsItsOwn) {
  TfmMain& f = Play(kTwoMaps);
  EXPECT_EQ(f.lbLogo1.Caption, "Ostrel Presents");
  EXPECT_EQ(Messages(), SjisLines({"ぼうけん かいし"}));
  EXPECT_EQ(f.stWeapon.Caption, Sjis("こんぼう"));
  EXPECT_EQ(f.WeaponPower, 0);
  Run("Ending");
  EXPECT_EQ(f.CreditLines->Count(), 32);
}

TEST_F(AuthorKitTest, TestPlayStartsWhereAskedAsIfJustArrived) {
  TestStart start;
  start.map = "Cave";
  start.at = std::pair{0, 1};
  start.level = 3;
  start.weaponPower = 7;
  start.weaponName = Sjis("てつのつるぎ");
  TfmMain& f = StartAt(kTwoMaps, start);
  EXPECT_EQ(f.GameState, Walking);
  EXPECT_EQ(f.MapName, "Cave");
  EXPECT_EQ(std::pair(f.PlayerX, f.PlayerY), std::pair(0, 1));
  EXPECT_EQ(Messages().back(), Sjis("くらい"));  // the entry event ran
  EXPECT_EQ(f.Level, 3);
  EXPECT_EQ(f.Exp, 40);  // what level 3 takes
  EXPECT_EQ(f.Attack, 9 + 7);
  EXPECT_EQ(f.stWeapon.Caption, Sjis("てつのつるぎ"));
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(AuthorKitTest, JumpsTheGameCannotCarryOutAreSaid) {
  Entries entries = kTwoMaps;
  entries[2].second = "DefX=1\nDefY=1\nJ=a,Jump,Nowhere,1,1\n";
  Play(entries);
  Form().FormKeyUp(VK_RIGHT);
  EXPECT_NE(std::find(warnings_.begin(), warnings_.end(),
                      "Map1Def.txt: event \"J\": \"Jump\" to \"Nowhere\": no such map "
                      "(\"Nowhere.txt\")"),
            warnings_.end());
  EXPECT_EQ(warnings_.back(),
            "the hero is put back where they came from: (1, 1) is outside the map \"Nowhere\": "
            "the hero is stranded");

  Play(kTwoMaps);  // lands at (5, 0), outside the smaller cave
  Form().FormKeyUp(VK_RIGHT);
  EXPECT_EQ(warnings_,
            std::vector<std::string>{"\"Jump\" to \"Cave\" lands: (5, 0) is outside the map "
                                     "\"Cave\": the hero is put back where they came from"});
  EXPECT_EQ(std::pair(Form().PlayerX, Form().PlayerY), std::pair(1, 1));
}

// The error box keeps the game's own text; the author hears the map, the
// event and the item.
TEST_F(AuthorKitTest, SlipsInTheDataAreNamedWhereTheyRun) {
  Entries entries = kTwoMaps;
  entries[2].second = "DefX=1\nDefY=1\nIN=,Bgm,nowhere.mid\nJ=a,Se,gong.wav,Enemy,ドラゴン\n";
  Play(entries);
  EXPECT_THROW(Form().FormKeyUp(VK_RIGHT), std::exception);
  EXPECT_EQ(warnings_, (std::vector<std::string>{
                           "Map1Def.txt: event \"IN\": \"Bgm\" \"nowhere.mid\": no such file in "
                           "the data folder",
                           "Map1Def.txt: event \"J\": \"Se\" \"gong.wav\": no such file in the "
                           "data folder",
                           "Map1Def.txt: event \"J\": enemy \"ドラゴン\" is not in Enemy.txt"}));

  entries[2].second = "DefX=1\nDefY=1\nEnemy=100,ドラゴン\n";
  Play(entries);
  EXPECT_THROW(Form().FormKeyUp(VK_DOWN), std::exception);
  EXPECT_EQ(warnings_,
            std::vector<std::string>{"Map1Def.txt: Enemy: enemy \"ドラゴン\" is not in Enemy.txt"});
}

// What the window writes with --record: the seed and the start, one option a
// line; the steps walked, a bump into the edge included; Enter, which a
// route presses by itself, left out; the place the hero stands on last.
TEST_F(AuthorKitTest, ARecordedRouteHoldsTheSeedTheStartAndTheMoves) {
  Start(kTwoMaps);
  TestStart start;
  start.map = "Cave";
  start.at = std::pair{0, 1};
  start.level = 3;
  start.weaponPower = 7;
  start.weaponName = Sjis("てつ の つるぎ");
  Session session(StartOptions{dir_.Path().string(), 42, nullptr, start});
  RouteRecorder recorder(42, start);
  session.Record(&recorder);
  for (int key : {VK_SPACE, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN, VK_LEFT}) {
    session.KeyDown(key);
    session.KeyUp(key);
  }
  EXPECT_EQ(recorder.Text(session.Form()),
            "# recorded by morvask --record\n#! --seed 42\n#! --map Cave\n#! --at 0,1\n"
            "#! --level 3\n#! --weapon 7,てつ の つるぎ\nR2 D1 L1\n@ 1 1\n");
}

TEST_F(AuthorKitTest, ReloadKeepsTheHeroAndAFailedOneTheOldArchive) {
  Play(kTwoMaps);
  Form().FormKeyUp(VK_DOWN);
  Form().Hp = 4;
  Entries changed = kTwoMaps;
  changed[1].second = "hhhh\nhaJa\naaaa\n";
  dir_.Write("Morvask.dat",
             ArchiveBytes({{"Map1.txt", changed[1].second}, {"Map1Def.txt", changed[2].second}}));
  std::string why;
  ASSERT_TRUE(Form().ReloadArchive(why)) << why;
  EXPECT_EQ(Form().MapRows[0], "hhhh");
  EXPECT_EQ(std::pair(Form().PlayerX, Form().PlayerY), std::pair(1, 2));
  EXPECT_EQ(Form().Hp, 4);

  dir_.Write("Morvask.dat", "not an archive");
  EXPECT_FALSE(Form().ReloadArchive(why));
  EXPECT_EQ(why, "not an archive (bad magic)");
  EXPECT_EQ(Form().TileAt(0, 0), 8);  // the old archive plays on
  EXPECT_TRUE(Form().Archive.Find("Map1.txt"));
}

// A door opened on the map the hero stands on stays open through a reload
// that changed another map, and closes with one that changed this map.
TEST_F(AuthorKitTest, AReloadKeepsTheChangesOfAMapWhoseTextsDidNotChange) {
  Entries entries = kTwoMaps;
  entries[1].second = "aaaa\naDJa\naaaa\n";
  entries[2].second = "DefX=2\nDefY=0\nD=h,Change,1,1,a\nJ=a,Jump,Cave,5,0\n";
  Start(entries);
  StartOptions options{dir_.Path().string(), 1};
  options.privateArchive = true;  // as a watching game reads it
  form_ = std::make_unique<TfmMain>(options, [](const std::string&) {});
  Form().FormKeyUp(VK_SPACE);
  Form().FormKeyUp(VK_LEFT);
  Form().FormKeyUp(VK_DOWN);  // the door opens
  ASSERT_EQ(Form().MapRows[1], "aaJa");
  std::string why;
  const auto reload = [&](const Entries& with) {
    dir_.Write("Morvask.dat", ArchiveBytes(with));
    EXPECT_TRUE(Form().ReloadArchive(why)) << why;
    return Form().MapRows[1];
  };
  Entries otherMap = entries;
  otherMap[3].second = "aaaa\naaaa\n";
  EXPECT_EQ(reload(otherMap), "aaJa") << "the cave changed: the door stays open";
  Entries thisMap = otherMap;
  thisMap[1].second = "aaaa\naDJa\naaab\n";
  EXPECT_EQ(reload(thisMap), "aDJa") << "this map changed: read again";
}

// A watching game reads a private copy: an archive cut short, written in
// place over the one it plays or renamed over it, is refused whole and the
// old adventure plays on, every entry of it.
TEST_F(AuthorKitTest, AReloadNeverSwapsInAnArchiveCutShort) {
  for (const bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "written in place" : "renamed over");
    Start(kTwoMaps);
    StartOptions options{dir_.Path().string(), 1};
    options.privateArchive = true;
    form_ = std::make_unique<TfmMain>(options, [](const std::string&) {});
    form_->FormKeyUp(VK_SPACE);
    const std::string whole =
        ArchiveBytes({{"Map1.txt", std::string(4000, 'h')}, {"Map1Def.txt", "DefX=1\nDefY=1\n"}});
    const std::string cut = whole.substr(0, whole.size() / 2);
    if (inPlace) {
      dir_.Write("Morvask.dat", cut);
    } else {
      std::filesystem::rename(dir_.Write("new.dat", cut), dir_.Path() / "Morvask.dat");
    }
    std::string why;
    EXPECT_FALSE(Form().ReloadArchive(why));
    EXPECT_EQ(why, "entry \"Map1.txt\" does not lie inside the file (cut short?)");
    EXPECT_EQ(Form().MapRows[0], "aaaa");
    MemoryStream stream;
    EXPECT_TRUE(Form().Archive.Extract("CaveDef.txt", &stream));  // no stream error
    EXPECT_EQ(stream.Data().size(), Sjis(kTwoMaps[4].second).size());
  }
}

TEST(TestStartOptionsTest, ReadOrSayWhatIsWrong) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> options;
    const char* error;  // nullptr: read
  };
  const std::vector<Case> cases = {
      {{{"--map", "セナ"}, {"--at", "3,-4"}, {"--level", "10000"}, {"--weapon", "7,つるぎ"}},
       nullptr},
      {{{"--weapon", "7"}, {"--map", "Town"}}, nullptr},
      {{{"--at", "3,4"}}, "--at, --level and --weapon need --map"},
      {{{"--map", ""}}, "--map : the map has no name"},
      {{{"--map", "T"}, {"--at", "3"}}, "--at 3: give the place as X,Y (column, row)"},
      {{{"--map", "T"}, {"--level", "0"}}, "--level 0: a level is a number from 1 to 10000"},
      {{{"--map", "T"}, {"--weapon", "x,Sword"}},
       "--weapon x,Sword: give the weapon as POWER,NAME"},
      {{{"--map", "😀"}}, "--map 😀: \"😀\" cannot be written in Shift-JIS"},
  };
  for (const auto& c : cases) {
    std::optional<TestStart> start;
    std::optional<std::string> error;
    for (const auto& [option, value] : c.options)
      if (!error) error = ReadTestStartOption(option, value, start);
    if (!error) error = FinishTestStart(start);
    EXPECT_EQ(error.value_or("read"), c.error ? c.error : "read") << c.options[0].second;
  }
  std::optional<TestStart> start;
  ReadTestStartOption("--map", "セナ", start);
  ReadTestStartOption("--weapon", "7,つるぎ", start);
  EXPECT_EQ(start->map, Sjis("セナ"));
  EXPECT_EQ(start->weaponName, Sjis("つるぎ"));
  EXPECT_EQ(start->weaponPower, 7);
}

// Where a text stops being Shift-JIS, as an author's editor counts it.
TEST(ToSjisTest, ConvertsOrNamesTheCharacterAndItsPlace) {
  EXPECT_EQ(std::get<std::string>(Utf8ToSjis("Mes,\"むら\"\r\n")), Sjis("Mes,\"むら\"\r\n"));
  const std::string text = "DefX=1\r\nIN=,Mes,\"むら😀\"\n";
  const auto refusal = std::get<SjisRefusal>(Utf8ToSjis(text));
  EXPECT_EQ(refusal.character, "😀");
  EXPECT_FALSE(refusal.invalidUtf8);
  const TextPlace at = PlaceOf(text, refusal.offset);
  EXPECT_EQ(std::pair(at.line, at.column), std::pair(2, 12));
  EXPECT_TRUE(std::get<SjisRefusal>(Utf8ToSjis("ab\xff")).invalidUtf8);
  EXPECT_EQ(PlaceOf("a\rb\rc", 4).line, 3);  // a lone CR ends a line too
}

// Bytes that are no UTF-8 and NUL bytes are named as what they are, where
// they stand, however the text arrives in pieces.
TEST(ToSjisTest, NamesBadUtf8AndNulBytes) {
  struct Case {
    std::string text;
    size_t offset;
    int column;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"ab\xC0\x80"
       "c",
       2, 3, "not UTF-8: the bytes c0 80 are no character"},  // overlong
      {"\xE3\x81\x41", 0, 1, "not UTF-8: the bytes e3 81 are no character"},
      {"x\xED\xA0\x80", 1, 2, "not UTF-8: the bytes ed a0 80 are no character"},  // a surrogate
      {"\xF4\x90\x80\x80", 0, 1, "not UTF-8: the bytes f4 90 80 80 are no character"},
      {"\x80", 0, 1, "not UTF-8: the bytes 80 are no character"},
      {"むら\xE3\x81", 6, 3, "not UTF-8: the text ends inside a character"},
      {std::string("Mes,\"a\0b\"", 9), 6, 7, "a NUL byte, which no text may hold"},
      {"むら\n😀", 7, 1, "\"😀\" cannot be written in Shift-JIS"},
  };
  for (const auto& c : cases) {
    for (size_t cut : {size_t{1}, c.text.size()}) {  // byte by byte, or whole
      SCOPED_TRACE(testing::PrintToString(c.text) + " in pieces of " + std::to_string(cut));
      SjisStream stream;
      std::string out;
      std::optional<SjisRefusal> refusal;
      for (size_t at = 0; at < c.text.size() && !refusal; at += cut)
        refusal = stream.Feed(std::string_view(c.text).substr(at, cut), out);
      if (!refusal) refusal = stream.Finish();
      ASSERT_TRUE(refusal);
      EXPECT_EQ(refusal->offset, c.offset);
      EXPECT_EQ(refusal->place.column, c.column);
      EXPECT_EQ(RefusalText(*refusal), c.said);
    }
  }
  SjisStream stream;
  std::string out;
  const std::string text = "むら\r\nまち";
  for (char c : text) EXPECT_FALSE(stream.Feed(std::string_view(&c, 1), out));
  EXPECT_FALSE(stream.Finish());
  EXPECT_EQ(out, Sjis(text));
}

}  // namespace
}  // namespace morvask::test
