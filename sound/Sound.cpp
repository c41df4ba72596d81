// Music and sound effects through the three players that take turns.
#include "app/MainForm.h"
#include "platform/DataFile.h"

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
    // Silence, as the game's rules say; the author hears which file is
    // missing, with a sound device or without.
    if (!OpenDataFile(file))
      Warn(Where() + ": \"" + (&player == &mpBGM ? Bytes("Bgm") : Bytes("Se")) + "\" \"" + file +
           "\": no such file in the data folder");
  }
}

// Field and battle music: a play that reached its end starts over, so the
// music loops for as long as it stays current.
void TfmMain::mpBGMNotify(TMediaPlayer& sender) {
  if (&sender == CurrentPlayer && sender.NotifyValue == TNotifyValue::Successful) sender.Play();
}

// An effect's end, natural or cut short, hands the sound back to the music of
// the current state, which resumes where it was stopped.
void TfmMain::mpSENotify(TMediaPlayer&) {
  CurrentPlayer = nullptr;
  if (GameState == Walking && mpBGM.Enabled) CurrentPlayer = &mpBGM;
  if (GameState == Fighting && mpBattle.Enabled) CurrentPlayer = &mpBattle;
  if (!CurrentPlayer) return;
  try {
    CurrentPlayer->Play();
  } catch (const std::exception&) {
  }
}

}  // namespace morvask
