#pragma once
// The one error type of the game: its message is Shift-JIS bytes, shown to
// the player as it stands. The text rules raise two of its kinds themselves.
#include <exception>
#include <string>

namespace morvask {

class GameError : public std::exception {
 public:
  explicit GameError(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// "リストのインデックスが範囲を超えています (%d)" with the index.
[[noreturn]] void ThrowListIndexError(long long index);
// "範囲チェックエラー".
[[noreturn]] void ThrowRangeError();

}  // namespace morvask
