#pragma once
// UTF-8 to Shift-JIS (CP932), for texts an author writes: the command line's
// map names and the sources `lla build` packs. A character Shift-JIS cannot
// hold is an error that says where it stands, never a silent cut.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace morvask {

struct SjisRefusal {
  size_t offset = 0;      // the byte of the UTF-8 text where conversion stopped
  std::string character;  // the UTF-8 character refused (empty at a cut-off end)
  bool invalidUtf8 = false;
};

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The Shift-JIS bytes, or where and why the text cannot become them. A
// leading byte-order mark is dropped.
std::variant<std::string, SjisRefusal> Utf8ToSjis(std::string_view utf8);

// "U+1F600" for the UTF-8 character "😀".
std::string CodePointName(std::string_view character);

// 1-based line and column (in characters) of a byte offset in a UTF-8 text;
// lines end at LF, CR LF or CR as the game reads them.
struct TextPlace {
  int line = 1, column = 1;
};
TextPlace PlaceOf(std::string_view utf8, size_t offset);

}  // namespace morvask
