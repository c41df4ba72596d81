// morvask-web-prep: what the web build takes from the desktop's libraries.
//   cp932-table OUT.cpp   glibc's CP932 as tables for the browser's decoder
//   sound IN OUT          a sound file (MIDI included) as the game's mixer
//                         hears it: 44.1 kHz stereo, as OGG/Vorbis (OUT.ogg)
//                         or 16-bit WAV
#include <fcntl.h>
#include <sndfile.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/web/shim/Cp932.h"
#include "platform/SoundSystem.h"
#include "text/Encoding.h"

namespace {

using morvask::web::kFirstTrail;
using morvask::web::kTrails;

// A character only when the bytes give exactly one that is no replacement.
std::optional<char32_t> One(std::string bytes) {
  const std::u32string text = morvask::SjisToUtf32(bytes);
  if (text.size() != 1 || text[0] == U'\uFFFD') return std::nullopt;
  return text[0];
}

int WriteTable(const std::string& path) {
  std::vector<char16_t> single(256, morvask::web::kNoChar);
  std::vector<char16_t> pairs(128 * kTrails, 0);
  for (int b = 0; b < 256; ++b)
    if (auto c = One(std::string(1, static_cast<char>(b)))) single[b] = static_cast<char16_t>(*c);
  for (int lead = 0x80; lead < 0x100; ++lead)
    for (int t = 0; t < kTrails; ++t)
      if (auto c = One({static_cast<char>(lead), static_cast<char>(t + kFirstTrail)})) {
        pairs[(lead - 0x80) * kTrails + t] = static_cast<char16_t>(*c);
        single[lead] = morvask::web::kLead;
      }
  std::ofstream out(path);
  out << "// Made by morvask-web-prep from glibc's CP932.\n"
         "#include \"hosts/web/shim/Cp932.h\"\n\nnamespace morvask::web {\n\n"
         "const char16_t kCp932Single[256] = {";
  for (char16_t c : single) out << int(c) << ",";
  out << "};\nconst char16_t kCp932Double[128][kTrails] = {";
  for (size_t i = 0; i < pairs.size(); ++i)
    out << (i % kTrails == 0 ? "{" : "") << int(pairs[i])
        << (i % kTrails == kTrails - 1 ? "}," : ",");
  out << "};\n\n}  // namespace morvask::web\n";
  return out.good() ? 0 : 1;
}

struct SndfileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

int WriteSound(const std::string& in, const std::string& out) {
  morvask::SoundSystem sound;
  morvask::UniqueFd fd(::open(in.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    std::perror(in.c_str());
    return 1;
  }
  auto source = sound.Decode(std::move(fd));
  const bool ogg = out.size() > 4 && out.substr(out.size() - 4) == ".ogg";
  SF_INFO info{};
  info.samplerate = morvask::kMixRate;
  info.channels = 2;
  info.format = ogg ? SF_FORMAT_OGG | SF_FORMAT_VORBIS : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(out.c_str(), SFM_WRITE, &info));
  if (!file) {
    std::cerr << out << ": " << sf_strerror(nullptr) << "\n";
    return 1;
  }
  double quality = 0.2;  // Vorbis quality (0 to 1): near 64 kbit/s, enough for the small soundfont
  if (ogg) sf_command(file.get(), SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  std::vector<float> block(2 * 4096);
  for (int64_t left = source->Length(); left > 0;) {
    const int frames = static_cast<int>(std::min<int64_t>(left, 4096));
    source->Render(block.data(), frames);
    if (sf_writef_float(file.get(), block.data(), frames) != frames) return 1;
    left -= frames;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 2 && args[0] == "cp932-table") return WriteTable(args[1]);
    if (args.size() == 3 && args[0] == "sound") return WriteSound(args[1], args[2]);
  } catch (const std::exception& e) {
    std::cerr << "morvask-web-prep: " << e.what() << "\n";
    return 1;
  }
  std::cerr << "usage: morvask-web-prep cp932-table OUT.cpp | sound IN OUT.ogg|OUT.wav\n";
  return 2;
}
