#include "app/Session.h"

#include <new>

#include "platform/GameError.h"

namespace morvask {

std::string ErrorBoxText(const std::exception& error) {
  if (auto* game = dynamic_cast<const GameError*>(&error))
    return WithErrorBoxPeriod(game->Message());
  if (dynamic_cast<const std::bad_alloc*>(&error)) return "out of memory";
  return WithErrorBoxPeriod(error.what());
}

Session::Session(const StartOptions& options, int dpi) : form_(std::make_unique<TfmMain>(options)) {
  if (dpi != 96) form_->ScaleBy(dpi, 96);
  Handle([](TfmMain& form) { form.FormResize(); });
  // Test-play begins at once, where the author asked.
  if (options.testStart) Handle([](TfmMain& form) { form.NewGame(); });
}

std::vector<std::string> Session::Handle(const std::function<void(TfmMain&)>& handler) {
  std::vector<std::string> errors;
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
  return errors;
}

void Session::KeepFrameIn(Color* pixels, int width, int height) {
  TakeBackPicture();
  frame_ = Bitmap::Over(pixels, width, height);
  window_ = pixels;
  painter_.Forget();
}

void Session::KeepOwnFrame() {
  TakeBackPicture();
  frame_ = Bitmap(frame_);
  window_ = nullptr;
}

// The field's picture lies at the top of the window, across its whole width:
// kept in the window's top rows, the game draws a step straight where it is
// shown, and the paint that follows copies nothing.
bool Session::CanLendPicture(FontEngine& fonts) const {
  const TImage& field = form_->imgField;
  return window_ && frame_.Pixels().data() == window_ && field.Left == 0 && field.Top == 0 &&
         field.Picture.Width() == frame_.Width() && field.Picture.Height() <= frame_.Height() &&
         !field.Picture.Empty() && !PaintsOverPicture(*form_, fonts);
}

// Called right after a paint, when the window's top rows show the picture.
void Session::LendPicture() {
  Bitmap& picture = form_->imgField.Picture;
  if (pictureLent_ && picture.Pixels().data() == window_) return;
  picture = Bitmap::Over(window_, picture.Width(), picture.Height());
  pictureLent_ = true;
}

// The picture gets pixels of its own again, as they are, before anything is
// painted over it or the window's pixels go.
void Session::TakeBackPicture() {
  Bitmap& picture = form_->imgField.Picture;
  if (pictureLent_ && picture.Pixels().data() == window_) picture = Bitmap(picture);
  pictureLent_ = false;
}

bool Session::Paint(FontEngine& fonts) {
  const bool lend = CanLendPicture(fonts);
  if (!lend) TakeBackPicture();
  damage_ = painter_.Paint(*form_, fonts, frame_);
  if (lend && frame_.Pixels().data() == window_) LendPicture();
  return !damage_.empty();
}

}  // namespace morvask
