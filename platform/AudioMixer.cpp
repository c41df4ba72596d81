/*
 * Keeps each sound as a channel in a map, with one mutex over all shared state because the
 * device's thread and the window's thread both come here. Time passes in Render or Advance, which
 * stop a channel at its length and raise its ended flag. That flag is consumed once: either Take
 * claims it for the caller of Play, Stop or Remove, or DeliverEnded runs the callback.
 */
#include "platform/AudioMixer.h"

#include <algorithm>
#include <utility>

namespace morvask {

// Clearing ended here keeps DeliverEnded from running onEnded for the same end. Needs the mutex
// held.
AudioMixer::Outcome AudioMixer::Take(Channel& c) {
  return {c.playing, std::exchange(c.ended, false)};
}

// Does not lock: callers already hold the mutex, which is not recursive.
AudioMixer::Channel* AudioMixer::Find(ChannelId id) {
  auto it = channels_.find(id);
  return it == channels_.end() ? nullptr : &it->second;
}

const AudioMixer::Channel* AudioMixer::Find(ChannelId id) const {
  auto it = channels_.find(id);
  return it == channels_.end() ? nullptr : &it->second;
}

AudioMixer::ChannelId AudioMixer::Add(std::unique_ptr<SoundSource> source,
                                      std::function<void()> onEnded) {
  Channel c;
  // At least one frame, so an empty source still plays, reaches its end and reports it. Read
  // before source is moved away.
  c.length = std::max<int64_t>(source->Length(), 1);
  c.source = std::move(source);
  c.onEnded = std::move(onEnded);
  std::lock_guard lock(mutex_);
  const ChannelId id = nextId_++;
  channels_.emplace(id, std::move(c));
  return id;
}

AudioMixer::Outcome AudioMixer::Remove(ChannelId id) {
  // Under the lock: a synthesizer lets go of the shared soundfont as it goes.
  std::lock_guard lock(mutex_);
  auto it = channels_.find(id);
  if (it == channels_.end()) return {};
  const Outcome outcome = Take(it->second);
  channels_.erase(it);
  return outcome;
}

AudioMixer::Outcome AudioMixer::Play(ChannelId id) {
  std::lock_guard lock(mutex_);
  Channel* c = Find(id);
  if (!c) return {};
  const Outcome outcome = Take(*c);
  // Only position is rewound; MixInto seeks the source when decodedAt differs from it.
  if (c->position >= c->length) c->position = 0;
  c->playing = true;
  return outcome;
}

AudioMixer::Outcome AudioMixer::Stop(ChannelId id) {
  std::lock_guard lock(mutex_);
  Channel* c = Find(id);
  if (!c) return {};
  const Outcome outcome = Take(*c);
  c->playing = false;
  return outcome;
}

bool AudioMixer::Playing(ChannelId id) const {
  std::lock_guard lock(mutex_);
  const Channel* c = Find(id);
  return c && c->playing;
}

int64_t AudioMixer::Position(ChannelId id) const {
  std::lock_guard lock(mutex_);
  const Channel* c = Find(id);
  return c ? c->position : 0;
}

int64_t AudioMixer::Length(ChannelId id) const {
  std::lock_guard lock(mutex_);
  const Channel* c = Find(id);
  return c ? c->length : 0;
}

bool AudioMixer::AnyPlaying() const {
  std::lock_guard lock(mutex_);
  return std::any_of(channels_.begin(), channels_.end(),
                     [](const auto& entry) { return entry.second.playing; });
}

int64_t AudioMixer::FramesToNextEnd() const {
  std::lock_guard lock(mutex_);
  int64_t next = -1;
  for (const auto& [id, c] : channels_)
    if (c.playing && (next < 0 || c.length - c.position < next)) next = c.length - c.position;
  return next;
}

// Adds the channel's next frames into out; true when it reached its end.
bool AudioMixer::MixInto(Channel& c, float* out, int frames) {
  // With 1000 frames asked and 300 left, n is 300 and 600 samples are added, two per frame; the
  // rest of out stays as it was.
  const int n = static_cast<int>(std::min<int64_t>(frames, c.length - c.position));
  if (c.decodedAt != c.position) c.source->Seek(c.position);
  c.source->Render(scratch_.data(), n);
  for (int i = 0; i < 2 * n; ++i) out[i] += scratch_[i];
  c.position += n;
  c.decodedAt = c.position;
  return c.position >= c.length;
}

void AudioMixer::Render(float* out, int frames) {
  std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
  std::lock_guard lock(mutex_);
  bool anyEnded = false;
  if (scratch_.size() < 2 * static_cast<size_t>(frames)) scratch_.resize(2 * frames);
  for (auto& [id, c] : channels_) {
    if (!c.playing || !MixInto(c, out, frames)) continue;
    c.playing = false;
    c.ended = true;
    anyEnded = true;
  }
  // Two sounds together may pass full scale; clip rather than wrap.
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  if (anyEnded && wakeUp_) wakeUp_();
}

void AudioMixer::Advance(int64_t frames) {
  std::lock_guard lock(mutex_);
  for (auto& [id, c] : channels_) {
    if (!c.playing) continue;
    c.position = std::min(c.position + frames, c.length);
    if (c.position < c.length) continue;
    c.playing = false;
    c.ended = true;
  }
}

void AudioMixer::DeliverEnded() {
  // Callbacks are copied out and run after the lock is released: one that calls back into the
  // mixer would otherwise deadlock, and one that removes its channel would destroy itself while
  // running.
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, c] : channels_)
      if (std::exchange(c.ended, false) && c.onEnded) due.push_back(c.onEnded);
  }
  for (auto& onEnded : due) onEnded();
}

void AudioMixer::SetWakeUp(std::function<void()> wakeUp) {
  std::lock_guard lock(mutex_);
  wakeUp_ = std::move(wakeUp);
}

}  // namespace morvask
