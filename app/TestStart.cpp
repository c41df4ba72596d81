/*
 * Reads the test-play options one at a time into a shared TestStart, in whatever order they come.
 * Each reader returns the text of what is wrong, or nullopt on success. Since --map may come last,
 * its absence can be judged only after all options, in FinishTestStart.
 */
#include "app/TestStart.h"

#include <charconv>
#include <variant>

#include "text/ToSjis.h"

namespace morvask {
namespace {

// The whole text must be one number: "12x", " 12", "+12" and an empty text fail, as does a number
// too large for 32 bits. A number outside lo to hi is refused after value has been set, so a
// caller must not use value on false.
bool ReadInt(std::string_view text, int32_t& value, int32_t lo, int32_t hi) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value >= lo && value <= hi;
}

// Returns the refusal's text, with out left as it was, or nullopt once out is set.
std::optional<std::string> ToSjis(std::string_view utf8, Bytes& out) {
  auto converted = Utf8ToSjis(utf8);
  if (auto* bytes = std::get_if<std::string>(&converted)) {
    out = *bytes;
    return std::nullopt;
  }
  return RefusalText(std::get<SjisRefusal>(converted));
}

// Levels past this overflow the hit points and the experience it takes.
constexpr int32_t kMaxLevel = 10000;

}  // namespace

const char* const kTestStartHelp =
    "For authors, test-play from anywhere (a new game starts there at once,\n"
    "and again after each death or ending):\n"
    "  --map NAME          start on the map NAME, as a \"Jump\" arrives there\n"
    "  --at X,Y            at column X, row Y instead of the map's start\n"
    "  --level N           at level N (1 to 10000), with the experience it takes\n"
    "  --weapon POWER,NAME carrying the weapon NAME of power POWER\n";

bool IsTestStartOption(std::string_view option) {
  return option == "--map" || option == "--at" || option == "--level" || option == "--weapon";
}

std::optional<std::string> ReadTestStartOption(std::string_view option, std::string_view value,
                                               std::optional<TestStart>& start) {
  // The first option creates the start, even when its value is then refused.
  TestStart& s = start ? *start : start.emplace();
  const std::string what = std::string(option) + " " + std::string(value) + ": ";
  if (option == "--map") {
    if (value.empty()) return what + "the map has no name";
    if (auto why = ToSjis(value, s.map)) return what + *why;
    return std::nullopt;
  }
  if (option == "--level") {
    // The limit in this text and in the help repeats kMaxLevel; change them together.
    if (!ReadInt(value, s.level, 1, kMaxLevel)) return what + "a level is a number from 1 to 10000";
    return std::nullopt;
  }
  const size_t comma = value.find(',');
  if (option == "--at") {
    int32_t x = 0, y = 0;
    // "3,7" gives column 3, row 7. "3,7,1" is refused, since "7,1" is no whole number. Negative
    // places pass, as the map's size plays no part here.
    if (comma == std::string_view::npos ||
        !ReadInt(value.substr(0, comma), x, INT32_MIN, INT32_MAX) ||
        !ReadInt(value.substr(comma + 1), y, INT32_MIN, INT32_MAX))
      return what + "give the place as X,Y (column, row)";
    s.at = std::pair{x, y};
    return std::nullopt;
  }
  int32_t power = 0;
  // Without a comma substr takes the whole value, so "--weapon 12" sets the power and leaves the
  // name empty.
  if (!ReadInt(value.substr(0, comma), power, INT32_MIN, INT32_MAX))
    return what + "give the weapon as POWER,NAME";
  s.weaponPower = power;
  // The name is all that follows the first comma and may hold commas itself.
  if (comma != std::string_view::npos)
    if (auto why = ToSjis(value.substr(comma + 1), s.weaponName)) return what + *why;
  return std::nullopt;
}

std::optional<std::string> FinishTestStart(const std::optional<TestStart>& start) {
  if (start && start->map.empty()) return "--at, --level and --weapon need --map";
  return std::nullopt;
}

}  // namespace morvask
