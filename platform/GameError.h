#pragma once
// The errors our platform layer raises, and the error box's rule for any
// error's text.
#include <string>
#include <string_view>

#include "text/TextError.h"

namespace morvask {

// "ファイル %s は開けません" with the file name; the system's reason rides
// along for tools that print it.
class FileOpenError : public GameError {
 public:
  FileOpenError(std::string message, std::string reason)
      : GameError(std::move(message)), reason_(std::move(reason)) {}
  const std::string& Reason() const noexcept { return reason_; }

 private:
  std::string reason_;
};
[[noreturn]] void ThrowFileOpenError(std::string_view fileName, std::string reason = {});
// "ストリームからの読み込みエラー".
[[noreturn]] void ThrowStreamReadError();
// "MCI デバイスがありません": a media player used while it is not open.
[[noreturn]] void ThrowNoMciDevice();
// A sound file that cannot be opened, with its name.
[[noreturn]] void ThrowSoundOpenError(std::string_view fileName);
// A sound opened on a machine with no sound device.
[[noreturn]] void ThrowNoSoundDevice();

// The error box appends "." when the last byte sorts after "." (so a Japanese
// ending gets one and ")" does not).
std::string WithErrorBoxPeriod(std::string message);

}  // namespace morvask
