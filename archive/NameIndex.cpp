#include "archive/NameIndex.h"

namespace morvask {
namespace {

// The lookup a scan makes: key by key, quick to pass names of another
// length. A key never holds "=", so a name that does is never found.
int64_t ScanFirstMatch(const std::vector<LlaEntry>& entries, std::string_view name) {
  if (name.find('=') != std::string_view::npos) return -1;
  const size_t n = name.size();
  for (size_t k = 0; k < entries.size(); ++k) {
    const std::string_view e = entries[k].name;
    if (e.size() < n || (e.size() > n && e[n] != '=')) continue;
    if (SameTextIgnoringCase(e.substr(0, n), name)) return static_cast<int64_t>(k);
  }
  return -1;
}

}  // namespace

std::string_view DirectoryKey(std::string_view name) {
  auto eq = name.find('=');
  return eq == std::string_view::npos ? name : name.substr(0, eq);
}

int32_t NameIndex::FirstMatch(const std::vector<LlaEntry>& entries, std::string_view name) {
  auto nameOf = [&entries](size_t k) { return entries[k].name; };
  int64_t k;
  if (lookups_ == 0) {
    ++lookups_;
    k = ScanFirstMatch(entries, name);
  } else {
    if (lookups_ == 1) {
      ++lookups_;
      index_.Build(entries.size(), nameOf, KeyIndex::Unkeyed::kWholeText);
    }
    k = index_.First(name, nameOf);
  }
  if (k < 0) return -1;
  // A name holding "=" answers its key with a value that is no number.
  return DirectoryKey(entries[k].name).size() == entries[k].name.size() ? static_cast<int32_t>(k)
                                                                        : -1;
}

}  // namespace morvask
