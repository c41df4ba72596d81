// The event command interpreter. Each command consumes its arguments from
// the front of the list; then the word itself goes. The list's deque makes
// each of those deletions cheap, so a long list runs in linear time.
#include "app/MainForm.h"
#include "events/CommandWords.h"

namespace morvask {
namespace {

bool Has(const TextList& list, int index) {
  return list.Count() > index;
}

}  // namespace

void TfmMain::RunCommands(TextList& list) {
  WorkBudget::Scope scope(budget_);
  try {
    RunCommandList(list);
  } catch (const RunawayEvent& e) {
    if (!scope.Outermost()) throw;
    if (budget_.FirstRunaway()) Warn(Bytes("event stopped: ") + e.what());
  }
}

// What a command costs beyond its own step: the text it copies, the sound
// file it opens, the picture it draws.
int64_t TfmMain::CommandCost(const TextList& list) const {
  const Word word = WordOf(list[0]);
  int64_t cost = WorkBudget::kPerCommand;
  if (Has(list, 1)) cost += static_cast<int64_t>(list[1].size()) * WorkBudget::kPerByte;
  if (word == Word::kBgm || word == Word::kSe) cost += WorkBudget::kPerSound;
  if (word == Word::kEnemy)
    cost += int64_t{imgField.Width} * imgField.Height / WorkBudget::kPixelsPerUnit;
  return cost;
}

// A jump the game cannot carry out is a black screen to the player; the
// author hears why. The coordinates are looked for once the map is in.
void TfmMain::Jump(TextList& list, size_t args) {
  Bytes how = "\"Jump\"";
  const Bytes where = Where();  // before the jump loads another map
  bool moved = false;
  if (args) {
    const Bytes target = list[1];
    if (!target.empty()) {
      how += " to \"" + target + "\"";
      moved = true;
      LoadMap(target);
      if (!Archive.Find(target + ".txt") && !Archive.Find(target + "Def.txt"))
        Warn(where + ": " + how + ": no such map (\"" + target + ".txt\")");
    }
    list.Delete(1);
  }
  if (Has(list, 2)) {
    PlayerX = StrToIntDef(list[1], PlayerX);
    PlayerY = StrToIntDef(list[2], PlayerY);
    list.Delete(2);
    list.Delete(1);
    moved = true;
  }
  if (moved) WarnOutside(how + " lands", "the hero is put back where they came from");
}

void TfmMain::RunCommandList(TextList& list) {
  while (!list.Empty()) {
    if (budget_.Exhausted()) throw RunawayEvent("more work than one key may ask for");
    budget_.Spend(CommandCost(list));
    const Word word = WordOf(list[0]);
    const size_t args = ArgumentsTaken(word, static_cast<size_t>(list.Count() - 1));
    switch (word) {
      case Word::kMes:
        if (args) {
          AddMessage(list[1]);
          list.Delete(1);
        }
        break;
      case Word::kEnemy:
        if (args) {
          BeginBattle(list[1]);
          if (&list != &PendingCommands) {
            pendingEvent_ = runningEvent_;
            PendingCommands = list;
            PendingCommands.Delete(0);
            PendingCommands.Delete(0);
          }
          list.Clear();
        }
        break;
      case Word::kJump:
        Jump(list, args);
        break;
      case Word::kYado:
        Hp = MaxHp;
        lbHP.Caption = IntToStr(Hp);
        break;
      case Word::kBuki:
        if (args) {
          if (args == 2) {
            stWeapon.Caption = list[2];
            list.Delete(2);
          }
          SetWeapon(StrToIntDef(list[1], WeaponPower));
          list.Delete(1);
        }
        break;
      case Word::kBgm:
      case Word::kSe:
        if (args) {
          PlayOn(list[1], word == Word::kBgm ? mpBGM : mpSE);
          list.Delete(1);
        }
        break;
      case Word::kChange:
        if (args) Change(list);
        break;
      case Word::kEnding:
        StartEnding();
        list.Clear();
        break;
      case Word::kGameOver:
        EndGame();
        list.Clear();
        break;
      case Word::kNone:
        break;
    }
    if (!list.Empty()) list.Delete(0);
  }
}

void TfmMain::Change(TextList& list) {
  const int32_t column = StrToIntDef(list[1], PlayerX);
  const int32_t row = StrToIntDef(list[2], PlayerY);
  if (row >= 0 && row < MapRows.Count() && column >= 0 &&
      column < static_cast<int32_t>(MapRows[row].size())) {
    MapRows.PutByte(row, column, FirstByte(list[3]));
  }
  list.Delete(3);
  list.Delete(2);
  list.Delete(1);
}

}  // namespace morvask
