#pragma once
// The game in a browser page: the page's keys and the game's timer run its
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
  // A key the page saw released, as the game's virtual key.
  void KeyUp(int key);
  // The page's audio asks for frames (left, right, …).
  void Pull(float* out, int frames);

 private:
  void Handle(const std::function<void(TfmMain&)>& handler);
  void Present(const std::vector<Rect>& rects);
  void SyncTimer();
  void SyncAudio();
  static void Tick(void* self);
  static void DeliverEnded(void* self);

  std::unique_ptr<SoundSystem> sound_;
  std::unique_ptr<Session> session_;
  FontEngine fonts_;
  uint64_t timerSeen_ = UINT64_MAX;
  long interval_ = 0;
  AudioMixer* mixer_ = nullptr;  // once the page's audio runs
  bool endPending_ = false;
  std::unique_ptr<uint32_t[]> rgba_;  // a rectangle on its way to the canvas
  size_t rgbaSize_ = 0;
};

}  // namespace morvask::web
