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

// Paints the bitmap outside inner.
void FillAround(Bitmap& b, Rect inner, Color color) {
  b.FillRect({0, 0, b.Width(), inner.top}, color);
  b.FillRect({0, inner.bottom, b.Width(), b.Height()}, color);
  b.FillRect({0, inner.top, inner.left, inner.bottom}, color);
  b.FillRect({inner.right, inner.top, b.Width(), inner.bottom}, color);
}

}  // namespace

// Every cell is painted whole (white under masked pixels and under indexes
// without a picture, as on a new bitmap), so the view needs no clearing and
// at the design size is drawn straight into the picture.
void TfmMain::DrawViewInto(Bitmap& canvas, int left, int top) const {
  for (int i = 0; i < kViewColumns; ++i) {
    for (int j = 0; j < kViewRows; ++j) {
      const int x = left + kChipSize * i, y = top + kChipSize * j;
      const Rect cell{x, y, x + kChipSize, y + kChipSize};
      const int32_t t =
          (i == 7 && j == 6) ? 0 : TileAt(AddWrap(PlayerX, i - 7), AddWrap(PlayerY, j - 6));
      if (t < 0)
        canvas.FillRect(cell, kBlack);
      else
        ilChips.DrawOnWhite(canvas, x, y, t);
    }
  }
}

void TfmMain::DrawField() {
  if (GameState != Walking) return;
  Bitmap& picture = imgField.Picture;
  if (picture.Width() != imgField.Width || picture.Height() != imgField.Height)
    picture = Bitmap(imgField.Width, imgField.Height, kButtonFace);
  const Rect fit = FitView(imgField.Width, imgField.Height);
  FillAround(picture, fit, kButtonFace);
  if (fit.Width() == kViewWidth && fit.Height() == kViewHeight) {
    DrawViewInto(picture, fit.left, fit.top);
    return;
  }
  if (fieldView_.Empty()) fieldView_ = Bitmap(kViewWidth, kViewHeight);
  DrawViewInto(fieldView_, 0, 0);
  picture.StretchDraw(fit, fieldView_);
}

}  // namespace morvask
