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
  frame_ = Bitmap::Over(pixels, width, height);
  painter_.Forget();
}

bool Session::Paint(FontEngine& fonts) {
  damage_ = painter_.Paint(*form_, fonts, frame_);
  return !damage_.empty();
}

}  // namespace morvask
