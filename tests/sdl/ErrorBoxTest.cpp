// The error box's face: the message wrapped to fit, in the Japanese face,
// beside the stop icon, with the OK button, sized for the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/sdl/ErrorBoxPicture.h"
#include "tests/TestUtil.h"
#include "text/Encoding.h"

namespace morvask {
namespace {

using test::Sjis;

// Pixels in the rectangle that are not COLOR.
int Ink(const Bitmap& b, Rect r, Color color = kWhite) {
  int n = 0;
  // The right and bottom edges are left out, and any shade but exactly COLOR counts, so COLOR has
  // to be the background of the part looked at.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += b.Pixel(x, y) != color;
  return n;
}

TEST(ErrorBoxPicture, WrapsAtLineEndsThenSpacesThenCharacters) {
  FontEngine fonts;
  const TFont font{std::string(kProportionalGothic), 12, false, kBlack};
  // The limit is one name's measured width, so a name just fits: the spaced text must drop its
  // spaces at each break, the doubled one included, and the text without spaces must be cut after
  // exactly eleven characters.
  const int width = fonts.TextWidth("Morvask.dat", font);
  const struct {
    std::string text;
    int maxWidth;
    std::vector<std::string> lines;
  } cases[] = {
      {"short", 1000, {"short"}},
      {"", 1000, {""}},
      {"one\r\ntwo\nthree", 1000, {"one", "two", "three"}},
      {"Morvask.dat Morvask.dat  Morvask.dat",
       width,
       {"Morvask.dat", "Morvask.dat", "Morvask.dat"}},
      {"Morvask.datMorvask.dat", width, {"Morvask.dat", "Morvask.dat"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WrapText(fonts, font, c.text, c.maxWidth), c.lines) << c.text;

  // Japanese breaks between characters, never inside one.
  const std::string japanese = Sjis("リストのインデックスが範囲を超えています (12)");
  const auto lines = WrapText(fonts, font, japanese, 60);
  // There must be at least two breaks, or the loop below would show nothing about where lines are
  // cut.
  ASSERT_GT(lines.size(), 2u);
  std::string joined;
  for (const auto& line : lines) {
    EXPECT_LE(fonts.TextWidth(line, font), 60) << SjisToUtf8(line);
    // A two-byte character cut in half is expected to decode to the replacement character U+FFFD.
    EXPECT_EQ(SjisToUtf32(line).find(U'\uFFFD'), std::u32string::npos) << SjisToUtf8(line);
    joined += line;
  }
  // A break may swallow spaces, so both sides are compared without them. The comma drops the count
  // that std::erase returns and hands back the string.
  auto spaceless = [](std::string s) { return std::erase(s, ' '), s; };
  EXPECT_EQ(spaceless(joined), spaceless(japanese));
}

TEST(ErrorBoxPicture, ShowsTheIconTheMessageAndOkAndFitsTheText) {
  FontEngine fonts;
  const std::string message = Sjis("ファイル Morvask.dat は開けません.");
  ErrorBoxPicture box(fonts, message, 96, 768);
  EXPECT_EQ(box.Lines(), std::vector<std::string>{message});
  const Bitmap face = box.Paint(false);
  ASSERT_EQ(face.Width(), box.Width());
  ASSERT_EQ(face.Height(), box.Height());

  const Rect icon = box.Icon(), text = box.TextArea(), ok = box.OkButton();
  EXPECT_EQ(icon.Width(), 32);
  // The offsets suit the 32-pixel icon checked above: (16, 16) is its centre, and 8 pixels to the
  // left of that lies clear of the cross.
  EXPECT_EQ(face.Pixel(icon.left + 8, icon.top + 16), 0xE81123u) << "red";
  EXPECT_EQ(face.Pixel(icon.left + 16, icon.top + 16), kWhite) << "the cross";
  EXPECT_GE(text.left, icon.right);
  EXPECT_EQ(text.Width(), fonts.TextWidth(message, {std::string(kProportionalGothic), 12}));
  EXPECT_GT(Ink(face, text), 300) << "the message";
  EXPECT_EQ(Ink(face, {text.right, 0, box.Width(), text.top}), 0) << "nothing right of it";
  // Counted against the button's own grey, so its plain face adds nothing.
  EXPECT_GT(Ink(face, ok, 0xE1E1E1), 100) << "edge and label";
  EXPECT_TRUE(box.OnOk(ok.left, ok.top));
  EXPECT_FALSE(box.OnOk(ok.right, ok.top));
  EXPECT_GE(ok.top, text.bottom);
  EXPECT_EQ(ok.right + 12, box.Width()) << "right-aligned";
  EXPECT_NE(box.Paint(true), face) << "a held button looks pressed";

  // Longer text, a wider box, up to the widest allowed; then more lines.
  ErrorBoxPicture longer(fonts, message + message, 96, 768);
  EXPECT_GT(longer.Width(), box.Width());
  // The same doubled text with less room must grow downwards instead of sideways.
  ErrorBoxPicture narrow(fonts, message + message, 96, 300);
  EXPECT_LE(narrow.Width(), 300);
  EXPECT_GT(narrow.Lines().size(), 1u);
  EXPECT_GT(narrow.Height(), box.Height());
  // Short texts keep a box that is more than its button.
  EXPECT_GE(ErrorBoxPicture(fonts, "x.", 96, 768).Width(), 200);
}

TEST(ErrorBoxPicture, ScalesWithTheScreen) {
  FontEngine fonts;
  const std::string message = Sjis("範囲チェックエラー.");
  ErrorBoxPicture normal(fonts, message, 96, 2000), fine(fonts, message, 192, 2000);
  EXPECT_EQ(fine.Icon().Width(), 64);
  // Text widths need not double to the pixel, hence the margin of 8.
  EXPECT_NEAR(fine.Width(), 2 * normal.Width(), 8);
  EXPECT_NEAR(fine.Height(), 2 * normal.Height(), 8);
}

}  // namespace
}  // namespace morvask
