#include "app/PaintWindow.h"

#include <algorithm>

namespace morvask {
namespace {

constexpr Color kBevelShadow = 0xA0A0A0;

Rect Offset(Rect r, int dx, int dy) {
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

Rect Intersect(Rect a, Rect b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// Our faces run wider than the ones the layout was made for: a fixed-width
// label shrinks its font until the caption fits rather than cut it off.
TFont FittedFont(FontEngine& fonts, const TLabel& label) {
  TFont font = label.Font;
  if (label.Width <= 0) return font;
  for (int width = fonts.TextWidth(label.Caption, font); width > label.Width && font.height > 6;
       width = fonts.TextWidth(label.Caption, font))
    font.height = std::max(6, std::min(font.height - 1, font.height * label.Width / width));
  return font;
}

// A label in its box: the text aligned inside, clipped to the box unless the
// label sizes itself to its text (no width given).
void PaintLabel(Bitmap& canvas, FontEngine& fonts, const TLabel& label, Rect parent) {
  if (!label.Visible) return;
  Rect box = Offset(label.Bounds(), parent.left, parent.top);
  const TFont font = FittedFont(fonts, label);
  const int width = fonts.TextWidth(label.Caption, font);
  if (label.Width == 0) box.right = box.left + width;
  if (label.Height == 0) box.bottom = box.top + fonts.CellHeight(font);
  Rect clip = Intersect(box, parent);
  if (!label.Transparent) canvas.FillRect(clip, label.Color);
  int x = box.left;
  if (label.Alignment == TAlignment::RightJustify) x = box.right - width;
  if (label.Alignment == TAlignment::Center) x = box.left + (box.Width() - width) / 2;
  fonts.TextOut(canvas, clip, x, box.top, label.Caption, font);
}

// The memo keeps its newest line in view, as it scrolls to each added line.
void PaintMemo(Bitmap& canvas, FontEngine& fonts, const TMemo& memo, Rect parent) {
  Rect box = Offset(memo.Bounds(), parent.left, parent.top);
  Rect clip = Intersect(box, parent);
  canvas.FillRect(clip, memo.Color);
  // The panel cuts the memo's foot off: count only the lines shown whole.
  const int visible = std::max(1, clip.Height() / memo.LineHeight);
  const int first = std::max(0, memo.Lines.Count() - visible);
  for (int i = first; i < memo.Lines.Count(); ++i)
    fonts.TextOut(canvas, clip, box.left + 2, box.top + (i - first) * memo.LineHeight,
                  memo.Lines[i], memo.Font);
}

void PaintBevel(Bitmap& canvas, const TBevel& bevel, Rect parent) {
  Rect box = Offset(bevel.Bounds(), parent.left, parent.top);
  Rect line = bevel.Shape == TBevel::TShape::BottomLine
                  ? Rect{box.left, box.bottom - 1, box.right, box.bottom}
                  : Rect{box.left, box.top, box.left + 1, box.bottom};
  canvas.FillRect(Intersect(line, parent), kBevelShadow);
}

}  // namespace

Bitmap PaintWindow(const TfmMain& form, FontEngine& fonts) {
  Bitmap canvas(form.ClientWidth(), form.ClientHeight(), kButtonFace);
  const Rect client{0, 0, form.ClientWidth(), form.ClientHeight()};
  // A picture larger than the field (kept from a bigger window) runs under
  // the panel, which is painted over it.
  canvas.Draw(form.imgField.Picture, form.imgField.Left, form.imgField.Top);
  PaintLabel(canvas, fonts, form.lbLogo1, client);
  PaintLabel(canvas, fonts, form.lbLogo2, client);
  PaintBevel(canvas, form.Bevel2, client);

  const Rect panel = Intersect(form.Panel1.Bounds(), client);
  canvas.FillRect(panel, form.Panel1.Color);
  for (const TLabel* label :
       {&form.Label1, &form.Label3, &form.Label5, &form.lbHP, &form.lbLV, &form.lbEXP})
    PaintLabel(canvas, fonts, *label, form.Panel1.Bounds());
  PaintBevel(canvas, form.Bevel1, form.Panel1.Bounds());
  PaintLabel(canvas, fonts, form.stWeapon, form.Panel1.Bounds());
  PaintMemo(canvas, fonts, form.mmMes, form.Panel1.Bounds());
  return canvas;
}

}  // namespace morvask
