#pragma once
#include <string>

#include "platform/Bitmap.h"

namespace morvask {

// Writes the bitmap as an 8-bit RGB PNG; false (with errno-style reason in
// why) when the file cannot be written.
bool WritePng(const Bitmap& bitmap, const std::string& path, std::string& why);
// Reads an RGB or RGBA PNG (for tests and tools); an empty bitmap on failure.
Bitmap ReadPng(const std::string& path);

}  // namespace morvask
