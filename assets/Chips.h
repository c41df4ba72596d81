#pragma once
// The image list of map chips: 32 × 32 pictures, each with a 1-bit mask.
#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"

namespace morvask {

inline constexpr int kChipSize = 32;
// A look byte b shows chip b − 96, so no look reaches past chip 31; the
// game's chips run from 0 to kLastChip, the rest have no picture.
inline constexpr int kMapChips = 32;
inline constexpr int kLastChip = 30;
// The chips that draw walls (stone, mountain, water): a door or a lever drawn
// with one of them looks like the wall it stands in.
constexpr bool IsWallChip(int32_t chip) {
  return chip >= 8 && chip <= 10;
}

struct Chip {
  Bitmap picture;
  std::vector<uint8_t> mask;         // 1 where the destination shows through
  std::vector<Bitmap::Span> opaque;  // the unmasked pixels, row by row
  bool whole = true;                 // no pixel is masked
  Bitmap onWhite;                    // as drawn on a new bitmap: white where masked
};

class TImageList {
 public:
  // The game's chips, read from the embedded text art.
  static TImageList GameChips();

  // Every picture: the kMapChips chips a map can show, then the hero on each.
  int Count() const { return static_cast<int>(chips_.size()); }
  // The picture of the hero standing on chip ground: his masked pixels show
  // it, or black where the ground is outside the map (ground < 0).
  static int HeroOn(int32_t ground) {
    return kMapChips + (ground < 0 || ground >= kMapChips ? kMapChips : ground);
  }
  const Chip& operator[](int index) const { return chips_[index]; }
  // Draws chip index through its mask; an index without a picture draws
  // nothing.
  void Draw(Bitmap& canvas, int x, int y, int index) const;
  // The 32 × 32 cell at (x, y) as chip index drawn on a new bitmap shows it:
  // white where the chip is masked, or all white for an index without a
  // picture. One copy of whole rows.
  void DrawOnWhite(Bitmap& canvas, int x, int y, int index) const;

 private:
  std::vector<Chip> chips_;
};

}  // namespace morvask
