/*
 * Decodes a sound file with libsndfile and hands it out as stereo at the wanted rate. When the
 * rates match, Render copies decoded blocks straight to the output; otherwise libsamplerate pulls
 * blocks through Feed. Both ways go through ReadStereo, which overwrites raw_ and stereo_ on each
 * call.
 */
#include "platform/WaveSource.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/VorbisHeaders.h"

namespace morvask {
namespace {

constexpr long kBlock = 4096;  // file frames decoded at a time

}  // namespace

WaveSource::WaveSource(UniqueFd file, int rate) {
  // This check reads with pread, so the descriptor still stands at its start for libsndfile.
  if (BrokenVorbisHeaders(file.Get()))
    throw std::runtime_error("not a sound file: broken OGG headers");
  SNDFILE* f = sf_open_fd(file.Get(), SFM_READ, &info_, SF_FALSE);
  if (!f) throw std::runtime_error(std::string("not a sound file: ") + sf_strerror(nullptr));
  file_.reset(f);
  // libsndfile does not own the descriptor; keep it open as long as the file.
  fd_ = std::move(file);
  if (info_.frames <= 0 || info_.samplerate <= 0 || info_.channels <= 0)
    throw std::runtime_error("a sound file with no frames");
  ratio_ = static_cast<double>(rate) / info_.samplerate;
  // Length counts output frames: 22050 file frames at 22050 Hz become 44100 at a rate of 44100.
  // Rounding never brings it below one.
  length_ = std::max<int64_t>(1, std::llround(static_cast<double>(info_.frames) * ratio_));
  if (info_.samplerate != rate) {
    int error = 0;
    // The resampler keeps this pointer for Feed, so the object must stay at its address.
    resampler_.reset(src_callback_new(Feed, SRC_SINC_FASTEST, 2, &error, this));
    if (!resampler_) throw std::runtime_error(src_strerror(error));
  }
}

long WaveSource::ReadStereo(long frames) {
  const int channels = info_.channels;
  raw_.resize(static_cast<size_t>(frames) * channels);
  stereo_.resize(static_cast<size_t>(frames) * 2);
  const long got = static_cast<long>(sf_readf_float(file_.get(), raw_.data(), frames));
  for (long i = 0; i < got; ++i) {
    const float* in = &raw_[static_cast<size_t>(i) * channels];
    // Mono to both sides; of more channels the front pair.
    stereo_[2 * i] = in[0];
    stereo_[2 * i + 1] = in[channels > 1 ? 1 : 0];
  }
  return got;
}

// A count of 0 tells libsamplerate that the input has ended.
long WaveSource::Feed(void* self, float** data) {
  auto* source = static_cast<WaveSource*>(self);
  const long got = source->ReadStereo(kBlock);
  *data = source->stereo_.data();
  return got;
}

void WaveSource::Seek(int64_t frame) {
  // Output frames go back to file frames: with a ratio of 2, frame 1000 is file frame 500.
  const auto at = static_cast<sf_count_t>(std::llround(static_cast<double>(frame) / ratio_));
  sf_seek(file_.get(), std::clamp<sf_count_t>(at, 0, info_.frames), SEEK_SET);
  // Drops the input the resampler still holds from before the jump.
  if (resampler_) src_reset(resampler_.get());
}

void WaveSource::Render(float* out, int frames) {
  long done = 0;
  if (resampler_) {
    done = src_callback_read(resampler_.get(), ratio_, frames, out);
    // A negative count would make the fill below start before the buffer.
    done = std::max(done, 0L);
  } else {
    while (done < frames) {
      const long got = ReadStereo(std::min<long>(frames - done, kBlock));
      if (got <= 0) break;
      std::copy_n(stereo_.begin(), 2 * got, out + 2 * done);
      done += got;
    }
  }
  // Whatever the file could not supply, past its end or after a failed read, is silence.
  std::fill(out + 2 * done, out + 2 * static_cast<long>(frames), 0.0f);
}

}  // namespace morvask
