#include "app/PaintWindow.h"

#include <algorithm>
#include <type_traits>

#include "app/Texts.h"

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

bool IsEmpty(Rect r) {
  return r.left >= r.right || r.top >= r.bottom;
}

bool SameRect(Rect a, Rect b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Our faces run wider than the ones the layout was made for: a fixed-width
// label shrinks its font until its caption fits rather than cut it off.
TFont FittedFont(FontEngine& fonts, const TLabel& label) {
  TFont font = label.Font;
  if (label.Width <= 0) return font;
  for (int width = fonts.TextWidth(label.Caption, font); width > label.Width && font.height > 6;
       width = fonts.TextWidth(label.Caption, font))
    font.height = std::max(6, std::min(font.height - 1, font.height * label.Width / width));
  return font;
}

// A label's box: its place, or its text's size when it sizes itself to it
// (no width or height given).
Rect LabelBox(FontEngine& fonts, const TLabel& label, const TFont& font, Rect parent) {
  Rect box = Offset(label.Bounds(), parent.left, parent.top);
  if (label.Width == 0) box.right = box.left + fonts.TextWidth(label.Caption, font);
  if (label.Height == 0) box.bottom = box.top + fonts.CellHeight(font);
  return box;
}

// Every pixel a label may paint: its box, inside its parent.
Rect LabelArea(FontEngine& fonts, const TLabel& label, Rect parent) {
  if (!label.Visible) return {};
  return Intersect(LabelBox(fonts, label, FittedFont(fonts, label), parent), parent);
}

// A label in its box, the text aligned inside it; only pixels inside
// region change.
void PaintLabel(Bitmap& canvas, FontEngine& fonts, const TLabel& label, Rect parent, Rect region) {
  if (!label.Visible) return;
  // Measuring the text costs more than this: a label sized by its text
  // reaches the parent's edge at most.
  Rect reach = Offset(label.Bounds(), parent.left, parent.top);
  if (label.Width == 0) reach.right = parent.right;
  if (label.Height == 0) reach.bottom = parent.bottom;
  if (IsEmpty(Intersect(Intersect(reach, parent), region))) return;
  const TFont font = FittedFont(fonts, label);
  const Rect box = LabelBox(fonts, label, font, parent);
  const Rect clip = Intersect(Intersect(box, parent), region);
  if (IsEmpty(clip)) return;
  if (!label.Transparent) canvas.FillRect(clip, label.Color);
  const int width = label.Width == 0 ? box.Width() : fonts.TextWidth(label.Caption, font);
  int x = box.left;
  if (label.Alignment == TAlignment::RightJustify) x = box.right - width;
  if (label.Alignment == TAlignment::Center) x = box.left + (box.Width() - width) / 2;
  fonts.TextOut(canvas, clip, x, box.top, label.Caption, font);
}

Rect MemoArea(const TMemo& memo, Rect parent) {
  return Intersect(Offset(memo.Bounds(), parent.left, parent.top), parent);
}

// The memo keeps its newest line in view, as it scrolls to each added line.
void PaintMemo(Bitmap& canvas, FontEngine& fonts, const TMemo& memo, Rect parent, Rect region) {
  const Rect box = Offset(memo.Bounds(), parent.left, parent.top);
  const Rect area = MemoArea(memo, parent);
  const Rect clip = Intersect(area, region);
  if (IsEmpty(clip)) return;
  canvas.FillRect(clip, memo.Color);
  // The panel cuts the memo's foot off: count only the lines shown whole.
  const int visible = std::max(1, area.Height() / memo.LineHeight);
  const int first = std::max(0, memo.Lines.Count() - visible);
  for (int i = first; i < memo.Lines.Count(); ++i)
    fonts.TextOut(canvas, clip, box.left + 2, box.top + (i - first) * memo.LineHeight,
                  memo.Lines[i], memo.Font);
}

Rect BevelArea(const TBevel& bevel, Rect parent) {
  const Rect box = Offset(bevel.Bounds(), parent.left, parent.top);
  const Rect line = bevel.Shape == TBevel::TShape::BottomLine
                        ? Rect{box.left, box.bottom - 1, box.right, box.bottom}
                        : Rect{box.left, box.top, box.left + 1, box.bottom};
  return Intersect(line, parent);
}

void PaintBevel(Bitmap& canvas, const TBevel& bevel, Rect parent, Rect region) {
  canvas.FillRect(Intersect(BevelArea(bevel, parent), region), kBevelShadow);
}

Rect ClientRect(const TfmMain& form) {
  return {0, 0, form.ClientWidth(), form.ClientHeight()};
}

// Where the field's picture shows: drawn at its top-left and as large as it
// is, so a picture kept from a bigger window runs under the panel.
Rect PictureArea(const TfmMain& form) {
  const Bitmap& picture = form.imgField.Picture;
  const Rect at{form.imgField.Left, form.imgField.Top, form.imgField.Left + picture.Width(),
                form.imgField.Top + picture.Height()};
  return Intersect(at, ClientRect(form));
}

// After a death and after the credits the game waits for Space with nothing
// saying so; the window says it, over the field, until Space starts again.
// (On the title the logos stand and the message area says it.)
bool WaitsToStartAgain(const TfmMain& form) {
  return form.GameState == Idle && !form.lbLogo1.Visible;
}

// The line in the message font, on a black box low in the middle of the field.
Rect RestartArea(const TfmMain& form, FontEngine& fonts) {
  if (!WaitsToStartAgain(form)) return {};
  const TFont& font = form.mmMes.Font;
  const int pad = std::max(1, fonts.CellHeight(font) / 3);
  const int width = fonts.TextWidth(app_texts::kSpaceStartsAgain, font) + 4 * pad;
  const int height = fonts.CellHeight(font) + 2 * pad;
  const Rect field = form.imgField.Bounds();
  const int left = field.left + (field.Width() - width) / 2;
  const int top = field.bottom - height - 2 * pad;
  return Intersect({left, top, left + width, top + height}, ClientRect(form));
}

void PaintRestart(Bitmap& canvas, const TfmMain& form, FontEngine& fonts, Rect region) {
  const Rect area = RestartArea(form, fonts);
  const Rect clip = Intersect(area, region);
  if (IsEmpty(clip)) return;
  canvas.FillRect(clip, kBlack);
  const TFont& font = form.mmMes.Font;
  const int x =
      area.left + (area.Width() - fonts.TextWidth(app_texts::kSpaceStartsAgain, font)) / 2;
  const int y = area.top + (area.Height() - fonts.CellHeight(font)) / 2;
  fonts.TextOut(canvas, clip, x, y, app_texts::kSpaceStartsAgain, font);
}

// Fills outer but not inner.
void FillAround(Bitmap& canvas, Rect outer, Rect inner, Color color) {
  inner = Intersect(inner, outer);
  if (IsEmpty(inner)) return canvas.FillRect(outer, color);
  canvas.FillRect({outer.left, outer.top, outer.right, inner.top}, color);
  canvas.FillRect({outer.left, inner.bottom, outer.right, outer.bottom}, color);
  canvas.FillRect({outer.left, inner.top, inner.left, inner.bottom}, color);
  canvas.FillRect({inner.right, inner.top, outer.right, inner.bottom}, color);
}

void PaintControl(Bitmap& canvas, FontEngine& fonts, const TLabel& c, Rect parent, Rect region) {
  PaintLabel(canvas, fonts, c, parent, region);
}
void PaintControl(Bitmap& canvas, FontEngine&, const TBevel& c, Rect parent, Rect region) {
  PaintBevel(canvas, c, parent, region);
}
void PaintControl(Bitmap& canvas, FontEngine& fonts, const TMemo& c, Rect parent, Rect region) {
  PaintMemo(canvas, fonts, c, parent, region);
}

Rect ControlArea(FontEngine& fonts, const TLabel& c, Rect parent) {
  return LabelArea(fonts, c, parent);
}
Rect ControlArea(FontEngine&, const TBevel& c, Rect parent) {
  return BevelArea(c, parent);
}
Rect ControlArea(FontEngine&, const TMemo& c, Rect parent) {
  return MemoArea(c, parent);
}

// Everything inside region, bottom to top: the field's picture, the client
// area's controls, the line over the field, the panel and its controls.
// Drawing a region again gives the same pixels, so regions may overlap.
void PaintRegion(Bitmap& canvas, const TfmMain& form, FontEngine& fonts, Rect region) {
  const Rect client = ClientRect(form);
  region = Intersect(region, client);
  if (IsEmpty(region)) return;
  const Rect picture = Intersect(PictureArea(form), region);
  FillAround(canvas, region, picture, kButtonFace);
  if (!IsEmpty(picture))
    canvas.Draw(form.imgField.Picture, form.imgField.Left, form.imgField.Top, picture);
  const Rect panel = form.Panel1.Bounds();
  bool panelDone = false;
  ForEachPaintedControl(form, [&](const auto& c, bool onPanel) {
    if (onPanel && !panelDone) {
      PaintRestart(canvas, form, fonts, region);
      canvas.FillRect(Intersect(Intersect(panel, client), region), form.Panel1.Color);
      panelDone = true;
    }
    PaintControl(canvas, fonts, c, onPanel ? panel : client, region);
  });
}

// Overlapping or touching rectangles become their bounding box, so no pixel
// is painted twice in one paint.
std::vector<Rect> Merged(std::vector<Rect> rects) {
  std::erase_if(rects, IsEmpty);
  for (size_t i = 0; i < rects.size(); ++i) {
    for (size_t j = i + 1; j < rects.size(); ++j) {
      const Rect &a = rects[i], &b = rects[j];
      if (a.left > b.right || b.left > a.right || a.top > b.bottom || b.top > a.bottom) continue;
      rects[i] = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom)};
      rects.erase(rects.begin() + static_cast<ptrdiff_t>(j));
      j = i;  // the grown box may now meet one passed already
    }
  }
  return rects;
}

}  // namespace

