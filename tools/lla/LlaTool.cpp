/*
 * Turns names, refusals and errno into the text that the lla commands print, and holds their
 * shared steps for judging a name, writing a buffer and opening an archive. Printable and
 * UnsafeNameReason walk a name by the same rule: a lead byte and its trail byte are passed as one
 * unit, and only bytes outside such pairs are judged. No state is kept between calls.
 */
#include "tools/lla/LlaTool.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "platform/GameError.h"
#include "text/TextList.h"
#include "text/ToSjis.h"

#if __has_include(<unicode/uchar.h>)
#include <unicode/uchar.h>
#define MORVASK_CHARACTER_NAMES 1
#endif

namespace morvask::lla {

std::string CharacterName(std::string_view character) {
  std::string name = CodePointName(character);
#ifdef MORVASK_CHARACTER_NAMES
  if (name.size() < 3) return name;
  // Skips the two-character prefix and reads the rest as hexadecimal: "U+1F600" gives 0x1F600. The
  // length check above keeps stoul from getting an empty string.
  const auto c = static_cast<UChar32>(std::stoul(name.substr(2), nullptr, 16));
  char text[128];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = u_charName(c, U_UNICODE_CHAR_NAME, text, sizeof text, &status);
  // A code point without a name gives length 0, and then the number stands alone.
  if (U_SUCCESS(status) && n > 0) name += " " + std::string(text, n);
#endif
  return name;
}

std::string RefusalWords(const SjisRefusal& refusal) {
  if (refusal.nul || refusal.invalidUtf8) return RefusalText(refusal);
  return CharacterName(refusal.character) + " cannot be written in Shift-JIS";
}

int Fail(const Failure& f) {
  std::cerr << "lla: " << f.what << ": " << f.why << "\n";
  return 1;
}

void Warn(std::string_view what, std::string_view why) {
  std::cerr << "lla: " << what << ": warning: " << why << "\n";
}

// Call it before anything else that may change errno.
std::string ErrnoText() {
  return std::strerror(errno);
}

namespace {

bool IsControl(unsigned char b) {
  return b < 0x20 || b == 0x7F;
}

// The range takes in ASCII letters and 0x5C, so a byte can be judged a trail byte only by the lead
// byte before it.
bool IsTrailByte(unsigned char b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

std::string Escape(unsigned char b) {
  switch (b) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    case '\\':
      return "\\\\";
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      // One hex digit for each half of the byte: 0x1B gives 1 and 11, printed as \x1b.
      return {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
    }
  }
}

}  // namespace

std::string Printable(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    // A lead byte at the very end has no partner and is handled below as a single byte.
    if (IsLeadByte(b) && i + 1 < name.size() &&
        IsTrailByte(static_cast<unsigned char>(name[i + 1]))) {
      out.append(name.substr(i, 2));
      ++i;
    } else if (IsControl(b) || b == '\\') {
      out += Escape(b);
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

std::string Quoted(std::string_view name) {
  return "entry \"" + Printable(name) + "\"";
}

std::optional<std::string> UnsafeNameReason(std::string_view name) {
  if (name.empty()) return "empty name";
  if (name == "." || name == "..") return "name is \".\" or \"..\"";
  // A Shift-JIS pair may end in 0x5C ("ソ", "表"): only a lone byte is a separator.
  for (size_t i = 0; i < name.size(); ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (IsLeadByte(b) && i + 1 < name.size() &&
        IsTrailByte(static_cast<unsigned char>(name[i + 1]))) {
      ++i;
    } else if (b == '/' || b == '\\' || b == 0) {
      // NUL also counts as a control byte, but this branch comes first and so gives the reason.
      return "name holds \"/\", \"\\\" or NUL";
    } else if (IsControl(b)) {
      return "name holds a control character";
    }
  }
  return std::nullopt;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // write may take only part of the bytes, so the loop goes on with the rest. On false, some may
    // already be written.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::optional<Failure> OpenArchive(TLla& archive, const std::string& path) {
  try {
    if (!archive.Open(path)) return Failure{path, "not an archive (bad magic)"};
  } catch (const FileOpenError& e) {
    // Caught ahead of GameError so that a file that cannot be opened keeps its own reason and is
    // not called damaged.
    return Failure{path, e.Reason()};
  } catch (const GameError&) {
    return Failure{path, "damaged archive: header or directory cut short"};
  }
  return std::nullopt;
}

}  // namespace morvask::lla
