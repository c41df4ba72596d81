/*
 * Writes over or extends a byte string from its position; writing after a rewind replaces bytes
 * without shortening what follows.
 */
#include "platform/MemoryStream.h"

#include <algorithm>

namespace morvask {

void MemoryStream::Write(std::string_view bytes) {
  auto room = Reserve(bytes.size());
  std::copy(bytes.begin(), bytes.end(), room.begin());
  Commit(bytes.size());
}

std::span<char> MemoryStream::Reserve(size_t n) {
  if (data_.size() < position_ + n) data_.resize(position_ + n);
  return {data_.data() + position_, n};
}

}  // namespace morvask
