#pragma once
// The window's picture, drawn from its controls.
#include <optional>
#include <variant>
#include <vector>

#include "app/MainForm.h"
#include "platform/Bitmap.h"
#include "platform/Fonts.h"

namespace morvask {

// The whole client area as the window shows it.
Bitmap PaintWindow(const TfmMain& form, FontEngine& fonts);

// Whether the window paints anything over the field's picture.
bool PaintsOverPicture(const TfmMain& form, FontEngine& fonts);

// Keeps a frame of the window up to date: each paint redraws only where a
// control's data changed since the last one, and tells where that was. The
// pixels are those PaintWindow gives.
class WindowPainter {
 public:
  // Brings frame, as this painter left it, up to date with the form (sized to
  // the client area). Returns the rectangles it repainted, none when the
  // frame already showed the form.
  std::vector<Rect> Paint(const TfmMain& form, FontEngine& fonts, Bitmap& frame);
  // The frame no longer holds what was painted: the next paint is whole.
  void Forget() { last_.reset(); }

 private:
  // What the controls showed at the last paint.
  using Control = std::variant<TLabel, TBevel, TMemo>;
  struct Look {
    int width = 0, height = 0;
    Rect picture;
    uint64_t pictureVersion = 0;
    Rect restart;  // the line that says Space starts again, empty when not shown
    TPanel Panel1;
    std::vector<Control> controls;  // as the list of painted controls has them
  };
  static Look LookOf(const TfmMain& form, FontEngine& fonts);
  static std::vector<Rect> Changes(const Look& before, const Look& now, FontEngine& fonts);

  std::optional<Look> last_;
};

}  // namespace morvask
