/*
 * Draws Shift-JIS text through a FontEngine onto in-memory bitmaps and reads the pixels back. The
 * expected places come from the engine's own TextWidth and CellHeight, or from a second drawing,
 * not from stored pictures, so measuring and drawing are held to each other. A pixel counts as
 * drawn when it differs from the colour the bitmap was filled with, and rectangles exclude their
 * right and bottom edges. Each test builds its own engine; only the last one touches state outside
 * itself, the process's fontconfig setting, which it puts back.
 */
#include "platform/Fonts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "tests/TestUtil.h"

namespace morvask {
namespace {

using test::Sjis;

// Red, green and blue all differ, so blends of yellow on navy (red equals green) or aqua on black
// (green equals blue) cannot land on this value and pass for undrawn pixels.
constexpr Color kGround = 0x336699;

// With cellHeight false the height is the em size; with true it is the height of the whole cell.
// The helper takes the colour before the flag, TFont the other way round.
TFont Font(std::string_view face, int height, Color color = kWhite, bool cellHeight = false) {
  return TFont{std::string(face), height, cellHeight, color};
}

Rect Whole(const Bitmap& bitmap) {
  return {0, 0, bitmap.Width(), bitmap.Height()};
}

// The bounding box of the pixels that are not the ground (empty when none).
Rect InkBox(const Bitmap& bitmap, Color ground = kGround) {
  // Starts inside out, so the first inked pixel sets all four edges: one at 3,4 gives {3, 4, 4,
  // 5}.
  Rect box{bitmap.Width(), bitmap.Height(), 0, 0};
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (bitmap.Pixel(x, y) != ground) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  // Without ink, left is still the width and right still 0; that inverted box becomes the empty
  // one.
  return box.left < box.right ? box : Rect{};
}

Bitmap Crop(const Bitmap& bitmap, Rect r) {
  // The negative offset brings the corner of r to 0,0; the new bitmap's size cuts away the rest.
  Bitmap part(r.Width(), r.Height());
  part.Draw(bitmap, -r.left, -r.top);
  return part;
}

// Counts partly covered edge pixels as well as solid ones.
int InkCount(const Bitmap& bitmap, Color ground = kGround) {
  return static_cast<int>(std::count_if(bitmap.Pixels().begin(), bitmap.Pixels().end(),
                                        [&](Color c) { return c != ground; }));
}

TEST(Fonts, JapaneseLineIsDrawnInsideItsCell) {
  FontEngine fonts;
  const TFont font = Font(kProportionalGothic, 12);
  const std::string text = Sjis("ぼうけん かいし");
  Bitmap canvas(200, 40, kGround);
  fonts.TextOut(canvas, Whole(canvas), 10, 5, text, font);

  const int width = fonts.TextWidth(text, font);
  const int cell = fonts.CellHeight(font);
  Rect ink = InkBox(canvas);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 10 + width);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 5 + cell);
  // Eight full-width characters of real strokes, not a stray pixel or two.
  EXPECT_GT(ink.Width(), width * 3 / 4);
  EXPECT_GT(ink.Height(), cell / 2);
  EXPECT_GT(InkCount(canvas), 8 * 12);
  // Hinted strokes are mostly solid, not a grey smear.
  EXPECT_GT(std::count_if(canvas.Pixels().begin(), canvas.Pixels().end(),
                          [](Color c) { return (c & 0xFF) >= 0xC0; }),
            60);
}

TEST(Fonts, InkBlendsFromTheGroundToTheColour) {
  FontEngine fonts;
  Bitmap canvas(260, 100, kButtonFace);
  fonts.TextOut(canvas, Whole(canvas), 0, 0, "\xD3\xD9\xCA\xDE\xBD\xB8",
                Font(kSystemFace, 69, kNavy));
  bool solid = false;
  for (Color c : canvas.Pixels()) {
    // Every channel lies between the ground's (0xF0) and navy's.
    for (int shift : {16, 8}) EXPECT_LE((c >> shift) & 0xFF, 0xF0u);
    // Navy's blue is 0x80, so this channel has a floor as well; navy's red and green are 0, so for
    // those only the upper bound can fail.
    EXPECT_GE(c & 0xFF, 0x80u);
    EXPECT_LE(c & 0xFF, 0xF0u);
    solid = solid || c == kNavy;
  }
  // An untouched canvas would pass the range checks above; a pixel of pure navy proves that ink
  // was laid at full strength.
  EXPECT_TRUE(solid);
}

