// The ending. The credits roll comes with its own work; until then the
// "Ending" command leaves the game as it is.
#include "app/MainForm.h"

namespace morvask {

void TfmMain::StartEnding() {}

}  // namespace morvask
