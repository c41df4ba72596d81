#pragma once
// Sums the sounds that are playing into one stereo stream. The host's device
// pulls from Render on its own thread; a host without a device (a script's
// virtual clock) moves time on with Advance instead. Every other call comes
// from the window's thread. Each channel keeps its own position, so a stopped
// sound resumes exactly where it stopped.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/SoundSource.h"

namespace morvask {

class AudioMixer {
 public:
  using ChannelId = uint32_t;

  // What a change found the channel doing: playing, or ended at its natural
  // end since the last look (an end is reported once).
  struct Outcome {
    bool wasPlaying = false;
    bool ended = false;
  };

  AudioMixer() = default;
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // A new stopped channel at frame 0. onEnded runs on the window's thread,
  // from DeliverEnded, once for each natural end not taken by a change.
  ChannelId Add(std::unique_ptr<SoundSource> source, std::function<void()> onEnded);
  Outcome Remove(ChannelId id);
  // Starts the channel where it stands; at its end it starts over.
  Outcome Play(ChannelId id);
  Outcome Stop(ChannelId id);

  bool Playing(ChannelId id) const;
  int64_t Position(ChannelId id) const;
  int64_t Length(ChannelId id) const;
  bool AnyPlaying() const;
  // Frames until the first playing channel ends; −1 when none plays.
  int64_t FramesToNextEnd() const;

  // The device's pull: writes frames of the sum and moves the playing
  // channels on. Calls the wake-up hook when one ended.
  void Render(float* out, int frames);
  // Moves the playing channels on without sound (a virtual clock).
  void Advance(int64_t frames);
  // Runs the onEnded of every channel that ended since the last look.
  void DeliverEnded();
  // Called on the device's thread, with the mixer locked, after a channel
  // ended, so the host can wake its window thread to deliver the end. Set it
  // before the device starts.
  void SetWakeUp(std::function<void()> wakeUp);
  // Holds the mixer still, for work on what sources share with one another
  // (the synthesizers' soundfont) while one of them may be rendering.
  std::unique_lock<std::mutex> Hold() { return std::unique_lock(mutex_); }

 private:
  struct Channel {
    std::unique_ptr<SoundSource> source;
    std::function<void()> onEnded;
    int64_t length = 0;
    int64_t position = 0;
    int64_t decodedAt = 0;  // where the source's decoder stands
    bool playing = false;
    bool ended = false;
  };
  static Outcome Take(Channel& c);
  Channel* Find(ChannelId id);
  const Channel* Find(ChannelId id) const;
  bool MixInto(Channel& c, float* out, int frames);

  mutable std::mutex mutex_;
  std::map<ChannelId, Channel> channels_;
  ChannelId nextId_ = 1;
  std::vector<float> scratch_;
  std::function<void()> wakeUp_;
};

}  // namespace morvask
