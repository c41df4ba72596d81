#pragma once
// The main window: every control, the game record and the handlers. One
// thread runs one handler at a time, so nothing here is locked. Methods are
// defined in the folder of the subsystem they belong to.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/TestStart.h"
#include "archive/Lla.h"
#include "assets/Chips.h"
#include "battle/Random.h"
#include "events/WorkBudget.h"
#include "platform/Controls.h"
#include "platform/MediaPlayer.h"
#include "text/TextList.h"

namespace morvask {

enum TGameState : int32_t { Idle = 0, Walking = 1, Fighting = 2, Credits = 3 };

// Virtual key codes of the keys the game reads.
inline constexpr int VK_BACK = 8;
inline constexpr int VK_RETURN = 13;
inline constexpr int VK_SPACE = 32;
inline constexpr int VK_LEFT = 37;
inline constexpr int VK_UP = 38;
inline constexpr int VK_RIGHT = 39;
inline constexpr int VK_DOWN = 40;

class SoundSystem;

// What the field's picture shows while walking: the view's cells, each as the
// tile drawn there (-1 for black), the map cell at its top-left, and where it
// lies in a picture of the given size.
struct FieldLook {
  static constexpr int kColumns = 15, kRows = 13;
  int32_t left = 0, top = 0;
  Rect view;
  int width = 0, height = 0;
  std::array<int32_t, kColumns * kRows> tiles{};

  int32_t Tile(int i, int j) const { return tiles[j * kColumns + i]; }
  bool operator==(const FieldLook&) const = default;
};

struct StartOptions {
  std::string dataFolder;        // the executable's folder + "Morvask"
  uint32_t seed = 0;             // the time in seconds, or a script's --seed
  SoundSystem* sound = nullptr;  // the host's sound; none: every sound fails to open
  std::optional<TestStart> testStart = std::nullopt;  // every new game starts there
  // The archive is read from a private copy, so a file rewritten in place
  // under a watching game never changes the adventure it plays.
  bool privateArchive = false;
};

// Hears what a player would otherwise meet as a silent black screen (a
// damaged archive, a map that failed to load), one UTF-8 line each.
using WarningSink = std::function<void(const std::string&)>;

class TfmMain {
 public:
  // Creates the lists and the archive, seeds the generator, makes the data
  // folder current and opens "Morvask.dat"; a missing archive raises.
  // Warnings go to warn, or as "morvask: LINE" to stderr.
  explicit TfmMain(const StartOptions& options, WarningSink warn = {});
  TfmMain(const TfmMain&) = delete;
  TfmMain& operator=(const TfmMain&) = delete;
  ~TfmMain() { FormDestroy(); }

  // ---- Handlers ----
  void FormKeyUp(int key);
  void TimerTimer();
  void FormResize();
  void mmMesEnter();
  void FormDestroy();

  // ---- Layout (what the toolkit does on its own) ----
  // The client area's size: docks the panel, the bevel and the field image.
  void SetClientSize(int width, int height);
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  // The window's outer width: the client width and the frame.
  int OuterWidth() const { return clientWidth_ + frameWidth_; }
  // Scales every place, size and font by num / den, as for a screen of
  // another DPI than 96.
  void ScaleBy(int num, int den);

  // Messages posted to the window, run after the handler that posted them.
  MessageQueue& PostedMessages() { return posted_; }

  // ---- Game shell ----
  void NewGame();
  void SetLevel(int32_t n);
  void SetWeapon(int32_t w);

  // ---- World ----
  void LoadMap(const Bytes& name);
  int32_t TileAt(int32_t x, int32_t y) const;
  bool EventAt(int32_t x, int32_t y);
  bool RunEvent(const Bytes& key);
  void DrawField();
  // What the field's picture shows: the walking view the last DrawField
  // drew, while nothing else has drawn into the picture or replaced it;
  // nullptr otherwise.
  const FieldLook* FieldShown() const;

  // ---- Events ----
  void RunCommands(TextList& list);

  // ---- Battle ----
  void RollEncounter();
  void BeginBattle(const Bytes& name);
  void PlayerAttack();
  void Flee();
  void EnemyStrike();
  void EndBattle();
  void EndGame();

  // ---- Sound ----
  void PlayOn(const Bytes& file, TMediaPlayer& player);
  void mpBGMNotify(TMediaPlayer& sender);
  void mpSENotify(TMediaPlayer& sender);

  // ---- Ending ----
  void StartEnding();
  void DrawCredits(Bitmap& bitmap);

  // The toolkit's text drawing, shared with the host that paints the window;
  // without one the window opens faces of its own when it first needs them.
  void UseFonts(FontEngine& fonts) { fonts_ = &fonts; }

  // ---- Controls ----
  TLabel lbLogo1, lbLogo2;
  TImage imgField;
  TBevel Bevel2;
  TPanel Panel1;
  TLabel Label1, Label3, Label5, lbHP, lbLV, lbEXP;
  TBevel Bevel1;
  TStaticText stWeapon;
  TMemo mmMes;
  TMediaPlayer mpBGM{"mpBGM"}, mpBattle{"mpBattle"}, mpSE{"mpSE"};
  TImageList ilChips;
  TTimer Timer;
  std::string Focus = "fmMain";  // the control holding the input focus

