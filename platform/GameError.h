#pragma once
// The one error type of the game: its message is Shift-JIS bytes, shown to
// the player as it stands (with the "." rule of the error box).
#include <exception>
#include <string>
#include <string_view>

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
// "ファイル %s は開けません" with the file name.
[[noreturn]] void ThrowFileOpenError(std::string_view fileName);
// "ストリームからの読み込みエラー".
[[noreturn]] void ThrowStreamReadError();

// The error box appends "." when the last byte sorts after "." (so a Japanese
// ending gets one and ")" does not).
std::string WithErrorBoxPeriod(std::string message);

}  // namespace morvask
