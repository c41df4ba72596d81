/*
 * Throws the game's two text errors, writing the offending index in decimal over the message's
 * "%d" first.
 */
#include "text/TextError.h"

#include "text/Texts.h"

namespace morvask {

void ThrowListIndexError(long long index) {
  std::string message(text_texts::kListIndexError);
  message.replace(message.find("%d"), 2, std::to_string(index));
  throw GameError(std::move(message));
}

void ThrowRangeError() {
  throw GameError(std::string(text_texts::kRangeError));
}

}  // namespace morvask