TEST(Fonts, WidthIsTheAdvanceOfTheDrawing) {
  FontEngine fonts;
  struct Case {
    std::string_view face;
    int height;
    std::string head, tail;
  };
  // The last case splits where the face changes: Latin from the system face, half-width kana from
  // the Japanese one.
  const Case cases[] = {
      {kProportionalGothic, 12, Sjis("ぼうけん"), Sjis(" かいし")},
      {kFixedGothic, 16, "HP:", "  10"},
      {kSystemFace, 33, "Ostrel", " Presents"},
      {kSystemFace, 20, "Mor", "\xCA\xDE\xBD\xB8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head + c.tail);
    const TFont font = Font(c.face, c.height);
    const int head = fonts.TextWidth(c.head, font);
    EXPECT_GT(head, 0);
    EXPECT_GT(fonts.TextWidth(c.head + c.tail, font), head);
    EXPECT_EQ(fonts.TextWidth("", font), 0);

    // Drawing the tail where the head's width ends gives the whole line.
    Bitmap whole(400, 60, kGround), pieces(400, 60, kGround);
    fonts.TextOut(whole, Whole(whole), 3, 2, c.head + c.tail, font);
    fonts.TextOut(pieces, Whole(pieces), 3, 2, c.head, font);
    fonts.TextOut(pieces, Whole(pieces), 3 + head, 2, c.tail, font);
    // Equal only if the head's width is exactly the pen's advance: one pixel of rounding between
    // the two would shift the tail.
    EXPECT_EQ(whole, pieces);
    // A last glyph may lean one pixel past its advance.
    EXPECT_LE(InkBox(whole).right, 3 + fonts.TextWidth(c.head + c.tail, font) + 1);
  }
}

TEST(Fonts, CellHeightFontHasTheCellAsked) {
  FontEngine fonts;
  for (std::string_view face : {kProportionalGothic, kFixedGothic, kSystemFace})
    for (int height : {9, 12, 16, 32, 75}) {
      const TFont font = Font(face, height, kWhite, true);
      EXPECT_EQ(fonts.CellHeight(font), height) << face << " " << height;
      // The tallest cell ends at 10 + 75 = 85, which leaves rows above and below where stray ink
      // would show.
      Bitmap canvas(200, 100, kGround);
      // Japanese glyphs keep to the em box, which the cell holds (the Latin
      // descenders of the Japanese faces reach a little below it).
      fonts.TextOut(canvas, Whole(canvas), 0, 10, Sjis("Hきかく："), font);
      Rect ink = InkBox(canvas);
      EXPECT_GE(ink.top, 10);
      EXPECT_LE(ink.bottom, 10 + height) << face << " " << height;
    }
}

TEST(Fonts, CellOfAnEmSizeGivesBackTheSameFont) {
  FontEngine fonts;
  for (std::string_view face : {kProportionalGothic, kSystemFace})
    for (int em : {12, 24, 64}) {
      const TFont byEm = Font(face, em);
      const int cell = fonts.CellHeight(byEm);
      EXPECT_GE(cell, em);
      Bitmap a(300, 100, kGround), b(300, 100, kGround);
      fonts.TextOut(a, Whole(a), 0, 0, "Ostrel", byEm);
      // The measured cell, asked for as a cell height, must lead back to the same em size, or the
      // glyphs would differ.
      fonts.TextOut(b, Whole(b), 0, 0, "Ostrel", Font(face, cell, kWhite, true));
      EXPECT_EQ(a, b) << face << " " << em;
    }
}

TEST(Fonts, SystemFaceTakesHalfWidthKanaFromTheJapaneseFace) {
  FontEngine fonts;
  const std::string kana = "\xD3\xD9\xCA\xDE\xBD\xB8";  // ﾓﾙﾊﾞｽｸ
  const TFont system = Font(kSystemFace, 40), gothic = Font(kProportionalGothic, 40);
  EXPECT_EQ(fonts.TextWidth(kana, system), fonts.TextWidth(kana, gothic));

  // Same glyphs, only the baseline differs with the face's ascent.
  Bitmap a(300, 80, kGround), b(300, 80, kGround);
  fonts.TextOut(a, Whole(a), 0, 0, kana, system);
  fonts.TextOut(b, Whole(b), 0, 0, kana, gothic);
  // Two blank canvases would give equal crops, so there must be ink before the comparison means
  // anything.
  ASSERT_GT(InkCount(a), 100);
  EXPECT_EQ(Crop(a, InkBox(a)), Crop(b, InkBox(b)));

  // Latin letters stay in the system face.
  EXPECT_NE(fonts.TextWidth("Ostrel", system), fonts.TextWidth("Ostrel", gothic));
}

TEST(Fonts, BackgroundFillsExactlyTheCell) {
  FontEngine fonts;
  struct Case {
    std::string_view face;
    int height;
    bool cellHeight;
    std::string text;
  };
  const Case cases[] = {
      {kFixedGothic, 16, false, "HP:  10"},
      {kProportionalGothic, 32, true, Sjis("+きかく：")},
      {kSystemFace, 30, false, "Ostrel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TFont font = Font(c.face, c.height, kYellow, c.cellHeight);
    Bitmap canvas(300, 80, kGround);
    fonts.TextOut(canvas, Whole(canvas), 7, 4, c.text, font, kNavy);
    // The 32 pixel cell, for example, covers rows 4 to 35; row 36 must still be ground.
    const Rect cell{7, 4, 7 + fonts.TextWidth(c.text, font), 4 + fonts.CellHeight(font)};
    for (int y = 0; y < canvas.Height(); ++y)
      for (int x = 0; x < canvas.Width(); ++x) {
        bool inside = x >= cell.left && x < cell.right && y >= cell.top && y < cell.bottom;
        // Glyph pixels count as filled too. ASSERT stops at the first wrong pixel instead of
        // reporting thousands.
        ASSERT_EQ(canvas.Pixel(x, y) != kGround, inside) << x << "," << y;
      }
    // Opposite corners, clear of the strokes, show the background colour itself.
    EXPECT_EQ(canvas.Pixel(cell.left, cell.top), kNavy);
    EXPECT_EQ(canvas.Pixel(cell.right - 1, cell.bottom - 1), kNavy);
  }
}

TEST(Fonts, ClippingLeavesEverythingOutsideUntouched) {
  FontEngine fonts;
  const TFont font = Font(kProportionalGothic, 24, kAqua);
  const std::string text = Sjis("#モルバスク");
  const Rect clips[] = {
      {20, 8, 70, 20},       // cuts through the glyphs
      {-50, -50, 500, 500},  // larger than the bitmap
      {40, 0, 40, 50},       // empty
      {150, 0, 300, 50},     // right of the text
  };
  // At x = -10 the text also starts outside the bitmap, so the bitmap's edge and the clip both cut
  // it.
  for (std::optional<Color> background : {std::optional<Color>{}, std::optional<Color>{kBlack}})
    for (int x : {4, -10})
      for (const Rect& clip : clips) {
        Bitmap full(160, 40, kGround), clipped(160, 40, kGround);
        fonts.TextOut(full, Whole(full), x, 6, text, font, background);
        const Rect touched = fonts.TextOut(clipped, clip, x, 6, text, font, background);
        // Half-open, so the empty clip from 40 to 40 holds no pixel and the whole canvas must stay
        // ground.
        auto in = [](const Rect& r, int px, int y) {
          return px >= r.left && px < r.right && y >= r.top && y < r.bottom;
        };
        for (int y = 0; y < full.Height(); ++y)
          for (int px = 0; px < full.Width(); ++px) {
            ASSERT_EQ(clipped.Pixel(px, y), in(clip, px, y) ? full.Pixel(px, y) : kGround)
                << px << "," << y << " clip " << clip.left << "," << clip.top << " x " << x;
            // What was changed lies in the box the call returned.
            ASSERT_TRUE(clipped.Pixel(px, y) == kGround || in(touched, px, y)) << px << "," << y;
          }
        // A call that drew nothing may return a box without width anywhere; otherwise the box must
        // keep within the clip.
        EXPECT_TRUE(touched.left >= touched.right ||
                    (touched.left >= clip.left && touched.top >= clip.top &&
                     touched.right <= clip.right && touched.bottom <= clip.bottom));
      }
}

// Points fontconfig at another configuration for as long as it lives.
class FontconfigFile {
 public:
  explicit FontconfigFile(const std::string& path) {
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("FONTCONFIG_FILE")) old_ = old;
    ::setenv("FONTCONFIG_FILE", path.c_str(), 1);
  }
  ~FontconfigFile() {
    if (old_)
      ::setenv("FONTCONFIG_FILE", old_->c_str(), 1);
    else
      ::unsetenv("FONTCONFIG_FILE");
  }
  FontconfigFile(const FontconfigFile&) = delete;
  FontconfigFile& operator=(const FontconfigFile&) = delete;

 private:
  // Empty when the variable was not set; the destructor then removes it rather than leaving it set
  // to nothing.
  std::optional<std::string> old_;
};

TEST(Fonts, MissingFaceNamesTheFamilyAndItsPackage) {
  test::TempDir dir;
  // Lists no font directories, so no family can be found, and keeps the cache in the temporary
  // directory. Declared after dir, it is destroyed first, so the variable is restored while dir
  // still exists.
  FontconfigFile noFonts(dir.Write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" +
                                                     dir.File("cache") +
                                                     "</cachedir></fontconfig>\n"));
  struct Case {
    std::string_view face;
    std::string family, package;
  };
  const Case cases[] = {
      {kProportionalGothic, "IPAPGothic", "fonts-ipafont-gothic"},
      {kFixedGothic, "IPAGothic", "fonts-ipafont-gothic"},
      {kSystemFace, "DejaVu Sans:bold", "fonts-dejavu-core"},
  };
  for (const auto& c : cases) {
    // A new engine for each case, so nothing an earlier face left behind can affect the next.
    FontEngine fonts;
    try {
      fonts.CellHeight(Font(c.face, 12));
      ADD_FAILURE() << c.family << " was found without fonts";
    } catch (const std::runtime_error& e) {
      // IPAGothic is not a part of IPAPGothic, so a message naming the wrong one of the two fails.
      EXPECT_THAT(e.what(),
                  testing::AllOf(testing::HasSubstr(c.family), testing::HasSubstr(c.package)));
    }
  }
}

}  // namespace
}  // namespace morvask
