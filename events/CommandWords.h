#pragma once
// The event language's words and how many items of a list each one takes:
// read here once for the interpreter and for the authors' tools alike.
#include <cstddef>
#include <string_view>

namespace morvask {

enum class Word {
  kMes,
  kEnemy,
  kJump,
  kYado,
  kBuki,
  kBgm,
  kSe,
  kChange,
  kEnding,
  kGameOver,
  kNone
};

// Words are compared byte for byte, letter case and blanks included.
Word WordOf(std::string_view text);
std::string_view NameOf(Word word);

// How many arguments a word takes when `left` items follow it; with fewer
// than it needs it takes none and only the word goes.
size_t ArgumentsTaken(Word word, size_t left);

}  // namespace morvask
