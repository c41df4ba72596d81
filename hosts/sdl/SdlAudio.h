#pragma once
// The sound card. SDL pulls the mixer's samples on its own thread while
// something plays. The device opens with the first sound the game opens, is
// paused as soon as nothing plays and closed after a few quiet seconds, so
// an idle game does no audio work at all.
#include <SDL.h>

#include "platform/SoundSystem.h"

namespace morvask {

class SdlAudio {
 public:
  // Becomes sound's output.
  explicit SdlAudio(SoundSystem& sound);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // After each handler: runs the device while the mixer plays, else pauses it.
  void Sync();
  // Events the audio side sends the window's thread.
  bool Owns(const SDL_Event& event) const;
  // Handles one: delivers the ends of sounds, or closes a device left quiet.
  void Deliver(const SDL_Event& event);

 private:
  bool Start(AudioMixer& mixer);
  bool OpenDevice();
  void CloseDevice();
  void Push(Sint32 code) const;
  static void Pull(void* self, Uint8* stream, int bytes);
  static Uint32 QuietTimeout(Uint32 interval, void* self);

  AudioMixer* mixer_ = nullptr;
  SDL_AudioDeviceID device_ = 0;
  Uint32 eventType_ = 0;
  bool running_ = false;
  SDL_TimerID quietTimer_ = 0;
  bool toldFailure_ = false;
};

}  // namespace morvask
