#pragma once
// The items of a comma list by the game's rules, one at a time: blanks
// (bytes 1 to 32) around items and commas are skipped, a quoted item runs to
// the next lone quote with doubled quotes standing for one, a plain item ends
// at a blank or a comma, lead bytes keep their follower, and the text ends at
// its first NUL. Each item also tells how it was written, for the authors'
// checks.
#include <string>
#include <string_view>

namespace morvask {

struct CommaItem {
  std::string text;
  bool quoted = false;
  // The item ended at a blank (or a closing quote) and the next item followed
  // without a comma.
  bool cutAtBlank = false;
  size_t offset = 0;      // of its first byte (the opening quote) in the text
  size_t end = 0;         // just past its last byte (the closing quote)
  bool unclosed = false;  // a quote opened it and none closes it
};

class CommaReader {
 public:
  explicit CommaReader(std::string_view text);
  // False once the list is used up.
  bool Next(CommaItem& item);

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace morvask
