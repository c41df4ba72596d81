#pragma once
// Finds the first entry whose directory key equals a name ignoring letter
// case, in one hash probe instead of a scan. Built once over the entries; it
// answers exactly what a first-match scan of the "name=index" lines would.
#include <cstdint>
#include <string_view>
#include <vector>

#include "archive/LlaFormat.h"
#include "text/KeyIndex.h"

namespace morvask {

class NameIndex {
 public:
  void Build(const std::vector<LlaEntry>& entries);
  void Clear() { index_.Clear(); }
  // Index of the first entry whose key matches, or −1.
  int32_t FirstMatch(const std::vector<LlaEntry>& entries, std::string_view name) const;

 private:
  KeyIndex index_;
};

// An entry's directory key: its name up to the first "=".
std::string_view DirectoryKey(std::string_view name);

}  // namespace morvask
