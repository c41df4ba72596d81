#pragma once
// Where fontconfig found each face, kept in the player's cache folder: with
// it a start opens the same files again without loading fontconfig's whole
// configuration, which took an eighth of the window's start. An answer holds
// while nothing fontconfig reads (its configuration, its caches, the font
// folders, the environment that points at them) has changed since it was
// written and the face's file is as it was.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvask {

struct FoundFace {
  std::string file;
  int index = 0;
  bool operator==(const FoundFace&) const = default;
};

class FaceMemo {
 public:
  // A memo kept in the file memo (nothing is kept with an empty name), whose
  // answers hold while the paths watched and the environment are unchanged.
  explicit FaceMemo(std::string memo, std::vector<std::string> watched = FontconfigInputs());

  // What the pattern found when it was remembered, if that still holds.
  std::optional<FoundFace> Find(std::string_view pattern);
  // Keeps what fontconfig found for the pattern. The file is replaced whole;
  // a memo that cannot be written is quietly not kept.
  void Remember(std::string_view pattern, const FoundFace& face);

  // The places fontconfig reads to find a face.
  static std::vector<std::string> FontconfigInputs();
  // $XDG_CACHE_HOME/morvask/faces, or ~/.cache/morvask/faces; empty when
  // neither variable is set.
  static std::string DefaultFile();

 private:
  struct Entry {
    std::string pattern;
    FoundFace face;
    std::string fileStamp;  // the face file's size and time when remembered
  };
  std::string Stamp() const;
  void Read();
  void Write() const;

  std::string memo_;
  std::vector<std::string> watched_;
  bool read_ = false;
  std::string stamp_;  // what the memo's answers were found under
  std::vector<Entry> entries_;
};

}  // namespace morvask
