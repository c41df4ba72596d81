// morvask: the game in its window.
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>

#include "app/Session.h"
#include "app/Texts.h"
#include "hosts/sdl/ArchiveWatch.h"
#include "hosts/sdl/CommandLine.h"
#include "hosts/sdl/ErrorBox.h"
#include "hosts/sdl/SdlWindow.h"
#include "hosts/sdl/XErrors.h"
#include "platform/FaceMemo.h"
#include "text/Encoding.h"

namespace {

using namespace morvask;

// SDL quietly falls back to invisible drivers when there is no display; a
// player would then wait for a window that never comes.
bool UsableVideoDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  if (std::getenv("SDL_VIDEODRIVER")) return true;
  std::string_view name(driver);
  return name != "offscreen" && name != "dummy";
}

// The route as the window closes; a file that cannot be written is said.
void WriteRoute(const std::string& path, const std::string& route) {
  std::ofstream out(std::filesystem::path(std::u8string(path.begin(), path.end())),
                    std::ios::binary | std::ios::trunc);
  out << route;
  if (!out.flush()) std::cerr << "morvask: --record " << path << ": cannot be written\n";
}

// Help, version and mistakes on the command line need no display.
int Answer(const CommandLine& line) {
  switch (line.action) {
    case CommandLine::Action::kHelp:
      std::cout << HelpText(line.dataFolder);
      return 0;
    case CommandLine::Action::kVersion:
      std::cout << VersionText();
      return 0;
    default:
      std::cerr << "morvask: " << line.error << "\n"
                << UsageText() << "Try 'morvask --help' for the keys and more.\n";
      return 2;
  }
}

// The archive the game tried to open: it looks in the current folder, which
// is the data folder when that could be entered.
std::string TriedArchive() {
  std::error_code ec;
  const std::u8string path =
      (std::filesystem::current_path(ec) / app_texts::kArchiveName).u8string();
  return std::string(path.begin(), path.end());
}

// Only the video here: the timer comes once the first frame is shown
// (RunEventLoop), the pads and the sound when they are needed.
struct SdlSubsystems {
  bool ok;
  SdlSubsystems() : ok(SDL_Init(SDL_INIT_VIDEO) == 0) {}
  ~SdlSubsystems() { SDL_Quit(); }
};

// What --watch does when the adventure's files change: the new archive
// under the running game, or the old one kept and the reason said. A data
// folder put in the old one's place is made current again.
HostEvent Reloading(const std::string& folder) {
  return {SDL_RegisterEvents(1), [folder](TfmMain& f) {
            if (::chdir(folder.c_str()) != 0) {
              // Renamed away: the game goes on in the folder it was in.
            }
            std::string why;
            if (!f.ReloadArchive(why)) {
              std::cerr << "morvask: --watch: the changed Morvask.dat was not loaded (" << why
                        << "); the old adventure plays on" << std::endl;
              return;
            }
            std::cerr << "morvask: --watch: reloaded Morvask.dat";
            if (f.GameState != Idle)
              std::cerr << "; the hero stays at (" << f.PlayerX << ", " << f.PlayerY << ") on \""
                        << SjisToUtf8(f.MapName) << "\"";
            std::cerr << std::endl;
          }};
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  if (line.action != CommandLine::Action::kPlay) return Answer(line);
  // The window surface is far lighter than a GL renderer for our bitmaps.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The game reads keys, never text: Xlib's input method would otherwise
  // parse the locale's 500 KB table of compose sequences, over half the CPU
  // of a start, for nothing.
  ::setenv("XCOMPOSEFILE", "/dev/null", 1);
  XErrorFilter xErrors;
  SdlSubsystems sdl;
  if (!sdl.ok || !UsableVideoDriver()) {
    std::cerr << "morvask: no display available ("
              << (sdl.ok ? "no usable video driver" : SDL_GetError())
              << "); set DISPLAY to run the game in a window\n";
    return 1;
  }
  // The game makes its data folder current: the watch needs the whole path.
  std::error_code ec;
  const std::string watched = std::filesystem::absolute(line.dataFolder, ec).string();
  SoundSystem sound;
  SdlAudio audio(sound);
  StartOptions options{line.dataFolder, static_cast<uint32_t>(std::time(nullptr)), &sound,
                       line.testStart};
  options.privateArchive = line.watch;
  const int dpi = DisplayDpi();
  std::unique_ptr<Session> session;
  try {
    session = std::make_unique<Session>(options, dpi);
  } catch (const std::exception& e) {
    ShowErrorBox(BoxParent{}, ErrorBoxText(e), TriedArchive());
    return 1;
  }
  try {
    SdlWindow window("Morvask", session->Form().ClientWidth(), session->Form().ClientHeight());
    window.SetIcon(session->Form().ilChips[0].picture);  // the hero
    // The faces open as the first paint asks for them, on this thread: with
    // a second thread glibc would lock every getc of Xlib's in SDL_Init.
    FontEngine fonts(FaceMemo::DefaultFile());
    session->Form().UseFonts(fonts);
    HostEvent reload;
    std::unique_ptr<ArchiveWatch> watch;
    if (line.watch) {
      reload = Reloading(watched);
      watch = std::make_unique<ArchiveWatch>(reload.type, watched);
      if (!watch->Watching()) std::cerr << "morvask: --watch: " << watch->Why() << "\n";
    }
    std::optional<RouteRecorder> recorder;
    if (line.recordFile) {
      recorder.emplace(options.seed, line.testStart);
      session->Record(&*recorder);
    }
    RunEventLoop(*session, fonts, window, audio, reload);
    if (recorder) WriteRoute(*line.recordFile, recorder->Text(session->Form()));
  } catch (const std::exception& e) {
    std::cerr << "morvask: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
