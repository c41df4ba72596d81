#pragma once
// Where the page puts the faces it bundles, in the browser's file system.
#include <string_view>

namespace morvask::web {

inline constexpr std::string_view kFontFolder{"/fonts"};

}  // namespace morvask::web
