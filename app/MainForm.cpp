/*
 * Builds the main window and keeps its layout in step with its size. The constructor creates the
 * controls, wires the sound players, enters the data folder, opens the archive and only then puts
 * the adventure's title on the logos. SetClientSize docks the panel, bevel and field from the
 * client size and panel height; ScaleBy changes those same figures and ends by docking again. One
 * timer handler serves both the title and the credits.
 */
#include "app/MainForm.h"

#include <unistd.h>

#include <iostream>
#include <type_traits>

#include "app/Texts.h"
#include "text/Encoding.h"

namespace morvask {

using namespace app_texts;

namespace {

TLabel MakeLabel(std::string name, int left, int top, int width, int height,
                 std::string_view caption, TFont font) {
  TLabel label;
  label.Name = std::move(name);
  label.Left = left;
  label.Top = top;
  label.Width = width;
  label.Height = height;
  label.Caption = Bytes(caption);
  label.Font = std::move(font);
  return label;
}

TFont Font(std::string_view face, int height, Color color) {
  return TFont{std::string(face), height, false, color};
}

// Only words the warning; the archive itself is opened by its bare name after the chdir. "data"
// and "data/" give the same path, and an empty folder gives the name alone.
std::string ArchivePath(const std::string& folder) {
  if (folder.empty()) return std::string(kArchiveName);
  return folder + (folder.back() == '/' ? "" : "/") + std::string(kArchiveName);
}

}  // namespace

TfmMain::TfmMain(const StartOptions& options, WarningSink warn)
    : ilChips(TImageList::GameChips()),
      warn_(std::move(warn)),
      testStart_(options.testStart),
      privateArchive_(options.privateArchive) {
  // Set before anything can warn: calling an empty std::function throws.
  if (!warn_)
    warn_ = [](const std::string& line) { std::cerr << "morvask: " << line << std::endl; };
  CreateControls();
  for (TMediaPlayer* player : {&mpBGM, &mpBattle, &mpSE}) player->Attach(options.sound, &posted_);
  // The lists and the archive are members, created with the window.
  Random.Seed(options.seed);
  GameState = Idle;
  if (::chdir(options.dataFolder.c_str()) != 0) {
    // The archive is then looked for in the current directory.
  }
  // The game runs on with empty texts, as its rules say; the author hears why.
  const std::string archive(kArchiveName);
  // A false result is survived with a warning, while an exception leaves the constructor. The sink
  // is called directly because Warn would convert the folder's path as if it were Shift-JIS.
  if (!(privateArchive_ ? Archive.OpenCopy(archive) : Archive.Open(archive)))
    warn_(ArchivePath(options.dataFolder) + ": not an archive (bad magic); running without texts");
  // Needs both the labels and the opened archive, since it overwrites the captions CreateControls
  // set.
  ApplyTitle();
}

void TfmMain::Warn(const Bytes& line) {
  if (budget_.FirstReport(line)) warn_(SjisToUtf8(line));
}

Bytes TfmMain::Where() const {
  const Bytes entry = MapName + "Def.txt";
  return runningEvent_.empty() ? entry : entry + ": " + runningEvent_;
}

void TfmMain::CreateControls() {
  const TFont panelFont = Font(kFixedGothic, 16, kWhite);
  lbLogo1 = MakeLabel("lbLogo1", 74, 160, 333, 54, kMaker, Font(kSystemFace, 64, kWindowText));
  lbLogo1.Transparent = false;
  lbLogo2 = MakeLabel("lbLogo2", 86, 208, 324, 72, kTitle, Font(kSystemFace, 69, kNavy));
  // Hidden until TimerTimer finds the first logo showing without it.
  lbLogo2.Visible = false;
  imgField.Name = "imgField";
  Bevel2.Name = "Bevel2";
  Panel1.Name = "Panel1";
  Panel1.Color = kBlack;
  // Width and height 0 mean the label takes its text's size when painted; scaling leaves them 0.
  Label1 = MakeLabel("Label1", 20, 4, 0, 0, kHpLabel, panelFont);
  Label3 = MakeLabel("Label3", 20, 20, 0, 0, kLvLabel, panelFont);
  Label5 = MakeLabel("Label5", 20, 36, 0, 0, kExpLabel, panelFont);
  lbHP = MakeLabel("lbHP", 56, 4, 32, 17, "10", panelFont);
  lbLV = MakeLabel("lbLV", 56, 20, 32, 18, "1", panelFont);
  lbEXP = MakeLabel("lbEXP", 56, 36, 32, 18, "0", panelFont);
  for (TLabel* l : {&lbHP, &lbLV, &lbEXP}) l->Alignment = TAlignment::RightJustify;
  Bevel1.Name = "Bevel1";
  Bevel1.Left = 120;
  Bevel1.Width = 17;
  Bevel1.Height = 81;
  Bevel1.Shape = TBevel::TShape::LeftLine;
  static_cast<TLabel&>(stWeapon) =
      MakeLabel("stWeapon", 8, 60, 97, 16, kClub, Font(kProportionalGothic, 12, kWhite));
  stWeapon.Alignment = TAlignment::Center;
  mmMes.Name = "mmMes";
  mmMes.Left = 144;
  mmMes.Top = 8;
  mmMes.Width = 336;
  mmMes.Height = 79;
  mmMes.Color = kBlack;
  mmMes.Font = Font(kProportionalGothic, 15, kWhite);
  mmMes.Font.cellHeight = true;
  mmMes.Lines.Add(Bytes(kPressSpace));
  mpBGM.OnNotify = [this](TMediaPlayer& sender) { mpBGMNotify(sender); };
  // Copies the handler, so it must follow the assignment to mpBGM; the sender tells the two
  // players apart.
  mpBattle.OnNotify = mpBGM.OnNotify;
  mpSE.OnNotify = [this](TMediaPlayer& sender) { mpSENotify(sender); };
  SetClientSize(clientWidth_, clientHeight_);
}

void TfmMain::FormDestroy() {
  // The lists and the archive are released with the window's members; the
  // archive's file is closed here already so nothing holds it afterwards.
  Archive.Close();
}

void TfmMain::SetClientSize(int width, int height) {
  clientWidth_ = width;
  clientHeight_ = height;
  Panel1.Left = 0;
  Panel1.Width = width;
  Panel1.Height = panelHeight_;
  Panel1.Top = height - panelHeight_;
  Bevel2.Left = 0;
  Bevel2.Width = width;
  Bevel2.Height = 1;
  // With the starting 480 by 497 and a panel of 80, the panel's top is 417, the bevel's 416, and
  // the field is 416 high.
  Bevel2.Top = Panel1.Top - 1;
  imgField.Left = 0;
  imgField.Top = 0;
  imgField.Width = width;
  // A client height below 81 puts the bevel above the window, so the field's height stops at 0.
  imgField.Height = std::max(Bevel2.Top, 0);
}

void TfmMain::ScaleBy(int num, int den) {
  // Multiplying first keeps the fraction: 80 * 144 / 96 is 120, where 144 / 96 alone would give 1.
  // The remainder is dropped, so scaling down and back up may not restore a size.
  auto scale = [&](int v) { return v * num / den; };
  ForEachPaintedControl(*this, [&](auto& c, bool) {
    c.Left = scale(c.Left);
    c.Top = scale(c.Top);
    c.Width = scale(c.Width);
    c.Height = scale(c.Height);
    using Control = std::decay_t<decltype(c)>;
    if constexpr (std::is_base_of_v<TLabel, Control> || std::is_same_v<Control, TMemo>)
      c.Font.height = scale(c.Font.height);
    if constexpr (std::is_same_v<Control, TMemo>) c.LineHeight = scale(c.LineHeight);
  });
  frameWidth_ = scale(frameWidth_);
  panelHeight_ = scale(panelHeight_);
  // Comes last because docking uses the new panel height. It also places Panel1 and imgField,
  // which the painted list lacks, and sets Bevel2 back to one pixel high.
  SetClientSize(scale(clientWidth_), scale(clientHeight_));
}

void TfmMain::FormResize() {
  // Centred on the outer width, frame included: (480 + 8 - 333) / 2 is 77.
  lbLogo1.Left = (OuterWidth() - lbLogo1.Width) / 2;
  lbLogo2.Left = (OuterWidth() - lbLogo2.Width) / 2;
  DrawField();
}

// The host's engine wins whenever one is set and is not owned here; otherwise one is made on first
// use and kept.
FontEngine& TfmMain::Fonts() {
  if (fonts_) return *fonts_;
  if (!ownFonts_) ownFonts_ = std::make_unique<FontEngine>();
  return *ownFonts_;
}

void TfmMain::mmMesEnter() {
  Focus = stWeapon.Name;
}

void TfmMain::TimerTimer() {
  if (GameState == Credits) {
    RollCredits();
    return;
  }
  // Works once per title: the tick stops the timer and shows the second logo. NewGame hides both
  // logos, so a later tick outside the credits changes nothing.
  if (lbLogo1.Visible && !lbLogo2.Visible) {
    Timer.SetEnabled(false);
    lbLogo2.Visible = true;
  }
}

}  // namespace morvask
