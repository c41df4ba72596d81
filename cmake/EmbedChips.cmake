# Embeds assets/chips (palette.txt and NN-name.txt) as raw string literals.
# Usage: cmake -DDIR=assets/chips -DOUT=ChipData.cpp -P EmbedChips.cmake
file(READ "${DIR}/palette.txt" palette)
file(GLOB chips "${DIR}/[0-9][0-9]-*.txt")
list(SORT chips)
set(items "")
foreach(chip ${chips})
  file(READ "${chip}" text)
  string(APPEND items "    R\"chipdata(${text})chipdata\",\n")
endforeach()
list(LENGTH chips count)
file(WRITE "${OUT}.tmp" "// Generated from assets/chips; edit those files.
#include \"assets/ChipData.h\"

namespace morvask {

const std::string_view kChipPalette = R\"chipdata(${palette})chipdata\";
const std::vector<std::string_view> kChipTexts = {
${items}};

}  // namespace morvask
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