  // ---- Game record ----
  int32_t Hp = 0, Level = 0, Exp = 0, WeaponPower = 0;
  TextList MapRows, MapDefs, EnemyTable, EncounterTable, PendingCommands;
  std::unique_ptr<TextList> CreditLines;
  TMediaPlayer* CurrentPlayer = nullptr;
  TLla Archive;
  int32_t PlayerX = 0, PlayerY = 0;
  int32_t Attack = 0, Defense = 0;
  int32_t MaxHp = 0;
  int32_t GameState = Idle;
  int32_t EnemyHp = 0, EnemyAttack = 0, EnemyDefense = 0, EnemyExp = 0;
  int32_t CreditsOffset = 0;
  TRandom Random;
  Bytes MapName;  // the map last loaded, as its "Jump" named it

  // Reads the archive afresh and the current map from it, keeping the
  // hero's place and figures. A new archive that cannot be read whole (every
  // entry inside the file) leaves the old one playing; false then, with why
  // (UTF-8).
  bool ReloadArchive(std::string& why);

 private:
  void CreateControls();
  void AddMessage(Bytes line) { mmMes.Lines.Add(std::move(line)); }
  void WalkBy(int dx, int dy);
  void StartAt(const TestStart& start);
  // Where a landing left the hero outside the map, the author hears it.
  void WarnOutside(const Bytes& how, std::string_view consequence);
  // The current map's rows, definitions and encounters read again, with no
  // entry event: what a reload keeps the hero on.
  void ReloadMapTexts();
  // An optional entry of the adventure's own texts; nullopt when missing.
  std::optional<TextList> AuthorText(std::string_view entry);
  void ApplyTitle();
  void StartingWeapon();
  void OpeningMessages();
  void FillCredits(TextList& lines);
  void LoadMapNested(const Bytes& name, Bytes& entry);
  void RunCommandList(TextList& list);
  void Jump(TextList& list, size_t args);
  void Change(TextList& list);
  int64_t CommandCost(const TextList& list) const;
  // A Shift-JIS line for the warning sink, each once per event run.
  void Warn(const Bytes& line);
  // Where the running commands were written: "Map1Def.txt: event \"D\"".
  Bytes Where() const;
  FieldLook LookNow() const;
  void DrawLook(Bitmap& picture, const FieldLook& look, const FieldLook* before = nullptr);
  void DrawViewInto(Bitmap& canvas, int left, int top, const FieldLook& look,
                    const FieldLook* before = nullptr) const;
  void DrawCellsInto(Bitmap& canvas, int left, int top, const FieldLook& look) const;
  void DrawFieldCell(Bitmap& canvas, int left, int top, const FieldLook& look, int i, int j) const;
  void RollCredits();
  FontEngine& Fonts();

  int clientWidth_ = 480, clientHeight_ = 497, frameWidth_ = 8;
  int panelHeight_ = 80;
  int mapLoadDepth_ = 0;
  Bytes runningEvent_, pendingEvent_;  // the key of the event running, of the one waiting
  WorkBudget budget_;
  WarningSink warn_;
  Bitmap fieldView_;                    // scratch for scaled views, reused between draws
  std::optional<FieldLook> fieldLook_;  // the last DrawField's
  uint64_t fieldVersion_ = 0;           // the picture's version after it
  MessageQueue posted_;
  // What the last credits frame drew, to be cleared on the next tick.
  std::vector<Rect> creditsInk_;
  bool pictureIsCredits_ = false;
  FontEngine* fonts_ = nullptr;
  std::unique_ptr<FontEngine> ownFonts_;
  std::optional<TestStart> testStart_;
  bool privateArchive_ = false;
};

// The controls the window paints, bottom to top, those of the client area
// before the panel's: scaling and painting go through this one list, so a
// new control is its member, its place in CreateControls and a line here.
struct PaintedControl {
  std::variant<TLabel TfmMain::*, TStaticText TfmMain::*, TBevel TfmMain::*, TMemo TfmMain::*>
      member;
  bool onPanel;  // placed inside Panel1, else in the client area
};
inline constexpr std::array<PaintedControl, 12> kPaintedControls{{
    {&TfmMain::lbLogo1, false},
    {&TfmMain::lbLogo2, false},
    {&TfmMain::Bevel2, false},
    {&TfmMain::Label1, true},
    {&TfmMain::Label3, true},
    {&TfmMain::Label5, true},
    {&TfmMain::lbHP, true},
    {&TfmMain::lbLV, true},
    {&TfmMain::lbEXP, true},
    {&TfmMain::Bevel1, true},
    {&TfmMain::stWeapon, true},
    {&TfmMain::mmMes, true},
}};

// Calls f(control, onPanel) for each painted control of form (const or
// not), in paint order.
template <class Form, class F>
void ForEachPaintedControl(Form& form, F&& f) {
  for (const PaintedControl& c : kPaintedControls)
    std::visit([&](auto member) { f(form.*member, c.onPanel); }, c.member);
}

}  // namespace morvask
