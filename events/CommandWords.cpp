/*
 * One table pairs event words with their enum values and is scanned from either side to turn text
 * into a word or back, while a separate switch decides from the word and the items left how many
 * arguments go with it.
 */
#include "events/CommandWords.h"

#include <array>
#include <utility>

namespace morvask {
namespace {

constexpr std::array<std::pair<std::string_view, Word>, 10> kWords{{
    {"Mes", Word::kMes},
    {"Enemy", Word::kEnemy},
    {"Jump", Word::kJump},
    {"Yado", Word::kYado},
    {"Buki", Word::kBuki},
    {"Bgm", Word::kBgm},
    {"Se", Word::kSe},
    {"Change", Word::kChange},
    {"Ending", Word::kEnding},
    {"GameOver", Word::kGameOver},
}};

}  // namespace

Word WordOf(std::string_view text) {
  for (const auto& [name, word] : kWords)
    if (text == name) return word;
  return Word::kNone;
}

std::string_view NameOf(Word word) {
  for (const auto& [name, w] : kWords)
    if (w == word) return name;
  return {};
}

size_t ArgumentsTaken(Word word, size_t left) {
  switch (word) {
    case Word::kMes:
    case Word::kEnemy:
    case Word::kBgm:
    case Word::kSe:
      return left >= 1 ? 1 : 0;
    case Word::kJump:  // the map, then a column and a row when two remain
      // With 2 items left this gives 1, so the interpreter removes the map and then reads the lone
      // column as the next word.
      return left >= 3 ? 3 : left >= 1 ? 1 : 0;
    case Word::kBuki:  // the power, then a name if anything follows
      return left >= 2 ? 2 : left;
    case Word::kChange:
      return left >= 3 ? 3 : 0;
    default:
      return 0;
  }
}

}  // namespace morvask
