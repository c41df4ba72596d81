#pragma once
// The content check's own workings, shared by the files that check the whole
// adventure, each map and each definition's commands.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Fonts.h"
#include "tools/check/ContentCheck.h"

namespace morvask::content {

// The message area as the window draws it: lines of the 15-pixel
// proportional Gothic, 334 pixels wide, four shown at once. The weapon's
// name: 12 pixels high in a 97-pixel box.
constexpr int kMessageWidth = 334, kMessageLines = 4;
constexpr int kWeaponWidth = 97;

std::string Utf8(std::string_view sjis);
// A Shift-JIS text as the warnings quote it, in UTF-8.
std::string Q(std::string_view sjis);
std::string Cell(int32_t x, int32_t y);
bool HasChip(int chip);
bool IsInteger(std::string_view text);
// The column (1-based, in characters) of a byte of a Shift-JIS line.
int ColumnIn(std::string_view line, size_t byte);
std::string WhyNoChip(int chip);
// "\"，\" is a full-width comma; write \",\"" for a text holding one.
std::optional<std::string> FullWidthHint(std::string_view sjis);
// "\"4\" is chip \"d\": write \"d\"" for a chip's number.
std::optional<std::string> ChipHint(std::string_view text);

class Checker {
 public:
  Checker(const Adventure& adventure, const std::optional<std::string>& dataFolder,
          FontEngine* fonts)
      : a_(adventure), dataFolder_(dataFolder), given_(fonts) {}

  std::vector<ContentWarning> Run();

 private:
  // The whole adventure.
  void Warn(std::string_view entry, int line, std::string text, int column = 0);
  // What can strand a player or stop the game.
  void Error(std::string_view entry, int line, std::string text, int column = 0);
  void Report(Severity severity, std::string_view entry, int line, std::string text, int column);
  void CheckEncoding();
  void CheckEntryEncoding(const Bytes& name);
  void CheckEnemyTable();
  void CheckOwnTexts();
  void CheckWidth(std::string_view entry, int line, const Bytes& text, const TFont& font,
                  int room = kMessageWidth);
  FontEngine* Fonts();
  void CheckBattleMusic();
  void CheckEntryLoops();
  void CheckDuplicateKeys(const Map& map);
  void CheckCredits();
  // A blank (not a tab) ended the item and the next one followed.
  static bool CutBySpace(const Definition& d, const RawItem& item);
  std::optional<std::string> MissingFile(const std::string& name) const;
  void Sort();

  // The column of an item of the definition being checked.
  int At(const RawItem& item) const { return ColumnIn(defLine_, valueStart_ + item.offset); }
  bool KnownEnemy(std::string_view name) const { return !a_.EnemyTable().Value(name).empty(); }

  // Each map.
  void CheckMap(const Map& map);
  void CheckCells(const Map& map);
  void CheckRows(const Map& map);
  static std::string CellName(unsigned char c);
  void CheckStart(const Map& map);
  static std::string Blocking(const Map& map, int32_t x, int32_t y);
  void CheckEncounters(const Map& map);
  void CheckLandings();
  static std::string PutBack(const Landing& l);

  // Each definition: its commands and their arguments.
  void CheckDefinition(const Map& map, const Definition& d);
  void CheckQuotes(const Bytes& entry, const Definition& d);
  bool WrongArguments(const Bytes& entry, const Definition& d, size_t i);
  static size_t CountArgs(const std::vector<Command>& commands, size_t from);
  static bool EntryLooksLikeCommand(const Definition& d);
  static const RawItem& LastItem(const Command& c);
  static std::string DeadReason(const std::vector<Command>& commands, size_t i);
  void CheckBlanks(const Bytes& entry, const Definition& d);
  void CheckMessagesBeforeEnding(const Bytes& entry, const Definition& d);
  void CheckTextSizes(const Bytes& entry, const Definition& d);
  const Map* CheckJump(const Bytes& entry, const Definition& d, const Command& c, const Map* here);
  void CheckChange(const Bytes& entry, int line, const Command& c, const Map* here);
  void CheckSoundFile(const Bytes& entry, int line, const Command& c);

  const Adventure& a_;
  const std::optional<std::string>& dataFolder_;
  std::vector<ContentWarning> warnings_;
  std::set<std::string> badEncoding_;  // folded names of entries not Shift-JIS
  bool checkingEncoding_ = false;
  // The definition being checked: its line, and where its value starts.
  std::string_view defLine_;
  size_t valueStart_ = 0;
  FontEngine* given_;
  std::unique_ptr<FontEngine> fonts_;
  bool fontsTried_ = false;
};

}  // namespace morvask::content
