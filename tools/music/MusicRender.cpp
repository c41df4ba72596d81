/*
 * Plays a song's events through FluidSynth into interleaved stereo floats, and measures, writes
 * and reads such samples, with libsndfile for the files. RenderSong makes one synthesizer and
 * hands it to Pass, which renders up to each event before sending it. The synthesizer keeps its
 * ringing notes from one call to the next, and both the loop and the tail are built on that.
 * Measure and HeardChords work on finished samples only, so they serve for a file from ReadWav as
 * well as for a fresh render.
 */
#include "tools/music/MusicRender.h"

#include <fluidsynth.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "tools/music/Smf.h"

namespace morvask {
namespace {

struct SettingsDeleter {
  void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct SynthDeleter {
  void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};
struct SndDeleter {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

class Synth {
 public:
  explicit Synth(const std::string& soundfont) {
    // A null handler silences each level, for the whole process and not just this synthesizer; a
    // soundfont that cannot be read is told by the exception below instead.
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
      fluid_set_log_function(level, nullptr, nullptr);
    settings_.reset(new_fluid_settings());
    fluid_settings_setnum(settings_.get(), "synth.sample-rate", kRenderRate);
    fluid_settings_setnum(settings_.get(), "synth.gain", kRenderGain);
    synth_.reset(new_fluid_synth(settings_.get()));
    if (!synth_ || fluid_synth_sfload(synth_.get(), soundfont.c_str(), 1) == FLUID_FAILED)
      throw std::runtime_error("cannot read the soundfont " + soundfont);
  }

  // The low half of the status byte is the channel and the high half the kind: 0x99 is a note-on
  // for channel 9. Kinds not listed here are dropped without a word.
  void Send(const TimedEvent& e) {
    const int ch = e.status & 0x0F;
    switch (e.status & 0xF0) {
      case 0x90:
        fluid_synth_noteon(synth_.get(), ch, e.data1, e.data2);
        break;
      case 0x80:
        fluid_synth_noteoff(synth_.get(), ch, e.data1);
        break;
      case 0xB0:
        fluid_synth_cc(synth_.get(), ch, e.data1, e.data2);
        break;
      case 0xC0:
        fluid_synth_program_change(synth_.get(), ch, e.data1);
        break;
    }
  }

  // Appends frames of sound to out.
  void Render(int64_t frames, std::vector<float>& out) {
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(frames) * 2);
    // Taken after the resize, which may have moved the samples.
    float* p = out.data() + at;
    while (frames > 0) {
      const int n = static_cast<int>(std::min<int64_t>(frames, 4096));
      // Both channels go to the same array, left from offset 0 and right from offset 1, each with
      // a stride of 2, which interleaves them.
      fluid_synth_write_float(synth_.get(), n, p, 0, 2, p, 1, 2);
      p += n * 2;
      frames -= n;
    }
  }

