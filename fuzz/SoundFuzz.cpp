// Sound files of any bytes, as the players decode them through libsndfile
// and libsamplerate: refused with std::runtime_error, or rendered and sought
// without a memory error, undefined behaviour, a leak or a hang. Whatever a
// file claims, the target renders at most a second of it from two places.
//
// The page's note of a sound on its way is read from the same bytes.
//
// Input: a byte choosing the mixer's rate, then the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/LateSource.h"
#include "platform/WaveSource.h"

namespace {

constexpr int kRates[] = {morvask::kMixRate, 48000, 22050, 8000};
constexpr int kFrames = 4096;

void Require(bool condition) {
  if (!condition) std::abort();
}

void RenderSome(morvask::SoundSource& source, std::vector<float>& out, int blocks) {
  for (int i = 0; i < blocks; ++i) source.Render(out.data(), kFrames);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvask;
  if (size == 0) return 0;
  const int rate = kRates[data[0] % std::size(kRates)];
  // A file without a name, as the players get a descriptor.
  UniqueFd fd(::memfd_create("sound", MFD_CLOEXEC));
  Require(static_cast<bool>(fd));
  Require(::write(fd.Get(), data + 1, size - 1) == static_cast<ssize_t>(size - 1));
  if (const auto note = ReadLateSoundNote(fd.Get())) Require(note->frames > 0);
  try {
    WaveSource source(std::move(fd), rate);
    Require(source.Length() >= 1);
    std::vector<float> out(2 * kFrames);
    RenderSome(source, out, 5);
    source.Seek(source.Length() / 2);
    RenderSome(source, out, 5);
    source.Seek(source.Length());
    RenderSome(source, out, 1);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
