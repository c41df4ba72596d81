#pragma once
#include <string>

#include "platform/Bitmap.h"
#include "platform/StagedFile.h"

namespace morvask {

// Writes the bitmap as an 8-bit RGB PNG, whole or not at all: it takes the
// path's place only when complete. False, with the system's reason in why,
// when the file cannot be written.
bool WritePng(const Bitmap& bitmap, const std::string& path, std::string& why);
// The same bytes in memory.
bool EncodePng(const Bitmap& bitmap, std::string& bytes, std::string& why);
// The PNG written into a nameless file in the open folder, to be published
// by the caller with the others it belongs with.
bool StagePng(const Bitmap& bitmap, int folder, StagedFile& file, std::string& why);
// Reads an RGB or RGBA PNG (for tests and tools); an empty bitmap on failure.
Bitmap ReadPng(const std::string& path);

}  // namespace morvask
