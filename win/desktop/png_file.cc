#include "win/desktop/png_file.h"

#include <errno.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "win/internal/posix_files.h"

namespace win {
namespace {

png_image NewImage() {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  return image;
}

std::string Fault(const std::string& path, const png_image& image) {
  return path + ": " + image.message;
}

}  // namespace

bool EncodePng(const SurfaceImage& image, std::string* bytes, std::string* error) {
  if (image.width <= 0 || image.height <= 0 || image.width > kMaxSurfaceSide ||
      image.height > kMaxSurfaceSide ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
    *error = "the image has no pixels or is too large";
    return false;
  }
  std::vector<std::uint8_t> rgba(image.pixels.size() * 4);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const std::uint32_t pixel = image.pixels[i];
    const std::uint32_t alpha = pixel >> 24;
    for (int channel = 0; channel < 3; ++channel) {
      const std::uint32_t value = (pixel >> (16 - 8 * channel)) & 0xFF;
      rgba[i * 4 + channel] = static_cast<std::uint8_t>(
          alpha == 0 ? 0 : std::min<std::uint32_t>(255, (value * 255 + alpha / 2) / alpha));
    }
    rgba[i * 4 + 3] = static_cast<std::uint8_t>(alpha);
  }
  png_image out = NewImage();
  out.width = static_cast<png_uint_32>(image.width);
  out.height = static_cast<png_uint_32>(image.height);
  out.format = PNG_FORMAT_RGBA;
  // The first call measures, the second writes into a buffer of that size.
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&out, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
    bytes->resize(size);
    if (png_image_write_to_memory(&out, bytes->data(), &size, 0, rgba.data(), 0, nullptr)) {
      bytes->resize(size);
      return true;
    }
  }
  *error = out.message;
  png_image_free(&out);
  bytes->clear();
  return false;
}

bool WritePngFile(const std::string& path, const SurfaceImage& image, std::string* error) {
  std::string bytes;
  if (!EncodePng(image, &bytes, error)) {
    *error = path + ": " + *error;
    return false;
  }
  if (!internal::WriteFileAtomically(path, bytes)) {
    *error = path + ": cannot be written: " + strerror(errno);
    return false;
  }
  return true;
}

bool ReadPngFile(const std::string& path, SurfaceImage* image, std::string* error) {
  png_image in = NewImage();
  if (!png_image_begin_read_from_file(&in, path.c_str())) {
    *error = Fault(path, in);
    png_image_free(&in);
    return false;
  }
  if (in.width == 0 || in.height == 0 || in.width > kMaxSurfaceSide ||
      in.height > kMaxSurfaceSide) {
    *error = path + ": the image is empty or too large";
    png_image_free(&in);
    return false;
  }
  in.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(in));
  if (!png_image_finish_read(&in, nullptr, rgba.data(), 0, nullptr)) {
    *error = Fault(path, in);
    png_image_free(&in);
    return false;
  }
  image->width = static_cast<int>(in.width);
  image->height = static_cast<int>(in.height);
  image->pixels.resize(static_cast<std::size_t>(in.width) * in.height);
  for (std::size_t i = 0; i < image->pixels.size(); ++i) {
    const std::uint32_t alpha = rgba[i * 4 + 3];
    std::uint32_t pixel = alpha << 24;
    for (int channel = 0; channel < 3; ++channel) {
      const std::uint32_t value = rgba[i * 4 + channel];
      pixel |= ((value * alpha + 127) / 255) << (16 - 8 * channel);
    }
    image->pixels[i] = pixel;
  }
  return true;
}

}  // namespace win
