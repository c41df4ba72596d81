/*
 * Runs script commands against a Session, one line at a time, and writes the answers to out_ as
 * JSON lines. RunCommand parses a line and picks the action; errors that the session returns go
 * through Print, which puts waiting warnings ahead of them. Time is virtual: Wait moves now_
 * forward and keeps soundFrames_, the mixer's position, in step with it, while Tick fires the
 * timer without moving the clock. State builds the snapshot that both the state command and
 * RoutePlayer use.
 */
#include "hosts/headless/ScriptRunner.h"

#include <climits>
#include <map>
#include <new>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "app/PaintWindow.h"
#include "platform/Png.h"
#include "text/Encoding.h"

namespace morvask {
namespace {

using json = nlohmann::ordered_json;

// These names serve both as commands of their own and as the KEY of press and release; case
// matters.
const std::map<std::string, int> kKeys = {
    {"space", VK_SPACE}, {"left", VK_LEFT},    {"up", VK_UP},         {"right", VK_RIGHT},
    {"down", VK_DOWN},   {"enter", VK_RETURN}, {"backspace", VK_BACK}};

// Larger than any screen; keeps a typo from asking for gigabytes of bitmap.
constexpr int64_t kMaxClientSide = 16384;

// RoutePlayer compares these strings, so a changed name must be changed there too.
const char* StateName(int32_t state) {
  switch (state) {
    case Idle:
      return "Idle";
    case Walking:
      return "Walking";
    case Fighting:
      return "Fighting";
    case Credits:
      return "Credits";
    default:
      return "Unknown";
  }
}

json Player(const TMediaPlayer& p) {
  return {{"file", SjisToUtf8(p.FileName)},
          {"open", p.IsOpen()},
          {"enabled", p.Enabled},
          {"playing", p.Playing()},
          {"position", p.Position()}};
}

json Sound(const TfmMain& f) {
  json current = nullptr;
  if (f.CurrentPlayer) current = f.CurrentPlayer->Name;
  return {{"current", current},
          {"mpBGM", Player(f.mpBGM)},
          {"mpBattle", Player(f.mpBattle)},
          {"mpSE", Player(f.mpSE)}};
}

json Texts(const TextList& list) {
  json out = json::array();
  for (const auto& line : list.Items()) out.push_back(SjisToUtf8(line));
  return out;
}

// A whole number from lo to hi; anything else (no number, too large for 64
// bits, outside the range) is false.
bool ReadInt(std::istringstream& in, int64_t& value, int64_t lo, int64_t hi) {
  return static_cast<bool>(in >> value) && value >= lo && value <= hi;
}

constexpr int64_t kInt32Min = INT32_MIN, kInt32Max = INT32_MAX;
// Virtual key codes are bytes.
constexpr int64_t kMaxKey = 255;

// Takes a word off the stream when there is one, so it belongs last in a chain of checks.
bool AtEnd(std::istringstream& in) {
  std::string rest;
  return !(in >> rest);
}

// A key by its name or its virtual key code.
bool ReadKey(std::istringstream& in, int& key) {
  std::string word;
  if (!(in >> word)) return false;
  if (auto named = kKeys.find(word); named != kKeys.end()) {
    key = named->second;
    return true;
  }
  // Parsed from the word alone, so "12x" reads 12, finds "x" left over and is refused.
  std::istringstream number(word);
  int64_t code = 0;
  if (!ReadInt(number, code, 0, kMaxKey) || !AtEnd(number)) return false;
  key = static_cast<int>(code);
  return true;
}

}  // namespace

void ScriptRunner::PrintError(const std::string& sjis) {
  out_ << json{{"error", SjisToUtf8(sjis)}}.dump() << '\n';
}

void ScriptRunner::Handle(const std::function<void(TfmMain&)>& handler) {
  Print(session_.Handle(handler));
}

// Down and up at the same moment: one step, as a tap of the key.
void ScriptRunner::Tap(int key) {
  Print(session_.KeyDown(key));
  Print(session_.KeyUp(key));
}

void ScriptRunner::Print(const Session::Errors& errors) {
  if (warnings_) {
    // Cleared once printed, so each warning appears once. A command that doesn't pass through
    // here, such as state, leaves them waiting.
    for (const auto& warning : *warnings_) out_ << json{{"warning", warning}}.dump() << '\n';
    warnings_->clear();
  }
  for (const auto& error : errors) PrintError(error);
}

void ScriptRunner::Tick(int count) {
  // Asked again at each round, since a handler may stop the timer; the remaining ticks then do
  // nothing.
  for (int i = 0; i < count; ++i)
    if (session_.Form().Timer.Enabled()) Handle([](TfmMain& f) { f.TimerTimer(); });
}

// Frames of the mixer at a time on the virtual clock.
static int64_t FramesAt(int64_t ms) {
  // Rounds down. Positions are worked out from the start of the clock, not added up step by step,
  // so the loss never grows: at 44100 frames a second 1 ms gives 44 frames, yet 10 ms gives 441.
  return ms * kMixRate / 1000;
}

int64_t ScriptRunner::NextSoundEnd() const {
  const int64_t left = sound_ ? sound_->Mixer().FramesToNextEnd() : -1;
  // A negative count means that no end is coming, and INT64_MAX sorts after anything that can fall
  // due.
  if (left < 0) return INT64_MAX;
  // The first millisecond by which the end frame has been played.
  const int64_t end = soundFrames_ + left;
  // Rounded up to match FramesAt, which rounds down. At 44100 frames a second an end at frame 45
  // gives 2 ms, or 88 frames; 1 ms would reach only frame 44, and Wait would find the same end due
  // at the same time again and never get past it.
  return (end * 1000 + kMixRate - 1) / kMixRate;
}

void ScriptRunner::AdvanceSoundTo(int64_t ms) {
  const int64_t frames = FramesAt(ms);
  // The mixer only moves forward. The position is kept even without a sound system.
  if (sound_ && frames > soundFrames_) sound_->Mixer().Advance(frames - soundFrames_);
  soundFrames_ = std::max(soundFrames_, frames);
}

// Timer ticks, a held key's steps and the ends of sounds, in the order they
// fall due; a sound that ends with a tick comes first.
void ScriptRunner::Wait(int64_t ms) {
  const int64_t until = now_ + ms;
  for (;;) {
    const int wake = session_.WakeIn();
    // A negative wake means the session has nothing waiting. With wakes 40 ms apart, a wait of 100
    // stops at 40 and 80, sees 120 past the end and finishes at 100.
    const int64_t due = wake < 0 ? INT64_MAX : now_ + wake;
    const int64_t next = std::min(due, until);
    // "<=" is what puts a sound's end ahead of a tick due at the same millisecond. The loop then
    // starts over, because the handler may have changed what falls due next.
    if (const int64_t end = NextSoundEnd(); end <= next) {
      AdvanceSoundTo(now_ = end);
      Handle([this](TfmMain&) { sound_->Mixer().DeliverEnded(); });
      continue;
    }
    AdvanceSoundTo(now_ = next);
    // Checked after the clock has moved, so the full wait has passed on leaving. Something due
    // exactly at the end still runs, and "wait 0" runs what is due now.
    if (due > until) break;
    Print(session_.Advance());
  }
}

void ScriptRunner::PrintState() {
  out_ << State().dump() << '\n';
}

json ScriptRunner::State() const {
  const TfmMain& f = session_.Form();
  // Game texts are Shift-JIS and are converted, as JSON needs UTF-8. RoutePlayer and the route's
  // outcome line look fields up by these keys, so renaming one breaks them.
  return {
      {"state", StateName(f.GameState)},
      {"x", f.PlayerX},
      {"y", f.PlayerY},
      {"hp", f.Hp},
      {"maxHp", f.MaxHp},
      {"level", f.Level},
      {"exp", f.Exp},
      {"weaponPower", f.WeaponPower},
      {"attack", f.Attack},
      {"defense", f.Defense},
      {"labels",
       {{"hp", SjisToUtf8(f.lbHP.Caption)},
        {"lv", SjisToUtf8(f.lbLV.Caption)},
        {"exp", SjisToUtf8(f.lbEXP.Caption)},
        {"weapon", SjisToUtf8(f.stWeapon.Caption)}}},
      {"messages", Texts(f.mmMes.Lines)},
      {"logo1", f.lbLogo1.Visible},
      {"logo2", f.lbLogo2.Visible},
      {"timer", {{"enabled", f.Timer.Enabled()}, {"interval", f.Timer.Interval()}}},
      {"field", {{"width", f.imgField.Width}, {"height", f.imgField.Height}}},
      {"focus", f.Focus},
      {"enemy",
       {{"hp", f.EnemyHp},
        {"attack", f.EnemyAttack},
        {"defense", f.EnemyDefense},
        {"exp", f.EnemyExp}}},
      {"pending", Texts(f.PendingCommands)},
      {"creditsOffset", f.CreditsOffset},
      {"map",
       {{"rows", f.MapRows.Count()},
        {"defs", f.MapDefs.Count()},
        {"encounters", f.EncounterTable.Count()},
        {"name", SjisToUtf8(f.MapName)}}},
      {"sound", Sound(f)},
  };
}

// Nothing is ever written into the data folder, which the game makes
// current: not over its archive, not beside it.
static bool InsideDataFolder(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Relies on the data folder being the current one when a snap is taken.
  const fs::path data = fs::canonical(fs::current_path(ec), ec);
  if (ec) return false;
  // weakly_canonical resolves links but allows a file that doesn't exist yet. The walk climbs from
  // the file's folder: for /g/data/pics/a.png with data in /g/data, it compares /g/data/pics, then
  // finds /g/data.
  for (fs::path dir = fs::weakly_canonical(file, ec).parent_path(); !ec && !dir.empty();
       dir = dir.parent_path()) {
    // Compares the folders themselves rather than their spelling.
    if (fs::equivalent(dir, data, ec)) return true;
    // The root is its own parent, so without this the loop would not end.
    if (dir == dir.root_path()) break;
  }
  return false;
}

void ScriptRunner::Snap(const Bitmap& picture, const std::string& path) {
  std::string why;
  // An absolute path replaces startDir_ altogether; a relative one is joined to it.
  const std::filesystem::path file = startDir_ / path;
  if (InsideDataFolder(file))
    why = "refused: inside the data folder";
  else if (WritePng(picture, file.string(), why))
    return;
  out_ << json{{"error", path + ": " + why}}.dump() << '\n';
}

ScriptRunner::Result ScriptRunner::Run(const std::string& line) {
  try {
    return RunCommand(line);
  } catch (const std::bad_alloc&) {
    PrintError("out of memory");
    // kOk, since the command was well formed: the error is printed and the script goes on, where
    // kUsage would end it.
    return Result::kOk;
  }
}

ScriptRunner::Result ScriptRunner::RunCommand(const std::string& line) {
  std::istringstream in(line);
  std::string command;
  if (!(in >> command) || command[0] == '#') return Result::kOk;
  int64_t a = 0, b = 0;
  // Each branch tests the command word before it reads arguments, so a failed read can't spoil the
  // stream for a later branch; it falls through to kUsage.
  if (auto key = kKeys.find(command); key != kKeys.end() && AtEnd(in)) {
    Tap(key->second);
  } else if (command == "key" && ReadInt(in, a, 0, kMaxKey) && AtEnd(in)) {
    Tap(static_cast<int>(a));
  } else if (command == "press" || command == "release") {
    int k = 0;
    if (!ReadKey(in, k) || !AtEnd(in)) return Result::kUsage;
    // A pressed key stays down until its release, so a wait in between lets a held arrow walk on.
    Print(command == "press" ? session_.KeyDown(k) : session_.KeyUp(k));
  } else if (command == "tick") {
    std::string count;
    a = 1;
    // The count is read as a word first, to tell a missing one, which means 1, from a wrong one
    // such as "tick x".
    if (in >> count) {
      std::istringstream number(count);
      if (!ReadInt(number, a, 0, kInt32Max) || !AtEnd(number) || !AtEnd(in)) return Result::kUsage;
    }
    Tick(static_cast<int>(a));
  } else if (command == "wait" && ReadInt(in, a, 0, kInt32Max) && AtEnd(in)) {
    Wait(a);
  } else if (command == "resize" && ReadInt(in, a, 1, kMaxClientSide) &&
             ReadInt(in, b, 1, kMaxClientSide) && AtEnd(in)) {
    Print(session_.Resize(static_cast<int>(a), static_cast<int>(b)));
  } else if (command == "focus") {
    std::string target;
    if (!(in >> target) || target != "memo" || !AtEnd(in)) return Result::kUsage;
    Handle([](TfmMain& f) { f.mmMesEnter(); });
  } else if (command == "tile" && ReadInt(in, a, kInt32Min, kInt32Max) &&
             ReadInt(in, b, kInt32Min, kInt32Max) && AtEnd(in)) {
    out_ << json{{"tile", session_.Form().TileAt(static_cast<int32_t>(a), static_cast<int32_t>(b))}}
                .dump()
         << '\n';
  } else if (command == "state" && AtEnd(in)) {
    PrintState();
  } else if (command == "snap" || command == "snap-window") {
    std::string path;
    // The file name is a single word, so it can't contain spaces.
    if (!(in >> path) || !AtEnd(in)) return Result::kUsage;
    if (command == "snap") {
      Snap(session_.Form().imgField.Picture, path);
    } else {
      // The window has to be painted before Frame is read. snap needs no painting, as it takes the
      // field's picture as it stands.
      session_.Paint(fonts_);
      if (!session_.PaintError().empty()) {
        PrintError(session_.PaintError());
        return Result::kOk;
      }
      Snap(session_.Frame(), path);
    }
  } else {
    return Result::kUsage;
  }
  return Result::kOk;
}

}  // namespace morvask
