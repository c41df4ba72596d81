/*
 * Checks a file that remembers which font face answered a pattern, and the conditions under which
 * that answer may still be used. An answer is written by Remember() and given back by Find() as
 * long as the face's file and the watched paths are unchanged; in doubt Find() returns nothing,
 * which costs a new search but never a wrong font. The later tests put links, FIFOs and damaged
 * text in the memo's place, and the last compares drawings made with and without it.
 */
#include "platform/FaceMemo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/Fonts.h"
#include "tests/TestUtil.h"

namespace morvask {
namespace {

namespace fs = std::filesystem;

// The members build on each other in the order declared: dir_ must come first because the paths
// below are made in it.
class FaceMemoTest : public testing::Test {
 protected:
  test::TempDir dir_;
  const std::string memo_ = dir_.File("cache/morvask/faces");
  const std::string config_ = dir_.Write("fonts.conf", "<fontconfig/>");
  const std::string face_ = dir_.Write("face.ttf", "a face");
  // A new object at each call, so an answer found later has come through the file and not from
  // memory. The second watched path does not exist at first, which lets a test make it appear.
  FaceMemo Memo() const { return FaceMemo(memo_, {config_, dir_.File("not-there")}); }
};

TEST_F(FaceMemoTest, AnswerHoldsUntilWhatItWasFoundUnderChanges) {
  Memo().Remember("IPAPGothic", {face_, 2});
  EXPECT_EQ(Memo().Find("IPAPGothic"), (FoundFace{face_, 2}));
  EXPECT_EQ(Memo().Find("IPAGothic"), std::nullopt);

  struct Change {
    const char* what;
    std::function<void()> make;
  };
  // The rewritten file grows from 6 bytes to 12 and the configuration's time moves by 5 seconds,
  // so neither change depends on how finely the file system keeps time.
  const Change changes[] = {
      {"the face's file rewritten", [this] { std::ofstream(face_) << "another face"; }},
      {"the face's file gone", [this] { fs::remove(face_); }},
      {"the configuration touched",
       [this] {
         fs::last_write_time(config_, fs::last_write_time(config_) + std::chrono::seconds(5));
       }},
      {"a watched path appeared", [this] { dir_.Write("not-there", "now here"); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Undoes the previous change and remembers the face anew. The ASSERT then proves the answer
    // good, so its loss can come only from this change.
    std::ofstream(face_) << "a face";
    fs::remove(dir_.File("not-there"));
    Memo().Remember("IPAPGothic", {face_, 2});
    ASSERT_EQ(Memo().Find("IPAPGothic"), (FoundFace{face_, 2}));
    change.make();
    EXPECT_EQ(Memo().Find("IPAPGothic"), std::nullopt);
  }
}

TEST_F(FaceMemoTest, KeepsEachPatternsLatestAnswer) {
  const std::string other = dir_.Write("other.ttf", "another face");
  FaceMemo memo = Memo();
  memo.Remember("IPAPGothic", {face_, 0});
  memo.Remember("sans-serif:bold", {other, 0});
  memo.Remember("IPAPGothic", {other, 1});
  // Reads the file back in a second object: the pattern remembered twice has its last answer, and
  // the other one has survived the rewriting.
  FaceMemo later = Memo();
  EXPECT_EQ(later.Find("IPAPGothic"), (FoundFace{other, 1}));
  EXPECT_EQ(later.Find("sans-serif:bold"), (FoundFace{other, 0}));
}

TEST_F(FaceMemoTest, DamagedOrMissingMemoFindsNothingAndIsRewritten) {
  Memo().Remember("IPAPGothic", {face_, 0});
  std::string whole;
  // The memo holds no NUL, so reading up to one takes in the whole file.
  std::getline(std::ifstream(memo_), whole, '\0');
  const std::string damaged[] = {
      "",
      "not a memo at all",
      whole.substr(0, whole.size() - 1),            // the last line cut short
      whole.substr(0, whole.find("--\n")),          // no answers
      whole.substr(0, whole.rfind('\t')) + "\t\n",  // no stamp of the face's file
  };
  for (const std::string& bytes : damaged) {
    dir_.Write("cache/morvask/faces", bytes);
    EXPECT_EQ(Memo().Find("IPAPGothic"), std::nullopt) << bytes;
  }
  std::string badIndex = whole;
  // The index is the single digit after the path and its tab; an "x" there makes it no number.
  badIndex.replace(badIndex.find(face_) + face_.size() + 1, 1, "x");
  dir_.Write("cache/morvask/faces", badIndex);
  EXPECT_EQ(Memo().Find("IPAPGothic"), std::nullopt);

  fs::remove(memo_);
  EXPECT_EQ(Memo().Find("IPAPGothic"), std::nullopt);
  Memo().Remember("IPAPGothic", {face_, 0});
  EXPECT_EQ(Memo().Find("IPAPGothic"), (FoundFace{face_, 0}));
}

TEST_F(FaceMemoTest, WithoutAPlaceOrOnAnUnwritableOneNothingIsKept) {
  FaceMemo none("", {config_});
  none.Remember("IPAPGothic", {face_, 0});
  EXPECT_EQ(none.Find("IPAPGothic"), std::nullopt);

  const std::string blocked = dir_.Write("blocked", "a file where the folder should be");
  // A plain file stands where a folder is needed, so the memo cannot be created. Remember() has to
  // put up with that quietly.
  FaceMemo unwritable(blocked + "/morvask/faces", {config_});
  unwritable.Remember("IPAPGothic", {face_, 0});
  EXPECT_EQ(FaceMemo(blocked + "/morvask/faces", {config_}).Find("IPAPGothic"), std::nullopt);

  // A name the memo's lines cannot hold is not kept.
  Memo().Remember("IPAPGothic", {dir_.Write("tab\tface.ttf", "a face"), 0});
  EXPECT_EQ(Memo().Find("IPAPGothic"), std::nullopt);
}

// A memo or a face that is no regular file would hang the start or fill the
// memory: it is a bad memo, or no face.
TEST_F(FaceMemoTest, OnlyRegularFilesCountAsMemoOrFace) {
  Memo().Remember("IPAPGothic", {face_, 0});
  std::string whole;
  std::getline(std::ifstream(memo_), whole, '\0');

  const std::string fifo = dir_.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct stat st {};
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  // Builds the stamp as the memo writes it: size, modification time, change time and inode. With a
  // matching stamp, the kind of file is the one thing left to reject.
  std::ostringstream stamp;
  stamp << st.st_size << ' ' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec << ' '
        << st.st_ctim.tv_sec << '.' << st.st_ctim.tv_nsec << ' ' << st.st_ino;
  dir_.Write("cache/morvask/faces",
             whole.substr(0, whole.find(face_)) + fifo + "\t0\t" + stamp.str() + "\n");
  EXPECT_EQ(Memo().Find("IPAPGothic"), std::nullopt) << "a FIFO as a face";
  Memo().Remember("IPAGothic", {fifo, 0});
  EXPECT_EQ(Memo().Find("IPAGothic"), std::nullopt) << "a FIFO remembered";

  const std::pair<const char*, std::string> notes[] = {
      {"a FIFO", fifo}, {"the endless /dev/zero", "/dev/zero"}, {"a folder", dir_.File("cache")}};
  // Each target takes the memo's place through a link. Opening a FIFO that nobody writes to would
  // block, and /dev/zero never ends.
  for (const auto& [what, target] : notes) {
    fs::remove(memo_);
    fs::create_symlink(target, memo_);
    EXPECT_EQ(Memo().Find("IPAPGothic"), std::nullopt) << what;
  }
  fs::remove(memo_);
  // A valid memo followed by 65536 newlines, so it is not the beginning that makes it unreadable.
  dir_.Write("cache/morvask/faces", whole + std::string(64 << 10, '\n'));
  EXPECT_EQ(Memo().Find("IPAPGothic"), std::nullopt) << "a memo larger than any";
}

// Whatever links stand in the memo's folder, the memo is written in its
// own place and nowhere else.
TEST_F(FaceMemoTest, WritingFollowsNoLinkLeftInTheFolder) {
  const std::string victim = dir_.Write("victim", "the player's own file");
  fs::create_directories(dir_.File("cache/morvask"));
  // The name under which the new memo is written before it takes its place: the path, ".new" and
  // the process id. A link is laid there and another at the memo itself.
  fs::create_symlink(victim, memo_ + ".new" + std::to_string(::getpid()));
  fs::create_symlink(victim, memo_);
  Memo().Remember("IPAPGothic", {face_, 0});
  std::string kept;
  std::getline(std::ifstream(victim), kept, '\0');
  EXPECT_EQ(kept, "the player's own file");
  EXPECT_FALSE(fs::is_symlink(memo_));
  EXPECT_EQ(Memo().Find("IPAPGothic"), (FoundFace{face_, 0}));
}

// A relative cache folder would lead into the data folder, where the game
// runs: as the XDG rules say, it is ignored.
TEST(FaceMemoPlace, RelativeFoldersAreIgnored) {
  // Sets both variables, asks for the path and puts the old values back, so later tests see the
  // environment unchanged. A null value unsets a variable.
  const auto with = [](const char* cache, const char* home) {
    auto set = [](const char* name, const char* value) {
      std::optional<std::string> old;
      // Copied into a string at once, because setenv may invalidate the pointer getenv returned.
      if (const char* v = std::getenv(name)) old = v;
      value ? ::setenv(name, value, 1) : ::unsetenv(name);
      return old;
    };
    const auto oldCache = set("XDG_CACHE_HOME", cache), oldHome = set("HOME", home);
    std::string file = FaceMemo::DefaultFile();
    set("XDG_CACHE_HOME", oldCache ? oldCache->c_str() : nullptr);
    set("HOME", oldHome ? oldHome->c_str() : nullptr);
    return file;
  };
  EXPECT_EQ(with("/c", "/h"), "/c/morvask/faces");
  EXPECT_EQ(with("relcache", "/h"), "/h/.cache/morvask/faces");
  // With neither folder usable the path is empty, which a FaceMemo takes as having no place to
  // write.
  EXPECT_EQ(with("relcache", "relhome"), "");
}

// The faces found through the memo are the ones fontconfig finds: the same
// pixels, and the second engine does find them there.
TEST_F(FaceMemoTest, FontEngineDrawsTheSameThroughTheMemo) {
  const std::string text = test::Sjis("ぼうけん Morvask ｱｲｳ");
  // Draws one line in each of three faces, 24 rows apart, and returns the pixels for comparison.
  auto draw = [&](FontEngine& fonts) {
    Bitmap canvas(320, 80, kBlack);
    int y = 0;
    for (std::string_view face : {kProportionalGothic, kFixedGothic, kSystemFace}) {
      fonts.TextOut(canvas, {0, 0, 320, 80}, 0, y, text, TFont{std::string(face), 16});
      y += 24;
    }
    return std::vector<Color>(canvas.Pixels().begin(), canvas.Pixels().end());
  };
  FontEngine plain;
  FontEngine first(memo_);
  const std::vector<Color> expected = draw(plain);
  EXPECT_EQ(draw(first), expected);
  // Proves that the first engine left a memo; without one the second would simply search again and
  // the comparison would say nothing about it.
  ASSERT_TRUE(fs::exists(memo_));
  FontEngine second(memo_);
  EXPECT_EQ(draw(second), expected);
  // Its answers are still good ones after the engines read them.
  for (const char* pattern : {"IPAPGothic", "IPAGothic", "DejaVu Sans:bold"})
    EXPECT_NE(FaceMemo(memo_).Find(pattern), std::nullopt) << pattern;
}

}  // namespace
}  // namespace morvask
