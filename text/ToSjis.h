#pragma once
// UTF-8 to Shift-JIS (CP932), for texts an author writes: the command line's
// map names and the sources `lla build` packs. A character Shift-JIS cannot
// hold is an error that says where it stands, never a silent cut.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace morvask {

// 1-based line and column (in characters) of a byte offset in a UTF-8 text;
// lines end at LF, CR LF or CR as the game reads them. A leading byte-order
// mark takes no column.
struct TextPlace {
  int line = 1, column = 1;
};
TextPlace PlaceOf(std::string_view utf8, size_t offset);

// The same counted a piece at a time: after Advance over a text's first n
// bytes, Place() is PlaceOf(text, n).
class PlaceCounter {
 public:
  void Advance(std::string_view bytes);
  TextPlace Place() const { return place_; }

 private:
  TextPlace place_;
  bool afterCr_ = false;
};

struct SjisRefusal {
  size_t offset = 0;  // the byte of the UTF-8 text where conversion stopped
  // The UTF-8 character refused; for bytes that are no UTF-8, those bytes
  // (empty at a cut-off end).
  std::string character;
  bool invalidUtf8 = false;
  bool nul = false;  // a NUL byte, which no text of the game may hold
  TextPlace place;   // of offset
};

// What was refused, for an author: "X" cannot be written in Shift-JIS, bytes
// that are not UTF-8 (as hexadecimal), or a NUL byte.
std::string RefusalText(const SjisRefusal& refusal);

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// "U+1F600" for the UTF-8 character "😀".
std::string CodePointName(std::string_view character);

// The Shift-JIS bytes, or where and why the text cannot become them. A
// leading byte-order mark is dropped.
std::variant<std::string, SjisRefusal> Utf8ToSjis(std::string_view utf8);

// The same a piece at a time, for texts of any size: each piece's Shift-JIS
// is appended to out; a character cut at a piece's end waits for the next.
// Offsets count from the first piece, a dropped byte-order mark included.
class SjisStream {
 public:
  std::optional<SjisRefusal> Feed(std::string_view piece, std::string& out);
  // The end of the text: a character still waiting is cut off.
  std::optional<SjisRefusal> Finish() const;

 private:
  size_t Scan(bool final, std::optional<SjisRefusal>& refusal) const;

  std::optional<SjisRefusal> Placed(std::optional<SjisRefusal> refusal) const;

  // Holds the text back until its first bytes tell whether it starts with a
  // byte-order mark, which is then dropped.
  bool DropByteOrderMark();

  bool markSettled_ = false;
  std::string carry_;   // the start of a character cut at the last piece's end
  size_t offset_ = 0;   // of carry_'s first byte in the whole text
  PlaceCounter place_;  // of offset_
};

}  // namespace morvask