Bitmap PaintWindow(const TfmMain& form, FontEngine& fonts) {
  Bitmap canvas(form.ClientWidth(), form.ClientHeight(), kButtonFace);
  PaintRegion(canvas, form, fonts, ClientRect(form));
  return canvas;
}

bool PaintsOverPicture(const TfmMain& form, FontEngine& fonts) {
  const Rect client = ClientRect(form), picture = PictureArea(form);
  auto over = [&](Rect r) { return !IsEmpty(Intersect(r, picture)); };
  bool any = over(Intersect(form.Panel1.Bounds(), client)) || over(RestartArea(form, fonts));
  ForEachPaintedControl(form, [&](const auto& c, bool onPanel) {
    if (!onPanel && !any) any = over(ControlArea(fonts, c, client));
  });
  return any;
}

WindowPainter::Look WindowPainter::LookOf(const TfmMain& form, FontEngine& fonts) {
  Look look{form.ClientWidth(),
            form.ClientHeight(),
            PictureArea(form),
            form.imgField.Picture.Version(),
            RestartArea(form, fonts),
            form.Panel1,
            {}};
  look.controls.reserve(kPaintedControls.size());
  ForEachPaintedControl(form, [&](const auto& c, bool) {
    using Control = std::decay_t<decltype(c)>;
    if constexpr (std::is_base_of_v<TLabel, Control>)
      look.controls.emplace_back(static_cast<const TLabel&>(c));
    else
      look.controls.emplace_back(c);
  });
  return look;
}

