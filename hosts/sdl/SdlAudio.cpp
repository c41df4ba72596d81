/*
 * Feeds a mixer's samples to an SDL audio device that is open only while it is needed. Start hooks
 * up the mixer and opens the device paused; after that Sync, run after each handler, starts it,
 * pauses it or arms the quiet timer. The mixer's wake-up and the timer callback only push an event
 * of one registered type, and Deliver acts on it in the event loop, so the device is closed there
 * and not from a callback.
 */
#include "hosts/sdl/SdlAudio.h"

#include <alsa/asoundlib.h>

#include <iostream>
#include <string>
#include <string_view>
#include <utility>

namespace morvask {
namespace {

enum : Sint32 { kEnded = 1, kQuiet = 2 };
constexpr Uint32 kQuietMs = 3000;  // silence before the device is let go
constexpr Uint16 kPeriod = 1024;   // frames SDL asks for at a time (23 ms)

// Without a sound card ALSA explains its failure over several lines; the
// game says it once, in its own words.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// The callback keeps a bare pointer to this object, so sound must not ask for its output once this
// object is gone.
SdlAudio::SdlAudio(SoundSystem& sound) {
  sound.SetOutput([this](AudioMixer& mixer) { return Start(mixer); });
}

SdlAudio::~SdlAudio() {
  if (quietTimer_) SDL_RemoveTimer(quietTimer_);
  CloseDevice();
}

bool SdlAudio::Start(AudioMixer& mixer) {
  // Set before SDL probes the drivers, since that is when ALSA would print.
  snd_lib_error_set_handler(QuietAlsa);
  std::string why;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
  } else if (std::string_view(SDL_GetCurrentAudioDriver()) == "disk") {
    // It writes the sound into the current directory: the data folder.
    why = "the disk audio driver would write into the data folder";
  } else {
    const Uint32 type = SDL_RegisterEvents(1);
    // SDL returns -1 when no event types are left; 0 stands for none here, and Owns then claims
    // nothing.
    eventType_ = type == static_cast<Uint32>(-1) ? 0 : type;
    // Set before the device opens, because Pull uses it without a null check.
    mixer_ = &mixer;
    mixer.SetWakeUp([this] { Push(kEnded); });
    if (OpenDevice()) return true;
    why = SDL_GetError();
    // With no mixer, Sync returns at once and never retries the device.
    mixer_ = nullptr;
  }
  std::cerr << "morvask: no sound device (" << why << "); playing without sound\n";
  toldFailure_ = true;
  return false;
}

bool SdlAudio::OpenDevice() {
  SDL_AudioSpec want{}, have{};
  want.freq = kMixRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kPeriod;
  want.callback = Pull;
  want.userdata = this;
  // SDL converts to whatever the card wants; the mixer's timeline stays put.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  return device_ != 0;
}

void SdlAudio::CloseDevice() {
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
  // A newly opened device starts paused, so Sync has to see false here to unpause the next one.
  running_ = false;
}

void SdlAudio::Pull(void* self, Uint8* stream, int bytes) {
  // A frame is two 4-byte floats, so 8192 bytes ask for 1024 frames.
  static_cast<SdlAudio*>(self)->mixer_->Render(reinterpret_cast<float*>(stream),
                                               bytes / static_cast<int>(2 * sizeof(float)));
}

void SdlAudio::Push(Sint32 code) const {
  SDL_Event event{};
  event.type = eventType_;
  event.user.code = code;
  SDL_PushEvent(&event);
}

Uint32 SdlAudio::QuietTimeout(Uint32, void* self) {
  static_cast<SdlAudio*>(self)->Push(kQuiet);
  // Returning 0 makes the timer fire once; quietTimer_ keeps its stale id until Deliver clears it.
  return 0;
}

void SdlAudio::Sync() {
  if (!mixer_) return;
  if (mixer_->AnyPlaying()) {
    if (quietTimer_) SDL_RemoveTimer(std::exchange(quietTimer_, 0));
    if (!device_ && !OpenDevice()) {
      if (!std::exchange(toldFailure_, true))
        std::cerr << "morvask: the sound device went away (" << SDL_GetError() << ")\n";
      return;
    }
    if (!running_) SDL_PauseAudioDevice(device_, 0);
    running_ = true;
    return;
  }
  if (running_) SDL_PauseAudioDevice(device_, 1);
  running_ = false;
  // Sync runs often, so a timer already counting is left alone; otherwise each handler would add
  // another.
  if (device_ && !quietTimer_) quietTimer_ = SDL_AddTimer(kQuietMs, QuietTimeout, this);
}

bool SdlAudio::Owns(const SDL_Event& event) const {
  return eventType_ != 0 && event.type == eventType_;
}

void SdlAudio::Deliver(const SDL_Event& event) {
  if (event.user.code == kEnded && mixer_) mixer_->DeliverEnded();
  if (event.user.code == kQuiet) {
    quietTimer_ = 0;
    // Sound may have started again while the event waited in the queue, and then the device stays
    // open.
    if (!running_) CloseDevice();
  }
}

}  // namespace morvask
