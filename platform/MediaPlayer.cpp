/*
 * Drives one mixer channel and turns the end of a play into at most one queued notification. Open
 * gives a decoded source its channel; Play, Stop and Close act on it and pass the mixer's outcome
 * to Settle, which picks the value for Deliver. The mixer's end callback also calls Deliver, and
 * whichever comes first clears awaitingNotify_, so the other posts nothing.
 */
#include "platform/MediaPlayer.h"

#include <utility>

#include "platform/DataFile.h"
#include "platform/GameError.h"
#include "platform/SoundSystem.h"

namespace morvask {
namespace {

int64_t Milliseconds(int64_t frames) {
  return (frames * 1000 + kMixRate / 2) / kMixRate;
}

}  // namespace

TMediaPlayer::~TMediaPlayer() {
  // Without a queue Deliver posts nothing, so the Close below leaves no new message holding this
  // object's address.
  queue_ = nullptr;  // the window and its queue are going
  Close();
}

bool TMediaPlayer::TakeNotify() {
  return std::exchange(Notify, true);
}

void TMediaPlayer::Deliver(TNotifyValue value) {
  if (!std::exchange(awaitingNotify_, false) || !queue_) return;
  queue_->push_back([this, value] {
    NotifyValue = value;
    if (OnNotify) OnNotify(*this);
  });
}

void TMediaPlayer::Settle(AudioMixer::Outcome outcome, TNotifyValue cutShort) {
  if (outcome.ended)
    Deliver(TNotifyValue::Successful);
  else if (outcome.wasPlaying)
    Deliver(cutShort);
}

void TMediaPlayer::Open() {
  Close();
  TakeNotify();
  AudioMixer* mixer = sound_ ? sound_->Device() : nullptr;
  if (!mixer) ThrowNoSoundDevice();
  UniqueFd file = OpenDataFile(FileName);
  if (!file) ThrowSoundOpenError(FileName);
  std::unique_ptr<SoundSource> source;
  try {
    source = sound_->Decode(std::move(file));
  } catch (const std::exception&) {
    ThrowSoundOpenError(FileName);
  }
  // A throw above leaves mixer_ null, so a failed Open leaves the player closed.
  channel_ = mixer->Add(std::move(source), [this] { Deliver(TNotifyValue::Successful); });
  mixer_ = mixer;
}

void TMediaPlayer::Play() {
  const bool notify = TakeNotify();
  if (!mixer_) ThrowNoMciDevice();
  // The earlier play is settled while awaitingNotify_ still belongs to it; setting the new flag
  // first would let the old play use up the new one's notification.
  Settle(mixer_->Play(channel_), TNotifyValue::Superseded);
  awaitingNotify_ = notify;
}

void TMediaPlayer::Stop() {
  TakeNotify();
  if (!mixer_) ThrowNoMciDevice();
  Settle(mixer_->Stop(channel_), TNotifyValue::Aborted);
}

void TMediaPlayer::Close() {
  TakeNotify();
  if (!mixer_) return;
  Settle(std::exchange(mixer_, nullptr)->Remove(channel_), TNotifyValue::Aborted);
  awaitingNotify_ = false;
}

bool TMediaPlayer::Playing() const {
  return mixer_ && mixer_->Playing(channel_);
}

int64_t TMediaPlayer::Position() const {
  return mixer_ ? Milliseconds(mixer_->Position(channel_)) : 0;
}

int64_t TMediaPlayer::Length() const {
  return mixer_ ? Milliseconds(mixer_->Length(channel_)) : 0;
}

}  // namespace morvask
