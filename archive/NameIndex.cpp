#include "archive/NameIndex.h"

namespace morvask {

std::string_view DirectoryKey(std::string_view name) {
  auto eq = name.find('=');
  return eq == std::string_view::npos ? name : name.substr(0, eq);
}

void NameIndex::Build(const std::vector<LlaEntry>& entries) {
  index_.Build(
      entries.size(), [&entries](size_t k) { return entries[k].name; },
      KeyIndex::Unkeyed::kWholeText);
}

int32_t NameIndex::FirstMatch(const std::vector<LlaEntry>& entries, std::string_view name) const {
  const int64_t k = index_.First(name, [&entries](size_t i) { return entries[i].name; });
  if (k < 0) return -1;
  // A name holding "=" answers its key with a value that is no number.
  const std::string_view found = entries[static_cast<size_t>(k)].name;
  return found.find('=') == std::string_view::npos ? static_cast<int32_t>(k) : -1;
}

}  // namespace morvask
