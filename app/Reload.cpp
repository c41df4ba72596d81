// Live reload for authors: a changed archive replaces the old one under the
// running game, which keeps the hero where they stand.
#include <exception>

#include "app/MainForm.h"
#include "app/Texts.h"
#include "platform/GameError.h"
#include "text/Encoding.h"

namespace morvask {

bool TfmMain::ReloadArchive(std::string& why) {
  const std::string path(app_texts::kArchiveName);
  try {
    // Tried on its own first, so a broken file never replaces a good one.
    TLla fresh;
    if (!fresh.Open(path)) {
      why = "not an archive (bad magic)";
      return false;
    }
    Archive.Close();
    if (!Archive.Open(path)) throw GameError("not an archive (bad magic)");
  } catch (const GameError& e) {
    why = SjisToUtf8(e.Message());
    return false;
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  ApplyTitle();
  if (GameState == Idle) return true;
  MemoryStream stream;
  if (Archive.Extract("Enemy.txt", &stream)) {
    stream.Rewind();
    EnemyTable.LoadFromText(stream.Remaining());
  }
  if (GameState != Credits) ReloadMapTexts();
  DrawField();
  return true;
}

}  // namespace morvask
