#include "text/Encoding.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace morvask {
namespace {

// Owns an iconv descriptor.
class Iconv {
 public:
  explicit Iconv(const char* to) : cd_(iconv_open(to, "CP932")) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert CP932 to ") + to);
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  iconv_t Get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts to the encoding `to`, writing `replacement` for every byte iconv
// refuses and going on from the byte after it.
std::string Convert(std::string_view sjis, const char* to, std::string_view replacement) {
  Iconv cd(to);
  // CP932 gives at most one character for every byte, and no target here
  // needs more than four bytes for one.
  std::string out(sjis.size() * 4, '\0');
  std::string in(sjis);  // iconv wants a non-const input pointer
  char* inp = in.data();
  size_t inLeft = in.size();
  char* outp = out.data();
  size_t outLeft = out.size();
  std::string result;
  while (inLeft > 0) {
    if (iconv(cd.Get(), &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) throw std::runtime_error(std::strerror(errno));
    result.append(out.data(), outp);
    result += replacement;
    ++inp;
    --inLeft;
    outp = out.data();
    outLeft = out.size();
  }
  result.append(out.data(), outp);
  return result;
}

}  // namespace

std::u32string SjisToUtf32(std::string_view sjis) {
  constexpr const char* kNative =
      std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
  constexpr char32_t kReplacement = U'\uFFFD';
  std::string bytes =
      Convert(sjis, kNative,
              std::string_view(reinterpret_cast<const char*>(&kReplacement), sizeof kReplacement));
  std::u32string text(bytes.size() / sizeof(char32_t), U'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char32_t));
  return text;
}

std::string SjisToUtf8(std::string_view sjis) {
  return Convert(sjis, "UTF-8", "\xEF\xBF\xBD");
}

}  // namespace morvask
