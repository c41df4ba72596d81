// The field view: 15 × 13 cells around the hero, fitted into the field image.
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "app/MainForm.h"
#include "platform/Int32.h"
#include "world/Tiles.h"

namespace morvask {
namespace {

constexpr int kViewColumns = FieldLook::kColumns, kViewRows = FieldLook::kRows;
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
// at the design size is drawn straight into the picture. The cells are
// looked up first and the view then written a whole row of pixels at a
// time, along the memory, rather than a cell of short rows at a time. Cells
// that already show their tile (before's, at the same place) are passed by:
// over a plain, most of a step's view.
void TfmMain::DrawViewInto(Bitmap& canvas, int left, int top, const FieldLook& look,
                           const FieldLook* before) const {
  if (left < 0 || top < 0 || left + kViewWidth > canvas.Width() ||
      top + kViewHeight > canvas.Height())
    return DrawCellsInto(canvas, left, top, look);
  struct Cell {
    bool keep;           // it shows its tile already
    const Bitmap* chip;  // its picture on white, or nullptr for one colour
    Color fill;
  };
  std::array<Cell, kViewColumns> cells;
  for (int j = 0; j < kViewRows; ++j) {
    bool any = false;
    for (int i = 0; i < kViewColumns; ++i) {
      const int32_t t = look.Tile(i, j);
      const bool keep = before && before->Tile(i, j) == t;
      any |= !keep;
      if (t < 0)
        cells[i] = {keep, nullptr, kBlack};
      else if (t >= ilChips.Count())
        cells[i] = {keep, nullptr, kWhite};
      else
        cells[i] = {keep, &ilChips[t].onWhite, 0};
    }
    if (!any) continue;
    for (int y = 0; y < kChipSize; ++y) {
      Color* row = canvas.Row(top + j * kChipSize + y) + left;
      for (const Cell& cell : cells) {
        if (cell.keep) {
        } else if (cell.chip) {
          std::memcpy(row, cell.chip->Row(y), kChipSize * sizeof(Color));
        } else {
          std::fill_n(row, kChipSize, cell.fill);
        }
        row += kChipSize;
      }
    }
  }
}

// The same a cell at a time, clipped to the canvas.
void TfmMain::DrawCellsInto(Bitmap& canvas, int left, int top, const FieldLook& look) const {
  for (int i = 0; i < kViewColumns; ++i)
    for (int j = 0; j < kViewRows; ++j) DrawFieldCell(canvas, left, top, look, i, j);
}

void TfmMain::DrawFieldCell(Bitmap& canvas, int left, int top, const FieldLook& look, int i,
                            int j) const {
  const int x = left + kChipSize * i, y = top + kChipSize * j;
  const int32_t t = look.Tile(i, j);
  if (t < 0)
    canvas.FillRect({x, y, x + kChipSize, y + kChipSize}, kBlack);
  else
    ilChips.DrawOnWhite(canvas, x, y, t);
}

// Each view row's map row is looked up once, and each defined byte's look
// once per view: TileAt's answers, for 195 cells at every step. The hero's
// own cell shows him on the ground he stands on.
FieldLook TfmMain::LookNow() const {
  FieldLook look;
  look.left = AddWrap(PlayerX, -7);
  look.top = AddWrap(PlayerY, -6);
  look.width = imgField.Width;
  look.height = imgField.Height;
  look.view = FitView(look.width, look.height);
  std::array<int32_t, 256> defined;
  defined.fill(INT32_MIN);  // not looked up yet
  const int32_t chips = ilChips.Count();
  for (int j = 0; j < kViewRows; ++j) {
    const int32_t y = AddWrap(look.top, j);
    const Bytes* row = y >= 0 && y < MapRows.Count() ? &MapRows[y] : nullptr;
    for (int i = 0; i < kViewColumns; ++i) {
      const int32_t x = AddWrap(look.left, i);
      int32_t t = -1;
      if (row && x >= 0 && x < static_cast<int32_t>(row->size())) {
        const auto c = static_cast<unsigned char>((*row)[x]);
        if (const auto plain = PlainChip(c)) {
          t = *plain;
        } else {
          if (defined[c] == INT32_MIN)
            defined[c] = LookChip(MapDefs.ValueView(Bytes(1, static_cast<char>(c))));
          t = defined[c];
        }
      }
      if (i == 7 && j == 6) t = TImageList::HeroOn(t);
      // Every index without a picture draws the same white.
      look.tiles[j * kViewColumns + i] = t < 0 ? -1 : std::min(t, chips);
    }
  }
  return look;
}

void TfmMain::DrawField() {
  if (GameState != Walking) return;
  Bitmap& picture = imgField.Picture;
  if (picture.Width() != imgField.Width || picture.Height() != imgField.Height)
    picture = Bitmap(imgField.Width, imgField.Height, kButtonFace);
  // What the picture shows already, where the new view lies at the same place.
  std::optional<FieldLook> before;
  if (const FieldLook* shown = FieldShown()) before = *shown;
  fieldLook_ = LookNow();
  if (before && (before->view != fieldLook_->view || before->width != fieldLook_->width ||
                 before->height != fieldLook_->height))
    before.reset();
  DrawLook(picture, *fieldLook_, before ? &*before : nullptr);
  fieldVersion_ = picture.Version();
}

const FieldLook* TfmMain::FieldShown() const {
  return fieldLook_ && imgField.Picture.Version() == fieldVersion_ ? &*fieldLook_ : nullptr;
}

void TfmMain::DrawLook(Bitmap& picture, const FieldLook& look, const FieldLook* before) {
  const Rect fit = look.view;
  if (fit.Width() == kViewWidth && fit.Height() == kViewHeight) {
    if (!before) FillAround(picture, fit, kButtonFace);
    return DrawViewInto(picture, fit.left, fit.top, look, before);
  }
  FillAround(picture, fit, kButtonFace);
  if (fieldView_.Empty()) fieldView_ = Bitmap(kViewWidth, kViewHeight);
  DrawViewInto(fieldView_, 0, 0, look);
  picture.StretchDraw(fit, fieldView_);
}

}  // namespace morvask
