#include "platform/MediaPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/ErrorTexts.h"
#include "platform/SoundSystem.h"
#include "tests/SoundFiles.h"
#include "tests/TestUtil.h"
#include "text/TextError.h"

namespace morvask {
namespace {

namespace fs = std::filesystem;
using test::MidiWriter;

// Players over a sound system on a virtual clock, in a data folder of small
// sounds; notifications are recorded as the window would run them.
class MediaPlayerTest : public ::testing::Test {
 protected:
  MediaPlayerTest() : cwd_(fs::current_path()) {
    fs::current_path(dir_.Path());
    test::WriteWav("tone.wav", 1000);
    test::WriteWav("short.wav", 100, 22050, 2);
    dir_.Write("song.mid", MidiWriter()
                               .Program(0, 0, 0)
                               .NoteOn(0, 0, 60)
                               .Tempo(480, 250000)  // the second beat twice as fast
                               .NoteOff(480, 0, 60)
                               .Bytes());
    dir_.Write("broken.wav", "RIFF nothing");
    sound_.SetOutput([](AudioMixer&) { return true; });
    for (TMediaPlayer* p : {&a_, &b_}) {
      p->Attach(&sound_, &queue_);
      p->OnNotify = [this](TMediaPlayer& sender) {
        heard_.push_back({&sender, sender.NotifyValue});
      };
    }
  }
  ~MediaPlayerTest() override { fs::current_path(cwd_); }

  void Open(TMediaPlayer& p, const std::string& file) {
    p.FileName = file;
    p.Open();
  }
  // Moves the clock on, as the script runner does.
  void Wait(int64_t ms) {
    const int64_t before = now_ * kMixRate / 1000;
    now_ += ms;
    sound_.Mixer().Advance(now_ * kMixRate / 1000 - before);
    sound_.Mixer().DeliverEnded();
  }
  // Runs the posted messages; returns what they delivered, in order.
  std::vector<std::pair<TMediaPlayer*, TNotifyValue>> Run() {
    heard_.clear();
    while (!queue_.empty()) {
      auto m = std::move(queue_.front());
      queue_.pop_front();
      m();
    }
    return heard_;
  }

