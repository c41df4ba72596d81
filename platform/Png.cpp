#include "platform/Png.h"

#include <png.h>

#include <vector>

namespace morvask {

bool WritePng(const Bitmap& bitmap, const std::string& path, std::string& why) {
  if (bitmap.Empty()) {
    why = "the picture is empty";
    return false;
  }
  std::vector<png_byte> rgb(static_cast<size_t>(bitmap.Width()) * bitmap.Height() * 3);
  size_t i = 0;
  for (Color c : bitmap.Pixels()) {
    rgb[i++] = static_cast<png_byte>(c >> 16);
    rgb[i++] = static_cast<png_byte>(c >> 8);
    rgb[i++] = static_cast<png_byte>(c);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.Width());
  image.height = static_cast<png_uint_32>(bitmap.Height());
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
    why = image.message;
    return false;
  }
  return true;
}

Bitmap ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_BGRA;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
  Bitmap out(static_cast<int>(image.width), static_cast<int>(image.height));
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x) {
      const png_byte* p = &bytes[(static_cast<size_t>(y) * out.Width() + x) * 4];
      out.Row(y)[x] = (Color{p[2]} << 16) | (Color{p[1]} << 8) | p[0];
    }
  return out;
}

}  // namespace morvask
