// Battles, experience, levels and death.
#include <utility>

#include "app/MainForm.h"
#include "battle/Texts.h"
#include "platform/Int32.h"

namespace morvask {

using namespace battle_texts;

namespace {

// A blow costs at least 1 point, however strong the defence: 12 against 5 deals 7, 3 against 5
// deals 1.
int32_t Damage(int32_t attack, int32_t defense) {
  const int32_t d = SubWrap(attack, defense);
  return d <= 0 ? 1 : d;
}

// The enemy's chip on a white square, stretched into the H × H square in the
// middle of a black picture.
Bitmap BattlePicture(const TImageList& chips, int look, int w, int h) {
  Bitmap picture(w, h, kBlack);
  Bitmap chip(kChipSize, kChipSize);
  chips.Draw(chip, 0, 0, look);
  const int left = (w - h) / 2;
  picture.StretchDraw({left, 0, left + h, h}, chip);
  return picture;
}

}  // namespace

void TfmMain::BeginBattle(const Bytes& name) {
  // The battle fails as the game's rules say; the author hears which enemy.
  if (EnemyTable.IndexOfName(name) < 0)
    Warn(Where() + ": enemy \"" + name + "\" is not in Enemy.txt");
  TextList items;
  // The added commas keep items[0] to items[4] present even for an unknown enemy or a short
  // record; blank numbers then take the defaults below.
  items.SetCommaText(EnemyTable.Value(name) + ",,,,,");
  // 'a' (97) gives chip 1. A byte above 127 turns negative as a signed char, and Draw ignores such
  // an index, leaving the square white.
  const int look = static_cast<signed char>(FirstByte(items[0])) - 96;
  EnemyHp = StrToIntDef(items[1], 10);
  EnemyAttack = StrToIntDef(items[2], 3);
  EnemyDefense = StrToIntDef(items[3], 1);
  EnemyExp = StrToIntDef(items[4], 1);
  AddMessage(name + Bytes(kAppears));
  GameState = Fighting;
  imgField.Picture = BattlePicture(ilChips, look, imgField.Width, imgField.Height);
  if (mpBattle.Enabled) {
    try {
      if (CurrentPlayer) {
        CurrentPlayer->Notify = false;
        CurrentPlayer->Stop();
      }
      CurrentPlayer = &mpBattle;
      mpBattle.Play();
    } catch (const std::exception&) {
      // A failure here costs only the music: the battle goes on, and later ones skip mpBattle
      // while it stays disabled.
      mpBattle.Enabled = false;
      CurrentPlayer = nullptr;
    }
  }
}

void TfmMain::PlayerAttack() {
  AddMessage(Bytes(kYouAttack));
  const int32_t d = Damage(Attack, EnemyDefense);
  AddMessage(IntToStr(d) + Bytes(kDamage));
  EnemyHp = SubWrap(EnemyHp, d);
  if (EnemyHp > 0) {
    EnemyStrike();
    return;
  }
  AddMessage(Bytes(kDefeated));
  AddMessage(IntToStr(EnemyExp) + Bytes(kExperience));
  Exp = AddWrap(Exp, EnemyExp);
  lbEXP.Caption = IntToStr(Exp);
  // At level 3 the threshold is 3 × 3 × 10 = 90. One win raises the level at most once, however
  // much experience it gave.
  if (Exp >= MulWrap(MulWrap(Level, Level), 10)) {
    AddMessage(Bytes(kLevelUp));
    SetLevel(AddWrap(Level, 1));
  }
  EndBattle();
  // These commands wait for a win and run after EndBattle, so they start in the Walking state.
  // runningEvent_ holds pendingEvent_ while they run, then gets its former value back.
  if (!PendingCommands.Empty()) {
    const Bytes outer = std::exchange(runningEvent_, pendingEvent_);
    RunCommands(PendingCommands);
    runningEvent_ = outer;
    PendingCommands.Clear();
    DrawField();
  }
}

// The enemy's turn, taken after a blow it survives or a failed escape. It may end the game, so
// both callers return straight after it.
void TfmMain::EnemyStrike() {
  AddMessage(Bytes(kEnemyAttacks));
  const int32_t d = Damage(EnemyAttack, Defense);
  AddMessage(IntToStr(d) + Bytes(kDamage));
  Hp = SubWrap(Hp, d);
  lbHP.Caption = IntToStr(Hp);
  if (Hp <= 0) EndGame();
}

void TfmMain::Flee() {
  AddMessage(Bytes(kYouFlee));
  // The draw is 0 or 1, and 1 means the escape fails.
  if (Random.Next(2) == 1) {
    AddMessage(Bytes(kFleeFailed));
    EnemyStrike();
    return;
  }
  // Escaping forfeits the commands that a win would have run.
  PendingCommands.Clear();
  EndBattle();
}

void TfmMain::EndBattle() {
  GameState = Walking;
  if (CurrentPlayer == &mpBattle) {
    mpBattle.Notify = false;
    mpBattle.Stop();
  }
  if (mpBGM.Enabled) {
    CurrentPlayer = &mpBGM;
    mpBGM.Play();
  }
  DrawField();
}

void TfmMain::EndGame() {
  AddMessage(Bytes(kYouDied));
  GameState = Idle;
  if (CurrentPlayer) {
    CurrentPlayer->Notify = false;
    CurrentPlayer->Stop();
  }
  MapRows.Clear();
  MapDefs.Clear();
}

}  // namespace morvask
