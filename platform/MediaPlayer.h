#pragma once
// A hidden media player control: one sound file, opened, played, stopped,
// with a notification when a play ends. Notifications are window messages:
// they are posted to the window's queue and run after the handler that
// caused them. The sound itself goes through the program's mixer.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/AudioMixer.h"
#include "text/TextList.h"

namespace morvask {

class SoundSystem;

// Messages posted to a window, run after the handler that posted them.
using MessageQueue = std::deque<std::function<void()>>;

enum class TNotifyValue { Successful, Superseded, Aborted, Failure };

class TMediaPlayer {
 public:
  explicit TMediaPlayer(std::string name) : Name(std::move(name)) {}
  ~TMediaPlayer();
  TMediaPlayer(const TMediaPlayer&) = delete;
  TMediaPlayer& operator=(const TMediaPlayer&) = delete;

  // The window's sound (null: the machine has none) and its message queue.
  void Attach(SoundSystem* sound, MessageQueue* queue) {
    sound_ = sound;
    queue_ = queue;
  }

  std::string Name;
  Bytes FileName;  // a file in the data folder (the current directory)
  bool Enabled = false;
  // One-shot: whether the next command notifies; back on after each command.
  bool Notify = true;
  // The value of the notification being delivered.
  TNotifyValue NotifyValue = TNotifyValue::Successful;
  std::function<void(TMediaPlayer& sender)> OnNotify;

  // Closes the player if it is open, then opens FileName. Raises the media
  // error when the file cannot be opened or there is no sound device.
  void Open();
  // Plays from the position (rewound first when it is at the end) without
  // waiting. Unless Notify was off, one notification follows: successful at
  // the end, aborted when a stop or close cuts the play short, superseded
  // when another play does. Raises "MCI デバイスがありません" when not open.
  void Play();
  // Stops where the sound stands, so the next play resumes there. Raises
  // "MCI デバイスがありません" when not open.
  void Stop();
  // Closes the file; a play it cuts short notifies aborted.
  void Close();

  bool IsOpen() const { return mixer_ != nullptr; }
  bool Playing() const;
  // Milliseconds from the start of the sound.
  int64_t Position() const;
  int64_t Length() const;

 private:
  bool TakeNotify();
  // Delivers what a change found: an end that came first, or the cut-short
  // value for a play that was still sounding.
  void Settle(AudioMixer::Outcome outcome, TNotifyValue cutShort);
  void Deliver(TNotifyValue value);

  SoundSystem* sound_ = nullptr;
  MessageQueue* queue_ = nullptr;
  AudioMixer* mixer_ = nullptr;  // set while open
  AudioMixer::ChannelId channel_ = 0;
  bool awaitingNotify_ = false;  // the last play still owes its notification
};

}  // namespace morvask
