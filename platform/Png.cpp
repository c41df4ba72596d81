/*
 * Encodes a bitmap as PNG in memory, writes the bytes to a staged file and publishes that under
 * the target name; ReadPng goes the other way. WritePng opens the target's folder and StagePng
 * does the encoding and staging, each step running only if the one before it worked. The writing
 * side reports failure as false with a reason in why, while ReadPng returns a default Bitmap.
 */
#include "platform/Png.h"

#include <png.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/StagedFile.h"

namespace morvask {

namespace {

struct PngError {
  // This text is what the caller gets when a step fails without OnPngError being called.
  char text[160] = "cannot write the picture";
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(error->text, sizeof error->text, "%s", message);
  // A libpng error handler must not return, so once the text is copied, cut to 159 characters if
  // longer, control jumps to the setjmp in WriteRows.
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void Append(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

void Flushed(png_structp) {}

// Row by row through one row's buffer, so the only second copy of the
// picture is the compressed one. libpng reports errors by jumping out of its
// calls: only plain data lives in this frame.
bool WriteRows(std::string* bytes, const Bitmap& bitmap, png_byte* row, PngError* error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // An error in a later libpng call comes back here with setjmp nonzero, so both structs are
  // released in this one place.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, bytes, Append, Flushed);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()),
               static_cast<png_uint_32>(bitmap.Height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const Color* pixels = bitmap.Row(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      // Red sits in bits 16 to 23, so 0x336699 gives the bytes 33 66 99; the casts drop anything
      // higher.
      row[3 * x] = static_cast<png_byte>(pixels[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(pixels[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(pixels[x]);
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool EncodePng(const Bitmap& bitmap, std::string& bytes, std::string& why) {
  if (bitmap.Empty()) {
    why = "the picture is empty";
    return false;
  }
  // The row is owned here because a jump out of libpng would skip its destructor inside WriteRows.
  std::vector<png_byte> row(static_cast<size_t>(bitmap.Width()) * 3);
  PngError error;
  bytes.clear();
  if (WriteRows(&bytes, bitmap, row.data(), &error)) return true;
  why = error.text;
  return false;
}

bool StagePng(const Bitmap& bitmap, int folder, StagedFile& file, std::string& why) {
  std::string bytes;
  return EncodePng(bitmap, bytes, why) && file.Create(folder, why) && file.Write(bytes, why);
}

bool WritePng(const Bitmap& bitmap, const std::string& path, std::string& why) {
  const std::filesystem::path target(path);
  // A bare name such as "shot.png" has no parent path, so its folder is the current directory.
  const std::string parent = target.has_parent_path() ? target.parent_path().string() : ".";
  UniqueFd folder(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  StagedFile file;
  if (!folder) why = std::strerror(errno);
  return folder && StagePng(bitmap, folder.Get(), file, why) &&
         file.PublishOver(target.filename().string(), why);
}

Bitmap ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Set between the two calls, this makes libpng convert whatever the file holds to four bytes a
  // pixel, which the buffer size and the index below rely on.
  image.format = PNG_FORMAT_BGRA;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
  Bitmap out(static_cast<int>(image.width), static_cast<int>(image.height));
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x) {
      const png_byte* p = &bytes[(static_cast<size_t>(y) * out.Width() + x) * 4];
      // The bytes 99 66 33 FF become 0x336699; the fourth, alpha, is left out.
      out.Row(y)[x] = (Color{p[2]} << 16) | (Color{p[1]} << 8) | p[0];
    }
  return out;
}

}  // namespace morvask
