// `lla build`'s reading of an author's texts on any bytes: a text is made
// Shift-JIS whole or refused at one place, the same however it arrives in
// pieces, and a name is made an entry's name or refused naming the file.
//
// Input: a piece length byte, a name up to the first newline, then the text.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <variant>

#include "text/ToSjis.h"
#include "tools/lla/BuildSource.h"

namespace morvask {
namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// SRC of every run, removed when the fuzzer ends.
struct Source {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("morvask-build-fuzz-" + std::to_string(::getpid()));
  Source() { std::filesystem::create_directories(path / "archive"); }
  ~Source() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// The text fed in pieces of n bytes: what comes out, or the refusal.
std::variant<std::string, SjisRefusal> InPieces(std::string_view text, size_t n) {
  SjisStream stream;
  std::string out;
  for (size_t at = 0; at < text.size(); at += n)
    if (auto refusal = stream.Feed(text.substr(at, n), out)) return *refusal;
  if (auto refusal = stream.Finish()) return *refusal;
  return out;
}

bool Same(const std::variant<std::string, SjisRefusal>& a,
          const std::variant<std::string, SjisRefusal>& b) {
  if (a.index() != b.index()) return false;
  if (auto* s = std::get_if<std::string>(&a)) return *s == std::get<std::string>(b);
  const auto &x = std::get<SjisRefusal>(a), &y = std::get<SjisRefusal>(b);
  return x.offset == y.offset && RefusalText(x) == RefusalText(y) &&
         x.place.line == y.place.line && x.place.column == y.place.column;
}

}  // namespace
}  // namespace morvask

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvask;
  if (size == 0) return 0;
  static const Source src;
  const size_t piece = data[0] % 16 + 1;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t newline = rest.find('\n');
  const std::string_view name = rest.substr(0, newline);
  const std::string_view text = newline == std::string_view::npos ? "" : rest.substr(newline + 1);

  const auto whole = Utf8ToSjis(text);
  Require(Same(whole, InPieces(text, piece)));
  if (auto* refusal = std::get_if<SjisRefusal>(&whole)) {
    Require(refusal->offset <= text.size());
    Require(refusal->place.line >= 1 && refusal->place.column >= 1);
  }

  std::ofstream(src.path / "archive" / "t.txt", std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
  const lla::BuildSource source(src.path.string());
  std::string converted;
  try {
    source.ConvertText("archive", "t.txt", [&](std::string_view p) { converted += p; });
    Require(std::holds_alternative<std::string>(whole) && converted == std::get<std::string>(whole));
  } catch (const lla::BuildError& e) {
    Require(std::holds_alternative<SjisRefusal>(whole) && !e.text.empty());
  }
  try {
    Require(source.EntryName("archive", std::string(name)) ==
            std::get<std::string>(Utf8ToSjis(name)));
  } catch (const lla::BuildError&) {
    Require(std::holds_alternative<SjisRefusal>(Utf8ToSjis(name)));
  }
  return 0;
}
