// Live reload for authors: a changed archive replaces the old one under the
// running game, which keeps the hero where they stand.
#include <exception>

#include "app/MainForm.h"
#include "app/Texts.h"
#include "platform/GameError.h"
#include "text/Encoding.h"

namespace morvask {

namespace {

// The new archive, read whole before it may replace the old: an author's
// tool caught halfway, or a file cut short, leaves entries past its end
// that the game would only meet later, as a stream error.
bool TryArchive(TLla& fresh, const std::string& path, bool privateCopy, std::string& why) {
  if (!(privateCopy ? fresh.OpenCopy(path) : fresh.Open(path))) {
    why = "not an archive (bad magic)";
    return false;
  }
  if (const auto* damaged = fresh.FirstDamagedEntry()) {
    why = "entry \"" + SjisToUtf8(std::string(damaged->name)) +
          "\" does not lie inside the file (cut short?)";
    return false;
  }
  return true;
}

}  // namespace

bool TfmMain::ReloadArchive(std::string& why) {
  TLla fresh;
  try {
    if (!TryArchive(fresh, std::string(app_texts::kArchiveName), privateArchive_, why))
      return false;
  } catch (const GameError& e) {
    why = SjisToUtf8(e.Message());
    return false;
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  Archive = std::move(fresh);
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
