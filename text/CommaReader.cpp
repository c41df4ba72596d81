#include "text/CommaReader.h"

#include "text/CaseFold.h"

namespace morvask {
namespace {

bool IsBlank(unsigned char b) {
  return b >= 1 && b <= 32;
}

// One character's length at pos: two bytes for a lead byte that has a follower.
size_t CharLength(std::string_view text, size_t pos) {
  return IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

void SkipBlanks(std::string_view text, size_t& pos) {
  while (pos < text.size() && IsBlank(static_cast<unsigned char>(text[pos]))) ++pos;
}

// A quoted item starting at the opening quote. Without a closing quote the
// item is the rest of the text without its last byte.
bool ReadQuoted(std::string_view text, size_t& pos, std::string& item) {
  size_t p = pos + 1;
  while (p < text.size()) {
    if (text[p] == '"') {
      if (p + 1 < text.size() && text[p + 1] == '"') {
        item += '"';
        p += 2;
        continue;
      }
      pos = p + 1;
      return true;
    }
    size_t n = CharLength(text, p);
    item.append(text.substr(p, n));
    p += n;
  }
  pos = text.size();
  if (!item.empty()) item.pop_back();
  return false;
}

void ReadPlain(std::string_view text, size_t& pos, std::string& item) {
  size_t start = pos;
  while (pos < text.size()) {
    auto b = static_cast<unsigned char>(text[pos]);
    if (IsBlank(b) || b == ',') break;
    pos += CharLength(text, pos);
  }
  item.assign(text.substr(start, pos - start));
}

}  // namespace

CommaReader::CommaReader(std::string_view text) : text_(text.substr(0, text.find('\0'))) {
  SkipBlanks(text_, pos_);
}

bool CommaReader::Next(CommaItem& item) {
  if (pos_ >= text_.size()) return false;
  item.text.clear();
  item.quoted = text_[pos_] == '"';
  item.offset = pos_;
  item.unclosed = false;
  if (item.quoted)
    item.unclosed = !ReadQuoted(text_, pos_, item.text);
  else
    ReadPlain(text_, pos_, item.text);
  item.end = pos_;
  SkipBlanks(text_, pos_);
  item.cutAtBlank = false;
  if (pos_ < text_.size() && text_[pos_] == ',') {
    ++pos_;
    SkipBlanks(text_, pos_);
  } else if (pos_ < text_.size()) {
    item.cutAtBlank = true;
  }
  return true;
}

}  // namespace morvask
