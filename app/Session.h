#pragma once
// The one contract every host keeps with the game (docs/design.md).
//
// In: a host feeds the session key presses and releases, the passing of
// time and the window's events. Each call runs the game's handlers it calls
// for, one at a time under the error box rule, then every message they
// posted, and returns the texts of the errors that ended them, in order,
// for the host's error box; the game goes on after each.
// Out: Paint brings the frame up to date and says whether anything changed;
// Damage() says where, Field() what the window then shows of the field.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/PaintWindow.h"
#include "app/RouteRecorder.h"
#include "app/WalkRepeat.h"
#include "platform/Bitmap.h"
#include "platform/Fonts.h"

namespace morvask {

// The error box's text for an error that escaped a handler (Shift-JIS).
std::string ErrorBoxText(const std::exception& error);

// The walking view as the frame shows it after a paint: the field's look,
// drawn one to one with its top-left cell at (left, top) of the frame and
// nothing painted over it.
struct FieldInFrame {
  FieldLook look;
  Rect view;  // the view's cells in the frame
  bool operator==(const FieldInFrame&) const = default;
};

class Session {
 public:
  using Errors = std::vector<std::string>;
  // Milliseconds on the host's clock: real time, or a script's virtual time.
  using Clock = std::function<uint64_t()>;

  // Creates the window as the toolkit shows it: the client area, then a
  // first resize. Raises what the window's creation raises. Warnings go to
  // warn, or to stderr.
  explicit Session(const StartOptions& options, int dpi = 96, WarningSink warn = {});

  TfmMain& Form() { return *form_; }
  const TfmMain& Form() const { return *form_; }

  // The clock that times the game's timer and held keys; a steady clock of
  // the machine's unless a host gives its own.
  void UseClock(Clock clock);

  // ---- In ----
  // A key went down or came up: a virtual key of the game's. source tells
  // one key, button or stick from another (0: the key itself); a stick
  // turned another way presses its new way from the same source. A tap is
  // one step, on its release; a walk key held down walks on by itself.
  Errors KeyDown(int key, int source = 0);  // runs nothing yet; a hold begins
  Errors KeyUp(int key, int source = 0);
  // Milliseconds until something falls due (the game's timer, a held key's
  // next step): 0 for now, -1 for nothing until the next input.
  int WakeIn() const;
  // Runs what has fallen due by now.
  Errors Advance();
  // A click at a point of the client area.
  Errors Click(int x, int y);
  // The client area's new size.
  Errors Resize(int width, int height);
  // The keys are no longer the game's (focus went elsewhere, an error box
  // took them, a pad was pulled out): a held key stops walking, and its
  // release is no step.
  void KeysLost() { walk_.Stop(); }
  // Any other handler: a sound that ended, an archive reloaded.
  Errors Handle(const std::function<void(TfmMain&)>& handler);

  // ---- Out ----
  // Brings the frame up to date, repainting only the controls whose data
  // changed; true when anything did. A window too large for memory keeps
  // its last picture: false, and PaintError() says so until the next paint.
  bool Paint(FontEngine& fonts);
  const std::string& PaintError() const { return paintError_; }
  // The whole window's picture as the last paint left it.
  const Bitmap& Frame() const { return frame_; }
  const std::vector<Rect>& Damage() const { return damage_; }
  // What the frame shows of the walking view after the last paint, when it
  // shows one whole; a host that can move its window's pixels may bring a
  // window that showed an earlier view up to date from the two.
  const std::optional<FieldInFrame>& Field() const { return field_; }

  // Each key's step from now on is told to the recorder (null: none), which
  // must outlive the session's use of it.
  void Record(RouteRecorder* recorder) { recorder_ = recorder; }

 private:
  uint64_t Now() const { return clock_(); }
  // A walk key's release: the game's step, and whether a walk goes on.
  Errors Step(int key);
  // The game's timer restarts its count when the game sets it.
  void FollowTimer();
  void NoteField(bool paintedOver);
  bool PictureCanLiveInFrame(bool paintedOver) const;
  bool PictureLivesInFrame() const;
  void TakeBackPicture();

  // The field's picture lives in the frame's top rows while it lies there
  // whole with nothing painted over it: the game then draws its field where
  // the frame shows it, and a paint copies nothing. The frame is declared
  // first so that it outlives the form.
  Bitmap frame_;
  std::unique_ptr<TfmMain> form_;
  Clock clock_;
  WalkRepeat walk_;
  RouteRecorder* recorder_ = nullptr;
  uint64_t timerSeen_ = UINT64_MAX;
  uint64_t nextTick_ = 0;
  WindowPainter painter_;
  std::vector<Rect> damage_;
  std::optional<FieldInFrame> field_;
  std::string paintError_;
};

}  // namespace morvask
