#pragma once
// A growable byte buffer with a position, like the toolkit's memory stream:
// writes land at the position and move it; callers rewind before reading.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace morvask {

class MemoryStream {
 public:
  const std::string& Data() const { return data_; }
  size_t Position() const { return position_; }
  void Rewind() { position_ = 0; }
  void Clear() {
    data_.clear();
    position_ = 0;
  }
  // Bytes from the position to the end.
  std::string_view Remaining() const { return std::string_view(data_).substr(position_); }

  void Write(std::string_view bytes);
  // Room for n bytes at the position, for a reader to fill in place; Commit
  // then moves the position past what was filled, Uncommit drops the room.
  std::span<char> Reserve(size_t n);
  void Commit(size_t n) { position_ += n; }
  void Uncommit(size_t previousSize) { data_.resize(previousSize); }

 private:
  std::string data_;
  size_t position_ = 0;
};

}  // namespace morvask
