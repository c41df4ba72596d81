// The field view: 15 × 13 cells around the hero, fitted into the field image.
#include "app/MainForm.h"
#include "platform/Int32.h"

namespace morvask {
namespace {

constexpr int kViewColumns = 15, kViewRows = 13;
constexpr int kViewWidth = kViewColumns * kChipSize, kViewHeight = kViewRows * kChipSize;

// The aspect-keeping fit of the view into a W × H image, in integers.
Rect FitView(int w, int h) {
  if (static_cast<int64_t>(h) * kViewWidth < static_cast<int64_t>(w) * kViewHeight) {
    int s = static_cast<int>(static_cast<int64_t>(h) * kViewWidth / kViewHeight);
    return {(w - s) / 2, 0, (s + w) / 2, h};
  }
  int s = static_cast<int>(static_cast<int64_t>(w) * kViewHeight / kViewWidth);
  return {0, (h - s) / 2, w, (s + h) / 2};
}

}  // namespace

void TfmMain::DrawField() {
  if (GameState != Walking) return;
  Bitmap view(kViewWidth, kViewHeight);
  for (int i = 0; i < kViewColumns; ++i) {
    for (int j = 0; j < kViewRows; ++j) {
      const int x = kChipSize * i, y = kChipSize * j;
      if (i == 7 && j == 6) {
        ilChips.Draw(view, x, y, 0);
        continue;
      }
      const int32_t t = TileAt(AddWrap(PlayerX, i - 7), AddWrap(PlayerY, j - 6));
      if (t < 0) view.FillRect({x, y, x + kChipSize, y + kChipSize}, kBlack);
      else ilChips.Draw(view, x, y, t);
    }
  }
  Bitmap picture(imgField.Width, imgField.Height, kButtonFace);
  picture.StretchDraw(FitView(imgField.Width, imgField.Height), view);
  imgField.Picture = std::move(picture);
}

}  // namespace morvask
