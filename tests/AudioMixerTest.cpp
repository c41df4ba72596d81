/*
 * Runs AudioMixer with no sound device: the tests pull frames with Render or move the clock with
 * Advance, then check samples, positions and reported ends. Left turns Ramp's samples back into
 * frame numbers, so a sum such as 4 + 1 shows which frame of each channel was mixed.
 */
#include "platform/AudioMixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvask {
namespace {

// A sound whose frame n holds the value n + 1 on both sides, so every sample
// tells where in the sound it came from.
class Ramp : public SoundSource {
 public:
  // The mixer takes over the Ramp, so seeks are counted in a variable the test keeps.
  explicit Ramp(int64_t length, int* seeks = nullptr) : length_(length), seeks_(seeks) {}
  int64_t Length() const override { return length_; }
  void Seek(int64_t frame) override {
    at_ = frame;
    if (seeks_) ++*seeks_;
  }
  void Render(float* out, int frames) override {
    // Past the end the position still moves on, but the samples are 0.
    for (int i = 0; i < frames; ++i, ++at_)
      out[2 * i] = out[2 * i + 1] = at_ < length_ ? static_cast<float>(at_ + 1) / 1024 : 0;
  }

 private:
  int64_t length_, at_ = 0;
  int* seeks_;
};

std::vector<float> Left(AudioMixer& mixer, int frames) {
  std::vector<float> out(2 * frames);
  mixer.Render(out.data(), frames);
  std::vector<float> left;
  // 1024 is a power of two, so scaling down and up again is exact and the floats can be compared
  // for equality.
  for (int i = 0; i < frames; ++i) left.push_back(out[2 * i] * 1024);
  return left;
}

TEST(AudioMixerTest, PlayingChannelsAreSummedAndAStoppedOneResumesWhereItStood) {
  AudioMixer mixer;
  auto a = mixer.Add(std::make_unique<Ramp>(100), nullptr);
  auto b = mixer.Add(std::make_unique<Ramp>(100), nullptr);
  EXPECT_FALSE(mixer.AnyPlaying());
  EXPECT_EQ(Left(mixer, 2), (std::vector<float>{0, 0}));  // nothing plays: silence
  mixer.Play(a);
  EXPECT_EQ(Left(mixer, 3), (std::vector<float>{1, 2, 3}));
  mixer.Play(b);
  // The first channel goes on at its fourth frame while the second starts at its first.
  EXPECT_EQ(Left(mixer, 2), (std::vector<float>{4 + 1, 5 + 2}));
  EXPECT_TRUE(mixer.Stop(a).wasPlaying);
  EXPECT_EQ(mixer.Position(a), 5);
  EXPECT_EQ(Left(mixer, 1), (std::vector<float>{3}));
  mixer.Play(a);
  // The first channel stood at 5 while the second played alone, so it goes on with 6.
  EXPECT_EQ(Left(mixer, 1), (std::vector<float>{6 + 4}));
}

TEST(AudioMixerTest, AnEndIsReportedOnceAndPlayingAtTheEndStartsOver) {
  AudioMixer mixer;
  int ends = 0, wakes = 0;
  mixer.SetWakeUp([&] { ++wakes; });
  auto c = mixer.Add(std::make_unique<Ramp>(3), [&] { ++ends; });
  mixer.Play(c);
  EXPECT_EQ(mixer.FramesToNextEnd(), 3);
  EXPECT_EQ(Left(mixer, 5), (std::vector<float>{1, 2, 3, 0, 0}));
  EXPECT_FALSE(mixer.Playing(c));
  EXPECT_EQ(mixer.Position(c), 3);
  // Reaching the end only wakes the host; the channel's own callback waits for DeliverEnded.
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(mixer.FramesToNextEnd(), -1);
  mixer.DeliverEnded();
  mixer.DeliverEnded();
  EXPECT_EQ(ends, 1);

  // An end not yet delivered goes to whoever changes the channel next.
  const auto outcome = mixer.Play(c);
  EXPECT_EQ(Left(mixer, 2), (std::vector<float>{1, 2}));
  // The earlier end was already delivered, so Play has none to hand over.
  EXPECT_FALSE(outcome.ended);
  // Two of three frames were heard, so ten more run past the end.
  mixer.Advance(10);
  const auto stopped = mixer.Stop(c);
  // Stop takes the pending end with it, which is why the delivery below leaves the count at 1.
  EXPECT_TRUE(stopped.ended);
  EXPECT_FALSE(stopped.wasPlaying);
  mixer.DeliverEnded();
  EXPECT_EQ(ends, 1);
}

TEST(AudioMixerTest, AVirtualClockMovesPositionsAndTheDecoderCatchesUpWhenHeard) {
  AudioMixer mixer;
  int seeks = 0;
  auto c = mixer.Add(std::make_unique<Ramp>(1000, &seeks), nullptr);
  mixer.Play(c);
  // Advance moves the position without touching the decoder; the seek to 400 comes with the next
  // Render.
  mixer.Advance(400);
  EXPECT_EQ(mixer.Position(c), 400);
  EXPECT_EQ(mixer.FramesToNextEnd(), 600);
  EXPECT_EQ(Left(mixer, 2), (std::vector<float>{401, 402}));
  EXPECT_EQ(seeks, 1);
  EXPECT_EQ(Left(mixer, 1), (std::vector<float>{403}));
  EXPECT_EQ(seeks, 1);  // heard without a jump: no seek
  mixer.Advance(5000);
  // The position stops at the length: 403 + 5000 becomes 1000.
  EXPECT_EQ(mixer.Position(c), 1000);
  EXPECT_FALSE(mixer.Playing(c));
}

TEST(AudioMixerTest, RemovingReportsWhatTheChannelWasDoing) {
  AudioMixer mixer;
  auto c = mixer.Add(std::make_unique<Ramp>(10), nullptr);
  mixer.Play(c);
  EXPECT_TRUE(mixer.Remove(c).wasPlaying);
  // Removing a channel that is already gone is allowed and reports nothing playing.
  EXPECT_FALSE(mixer.Remove(c).wasPlaying);
  EXPECT_FALSE(mixer.AnyPlaying());
  EXPECT_EQ(Left(mixer, 1), (std::vector<float>{0}));
}

}  // namespace
}  // namespace morvask
