// Soundfonts of any bytes, cut down: refused with std::runtime_error, or cut
// into preset tables that cut again the same way come out unchanged, and a
// file that reads to the end of its stated size.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/SoundFontCut.h"
#include "platform/UniqueFd.h"

namespace {

using namespace morvask;

// Which programs to keep, from the first two bytes.
Programs ProgramsFrom(uint8_t melodic, uint8_t drums) {
  Programs keep;
  for (size_t p = 0; p < 128; ++p) {
    if (((p ^ melodic) & 3) == 0) keep.melodic.set(p);
    if (((p ^ drums) & 3) == 0) keep.drums.set(p);
  }
  return keep;
}

void CutTables(std::string_view tables, const Programs& keep) {
  std::string cut;
  try {
    cut = CutPresetTables(tables, keep);
  } catch (const std::runtime_error&) {
    return;
  }
  if (cut.substr(0, 4) != "pdta" || CutPresetTables(std::string_view(cut).substr(4), keep) != cut)
    std::abort();
}

void CutFile(std::string_view bytes, const Programs& keep) {
  const UniqueFd fd(::memfd_create("soundfont", MFD_CLOEXEC));
  if (!fd || ::write(fd.Get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    std::abort();
  const std::string path = "/proc/self/fd/" + std::to_string(fd.Get());
  try {
    const SoundFontCut cut(path, keep);
    std::string whole(static_cast<size_t>(cut.Size()), '\0');
    if (cut.Read(fd.Get(), 0, whole.data(), whole.size()) && whole.substr(0, 4) != "RIFF")
      std::abort();
    char past;
    if (cut.Read(fd.Get(), cut.Size(), &past, 1)) std::abort();
  } catch (const std::runtime_error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const Programs keep = ProgramsFrom(data[0], data[1]);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  CutTables(rest, keep);
  CutFile(rest, keep);
  return 0;
}
