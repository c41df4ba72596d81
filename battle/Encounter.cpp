// Random encounters: one draw from 0 to 99 against the map's weights.
#include <utility>

#include "app/MainForm.h"

namespace morvask {

void TfmMain::RollEncounter() {
  int32_t r = Random.Next(100);
  Bytes chosen;
  for (const Bytes& entry : EncounterTable.Items()) {
    const int32_t w = static_cast<signed char>(FirstByte(entry));
    if (r < w) {
      chosen = entry.substr(1);
      break;
    }
    r -= w;
  }
  if (chosen.empty()) return;
  const Bytes outer = std::exchange(runningEvent_, "Enemy");
  BeginBattle(chosen);
  runningEvent_ = outer;
}

}  // namespace morvask
