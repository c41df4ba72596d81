#pragma once
// Reads an adventure as the game would and warns about what an author almost
// never means: wrong encodings, maps no jump reaches, jumps to nowhere,
// unknown enemies, broken encounter lists, unquoted messages, looks without a
// chip, blocked starts and landings, missing sound files and the like.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Fonts.h"
#include "tools/check/Adventure.h"

namespace morvask {

// An error can strand a player or stop the game; a warning is a matter of taste.
enum class Severity { kWarning, kError };

struct ContentWarning {
  std::string entry;  // UTF-8, as the author named the file
  int line = 0;       // 1-based; 0 when the warning is about the whole entry
  std::string text;   // UTF-8
  int column = 0;     // 1-based, in characters; 0 when it points at no place

  Severity severity = Severity::kWarning;

  // "entry:line:column: text", "entry:line: text" or "entry: text".
  std::string ToString() const;
  // As printed: "entry:line:column: error: text".
  std::string Printed() const;
};

// Warnings in entry order (the enemy table, then the maps as Maps() lists
// them), by line within an entry. With a data folder, "Bgm" and "Se" files
// and "battle.wav" are looked for in it. Texts are measured with fonts, or
// with an engine opened for the check when none is given.
std::vector<ContentWarning> CheckContent(const Adventure& adventure,
                                         const std::optional<std::string>& dataFolder,
                                         FontEngine* fonts = nullptr);

// Errors first, then warnings, each as Printed(), and a closing line when
// there are any. Returns the exit status: 0 clean, 1 warnings, 2 errors.
int PrintFindings(const std::vector<ContentWarning>& findings, std::ostream& out);

}  // namespace morvask
