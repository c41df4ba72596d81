#pragma once
// What both hosts share: the window's life, handlers run one at a time under
// the error box rule, posted messages after them, and the painted picture.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/PaintWindow.h"
#include "platform/Bitmap.h"
#include "platform/Fonts.h"

namespace morvask {

// The error box's text for an error that escaped a handler (Shift-JIS).
std::string ErrorBoxText(const std::exception& error);

// A move of the window's own pixels that a paint leaves to the host: those
// inside area go (dx, dy) and what comes in from outside it is in the
// damage. None when dx and dy are 0.
struct FrameScroll {
  Rect area;
  int dx = 0, dy = 0;
  bool Moves() const { return dx != 0 || dy != 0; }
};

// A cell of the field a host that draws the chips itself draws at a step:
// tile as in FieldLook, at in the window.
struct FieldCell {
  Rect at;
  int32_t tile = 0;
};

class Session {
 public:
  // Creates the window as the toolkit shows it: the client area, then a
  // first resize. Raises what the window's creation raises.
  explicit Session(const StartOptions& options, int dpi = 96);

  TfmMain& Form() { return *form_; }
  const TfmMain& Form() const { return *form_; }

  // Runs a handler, then every message it posted. Returns the texts of the
  // errors that ended them, in order; the game goes on after each.
  std::vector<std::string> Handle(const std::function<void(TfmMain&)>& handler);

  // Brings the window's picture up to date, repainting only the controls
  // whose data changed; true when anything did. Damage() then tells where.
  // A window too large for memory raises std::bad_alloc and keeps the last.
  bool Paint(FontEngine& fonts);
  // The whole window's picture, to show whole or read.
  const Bitmap& Frame();
  // The frame as the last paint left it: with Scroll() carried out first,
  // its Damage() brings a window that showed the paint before up to date.
  // Elsewhere under a scroll it may hold what the window showed before.
  const Bitmap& Painted() const { return frame_; }
  const std::vector<Rect>& Damage() const { return damage_; }
  const FrameScroll& Scroll() const { return scroll_; }
  // Whether the host carries out Scroll() before it shows Damage(); the
  // session then asks for it only while the frame is kept in the window's
  // memory and the window shows the field one to one. A host that also
  // draws the form's chips itself is handed the cells that come in as
  // Cells(), to draw after the move, rather than in the frame and damage.
  void AllowScroll(bool allow, bool drawsChips = false) {
    scrollAllowed_ = allow;
    drawsChips_ = allow && drawsChips;
  }
  const std::vector<FieldCell>& Cells() const { return cells_; }
  // Keeps the frame in pixels the host owns and shows from (its window's
  // memory: width × height, rows back to back), so presenting copies
  // nothing; the next paint paints it whole. A frame of another size than
  // the client area is left for one of the session's own. While nothing is
  // painted over the field, the game draws its picture straight into them.
  void KeepFrameIn(Color* pixels, int width, int height);
  // Takes the frame back into pixels of its own, as they are, and the
  // field's picture with it, before the host's memory goes (the window's
  // size changes); they stay apart until the next KeepFrameIn.
  void KeepOwnFrame();

 private:
  bool CanLendPicture(FontEngine& fonts) const;
  bool PaintStep(FontEngine& fonts);
  void LendPicture();
  void TakeBackPicture();

  std::unique_ptr<TfmMain> form_;
  Bitmap frame_;
  WindowPainter painter_;
  std::vector<Rect> damage_;
  Color* window_ = nullptr;   // the host's pixels the frame is kept in
  bool pictureLent_ = false;  // the field's picture is kept in them too
  bool scrollAllowed_ = false, drawsChips_ = false;
  FrameScroll scroll_;
  std::vector<FieldCell> cells_;
  std::optional<FieldLook> shown_;  // what the window shows of the field
};

}  // namespace morvask
