// The ending: the game is cleared and the credits roll up the field image.
#include <array>
#include <exception>
#include <string_view>

#include "app/MainForm.h"
#include "ending/Texts.h"
#include "platform/Int32.h"

namespace morvask {

using namespace ending_texts;

namespace {

constexpr std::array<std::string_view, 32> kCredits{
    kKingFalls,  "",         "",        "",       kFin,   "",           "",      "",
    kTitle,      "",         kPlanning, kVarno,   "",     kProgramming, kKasumi, "",
    kGraphics,   kShiranuma, kVarno,    "",       kSound, kVarno,       "",      "",
    kProduction, kOstrel,    "",        kSupport, kTlv,   "",           "",      kTheEnd};

constexpr int32_t kLineSpacing = 48;
constexpr int32_t kStep = 4;
constexpr int kTickMs = 64;
constexpr int kLineHeight = 32, kTitleHeight = 48;

// A line's style comes from its first byte, which is then not drawn.
struct Styled {
  std::string_view text;
  TFont font;
};

Styled StyleOf(std::string_view line) {
  TFont font{std::string(kProportionalGothic), kLineHeight, true, kWhite};
  if (!line.empty() && line[0] == '+') {
    font.color = kAqua;
    line.remove_prefix(1);
  } else if (!line.empty() && line[0] == '#') {
    font.height = kTitleHeight;
    font.color = kYellow;
    line.remove_prefix(1);
  }
  return {line, font};
}

}  // namespace

void TfmMain::StartEnding() {
  GameState = Credits;
  // A player recorded as current may have been closed since; stopping it
  // then fails, and the ending must roll all the same.
  if (CurrentPlayer && CurrentPlayer != &mpSE) {
    try {
      CurrentPlayer->Notify = false;
      CurrentPlayer->Stop();
    } catch (const std::exception&) {
    }
  }
  mpBGM.Enabled = false;
  mpBattle.Enabled = false;
  MapRows.Clear();
  MapDefs.Clear();
  mmMes.Lines.Clear();
  if (!CreditLines) CreditLines = std::make_unique<TextList>();
  CreditLines->Clear();
  FillCredits(*CreditLines);
  CreditsOffset = imgField.Height;
  pictureIsCredits_ = false;  // the field's picture stays until the first tick
  Timer.SetInterval(kTickMs);
  Timer.SetEnabled(true);
}

// Credits.txt, when the adventure has one, holds its own lines.
void TfmMain::FillCredits(TextList& lines) {
  if (auto own = AuthorText("Credits.txt")) {
    lines = std::move(*own);
    return;
  }
  for (std::string_view line : kCredits) lines.Add(Bytes(line));
}

// One tick of the roll. The frame is the last one's pixels with its lines
// painted black again, which is the black bitmap the roll asks for without
// clearing the whole field each tick.
void TfmMain::RollCredits() {
  Bitmap& frame = imgField.Picture;
  if (frame.Width() != imgField.Width || frame.Height() != imgField.Height) {
    frame = Bitmap(imgField.Width, imgField.Height, kBlack);
  } else if (!pictureIsCredits_) {
    frame.FillRect({0, 0, frame.Width(), frame.Height()}, kBlack);
  } else {
    for (const Rect& ink : creditsInk_) frame.FillRect(ink, kBlack);
  }
  creditsInk_.clear();
  pictureIsCredits_ = true;
  CreditsOffset = SubWrap(CreditsOffset, kStep);
  DrawCredits(frame);
}

void TfmMain::DrawCredits(Bitmap& bitmap) {
  if (!CreditLines) return;
  const Rect clip{0, 0, bitmap.Width(), bitmap.Height()};
  int32_t y = CreditsOffset;
  for (int i = 0; i < CreditLines->Count(); ++i) {
    y = AddWrap(CreditsOffset, MulWrap(kLineSpacing, i));
    if (y <= -kLineHeight || y >= bitmap.Height()) continue;
    const Styled line = StyleOf((*CreditLines)[i]);
    const int x = bitmap.Width() / 2 - Fonts().TextWidth(line.text, line.font) / 2;
    creditsInk_.push_back(Fonts().TextOut(bitmap, clip, x, y, line.text, line.font, kBlack));
  }
  if (y < -kLineHeight) {
    Timer.SetEnabled(false);
    GameState = Idle;
    CreditLines.reset();
  }
}

}  // namespace morvask
