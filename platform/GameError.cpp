/*
 * Turns fixed message patterns into thrown exceptions, so a caller raises an error with one call
 * that does not return. Messages that name a file pass through Format, which fills the first
 * placeholder; the rest are thrown as they stand.
 */
#include "platform/GameError.h"

#include "platform/ErrorTexts.h"

namespace morvask {
namespace {

std::string Format(std::string_view pattern, std::string_view placeholder, std::string_view arg) {
  std::string out(pattern);
  auto at = out.find(placeholder);
  if (at != std::string::npos) out.replace(at, placeholder.size(), arg);
  return out;
}

}  // namespace

void ThrowFileOpenError(std::string_view fileName, std::string reason) {
  throw FileOpenError(Format(texts::kFileOpenError, "%s", fileName), std::move(reason));
}

void ThrowStreamReadError() {
  throw GameError(std::string(texts::kStreamReadError));
}

void ThrowNoMciDevice() {
  throw GameError(std::string(texts::kNoMciDevice));
}

void ThrowSoundOpenError(std::string_view fileName) {
  throw GameError(Format(texts::kSoundOpenError, "%s", fileName));
}

void ThrowNoSoundDevice() {
  throw GameError(std::string(texts::kNoSoundDevice));
}

std::string WithErrorBoxPeriod(std::string message) {
  // The cast keeps bytes of 0x80 and up above '.' where char is signed; an empty message stays
  // empty.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

}  // namespace morvask
