#pragma once
// The chip pictures as text art (see assets/chips), embedded by the build.
#include <string_view>
#include <vector>

namespace morvask {

extern const std::string_view kChipPalette;
extern const std::vector<std::string_view> kChipTexts;

}  // namespace morvask
