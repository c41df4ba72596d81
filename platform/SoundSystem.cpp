/*
 * Turns sound files into sources for the mixer and starts its output when first needed. Decode
 * goes by a file's first bytes: MIDI songs are parsed and play through the one shared soundfont,
 * whatever else goes to WaveSource. Device remembers the start function's answer until SetOutput
 * replaces the function.
 */
#include "platform/SoundSystem.h"

#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/MidiSource.h"
#include "platform/WaveSource.h"

namespace morvask {
namespace {

// Larger than any song's events; keeps a huge file from being read whole.
constexpr off_t kLargestMidi = 16 << 20;

// Stops early at the end of the file or on an error, and returns just the bytes it got.
std::string ReadWhole(int fd, off_t size) {
  std::string bytes(static_cast<size_t>(size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace

const char* const kDefaultSoundFont = MORVASK_SOUNDFONT;

SoundSystem::SoundSystem(std::string soundFontPath, std::function<void(const std::string&)> warn)
    : font_(std::make_shared<SoundFont>(std::move(soundFontPath), kMixRate)),
      warn_(std::move(warn)) {
  if (!warn_)
    warn_ = [](const std::string& line) { std::cerr << "morvask: " << line << std::endl; };
}

SoundSystem::~SoundSystem() = default;

void SoundSystem::SetOutput(std::function<bool(AudioMixer&)> start) {
  start_ = std::move(start);
  // Forgets the old answer, so that the next Device() calls the new function.
  running_.reset();
}

AudioMixer* SoundSystem::Device() {
  // A failed start is kept as false and not tried again; without a start function the answer is
  // false too.
  if (!running_) running_ = start_ && start_(mixer_);
  return *running_ ? &mixer_ : nullptr;
}

std::unique_ptr<SoundSource> SoundSystem::Decode(UniqueFd file) {
  char magic[4] = {};
  if (::pread(file.Get(), magic, sizeof magic, 0) == sizeof magic &&
      LooksLikeMidi(std::string_view(magic, sizeof magic))) {
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0 || st.st_size > kLargestMidi)
      throw std::runtime_error("a MIDI file too large to be a song");
    MidiSong song = ParseMidi(ReadWhole(file.Get(), st.st_size));
    try {
      font_->Load();  // the long part, while the mixer goes on
      auto hold = mixer_.Hold();
      return std::make_unique<MidiSource>(std::move(song), *font_);
    } catch (const SoundFontError& e) {
      // Only the first failure is told; each one still reaches the caller.
      if (!std::exchange(toldFont_, true)) warn_(std::string(e.what()) + "; MIDI music is silent");
      throw;
    }
  }
  return std::make_unique<WaveSource>(std::move(file));
}

}  // namespace morvask
