#pragma once
// A sampled sound (WAV, OGG/Vorbis, FLAC …) decoded as the mixer asks for it
// and brought to the mixer's rate and to stereo. Only the header is read when
// it opens, so a long piece of music costs neither time nor memory up front.
#include <sndfile.h>
#include <samplerate.h>

#include <memory>
#include <vector>

#include "platform/SoundSource.h"
#include "platform/UniqueFd.h"

namespace morvask {

class WaveSource : public SoundSource {
 public:
  // Raises std::runtime_error when the file is no sound this can read or has
  // no frames.
  explicit WaveSource(UniqueFd file, int rate = kMixRate);
  int64_t Length() const override { return length_; }
  void Seek(int64_t frame) override;
  void Render(float* out, int frames) override;

 private:
  struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
  };
  struct ResamplerDeleter {
    void operator()(SRC_STATE* s) const { src_delete(s); }
  };
  // Up to frames of the file as stereo into stereo_; the count read.
  long ReadStereo(long frames);
  static long Feed(void* self, float** data);

  UniqueFd fd_;
  std::unique_ptr<SNDFILE, SndfileCloser> file_;
  std::unique_ptr<SRC_STATE, ResamplerDeleter> resampler_;  // only when the rates differ
  SF_INFO info_{};
  double ratio_ = 1;  // output frames per file frame
  int64_t length_ = 0;
  std::vector<float> raw_, stereo_;
};

}  // namespace morvask