  fs::path cwd_;
  int64_t now_ = 0;
  test::TempDir dir_;
  SoundSystem sound_;
  MessageQueue queue_;
  TMediaPlayer a_{"a"}, b_{"b"};
  std::vector<std::pair<TMediaPlayer*, TNotifyValue>> heard_;
};

using Heard = std::vector<std::pair<TMediaPlayer*, TNotifyValue>>;
constexpr auto kDone = TNotifyValue::Successful;
constexpr auto kAborted = TNotifyValue::Aborted;
constexpr auto kSuperseded = TNotifyValue::Superseded;

TEST_F(MediaPlayerTest, StopKeepsThePositionAndPlayResumesThere) {
  Open(a_, "tone.wav");
  EXPECT_EQ(a_.Length(), 1000);
  a_.Play();
  Wait(300);
  a_.Notify = false;
  a_.Stop();
  Wait(500);
  EXPECT_FALSE(a_.Playing());
  EXPECT_EQ(a_.Position(), 300);
  // Notify off concerned the stop only: the cut-short play still reports.
  EXPECT_EQ(Run(), (Heard{{&a_, kAborted}}));
  a_.Play();
  Wait(200);
  EXPECT_EQ(a_.Position(), 500);
}

TEST_F(MediaPlayerTest, APlayAtTheEndRewindsAndEachPlayNotifiesOnce) {
  Open(a_, "tone.wav");
  a_.Play();
  Wait(999);
  EXPECT_EQ(Run(), Heard{});
  Wait(1);
  EXPECT_FALSE(a_.Playing());
  EXPECT_EQ(a_.Position(), 1000);
  EXPECT_EQ(Run(), (Heard{{&a_, kDone}}));
  a_.Play();
  EXPECT_EQ(a_.Position(), 0);
  a_.Play();  // again while playing: the first play is superseded, the sound goes on
  Wait(100);
  EXPECT_EQ(a_.Position(), 100);
  a_.Stop();
  EXPECT_EQ(Run(), (Heard{{&a_, kSuperseded}, {&a_, kAborted}}));
  a_.Notify = false;
  a_.Play();  // without notification: its end says nothing
  Wait(2000);
  EXPECT_EQ(Run(), Heard{});
}

TEST_F(MediaPlayerTest, AnEndThatCameFirstIsReportedBeforeWhatFollows) {
  Open(a_, "tone.wav");
  Open(b_, "song.mid");
  a_.Play();
  b_.Play();
  sound_.Mixer().Advance(kMixRate + 100);  // both past their ends, not yet delivered
  a_.Play();
  b_.Close();
  Wait(10);
  EXPECT_EQ(Run(), (Heard{{&a_, kDone}, {&b_, kDone}}));
  EXPECT_EQ(a_.Position(), 10);
}

TEST_F(MediaPlayerTest, ClosingCutsThePlayShortAndLeavesAPlayerThatRefusesCommands) {
  Open(a_, "tone.wav");
  a_.Play();
  Open(a_, "short.wav");  // opening closes first
  EXPECT_EQ(a_.Length(), 100);
  EXPECT_FALSE(a_.Playing());
  a_.Close();
  EXPECT_EQ(Run(), (Heard{{&a_, kAborted}}));
  for (auto command : {&TMediaPlayer::Play, &TMediaPlayer::Stop}) {
    try {
      (a_.*command)();
      ADD_FAILURE() << "a closed player obeyed";
    } catch (const GameError& e) {
      EXPECT_EQ(e.Message(), texts::kNoMciDevice);
    }
  }
}

TEST_F(MediaPlayerTest, FilesThatCannotBeOpenedLeaveThePlayerClosed) {
  // An OGG cut inside its headers: refused, and nothing of it leaks.
  test::WriteOgg("tone.ogg", 500);
  std::string ogg;
  std::getline(std::ifstream("tone.ogg"), ogg, '\0');
  dir_.Write("cut.ogg", ogg.substr(0, 100));
  Open(a_, "tone.ogg");
  EXPECT_TRUE(a_.IsOpen());
  for (const char* name : {"missing.wav", "broken.wav", "../tone.wav", "", "cut.ogg"}) {
    a_.FileName = name;
    EXPECT_THROW(a_.Open(), GameError) << name;
    EXPECT_FALSE(a_.IsOpen()) << name;
  }
  SoundSystem silent;  // a machine without a sound device
  b_.Attach(&silent, &queue_);
  b_.FileName = "tone.wav";
  EXPECT_THROW(b_.Open(), GameError);
  EXPECT_FALSE(b_.IsOpen());
}

// A soundfont that cannot be used leaves MIDI music silent and says so in
// one line of its own, once; nothing of the library's reaches stderr.
TEST_F(MediaPlayerTest, AnUnusableSoundfontIsOneLineOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows plays its songs rendered beforehand, with no synthesizer to load";
#endif
  dir_.Write("garbage.sf2", std::string(4096, 'x'));
  dir_.Write("dls.sf2", "RIFF\x10\0\0\0DLS vers");
  const struct {
    const char* file;
    std::string said;
  } cases[] = {
      {"missing.sf2", "cannot read the soundfont missing.sf2 (No such file or directory)"},
      {".", "cannot read the soundfont . (Is a directory)"},
      {"garbage.sf2", "the soundfont garbage.sf2 is no SoundFont 2 file"},
      {"dls.sf2", "the soundfont dls.sf2 is no SoundFont 2 file"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> said;
    SoundSystem sound(c.file, [&](const std::string& line) { said.push_back(line); });
    sound.SetOutput([](AudioMixer&) { return true; });
    a_.Attach(&sound, &queue_);
    for (int i = 0; i < 2; ++i) EXPECT_THROW(Open(a_, "song.mid"), GameError) << c.file;
    Open(a_, "tone.wav");  // other sounds play on
    a_.Close();
    EXPECT_EQ(said, std::vector<std::string>{c.said + "; MIDI music is silent"});
  }
}

TEST_F(MediaPlayerTest, AMidiSongEndsWithItsLastEventAndSounds) {
  Open(a_, "song.mid");
  EXPECT_EQ(a_.Length(), 750);  // half a second, then a quarter at double speed
  a_.Play();
  std::vector<float> out(2 * 4410);
  sound_.Mixer().Render(out.data(), 4410);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::abs(v));
  EXPECT_GT(peak, 0.01f);
  EXPECT_EQ(a_.Position(), 100);
}

TEST_F(MediaPlayerTest, AResumedSoundContinuesSampleForSample) {
  Open(a_, "short.wav");  // 22.05 kHz stereo, brought to the mixer's rate
  Open(b_, "short.wav");
  auto render = [&](int frames) {
    std::vector<float> out(2 * frames);
    sound_.Mixer().Render(out.data(), frames);
    return out;
  };
  a_.Play();
  std::vector<float> whole = render(3000);
  a_.Stop();
  b_.Play();
  std::vector<float> first = render(1000);
  b_.Stop();
  render(500);  // time passes while it is stopped
  b_.Play();
  std::vector<float> rest = render(2000);
  first.insert(first.end(), rest.begin(), rest.end());
  EXPECT_EQ(first, whole);
}

}  // namespace
}  // namespace morvask
