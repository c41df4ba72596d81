// A step of the walking view shown by the window itself: its pixels moved
// by a cell and only the cells that come in drawn, from what the session
// says the frame shows before and after.
#include "hosts/sdl/FieldStep.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/GameFixture.h"

namespace morvask {
namespace {

constexpr int kColumns = FieldLook::kColumns, kRows = FieldLook::kRows;
constexpr Rect kView{0, 0, kColumns* kChipSize, kRows* kChipSize};

// Map columns wrap as the game's do, without overflowing on the way.
int Wrapped(int a, int b) {
  // Signed overflow is undefined, so the sum is made unsigned: INT32_MAX plus 1 comes out as
  // INT32_MIN.
  return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// A view at map cell (left, top) of a map whose tile at (x, y) is tile(x, y).
FieldInFrame ViewAt(int left, int top, const std::function<int32_t(int, int)>& tile,
                    Rect view = kView) {
  FieldInFrame f;
  f.look.left = left, f.look.top = top;
  f.view = view;
  for (int j = 0; j < kRows; ++j)
    for (int i = 0; i < kColumns; ++i)
      f.look.tiles[j * kColumns + i] = tile(Wrapped(left, i), Wrapped(top, j));
  return f;
}

int32_t Mixed(int x, int y) {
  // Tiles run from 1 to 10 and differ between neighbours, by 7 across and 3 down modulo 10: (10,
  // 10) gives 1 and (11, 10) gives 8. A view compared without its move would therefore seem
  // changed all over.
  return 1 + static_cast<int32_t>((static_cast<uint32_t>(x) * 7u + static_cast<uint32_t>(y) * 3u) %
                                  10u);
}
int32_t Grass(int, int) {
  return 1;
}

TEST(StepBetween, MovesByACellAndDrawsOnlyWhatComesIn) {
  const struct {
    const char* what;
    int dx, dy;  // the hero's move
    std::function<int32_t(int, int)> tile;
    size_t cells;
  } cases[] = {
      {"right over mixed tiles: the new column", 1, 0, Mixed, kRows},
      {"up over mixed tiles: the new row", 0, -1, Mixed, kColumns},
      {"left over grass: the column from outside the view, however alike", -1, 0, Grass, kRows},
      {"standing still", 0, 0, Mixed, 0},
  };
  for (const auto& c : cases) {
    const auto step = StepBetween(ViewAt(10, 10, c.tile), ViewAt(10 + c.dx, 10 + c.dy, c.tile));
    ASSERT_TRUE(step) << c.what;
    EXPECT_EQ(step->area, kView) << c.what;
    // The pixels go against the hero: a move right takes the view from column 10 to 11, so the
    // picture shifts one chip to the left.
    EXPECT_EQ(step->dx, -c.dx * kChipSize) << c.what;
    EXPECT_EQ(step->dy, -c.dy * kChipSize) << c.what;
    EXPECT_EQ(step->cells.size(), c.cells) << c.what;
  }
  const auto right = StepBetween(ViewAt(10, 10, Mixed), ViewAt(11, 10, Mixed));
  // After the move the view starts at map column 11, so its last column shows map column 11 +
  // kColumns - 1, and its top row is still map row 10.
  const FieldCell first{{(kColumns - 1) * kChipSize, 0, kColumns * kChipSize, kChipSize},
                        Mixed(11 + kColumns - 1, 10)};
  EXPECT_EQ(right->cells.front(), first) << "the top cell of the column that came in";
}

TEST(StepBetween, ADoorThatOpensIsOneCell) {
  FieldInFrame open = ViewAt(0, 0, Grass);
  // Row 3, column 4 of the view, as tiles are stored row by row. Only this cell differs, and the
  // step must carry the tile of the later view, 1, not the 8 it replaces.
  open.look.tiles[3 * kColumns + 4] = 8;
  const auto step = StepBetween(open, ViewAt(0, 0, Grass));
  ASSERT_TRUE(step);
  ASSERT_EQ(step->cells.size(), 1u);
  EXPECT_EQ(step->cells[0].at, (Rect{4 * kChipSize, 3 * kChipSize, 5 * kChipSize, 4 * kChipSize}));
  EXPECT_EQ(step->cells[0].tile, 1);
}

TEST(StepBetween, NoneForAJumpOrAViewElsewhere) {
  EXPECT_FALSE(StepBetween(ViewAt(10, 10, Mixed), ViewAt(12, 10, Mixed))) << "two cells";
  EXPECT_FALSE(StepBetween(ViewAt(10, 10, Mixed), ViewAt(40, 3, Mixed))) << "another map";
  // As large as kView but 16 pixels lower. The map cell is the same in both views, so the place in
  // the window alone must rule the step out.
  const Rect lower{0, 16, kView.right, kView.bottom + 16};
  EXPECT_FALSE(StepBetween(ViewAt(10, 10, Mixed), ViewAt(10, 10, Mixed, lower)))
      << "the window changed size";
  EXPECT_TRUE(StepBetween(ViewAt(INT32_MAX, 0, Mixed), ViewAt(INT32_MIN, 0, Mixed)))
      << "the map's columns wrap as the game's do";
}

TEST(Outside, ThePartsOfARectangleAroundAHole) {
  EXPECT_EQ(Outside({0, 0, 10, 10}, {20, 20, 30, 30}), (std::vector<Rect>{{0, 0, 10, 10}}));
  EXPECT_TRUE(Outside({2, 2, 8, 8}, {0, 0, 10, 10}).empty());
  // The strips above and below the hole take the full width, and the side ones only the hole's
  // height, so no pixel is in two parts. The order of the parts is compared too.
  EXPECT_EQ(Outside({0, 0, 10, 10}, {2, 3, 8, 7}),
            (std::vector<Rect>{{0, 0, 10, 3}, {0, 7, 10, 10}, {0, 3, 2, 7}, {8, 3, 10, 7}}));
}

// A village to walk, a sign, an inn, a sword, a slime that dies at one blow
// and a door to the ending.
const test::Entries kWorld = {
    {"Map1.txt", "aSaIaWaBaE\naaaaaaaaaa"},
    {"Map1Def.txt",
     "DefX=0\nDefY=1\nS=a,Mes,かんばん,Mes,\"Line two\",Mes,Three,Mes,Four,Mes,Five,Mes,Six\n"
     "I=a,Yado,Mes,やどや\nW=a,Buki,9,つるぎ\nB=a,Enemy,Slime,Mes,Won\nE=a,Ending"},
    {"Enemy.txt", "Slime=m,1,1,0,250"},
};

// A model of the window, shown each paint as the window shows it: a step
// moved and its cells drawn from the chips, the rest of the damage sent
// from the frame. It must always show what the frame holds.
class ShownWindow : public test::GameTest {
 protected:
  void SetUp() override {
    std::vector<std::pair<std::string, std::string>> sjis;
    for (const auto& [name, text] : kWorld) sjis.emplace_back(test::Sjis(name), test::Sjis(text));
    dir_.Write("Morvask.dat", test::ArchiveBytes(sjis));
    session_ = std::make_unique<Session>(StartOptions{dir_.Path().string(), 3});
    session_->Form().UseFonts(fonts_);
    Check("the first paint");
  }
  // The session goes first, while the fonts its form was given and the data folder still exist.
  void TearDown() override { session_.reset(); }

  void Do(const char* what, const std::function<void(TfmMain&)>& handler) {
    session_->Handle(handler);
    Check(what);
  }
  void Key(const char* what, int key) {
    Do(what, [key](TfmMain& f) { f.FormKeyUp(key); });
  }
  void Check(const char* what) {
    // When nothing was painted, the screen and the remembered view stay as they are for the next
    // paint.
    if (!session_->Paint(fonts_)) return;
    const Bitmap& frame = session_->Frame();
    std::optional<FieldStep> step;
    // A step needs a field in both the last paint and this one, in a frame of unchanged size.
    // Otherwise the damage alone must bring the screen up to date.
    if (shown_ && session_->Field() && screen_.Width() == frame.Width() &&
        screen_.Height() == frame.Height())
      step = StepBetween(*shown_, *session_->Field());
    if (!step) {
      // A new size starts from an odd colour, so any pixel the damage leaves out shows up in the
      // comparison at the end.
      if (screen_.Width() != frame.Width() || screen_.Height() != frame.Height())
        screen_ = Bitmap(frame.Width(), frame.Height(), 0xABCDEF);
      for (const Rect& r : session_->Damage()) screen_.Draw(frame, 0, 0, r);
    } else {
      // Moved before the cells are drawn, since their places are those after the move and the
      // shift would otherwise carry them off.
      Move(*step);
      int sent = 0;
      for (const FieldCell& c : step->cells) {
        sent += c.at.Width() * c.at.Height();
        if (c.tile < 0)
          screen_.FillRect(c.at, kBlack);
        else
          session_->Form().ilChips.DrawOnWhite(screen_, c.at.left, c.at.top, c.tile);
      }
      for (const Rect& r : session_->Damage())
        for (const Rect& part : Outside(r, step->area)) {
          sent += part.Width() * part.Height();
          screen_.Draw(frame, 0, 0, part);
        }
      if (step->dx || step->dy) {
        ++steps_;
        // A new column is only a kColumns-th of the area and a new row a kRows-th, which leaves
        // room for the damage outside the field.
        EXPECT_LE(sent, step->area.Width() * step->area.Height() / 4)
            << what << ": a step sends little of the field";
      }
    }
    // Replaced even when there is no field, so that the paint after a title or a battle never
    // steps from an older view.
    shown_ = session_->Field();
    ASSERT_EQ(screen_, frame) << what;
  }
  void Move(const FieldStep& step) {
    // Source and target overlap, so the pixels are read from a copy; reading the screen itself
    // would pick up ones already moved.
    const Bitmap before = screen_;
    const Rect a = step.area;
    for (int y = a.top; y < a.bottom; ++y)
      for (int x = a.left; x < a.right; ++x) {
        const int sx = x - step.dx, sy = y - step.dy;
        // Pixels whose source lies outside the area keep their old colour, and the step's cells
        // have to cover them.
        if (sx >= a.left && sx < a.right && sy >= a.top && sy < a.bottom)
          screen_.Row(y)[x] = before.Pixel(sx, sy);
      }
  }

  FontEngine fonts_;
  std::unique_ptr<Session> session_;
  Bitmap screen_;
  std::optional<FieldInFrame> shown_;
  int steps_ = 0;
};

TEST_F(ShownWindow, ShowsWhatTheFrameHoldsThroughAWholeGame) {
  Do("the title", [](TfmMain& f) { f.TimerTimer(); });
  EXPECT_FALSE(session_->Field()) << "the title's name lies over the field";
  Key("a new game", VK_SPACE);
  Key("grass", VK_UP);
  EXPECT_TRUE(session_->Field());
  Key("the sign", VK_RIGHT), Key("grass", VK_RIGHT);
  Key("the inn", VK_RIGHT), Key("grass", VK_RIGHT);
  Key("the sword", VK_RIGHT), Key("grass", VK_RIGHT);
  Key("the slime", VK_RIGHT);
  ASSERT_EQ(session_->Form().GameState, Fighting);
  EXPECT_FALSE(session_->Field()) << "the battle's picture";
  Key("the blow", VK_RETURN);
  Do("a wider window", [](TfmMain& f) {
    f.SetClientSize(700, 600);
    f.FormResize();
  });
  Key("a step in it", VK_LEFT);
  Do("back to the design size", [](TfmMain& f) {
    f.SetClientSize(480, 497);
    f.FormResize();
  });
  Key("a step", VK_DOWN);
  Do("a label over the field", [](TfmMain& f) { f.lbLogo2.Visible = true; });
  EXPECT_FALSE(session_->Field());
  Do("the label gone", [](TfmMain& f) { f.lbLogo2.Visible = false; });
  // The battle left the hero on the slime's column, 7. Left and down led to (6, 1); this goes
  // along the lower row to (8, 1) and up to (8, 0), so the slime is not met again and the ending
  // is next on the right.
  for (int key : {VK_RIGHT, VK_RIGHT, VK_UP}) Key("the way round the slime", key);
  Key("the ending", VK_RIGHT);
  ASSERT_EQ(session_->Form().GameState, Credits);
  for (int tick = 0; tick < 5; ++tick) Do("a credits tick", [](TfmMain& f) { f.TimerTimer(); });
  // The comparisons would also hold if each paint were sent whole, so this makes sure that moves
  // were really used.
  EXPECT_GE(steps_, 6) << "the plain steps moved the window's pixels";
}

TEST_F(ShownWindow, TheLineAfterADeathIsPaintedOverTheField) {
  Key("a new game", VK_SPACE);
  Key("grass", VK_UP);
  EXPECT_TRUE(session_->Field());
  Do("a death", [](TfmMain& f) { f.EndGame(); });
  EXPECT_FALSE(session_->Field()) << "the line that says Space starts again lies over it";
  Key("a new game", VK_SPACE);
  Key("grass", VK_UP);
  EXPECT_TRUE(session_->Field());
}

}  // namespace
}  // namespace morvask
