#pragma once
// What both hosts share: the window's life, handlers run one at a time under
// the error box rule, posted messages after them, and the painted picture.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/PaintWindow.h"
#include "platform/Bitmap.h"
#include "platform/Fonts.h"

namespace morvask {

// The error box's text for an error that escaped a handler (Shift-JIS).
std::string ErrorBoxText(const std::exception& error);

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
  const Bitmap& Frame() const { return frame_; }
  const std::vector<Rect>& Damage() const { return damage_; }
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
  void LendPicture();
  void TakeBackPicture();

  std::unique_ptr<TfmMain> form_;
  Bitmap frame_;
  WindowPainter painter_;
  std::vector<Rect> damage_;
  Color* window_ = nullptr;   // the host's pixels the frame is kept in
  bool pictureLent_ = false;  // the field's picture is kept in them too
};

}  // namespace morvask