 private:
  // Declared before synth_ and so deleted after it: FluidSynth needs the settings to outlive the
  // synthesizer made from them.
  std::unique_ptr<fluid_settings_t, SettingsDeleter> settings_;
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth_;
};

// Rounds from the start of the song each time, so rounding errors do not add up from event to
// event. A tick at 0.5 seconds is frame 22050.
int64_t FrameOf(const Song& song, int64_t tick) {
  return std::llround(song.Seconds(tick) * kRenderRate);
}

// One pass over the song's events, rendered into out.
void Pass(Synth& synth, const Song& song, const std::vector<TimedEvent>& events,
          std::vector<float>& out) {
  int64_t frame = 0;
  for (const auto& e : events) {
    const int64_t at = FrameOf(song, e.tick);
    // Rendering comes first, so the event is heard from its own frame on. Events must be in time
    // order; those on the same tick render 0 frames between them.
    synth.Render(at - frame, out);
    frame = at;
    synth.Send(e);
  }
  synth.Render(FrameOf(song, song.length) - frame, out);
}

float Peak(const float* p, size_t n) {
  float peak = 0;
  for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(p[i]));
  return peak;
}

// Half of full scale gives about -6 dB. Silence has no logarithm and gets -200, the value Levels
// starts with.
double Db(double x) {
  return x > 0 ? 20 * std::log10(x) : -200;
}

}  // namespace

Audio RenderSong(const Song& song, const std::string& soundfont) {
  Synth synth(soundfont);
  const auto events = SongEvents(song);
  Audio audio;
  if (song.render == Song::Render::kLoop) {
    std::vector<float> first;
    Pass(synth, song, events, first);
    Pass(synth, song, events, audio.samples);
    // The second pass starts where the first one ended; fading its last
    // milliseconds into the first pass's makes its end lead into its start.
    const size_t n = std::min(first.size(), audio.samples.size());
    // At most 1764 frames, or 40 ms, and never more than the song has. Counted in frames and then
    // doubled, it stays even, so the fade starts on a left sample.
    const size_t fade = std::min<size_t>(n / 2, kRenderRate / 25) * 2;
    for (size_t i = 0; i < fade; ++i) {
      const size_t k = n - fade + i;
      // i / 2 gives both samples of a frame the same weight. t reaches 1 on the last frame, which
      // is then wholly the first pass's, the very frame that the second pass's start followed.
      const float t = static_cast<float>(i / 2 + 1) / static_cast<float>(fade / 2);
      audio.samples[k] = audio.samples[k] * (1 - t) + first[k] * t;
    }
    return audio;
  }
  Pass(synth, song, events, audio.samples);
  constexpr int64_t kBlock = kRenderRate / 20;
  // At least 0.1 seconds, tested before each block of 2205 frames, so the tail can overrun by part
  // of a block: 0.12 seconds is 5292 frames and allows three blocks, 6615. It ends early once a
  // block peaks below 1e-4, or -80 dB.
  const int64_t most = std::llround(std::max(song.tailSeconds, 0.1) * kRenderRate);
  for (int64_t tail = 0; tail < most; tail += kBlock) {
    const size_t at = audio.samples.size();
    synth.Render(kBlock, audio.samples);
    if (Peak(audio.samples.data() + at, audio.samples.size() - at) < 1e-4f) break;
  }
  // Fade the last few milliseconds, so a cut tail never clicks.
  const size_t fade = std::min<size_t>(audio.samples.size() / 2, kRenderRate / 50);
  // i counts frames back from the end, so the very last one is multiplied by 0.
  for (size_t i = 0; i < fade; ++i) {
    const float gain = static_cast<float>(i) / static_cast<float>(fade);
    for (int c = 0; c < 2; ++c) audio.samples[audio.samples.size() - 2 * (i + 1) + c] *= gain;
  }
  return audio;
}

Levels Measure(const Audio& audio) {
  Levels levels;
  const auto& s = audio.samples;
  if (s.empty()) return levels;
  double sum = 0;
  for (float x : s) sum += static_cast<double>(x) * x;
  levels.peakDb = Db(Peak(s.data(), s.size()));
  levels.rmsDb = Db(std::sqrt(sum / static_cast<double>(s.size())));
  levels.seconds = audio.Seconds();
  const size_t ch = static_cast<size_t>(audio.channels);
  double inner = 0, seam = 0;
  // Compares each sample with the one before it in the same channel, which lies ch places back.
  for (size_t i = ch; i < s.size(); ++i)
    inner = std::max(inner, static_cast<double>(std::fabs(s[i] - s[i - ch])));
  for (size_t c = 0; c < ch && s.size() >= ch; ++c)
    seam = std::max(seam, static_cast<double>(std::fabs(s[c] - s[s.size() - ch + c])));
  levels.seamRatio = inner > 0 ? seam / inner : 0;
  return levels;
}

std::vector<std::array<double, 12>> HeardChords(const Audio& audio, const Song& song) {
  // Mono at a quarter of the rate is plenty for the notes of five octaves.
  constexpr int kStep = 4;
  const double rate = static_cast<double>(audio.rate) / kStep;
  std::vector<double> mono;
  const size_t ch = static_cast<size_t>(audio.channels);
  for (size_t i = 0; i + ch * kStep <= audio.samples.size(); i += ch * kStep) {
    double sum = 0;
    for (size_t c = 0; c < ch; ++c) sum += audio.samples[i + c];
    mono.push_back(sum / static_cast<double>(ch));
  }
  std::vector<std::array<double, 12>> heard;
  for (const auto& chord : song.chords) {
    // A chord past the end of the sound leaves the range empty and its energies at 0.
    const auto from = static_cast<size_t>(song.Seconds(chord.start) * rate);
    const auto to =
        std::min(mono.size(), static_cast<size_t>(song.Seconds(chord.start + chord.length) * rate));
    std::array<double, 12> energy{};
    for (int key = 36; key < 96; ++key) {  // c2 to b6, by the Goertzel filter
      // Key 69 is the a of 440 Hz and 12 keys double the frequency, so key 57 is 220 Hz.
      const double freq = 440.0 * std::pow(2.0, (key - 69) / 12.0);
      const double k = 2 * std::cos(2 * M_PI * freq / rate);
      double s1 = 0, s2 = 0;
      for (size_t i = from; i < to; ++i) {
        const double s0 = mono[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
      }
      // The filter's squared strength at this frequency, added up over the octaves of a pitch
      // class. It grows with the length of the span, so compare classes within one chord, not
      // between chords.
      energy[key % 12] += s1 * s1 + s2 * s2 - k * s1 * s2;
    }
    heard.push_back(energy);
  }
  return heard;
}

void WriteWav(const Audio& audio, const std::string& path) {
  SF_INFO info{};
  info.samplerate = audio.rate;
  info.channels = audio.channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  std::unique_ptr<SNDFILE, SndDeleter> file(sf_open(path.c_str(), SFM_WRITE, &info));
  if (!file) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
  // Samples beyond full scale are clipped here; the check reports them.
  sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // libsndfile counts frames here, one sample for each channel, not single samples.
  const auto frames =
      static_cast<sf_count_t>(audio.samples.size() / static_cast<size_t>(audio.channels));
  if (sf_writef_float(file.get(), audio.samples.data(), frames) != frames)
    throw std::runtime_error(path + ": " + sf_strerror(file.get()));
}

Audio ReadWav(const std::string& path) {
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndDeleter> file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
  Audio audio;
  audio.rate = info.samplerate;
  audio.channels = info.channels;
  audio.samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  sf_readf_float(file.get(), audio.samples.data(), info.frames);
  return audio;
}

}  // namespace morvask
