#pragma once
// Text on bitmaps. Faces are the game's own names (Shift-JIS bytes), found
// through fontconfig and rendered with FreeType; text stays Shift-JIS until
// it is drawn.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Bitmap.h"

namespace morvask {

// The faces the game asks for, as Shift-JIS bytes.
inline constexpr std::string_view kProportionalGothic{
    "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", 15};  // ＭＳ Ｐゴシック
inline constexpr std::string_view kFixedGothic{
    "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e", 13};  // ＭＳ ゴシック
inline constexpr std::string_view kSystemFace{"System"};

struct TFont {
  std::string face{kProportionalGothic};
  // Pixels. The character height (the em size) unless cellHeight is set, in
  // which case it is the whole line cell (ascent + descent).
  int height = 12;
  bool cellHeight = false;
  Color color = kBlack;
  bool operator==(const TFont&) const = default;
};

class FontEngine {
 public:
  // With a memo file the faces are looked for there first (FaceMemo), and
  // what fontconfig finds is kept in it.
  explicit FontEngine(std::string faceMemo = {});
  ~FontEngine();
  FontEngine(const FontEngine&) = delete;
  FontEngine& operator=(const FontEngine&) = delete;

  // Draws text with the top of its line cell at y and its left at x.
  // With a background colour the cell behind the text is filled first
  // (opaque); without one the glyphs are blended over what is there.
  // Drawing is clipped to clip (and to the bitmap). Returns a box holding
  // every pixel it changed (empty when none), so a caller can clear just that.
  Rect TextOut(Bitmap& bitmap, Rect clip, int x, int y, std::string_view sjis, const TFont& font,
               std::optional<Color> background = std::nullopt);
  // Width in pixels of the text's advance.
  int TextWidth(std::string_view sjis, const TFont& font);
  // The line cell's height in pixels.
  int CellHeight(const TFont& font);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace morvask
