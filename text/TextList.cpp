#include "text/TextList.h"

#include "text/TextError.h"

namespace morvask {

const Bytes& TextList::operator[](int index) const {
  if (index < 0 || index >= Count()) ThrowListIndexError(index);
  return items_[index];
}

void TextList::Put(int index, Bytes item) {
  if (index < 0 || index >= Count()) ThrowListIndexError(index);
  items_[index] = std::move(item);
}

void TextList::PutByte(int index, size_t position, char b) {
  if (index < 0 || index >= Count()) ThrowListIndexError(index);
  items_[index].at(position) = b;
}

void TextList::Delete(int index) {
  if (index < 0 || index >= Count()) ThrowListIndexError(index);
  if (index == 0)
    items_.pop_front();
  else
    items_.erase(items_.begin() + index);
}

void TextList::Insert(int index, Bytes item) {
  if (index < 0 || index > Count()) ThrowListIndexError(index);
  items_.insert(items_.begin() + index, std::move(item));
}

void TextList::LoadFromText(std::string_view text) {
  items_.clear();
  if (auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    items_.emplace_back(text.substr(pos, end - pos));
    pos = end;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
}

bool SplitKey(std::string_view line, std::string_view& key) {
  auto eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = line.substr(0, eq);
  return true;
}

int TextList::IndexOfName(std::string_view key) const {
  int i = 0;
  for (const Bytes& line : items_) {
    std::string_view lineKey;
    if (SplitKey(line, lineKey) && SameTextIgnoringCase(lineKey, key)) return i;
    ++i;
  }
  return -1;
}

Bytes TextList::Value(std::string_view key) const {
  int i = IndexOfName(key);
  if (i < 0) return {};
  const Bytes& line = items_[i];
  // The value starts right after "=": the matched key has the looked-up length.
  return key.size() + 1 < line.size() ? line.substr(key.size() + 1) : Bytes{};
}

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

// A quoted item starting at the opening quote: up to the next lone quote,
// doubled quotes standing for one. Without a closing quote the item is the
// rest of the text without its last byte.
Bytes ReadQuoted(std::string_view text, size_t& pos) {
  Bytes item;
  size_t p = pos + 1;
  while (p < text.size()) {
    if (text[p] == '"') {
      if (p + 1 < text.size() && text[p + 1] == '"') {
        item += '"';
        p += 2;
        continue;
      }
      pos = p + 1;
      return item;
    }
    size_t n = CharLength(text, p);
    item.append(text.substr(p, n));
    p += n;
  }
  pos = text.size();
  if (!item.empty()) item.pop_back();
  return item;
}

Bytes ReadPlain(std::string_view text, size_t& pos) {
  size_t start = pos;
  while (pos < text.size()) {
    auto b = static_cast<unsigned char>(text[pos]);
    if (IsBlank(b) || b == ',') break;
    pos += CharLength(text, pos);
  }
  return Bytes(text.substr(start, pos - start));
}

}  // namespace

void TextList::SetCommaText(std::string_view text) {
  items_.clear();
  if (auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  size_t pos = 0;
  SkipBlanks(text, pos);
  while (pos < text.size()) {
    items_.push_back(text[pos] == '"' ? ReadQuoted(text, pos) : ReadPlain(text, pos));
    SkipBlanks(text, pos);
    if (pos < text.size() && text[pos] == ',') {
      ++pos;
      SkipBlanks(text, pos);
    }
  }
}

bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

namespace {

// Folds one double-byte character to its lower-case form, in place.
void FoldDoubleByte(unsigned char lead, unsigned char& trail) {
  if (lead == 0x82 && trail >= 0x60 && trail <= 0x79) {  // Ａ-Ｚ → ａ-ｚ
    trail = static_cast<unsigned char>(trail + 0x21);
  } else if (lead == 0x83 && trail >= 0x9F && trail <= 0xB6) {  // Α-Ω → α-ω
    trail = static_cast<unsigned char>(trail + 0x20);
  } else if (lead == 0x84 && trail >= 0x40 && trail <= 0x60) {  // А-Я → а-я (0x7F is unused)
    int k = trail - 0x40;
    int lower = 0x70 + k;
    if (lower >= 0x7F) ++lower;
    trail = static_cast<unsigned char>(lower);
  }
}

}  // namespace

Bytes FoldCase(std::string_view text) {
  Bytes out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    auto b = static_cast<unsigned char>(out[i]);
    if (IsLeadByte(b) && i + 1 < out.size()) {
      auto trail = static_cast<unsigned char>(out[i + 1]);
      FoldDoubleByte(b, trail);
      out[i + 1] = static_cast<char>(trail);
      ++i;
    } else if (b >= 'A' && b <= 'Z') {
      out[i] = static_cast<char>(b + 32);
    }
  }
  return out;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y && !(IsLeadByte(x) || IsLeadByte(y))) {
      if ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z') return false;
      continue;
    }
    if (IsLeadByte(x) || IsLeadByte(y)) {
      // Compare the whole character, folded; both must be lead bytes alike.
      if (x != y || i + 1 >= a.size()) return x == y && a.substr(i) == b.substr(i);
      auto tx = static_cast<unsigned char>(a[i + 1]), ty = static_cast<unsigned char>(b[i + 1]);
      FoldDoubleByte(x, tx);
      FoldDoubleByte(y, ty);
      if (tx != ty) return false;
      ++i;
    }
  }
  return true;
}

namespace {

bool HexDigit(char c, uint32_t& v) {
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'a' && c <= 'f')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    v = c - 'A' + 10;
  else
    return false;
  return true;
}

bool ParseHex(std::string_view digits, int32_t& out) {
  if (digits.empty()) return false;
  uint64_t value = 0;
  for (char c : digits) {
    uint32_t d;
    if (!HexDigit(c, d)) return false;
    value = value * 16 + d;
    if (value > 0xFFFFFFFFull) return false;
  }
  out = static_cast<int32_t>(static_cast<uint32_t>(value));
  return true;
}

bool ParseDecimal(std::string_view text, int32_t& out) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  int64_t value = 0;
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > limit) return false;
  }
  out = static_cast<int32_t>(negative ? -value : value);
  return true;
}

}  // namespace

int32_t StrToIntDef(std::string_view text, int32_t fallback) {
  while (!text.empty() && text[0] == ' ') text.remove_prefix(1);
  int32_t value = 0;
  bool ok;
  if (text.starts_with("0x") || text.starts_with("0X"))
    ok = ParseHex(text.substr(2), value);
  else if (!text.empty() && (text[0] == '$' || text[0] == 'x' || text[0] == 'X'))
    ok = ParseHex(text.substr(1), value);
  else
    ok = ParseDecimal(text, value);
  return ok ? value : fallback;
}

Bytes IntToStr(int32_t n) {
  return std::to_string(n);
}

char FirstByte(std::string_view text) {
  if (text.empty()) ThrowRangeError();
  return text[0];
}

}  // namespace morvask
