#include "app/Session.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <new>

#include "platform/GameError.h"

namespace morvask {
namespace {

uint64_t SteadyMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool IsWalkKey(int key) {
  return key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
}

bool Inside(Rect inner, Rect outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

void Append(Session::Errors& to, Session::Errors more) {
  for (auto& e : more) to.push_back(std::move(e));
}

}  // namespace

std::string ErrorBoxText(const std::exception& error) {
  if (auto* game = dynamic_cast<const GameError*>(&error))
    return WithErrorBoxPeriod(game->Message());
  if (dynamic_cast<const std::bad_alloc*>(&error)) return "out of memory";
  return WithErrorBoxPeriod(error.what());
}

Session::Session(const StartOptions& options, int dpi, WarningSink warn)
    : form_(std::make_unique<TfmMain>(options, std::move(warn))), clock_(SteadyMs) {
  if (dpi != 96) form_->ScaleBy(dpi, 96);
  Handle([](TfmMain& form) { form.FormResize(); });
  // Test-play begins at once, where the author asked.
  if (options.testStart) Handle([](TfmMain& form) { form.NewGame(); });
}

void Session::UseClock(Clock clock) {
  clock_ = std::move(clock);
  timerSeen_ = UINT64_MAX;  // its count starts on the new clock
  FollowTimer();
}

Session::Errors Session::Handle(const std::function<void(TfmMain&)>& handler) {
  Errors errors;
  auto run = [&](const std::function<void()>& body) {
    try {
      body();
    } catch (const std::exception& e) {
      errors.push_back(ErrorBoxText(e));
    }
  };
  run([&] { handler(*form_); });
  auto& posted = form_->PostedMessages();
  while (!posted.empty()) {
    auto message = std::move(posted.front());
    posted.pop_front();
    run(message);
  }
  // The box takes the keys while it is up, their releases too.
  if (!errors.empty()) walk_.Stop();
  FollowTimer();
  return errors;
}

void Session::FollowTimer() {
  const TTimer& timer = form_->Timer;
  if (timer.Generation() == timerSeen_) return;
  timerSeen_ = timer.Generation();
  nextTick_ = Now() + static_cast<uint64_t>(std::max(timer.Interval(), 0));
}

Session::Errors Session::KeyDown(int key, int source) {
  if (IsWalkKey(key)) walk_.Press(source ? source : key, key, Now());
  return {};
}

Session::Errors Session::KeyUp(int key, int source) {
  if (!walk_.Release(source ? source : key)) return {};
  return Step(key);
}

// A held walk key steps on its own until something happens the player
// should see first, whichever key brought it about.
Session::Errors Session::Step(int key) {
  auto keyUp = [key](TfmMain& f) { f.FormKeyUp(key); };
  const int32_t state = form_->GameState;
  Errors errors;
  if (!walk_.Walking()) {
    errors = Handle(keyUp);
  } else {
    const StepLook before = LookBeforeStep(*form_);
    errors = Handle(keyUp);
    if (!PlainStep(before, *form_)) walk_.Stop();
  }
  if (recorder_) recorder_->Stepped(key, state, *form_);
  return errors;
}

int Session::WakeIn() const {
  const uint64_t now = Now();
  int64_t wait = walk_.Wait(now);
  const TTimer& timer = form_->Timer;
  if (timer.Enabled() && timer.Interval() > 0) {
    const int64_t tick = nextTick_ > now ? static_cast<int64_t>(nextTick_ - now) : 0;
    wait = wait < 0 ? tick : std::min(wait, tick);
  }
  return static_cast<int>(std::min<int64_t>(wait, std::numeric_limits<int>::max()));
}

// A tick keeps to the timer's beat; a host held up by more than a beat goes
// on from now rather than catching up in a burst.
Session::Errors Session::Advance() {
  Errors errors;
  const uint64_t now = Now();
  const TTimer& timer = form_->Timer;
  if (timer.Enabled() && timer.Interval() > 0 && nextTick_ <= now) {
    const auto interval = static_cast<uint64_t>(timer.Interval());
    nextTick_ += interval;
    if (nextTick_ <= now) nextTick_ = now + interval;
    Append(errors, Handle([](TfmMain& f) { f.TimerTimer(); }));
  }
  if (const int key = walk_.Due(now)) {
    if (form_->GameState == Walking)
      Append(errors, Step(key));
    else
      walk_.Stop();
  }
  return errors;
}

Session::Errors Session::Click(int x, int y) {
  const TfmMain& f = *form_;
  const TMemo& memo = f.mmMes;
  const int left = f.Panel1.Left + memo.Left, top = f.Panel1.Top + memo.Top;
  if (x < left || x >= left + memo.Width || y < top || y >= top + memo.Height) return {};
  return Handle([](TfmMain& form) { form.mmMesEnter(); });
}

Session::Errors Session::Resize(int width, int height) {
  form_->SetClientSize(width, height);
  return Handle([](TfmMain& f) { f.FormResize(); });
}

bool Session::Paint(FontEngine& fonts) {
  paintError_.clear();
  const bool paintedOver = PaintsOverPicture(*form_, fonts);
  const bool canLive = PictureCanLiveInFrame(paintedOver);
  if (!canLive) TakeBackPicture();
  try {
    damage_ = painter_.Paint(*form_, fonts, frame_);
  } catch (const std::bad_alloc&) {
    paintError_ = "out of memory: the window is too large to paint";
    return false;
  }
  NoteField(paintedOver);
  // The frame's top rows hold the picture's pixels now: the picture moves in.
  Bitmap& picture = form_->imgField.Picture;
  if (canLive && !PictureLivesInFrame())
    picture = Bitmap::Over(frame_.Row(0), picture.Width(), picture.Height());
  return !damage_.empty();
}

// The picture at the top of the window, across its whole width, and nothing
// else painted over it.
bool Session::PictureCanLiveInFrame(bool paintedOver) const {
  const TImage& field = form_->imgField;
  const Bitmap& picture = field.Picture;
  return field.Left == 0 && field.Top == 0 && !picture.Empty() &&
         picture.Width() == form_->ClientWidth() && picture.Height() <= form_->ClientHeight() &&
         frame_.Width() == form_->ClientWidth() && frame_.Height() == form_->ClientHeight() &&
         !paintedOver;
}

bool Session::PictureLivesInFrame() const {
  return !frame_.Empty() && form_->imgField.Picture.Pixels().data() == frame_.Pixels().data();
}

// The picture gets pixels of its own again, as they are, before anything is
// painted over it or the frame's pixels go.
void Session::TakeBackPicture() {
  Bitmap& picture = form_->imgField.Picture;
  if (PictureLivesInFrame()) picture = Bitmap(picture);
}

void Session::NoteField(bool paintedOver) {
  field_.reset();
  const FieldLook* look = form_->FieldShown();
  if (!look) return;
  const TImage& image = form_->imgField;
  const Rect view{image.Left + look->view.left, image.Top + look->view.top,
                  image.Left + look->view.right, image.Top + look->view.bottom};
  const bool oneToOne = view.Width() == FieldLook::kColumns * kChipSize &&
                        view.Height() == FieldLook::kRows * kChipSize;
  if (!oneToOne || !Inside(view, {0, 0, frame_.Width(), frame_.Height()}) || paintedOver) return;
  field_ = FieldInFrame{*look, view};
}

}  // namespace morvask
