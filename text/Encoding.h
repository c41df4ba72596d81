#pragma once
// Shift-JIS (CP932) bytes to Unicode, for display only. A byte that does not
// decode becomes U+FFFD and decoding goes on after it.
#include <string>
#include <string_view>

namespace morvask {

std::u32string SjisToUtf32(std::string_view sjis);
std::string SjisToUtf8(std::string_view sjis);

}  // namespace morvask
