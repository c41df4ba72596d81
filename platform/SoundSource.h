#pragma once
// A decoded sound as the mixer sees it: interleaved stereo float frames at the
// mixer's rate. Only the mixer touches a source once it is handed over, and
// only under its lock, so a source needs no locking of its own.
#include <cstdint>

namespace morvask {

// Every sound is mixed at this rate; the host's device converts if it must.
inline constexpr int kMixRate = 44100;

class SoundSource {
 public:
  virtual ~SoundSource() = default;
  // Frames from the start to the end; at least one.
  virtual int64_t Length() const = 0;
  // Moves the decoder to a frame in 0 … Length().
  virtual void Seek(int64_t frame) = 0;
  // Writes the next frames (left, right, left, …) and moves on; past the end
  // it writes silence.
  virtual void Render(float* out, int frames) = 0;
};

}  // namespace morvask
