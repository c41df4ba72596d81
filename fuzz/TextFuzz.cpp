// The text rules on any bytes: line loading, comma lists, case folding and
// integer reading keep their promises, and int() agrees with a reading of
// its rules written independently here.
#include <fuzzer/FuzzedDataProvider.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "text/TextList.h"
#include "text/ToSjis.h"

namespace morvask {
namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// int(text): decimal with an optional sign, or hex after "$", "x", "X", "0x"
// or "0X" with at most eight significant digits; leading spaces skipped.
std::optional<int32_t> ReferenceInt(std::string_view t) {
  while (!t.empty() && t[0] == ' ') t.remove_prefix(1);
  std::optional<std::string_view> digits;
  if (t.starts_with("0x") || t.starts_with("0X"))
    digits = t.substr(2);
  else if (t.starts_with("$") || t.starts_with("x") || t.starts_with("X"))
    digits = t.substr(1);
  if (digits) {
    std::string_view hex = *digits;
    if (hex.empty() || hex.find_first_not_of("0123456789abcdefABCDEF") != hex.npos) return {};
    hex.remove_prefix(std::min(hex.find_first_not_of('0'), hex.size()));
    if (hex.size() > 8) return {};
    uint32_t v = 0;
    std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    return static_cast<int32_t>(v);
  }
  const bool negative = t.starts_with("-");
  if (negative || t.starts_with("+")) t.remove_prefix(1);
  if (t.empty() || t.find_first_not_of("0123456789") != t.npos) return {};
  int64_t v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc()) return {};
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return {};
  return static_cast<int32_t>(v);
}

void CheckIntegers(std::string_view text) {
  const auto expected = ReferenceInt(text);
  const int32_t a = StrToIntDef(text, 7), b = StrToIntDef(text, -7);
  if (expected)
    Require(a == *expected && b == *expected);
  else
    Require(a == 7 && b == -7);
  Require(StrToIntDef(IntToStr(a), 0) == a);
}

// Lines never hold a break, and written back one per line they load again.
void CheckLines(std::string_view text) {
  TextList list;
  list.LoadFromText(text);
  std::string joined;
  for (const auto& line : list.Items()) {
    Require(line.find_first_of(std::string_view("\r\n\0", 3)) == line.npos);
    joined += line + "\n";
  }
  TextList again;
  again.LoadFromText(joined);
  Require(again.Items() == list.Items());
}

// ASCII items without NUL, each quoted, come back from the comma list.
void CheckCommaList(std::string_view text) {
  TextList items;
  items.SetCommaText(text);
  std::string quoted;
  for (const auto& item : items.Items()) {
    for (char c : item)
      if (c == '\0' || static_cast<unsigned char>(c) >= 0x80) return;
    if (!quoted.empty()) quoted += ',';
    quoted += '"';
    for (char c : item) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += '"';
  }
  TextList again;
  again.SetCommaText(quoted);
  Require(again.Items() == items.Items());
}

void CheckCase(std::string_view a, std::string_view b) {
  const Bytes fa = FoldCase(a), fb = FoldCase(b);
  Require(fa.size() == a.size() && FoldCase(fa) == fa);
  Require(SameTextIgnoringCase(a, b) == (fa == fb));
  Require(SameTextIgnoringCase(a, fa));
}

// A key=value lookup answers the first line whose key matches.
void CheckLookup(std::string_view text, std::string_view key) {
  TextList list;
  list.LoadFromText(text);
  int expected = -1;
  for (int i = 0; i < list.Count() && expected < 0; ++i) {
    std::string_view lineKey;
    if (SplitKey(list[i], lineKey) && FoldCase(lineKey) == FoldCase(key)) expected = i;
  }
  Require(list.IndexOfName(key) == expected);
}

// An author's UTF-8 source: a leading byte-order mark changes nothing but
// the offsets, which stay inside the text and place a line and a column.
void CheckToSjis(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) return;  // a second mark is text
  const auto plain = Utf8ToSjis(text);
  const auto marked = Utf8ToSjis(std::string(kByteOrderMark) + std::string(text));
  Require(plain.index() == marked.index());
  if (auto* refusal = std::get_if<SjisRefusal>(&plain)) {
    Require(refusal->offset <= text.size());
    Require(std::get<SjisRefusal>(marked).offset == refusal->offset + kByteOrderMark.size());
    const TextPlace at = PlaceOf(text, refusal->offset);
    Require(at.line >= 1 && at.column >= 1);
    Require(PlaceOf(std::string(kByteOrderMark) + std::string(text),
                    refusal->offset + kByteOrderMark.size())
                .column == at.column);
    const TextPlace placed = std::get<SjisRefusal>(marked).place;
    Require(placed.line == at.line && placed.column == at.column);
    Require(CodePointName(refusal->character).empty() == refusal->character.empty());
  } else {
    Require(std::get<std::string>(plain) == std::get<std::string>(marked));
  }
}

}  // namespace
}  // namespace morvask

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvask;
  FuzzedDataProvider input(data, size);
  const std::string a = input.ConsumeRandomLengthString(64);
  const std::string b = input.ConsumeRandomLengthString(64);
  const std::string text = input.ConsumeRemainingBytesAsString();
  CheckIntegers(a);
  CheckIntegers(text);
  CheckLines(text);
  CheckCommaList(text);
  CheckToSjis(text);
  CheckCase(a, b);
  CheckLookup(text, a);
  return 0;
}
