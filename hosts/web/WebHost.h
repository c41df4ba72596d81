#pragma once
// The game in a browser page: the page's keys and the browser's clock run its
// handlers, its frames go to the page's canvas and its sound to Web Audio.
// Everything runs in the browser's own callbacks, one at a time; none of
// them waits for anything.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/Session.h"
#include "platform/SoundSystem.h"

namespace morvask::web {

class WebHost {
 public:
  WebHost(std::unique_ptr<SoundSystem> sound, std::unique_ptr<Session> session);
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Paints and shows the first frame, arms the timer and tells the page it
  // may send keys.
  void Start();
  // A key the page saw go down or come up, as the game's virtual key;
  // source tells one key, button or stick from another (0: the key).
  void KeyDown(int key, int source);
  void KeyUp(int key, int source);
  // The page lost the keys (another window, a hidden tab): a held key stops.
  void KeysLost();
  // The page's audio asks for frames (left, right, …).
  void Pull(float* out, int frames);

 private:
  // What a handler changed, shown; its errors in the page's box.
  void Show(const Session::Errors& errors);
  void Present(const std::vector<Rect>& rects);
  // A wake-up for when the game's timer or a held key falls due.
  void Schedule();
  void SyncAudio();
  static void Wake(void* self);
  static void DeliverEnded(void* self);

  std::unique_ptr<SoundSystem> sound_;
  std::unique_ptr<Session> session_;
  FontEngine fonts_;
  int timeout_ = 0;
  AudioMixer* mixer_ = nullptr;  // once the page's audio runs
  bool endPending_ = false;
  std::unique_ptr<uint32_t[]> rgba_;  // a rectangle on its way to the canvas
  size_t rgbaSize_ = 0;
};

}  // namespace morvask::web
