// Music and sound effects through the three players that take turns.
#include "app/MainForm.h"

namespace morvask {

void TfmMain::PlayOn(const Bytes& file, TMediaPlayer& player) {
  if (&player == CurrentPlayer && player.FileName == file) return;
  try {
    if (CurrentPlayer) {
      CurrentPlayer->Notify = false;
      CurrentPlayer->Stop();
    }
    player.FileName = file;
    player.Open();
    player.Enabled = true;
    CurrentPlayer = &player;
    player.Notify = true;
    player.Play();
  } catch (const std::exception&) {
    player.Enabled = false;
    CurrentPlayer = nullptr;
  }
}

}  // namespace morvask
