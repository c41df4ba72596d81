/*
 * Edits a list of byte strings, fills it from lines or comma lists, and looks values up by key;
 * free functions parse and print integers. Edits call Forget on the lookup, and the loaders do so
 * through Clear, because the key index stores positions and would answer for old lines otherwise.
 * A value lookup runs from ValueView through IndexOfName, which scans a short list and asks Lookup
 * about a longer one.
 */
#include "text/TextList.h"

#include "text/CommaReader.h"
#include "text/TextError.h"

namespace morvask {

const Bytes& TextList::operator[](int index) const {
  if (index < 0 || index >= Count()) ThrowListIndexError(index);
  return items_[index];
}

void TextList::Put(int index, Bytes item) {
  if (index < 0 || index >= Count()) ThrowListIndexError(index);
  items_[index] = std::move(item);
  lookup_.Forget();
}

void TextList::PutByte(int index, size_t position, char b) {
  if (index < 0 || index >= Count()) ThrowListIndexError(index);
  // A position past the item's end raises std::out_of_range here, not a GameError, and leaves the
  // list unchanged.
  items_[index].at(position) = b;
  lookup_.Forget();
}

void TextList::Delete(int index) {
  if (index < 0 || index >= Count()) ThrowListIndexError(index);
  if (index == 0)
    items_.pop_front();
  else
    items_.erase(items_.begin() + index);
  lookup_.Forget();
}

void TextList::Insert(int index, Bytes item) {
  if (index < 0 || index > Count()) ThrowListIndexError(index);
  items_.insert(items_.begin() + index, std::move(item));
  lookup_.Forget();
}

void TextList::LoadFromText(std::string_view text) {
  // The old items go first, so text must not be a view into this list.
  Clear();
  if (auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    items_.emplace_back(text.substr(pos, end - pos));
    pos = end;
    // Testing CR before LF takes CR LF as one break: "a\r\n\nb" gives "a", "", "b". A break at the
    // very end adds no empty line.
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

namespace {

// Below this many lines a scan is quicker than building an index.
constexpr int kIndexedFrom = 16;

}  // namespace

int TextList::Lookup::First(const std::deque<Bytes>& items, std::string_view key) {
  auto line = [&items](size_t k) { return std::string_view(items[k]); };
  // The index keeps positions, not the texts, so it holds only until Forget clears built_; the
  // next lookup then rebuilds it over the current items.
  if (!built_) {
    index_.Build(items.size(), line, KeyIndex::Unkeyed::kSkip);
    built_ = true;
  }
  return static_cast<int>(index_.First(key, line));
}

int TextList::IndexOfName(std::string_view key) const {
  // Both paths give the same answer: the first match wins, and a line without "=" never matches.
  if (Count() >= kIndexedFrom) return lookup_.First(items_, key);
  int i = 0;
  for (const Bytes& line : items_) {
    std::string_view lineKey;
    if (SplitKey(line, lineKey) && SameTextIgnoringCase(lineKey, key)) return i;
    ++i;
  }
  return -1;
}

std::string_view TextList::ValueView(std::string_view key) const {
  // A missing key and an empty value both come back empty. For key "hp", the line "HP=30" yields
  // the view from byte 3, "30".
  int i = IndexOfName(key);
  if (i < 0) return {};
  const std::string_view line = items_[i];
  // The value starts right after "=": the matched key has the looked-up length.
  return key.size() + 1 < line.size() ? line.substr(key.size() + 1) : std::string_view{};
}

void TextList::SetCommaText(std::string_view text) {
  Clear();
  CommaReader reader(text);
  CommaItem item;
  while (reader.Next(item)) items_.push_back(std::move(item.text));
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
    // Checked per digit, so value cannot wrap however long the text; leading zeros are harmless.
    // FFFFFFFF passes and becomes −1 in the cast below.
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
  // The negative range reaches one further, so "-2147483648" parses while "2147483648" fails.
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
  // A sign is accepted only by the decimal branch, so "-$10" yields the fallback, as does a
  // trailing blank; "$1F" and "x1F" both give 31.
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