// Where a control differs, whatever it covered before and covers now.
std::vector<Rect> WindowPainter::Changes(const Look& before, const Look& now, FontEngine& fonts) {
  std::vector<Rect> changed;
  const Rect client{0, 0, now.width, now.height};
  auto both = [&](Rect a, Rect b) {
    changed.push_back(a);
    changed.push_back(b);
  };
  if (!SameRect(before.picture, now.picture) || before.pictureVersion != now.pictureVersion)
    both(before.picture, now.picture);
  if (!SameRect(before.restart, now.restart)) both(before.restart, now.restart);
  // The panel moves only with the client area; its controls move with it.
  if (!(before.Panel1 == now.Panel1)) return {client};
  const Rect panel = now.Panel1.Bounds();
  for (size_t i = 0; i < now.controls.size(); ++i) {
    if (before.controls[i] == now.controls[i]) continue;
    const Rect parent = kPaintedControls[i].onPanel ? panel : client;
    auto area = [&](const Control& c) {
      return std::visit([&](const auto& control) { return ControlArea(fonts, control, parent); },
                        c);
    };
    both(area(before.controls[i]), area(now.controls[i]));
  }
  return changed;
}

std::vector<Rect> WindowPainter::Paint(const TfmMain& form, FontEngine& fonts, Bitmap& frame) {
  Look now = LookOf(form, fonts);
  std::vector<Rect> changed;
  if (frame.Width() != now.width || frame.Height() != now.height) {
    frame = Bitmap(now.width, now.height, kButtonFace);
    last_.reset();
  }
  if (!last_ || last_->width != now.width || last_->height != now.height)
    changed = {ClientRect(form)};
  else
    changed = Merged(Changes(*last_, now, fonts));
  for (const Rect& r : changed) PaintRegion(frame, form, fonts, r);
  last_ = std::move(now);
  std::erase_if(changed, [&](Rect r) { return IsEmpty(Intersect(r, ClientRect(form))); });
  return changed;
}

}  // namespace morvask
