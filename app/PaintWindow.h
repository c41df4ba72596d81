#pragma once
#include "app/MainForm.h"
#include "platform/Bitmap.h"
#include "platform/Fonts.h"

namespace morvask {

// The whole client area as the window shows it, drawn from the controls.
Bitmap PaintWindow(const TfmMain& form, FontEngine& fonts);

}  // namespace morvask
