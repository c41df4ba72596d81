// The mixer's cost per second of sound, for one MIDI and one WAV player, as
// a share of one core; and the time the soundfont takes to load.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/MidiFile.h"
#include "platform/MidiSource.h"
#include "platform/SoundSystem.h"
#include "platform/WaveSource.h"

namespace morvask {
namespace {

constexpr int kPeriod = 1024;  // frames the SDL host pulls at a time

std::string Big(uint32_t v, int n) {
  std::string out;
  for (int i = n - 1; i >= 0; --i) out += static_cast<char>(v >> (8 * i) & 0xFF);
  return out;
}

// Eight bars of a busy tune: a melody, chords on a second channel, a bass
// line and drums, about as much as game music plays at once.
std::string BusySong() {
  std::string track;
  auto event = [&](uint32_t delta, std::initializer_list<int> bytes) {
    track += static_cast<char>(delta >> 7 ? 0x80 | (delta >> 7) : delta & 0x7F);
    if (delta >> 7) track += static_cast<char>(delta & 0x7F);
    for (int b : bytes) track += static_cast<char>(b);
  };
  event(0, {0xC0, 0});   // piano
  event(0, {0xC1, 48});  // strings
  event(0, {0xC2, 33});  // bass
  const int chord[] = {60, 64, 67};
  for (int beat = 0; beat < 32; ++beat) {
    const int root = 48 + (beat / 4 % 4) * 2;
    event(0, {0x90, 72 + beat % 8, 100});
    for (int c : chord) event(0, {0x91, c + root - 48, 70});
    event(0, {0x92, root - 12, 90});
    event(0, {0x99, beat % 2 ? 38 : 36, 100});
    event(0, {0x99, 42, 80});
    event(240, {0x80, 72 + beat % 8, 0});
    event(0, {0x90, 74 + beat % 8, 100});
    event(240, {0x80, 74 + beat % 8, 0});
    for (int c : chord) event(0, {0x81, c + root - 48, 0});
    event(0, {0x82, root - 12, 0});
  }
  track += std::string("\x00\xFF\x2F\x00", 4);
  return "MThd" + Big(6, 4) + Big(0, 2) + Big(1, 2) + Big(480, 2) + "MTrk" +
         Big(static_cast<uint32_t>(track.size()), 4) + track;
}

// A WAV of music-like noise: 16-bit stereo at the given rate.
UniqueFd WavFile(int rate, int seconds) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("morvask-bench-" + std::to_string(::getpid()) + ".wav");
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<float> samples(static_cast<size_t>(rate) * 2);
  for (int s = 0; s < seconds; ++s) {
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = 0.3f * std::sin(0.01f * static_cast<float>(i) * (1 + s));
    sf_writef_float(f, samples.data(), rate);
  }
  sf_close(f);
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  std::filesystem::remove(path);
  return fd;
}

// Mixes one second of sound per iteration, period by period, from one
// playing channel that loops.
void MixSeconds(benchmark::State& state, AudioMixer& mixer, AudioMixer::ChannelId channel) {
  std::vector<float> out(2 * kPeriod);
  mixer.Play(channel);
  for (auto _ : state) {
    for (int done = 0; done < kMixRate; done += kPeriod) {
      mixer.Render(out.data(), kPeriod);
      if (!mixer.Playing(channel)) mixer.Play(channel);
    }
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_MixMidiSecond(benchmark::State& state) {
  auto font = std::make_shared<SoundFont>(kDefaultSoundFont, kMixRate);
  AudioMixer mixer;
  auto channel = mixer.Add(std::make_unique<MidiSource>(ParseMidi(BusySong()), *font), nullptr);
  MixSeconds(state, mixer, channel);
}
BENCHMARK(BM_MixMidiSecond)->Unit(benchmark::kMillisecond);

void BM_MixWavSecond(benchmark::State& state) {
  AudioMixer mixer;
  auto channel = mixer.Add(std::make_unique<WaveSource>(WavFile(state.range(0), 10)), nullptr);
  MixSeconds(state, mixer, channel);
}
BENCHMARK(BM_MixWavSecond)->Arg(44100)->Arg(22050)->Unit(benchmark::kMillisecond);

void BM_SoundFontLoad(benchmark::State& state) {
  for (auto _ : state) {
    auto font = std::make_shared<SoundFont>(kDefaultSoundFont, kMixRate);
    font->Load();
  }
}
BENCHMARK(BM_SoundFontLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvask
