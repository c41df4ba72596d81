// morvask-web-prep: what the web build and the Windows package take from the
// desktop's libraries.
//   cp932-table OUT.cpp   glibc's CP932 as tables for the browser's decoder
//   cp932-encode OUT.cpp  glibc's CP932 for each character it can write, for
//                         the Windows build's encoder
//   sound IN OUT          a sound file (MIDI included) as the game's mixer
//                         hears it: 44.1 kHz stereo, as OGG/Vorbis (OUT.ogg),
//                         16-bit FLAC (OUT.flac) or 16-bit WAV
//   frames IN             the frames of a sound as the game's mixer plays it
//                         (the page's note of a sound on its way)
//   lossless IN OUT       a 16-bit PCM file as FLAC, sample for sample (the
//                         Windows package's sounds); exit 3 when it is not one
#include <fcntl.h>
#include <iconv.h>
#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// The bytes glibc writes for c, if it writes any.
std::optional<unsigned> Cp932Of(char32_t c) {
  iconv_t cd = iconv_open("CP932", "UTF-32LE");
  char32_t in = c;
  char out[4];
  char* inp = reinterpret_cast<char*>(&in);
  char* outp = out;
  size_t inLeft = sizeof in, outLeft = sizeof out;
  const size_t done = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  const size_t n = sizeof out - outLeft;
  if (done == static_cast<size_t>(-1) || n == 0 || n > 2) return std::nullopt;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(out[i]); };
  return n == 1 ? byte(0) : byte(0) << 8 | byte(1);
}

int WriteEncodeTable(const std::string& path) {
  std::ofstream out(path);
  out << "// Made by morvask-web-prep from glibc's CP932.\n"
         "#include \"hosts/windows/shim/Cp932Encode.h\"\n\nnamespace morvask::windows {\n\n"
         "const uint32_t kCp932Encode[] = {";
  size_t count = 0;
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    if (auto bytes = Cp932Of(c)) {
      out << (uint32_t{c} << 16 | *bytes) << "u,";
      ++count;
    }
  }
  out << "};\nconst size_t kCp932EncodeSize = " << count
      << ";\n\n}  // namespace morvask::windows\n";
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
  const auto ends = [&](std::string_view tail) { return out.ends_with(tail); };
  const bool ogg = ends(".ogg");
  SF_INFO info{};
  info.samplerate = morvask::kMixRate;
  info.channels = 2;
  info.format = ogg             ? SF_FORMAT_OGG | SF_FORMAT_VORBIS
                : ends(".flac") ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16
                                : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(out.c_str(), SFM_WRITE, &info));
  if (!file) {
    std::cerr << out << ": " << sf_strerror(nullptr) << "\n";
    return 1;
  }
  double quality = 0.2;  // Vorbis quality (0 to 1): near 64 kbit/s, enough for the small soundfont
  if (ogg) sf_command(file.get(), SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  double smallest = 1.0;  // FLAC: the strongest compression
  if (ends(".flac")) sf_command(file.get(), SFC_SET_COMPRESSION_LEVEL, &smallest, sizeof smallest);
  std::vector<float> block(2 * 4096);
  for (int64_t left = source->Length(); left > 0;) {
    const int frames = static_cast<int>(std::min<int64_t>(left, 4096));
    source->Render(block.data(), frames);
    if (sf_writef_float(file.get(), block.data(), frames) != frames) return 1;
    left -= frames;
  }
  return 0;
}

int PrintFrames(const std::string& in) {
  morvask::SoundSystem sound;
  morvask::UniqueFd fd(::open(in.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    std::perror(in.c_str());
    return 1;
  }
  std::cout << sound.Decode(std::move(fd))->Length() << "\n";
  return 0;
}

}  // namespace

// A 16-bit PCM file, the same samples as FLAC: 0 when written, 3 when the
// file is not one (and OUT is not written).
int WriteLossless(const std::string& in, const std::string& out) {
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndfileCloser> source(sf_open(in.c_str(), SFM_READ, &info));
  if (!source || (info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16 ||
      (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC || info.channels > 8)
    return 3;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(out.c_str(), SFM_WRITE, &info));
  if (!file) {
    std::cerr << out << ": " << sf_strerror(nullptr) << "\n";
    return 1;
  }
  double smallest = 1.0;
  sf_command(file.get(), SFC_SET_COMPRESSION_LEVEL, &smallest, sizeof smallest);
  std::vector<int> block(static_cast<size_t>(info.channels) * 4096);
  for (sf_count_t n; (n = sf_readf_int(source.get(), block.data(), 4096)) > 0;)
    if (sf_writef_int(file.get(), block.data(), n) != n) return 1;
  return 0;
}

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 2 && args[0] == "cp932-table") return WriteTable(args[1]);
    if (args.size() == 2 && args[0] == "cp932-encode") return WriteEncodeTable(args[1]);
    if (args.size() == 3 && args[0] == "sound") return WriteSound(args[1], args[2]);
    if (args.size() == 2 && args[0] == "frames") return PrintFrames(args[1]);
    if (args.size() == 3 && args[0] == "lossless") return WriteLossless(args[1], args[2]);
  } catch (const std::exception& e) {
    std::cerr << "morvask-web-prep: " << e.what() << "\n";
    return 1;
  }
  std::cerr << "usage: morvask-web-prep cp932-table|cp932-encode OUT.cpp\n"
               "       morvask-web-prep sound IN OUT.ogg|OUT.flac|OUT.wav\n"
               "       morvask-web-prep frames IN\n"
               "       morvask-web-prep lossless IN.wav OUT.flac\n";
  return 2;
}
