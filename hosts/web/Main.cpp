// morvask in a browser page. The page has put the data folder (/Morvask)
// and the faces (/fonts) into the browser's file system before this runs.
#include <emscripten.h>

#include <ctime>
#include <iostream>
#include <memory>
#include <string>

#include "app/Texts.h"
#include "hosts/web/WebHost.h"
#include "text/Encoding.h"

namespace {

EM_JS(void, ShowStartError, (const char* utf8), { Module.morvaskShowError(UTF8ToString(utf8)); });
EM_JS(void, WantSound, (const char* name), { Module.morvaskWantSound(UTF8ToString(name)); });
// The page's ?seed=N, for tests that replay a game; else the time.
EM_JS(double, PageSeed, (), { return Module.morvaskSeed(); });

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void morvask_key_down(morvask::web::WebHost* host, int key, int source) {
  host->KeyDown(key, source);
}

EMSCRIPTEN_KEEPALIVE void morvask_key_up(morvask::web::WebHost* host, int key, int source) {
  host->KeyUp(key, source);
}

EMSCRIPTEN_KEEPALIVE void morvask_keys_lost(morvask::web::WebHost* host) {
  host->KeysLost();
}

EMSCRIPTEN_KEEPALIVE void morvask_pull(morvask::web::WebHost* host, float* out, int frames) {
  host->Pull(out, frames);
}

}  // extern "C"

int main() {
  using namespace morvask;
  const double seed = PageSeed();
  auto sound = std::make_unique<SoundSystem>();
  // Sounds come after the title: one the game opens early is fetched first.
  sound->AcceptLateSounds([](const std::string& name) { WantSound(name.c_str()); });
  StartOptions options{
      "/Morvask",
      seed >= 0 ? static_cast<uint32_t>(seed) : static_cast<uint32_t>(std::time(nullptr)),
      sound.get()};
  std::unique_ptr<Session> session;
  try {
    session = std::make_unique<Session>(options);
  } catch (const std::exception& e) {
    std::cerr << "morvask: /Morvask/" << app_texts::kArchiveName << ": "
              << SjisToUtf8(ErrorBoxText(e)) << std::endl;
    ShowStartError(SjisToUtf8(ErrorBoxText(e)).c_str());
    return 1;
  }
  // The host lives as long as the page: the browser calls it from then on.
  auto host = std::make_unique<web::WebHost>(std::move(sound), std::move(session));
  host->Start();
  host.release();
  return 0;
}
