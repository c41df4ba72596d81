#pragma once
// Finds the first entry whose directory key equals a name ignoring letter
// case: what a first-match scan of the "name=index" lines answers. The first
// lookup over new entries scans them, which costs less than indexing them;
// the second builds a hash index, and every later one is a single probe. So
// a listing never pays for an index, and one lookup never pays more than a
// scan.
#include <cstdint>
#include <string_view>
#include <vector>

#include "archive/LlaFormat.h"
#include "text/KeyIndex.h"

namespace morvask {

class NameIndex {
 public:
  // The entries changed: the next lookup starts afresh.
  void Reset() {
    index_.Clear();
    lookups_ = 0;
  }
  // Index of the first entry whose key matches, or −1. entries must be the
  // same from one Reset to the next.
  int32_t FirstMatch(const std::vector<LlaEntry>& entries, std::string_view name);

 private:
  KeyIndex index_;
  int lookups_ = 0;
};

// An entry's directory key: its name up to the first "=".
std::string_view DirectoryKey(std::string_view name);

}  // namespace morvask
