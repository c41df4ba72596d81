// Game states, new game, the status values and walking.
#include "app/MainForm.h"
#include "app/Texts.h"
#include "platform/Int32.h"
#include "world/Tiles.h"

namespace morvask {

void TfmMain::FormKeyUp(int key) {
  switch (GameState) {
    case Idle:
      if (key == VK_SPACE) NewGame();
      break;
    case Walking:
      if (key == VK_LEFT) WalkBy(-1, 0);
      if (key == VK_UP) WalkBy(0, -1);
      if (key == VK_RIGHT) WalkBy(1, 0);
      if (key == VK_DOWN) WalkBy(0, 1);
      break;
    case Fighting:
      if (key == VK_RETURN) PlayerAttack();
      if (key == VK_BACK) Flee();
      break;
    default:
      break;
  }
}

// One step: the event runs before the walkability test, and an error in it
// ends the step where it stands.
void TfmMain::WalkBy(int dx, int dy) {
  const int32_t oldX = PlayerX, oldY = PlayerY;
  PlayerX = AddWrap(PlayerX, dx);
  PlayerY = AddWrap(PlayerY, dy);
  mmMes.Lines.Clear();
  const bool ran = EventAt(PlayerX, PlayerY);
  const int32_t t = TileAt(PlayerX, PlayerY);
  if (!Walkable(t)) {
    PlayerX = oldX;
    PlayerY = oldY;
    // Put back on a map the event jumped to, the hero may stand nowhere.
    if (GameState == Walking)
      WarnOutside("the hero is put back where they came from", "the hero is stranded");
  } else if (!ran) {
    RollEncounter();
  }
  DrawField();
}

void TfmMain::NewGame() {
  GameState = Walking;
  SetLevel(1);
  Exp = 0;
  lbEXP.Caption = "0";
  SetWeapon(0);
  PendingCommands.Clear();
  Timer.SetEnabled(false);
  lbLogo1.Visible = false;
  lbLogo2.Visible = false;
  mmMes.Lines.Clear();
  OpeningMessages();
  stWeapon.Caption = Bytes(app_texts::kClub);
  StartingWeapon();
  MemoryStream stream;
  Archive.Extract("Enemy.txt", &stream);
  stream.Rewind();
  EnemyTable.LoadFromText(stream.Remaining());
  try {
    mpBattle.FileName = "battle.wav";
    mpBattle.Open();
    mpBattle.Enabled = true;
  } catch (const std::exception&) {
    mpBattle.Enabled = false;
  }
  if (testStart_)
    StartAt(*testStart_);
  else
    LoadMap("Map1");
}

// As if the hero had just arrived: the level's experience, the weapon, the
// map's entry event, then the place.
void TfmMain::StartAt(const TestStart& start) {
  SetLevel(start.level);
  const int64_t below = start.level - 1;
  Exp = static_cast<int32_t>(10 * below * below);
  lbEXP.Caption = IntToStr(Exp);
  if (start.weaponPower) SetWeapon(*start.weaponPower);
  if (!start.weaponName.empty()) stWeapon.Caption = start.weaponName;
  LoadMap(start.map);
  if (!Archive.Find(start.map + ".txt") && !Archive.Find(start.map + "Def.txt"))
    Warn("--map \"" + start.map + "\": no such map (\"" + start.map + ".txt\")");
  if (!start.at) return;
  PlayerX = start.at->first;
  PlayerY = start.at->second;
  WarnOutside("--at", "the hero would be stranded");
  DrawField();
}

void TfmMain::WarnOutside(const Bytes& how, std::string_view consequence) {
  const bool inside = PlayerY >= 0 && PlayerY < MapRows.Count() && PlayerX >= 0 &&
                      PlayerX < static_cast<int32_t>(MapRows[PlayerY].size());
  if (inside) return;
  Warn(how + ": (" + IntToStr(PlayerX) + ", " + IntToStr(PlayerY) + ") is outside the map \"" +
       MapName + "\": " + Bytes(consequence));
}

void TfmMain::SetLevel(int32_t n) {
  Level = n;
  MaxHp = MulWrap(10, n);
  Hp = MaxHp;
  Attack = AddWrap(MulWrap(3, n), WeaponPower);
  Defense = MulWrap(3, n);
  lbLV.Caption = IntToStr(Level);
  lbHP.Caption = IntToStr(Hp);
}

void TfmMain::SetWeapon(int32_t w) {
  WeaponPower = w;
  Attack = AddWrap(w, MulWrap(3, Level));
}

}  // namespace morvask
