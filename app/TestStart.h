#pragma once
// Test-play from anywhere: a new game that starts on a chosen map, at a
// chosen place, with chosen figures, as if the hero had just arrived there.
// Both hosts read the same options.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "text/TextList.h"

namespace morvask {

struct TestStart {
  Bytes map;  // Shift-JIS, as a "Jump" names it
  std::optional<std::pair<int32_t, int32_t>> at;
  int32_t level = 1;
  std::optional<int32_t> weaponPower;
  Bytes weaponName;  // Shift-JIS; empty keeps the starting weapon's name
};

// Whether the option (--map, --at, --level, --weapon) is one of these.
bool IsTestStartOption(std::string_view option);
// Reads one option's value (UTF-8, as typed) into start. Returns what is
// wrong with it, or nullopt when it is read.
std::optional<std::string> ReadTestStartOption(std::string_view option, std::string_view value,
                                               std::optional<TestStart>& start);
// After all options: --at, --level or --weapon without --map is an error.
std::optional<std::string> FinishTestStart(const std::optional<TestStart>& start);

// The options as --help lists them, under a heading of their own.
extern const char* const kTestStartHelp;

}  // namespace morvask
