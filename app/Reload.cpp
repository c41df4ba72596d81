// Live reload for authors: a changed archive replaces the old one under the
// running game, which keeps the hero where they stand.
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>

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

// An entry's bytes; nothing when it is missing or cannot be read.
std::optional<std::string> EntryBytes(const TLla& archive, const Bytes& name) {
  try {
    MemoryStream stream;
    if (!archive.Extract(name, &stream)) return std::nullopt;
    stream.Rewind();
    return std::string(stream.Remaining());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Whether both archives hold the same readable bytes under each name.
bool SameEntries(const TLla& a, const TLla& b, std::initializer_list<Bytes> names) {
  for (const Bytes& name : names) {
    const auto x = EntryBytes(a, name);
    if (!x || x != EntryBytes(b, name)) return false;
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
  // A map whose texts did not change keeps what its events changed (a door
  // opened stays open) while the author works on another.
  const bool mapKept = GameState != Idle && GameState != Credits &&
                       SameEntries(Archive, fresh, {MapName + ".txt", MapName + "Def.txt"});
  Archive = std::move(fresh);
  ApplyTitle();
  if (GameState == Idle) return true;
  MemoryStream stream;
  if (Archive.Extract("Enemy.txt", &stream)) {
    stream.Rewind();
    EnemyTable.LoadFromText(stream.Remaining());
  }
  if (GameState != Credits && !mapKept) ReloadMapTexts();
  DrawField();
  return true;
}

}  // namespace morvask
