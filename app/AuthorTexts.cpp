// An adventure's own texts: optional entries for the title, the opening
// message, the starting weapon and the credits. Without them the game shows
// its own, unchanged.
#include <exception>

#include "app/MainForm.h"
#include "app/Texts.h"
#include "platform/GameError.h"

namespace morvask {

std::optional<TextList> TfmMain::AuthorText(std::string_view entry) {
  MemoryStream stream;
  try {
    if (!Archive.Extract(entry, &stream)) return std::nullopt;
  } catch (const std::exception&) {
    // A damaged entry must not end the start: the game's own text stands.
    Warn(Bytes(entry) + ": cannot be read; the game's own text is used");
    return std::nullopt;
  }
  stream.Rewind();
  TextList lines;
  lines.LoadFromText(stream.Remaining());
  return lines;
}

// Title.txt: the maker's line, then the title.
void TfmMain::ApplyTitle() {
  lbLogo1.Caption = Bytes(app_texts::kMaker);
  lbLogo2.Caption = Bytes(app_texts::kTitle);
  auto lines = AuthorText("Title.txt");
  if (!lines) return;
  if (lines->Count() > 0) lbLogo1.Caption = (*lines)[0];
  if (lines->Count() > 1) lbLogo2.Caption = (*lines)[1];
}

// Opening.txt: the lines a new game's message area begins with.
void TfmMain::OpeningMessages() {
  auto lines = AuthorText("Opening.txt");
  if (!lines) {
    AddMessage(Bytes(app_texts::kAdventureBegins));
    return;
  }
  for (const auto& line : lines->Items()) AddMessage(line);
}

// Weapon.txt: "POWER,NAME" on its first line, as "Buki" takes them.
void TfmMain::StartingWeapon() {
  auto lines = AuthorText("Weapon.txt");
  if (!lines || lines->Empty()) return;
  TextList items;
  items.SetCommaText((*lines)[0]);
  if (items.Count() > 0) SetWeapon(StrToIntDef(items[0], 0));
  if (items.Count() > 1) stWeapon.Caption = items[1];
}

}  // namespace morvask
