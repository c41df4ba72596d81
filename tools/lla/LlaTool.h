#pragma once
// What the commands of `lla` share: how failures and names are printed, which
// names may become files, and opening an archive with the system's reasons.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/Lla.h"
#include "text/ToSjis.h"
#include "tools/check/ContentCheck.h"

namespace morvask::lla {

struct Failure {
  std::string what, why;
};

// "lla: WHAT: WHY" on stderr; exit status 1.
int Fail(const Failure& f);
void Warn(std::string_view what, std::string_view why);
std::string ErrnoText();

// A name as a terminal may show it: control bytes and a lone backslash in
// C-style escapes (\n, \t, \x1b, \\); Shift-JIS characters stay whole.
std::string Printable(std::string_view name);
// `entry "NAME"`, printable.
std::string Quoted(std::string_view name);

// Why unpack refuses a name as a file name, or nullopt when it takes it.
std::optional<std::string> UnsafeNameReason(std::string_view name);

bool WriteAll(int fd, std::string_view bytes);

// "U+1F600 GRINNING FACE" for the UTF-8 character "😀": seen even where the
// character itself is invisible (the name is left out where unknown).
std::string CharacterName(std::string_view character);

// Why a text cannot become Shift-JIS, the character named as CharacterName
// names it.
std::string RefusalWords(const SjisRefusal& refusal);

// Opens an archive for the commands that read one; a failure carries the
// system's reason ("Is a directory", "Permission denied") or what is wrong
// with the file.
std::optional<Failure> OpenArchive(TLla& archive, const std::string& path);

// The archive's own problems: a damaged entry is an error, a name the game
// cannot use a warning; a failure when the file cannot be read at all.
std::optional<Failure> ArchiveProblems(const std::string& path,
                                       std::vector<ContentWarning>& problems);

int Pack(const std::string& path, const std::string& dir);
int Unpack(const std::string& path, const std::string& dir);
// A data folder from an author's UTF-8 sources: 0 clean, 1 with warnings of
// the content check, 2 with errors or when it could not be built.
int Build(const std::string& source, const std::string& out);

}  // namespace morvask::lla
