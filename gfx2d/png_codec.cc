#include "gfx2d/png_codec.h"

#include <png.h>
#include <string.h>

namespace gfx2d {

namespace {

// Premultiplies native 32-bit words in place.
void PremultiplyRows(Bitmap* bitmap) {
  for (int32_t y = 0; y < bitmap->height(); ++y) {
    uint32_t* row = bitmap->GetRow32(y);
    for (int32_t x = 0; x < bitmap->width(); ++x) row[x] = PremultiplyColor(row[x]);
  }
}

}  // namespace

bool ReadUnpremultipliedBgra(const Bitmap& bitmap, std::vector<uint8_t>* out) {
  if (bitmap.IsNull()) return false;
  Bitmap native = bitmap;
  if (bitmap.color_type() != kN32ColorType && !bitmap.CopyTo(kN32ColorType, &native)) return false;
  size_t row = static_cast<size_t>(native.width()) * 4;
  out->resize(row * static_cast<size_t>(native.height()));
  for (int32_t y = 0; y < native.height(); ++y) {
    const uint32_t* from = native.GetRow32(y);
    uint8_t* to = out->data() + row * static_cast<size_t>(y);
    if (!native.IsPremultiplied()) {
      memcpy(to, from, row);
      continue;
    }
    for (int32_t x = 0; x < native.width(); ++x) {
      uint32_t word = UnpremultiplyColor(from[x]);
      memcpy(to + x * 4, &word, 4);
    }
  }
  return true;
}

bool DecodePng(const void* data, size_t size, Bitmap* out) {
  if (data == nullptr || size == 0) return false;
  png_image image;
  memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    png_image_free(&image);
    return false;
  }
  // Deflate shrinks at most 1032 to 1 and a pixel takes at least one bit, so a file claiming
  // more pixels than that is damaged; it is refused before its pixel memory is taken.
  uint64_t most_pixels = static_cast<uint64_t>(size) * 8 * 1032 + 4096;
  if (image.width == 0 || image.height == 0 || image.width > Bitmap::kMaxDimension ||
      image.height > Bitmap::kMaxDimension ||
      static_cast<uint64_t>(image.width) * image.height > most_pixels) {
    png_image_free(&image);
    return false;
  }
  Bitmap bitmap;
  if (!bitmap.Allocate(ImageInfo::MakeN32Premul(static_cast<int32_t>(image.width),
                                                static_cast<int32_t>(image.height)))) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_BGRA;
  if (!png_image_finish_read(&image, nullptr, bitmap.pixels(),
                             static_cast<png_int_32>(bitmap.row_bytes()), nullptr)) {
    png_image_free(&image);
    return false;
  }
  PremultiplyRows(&bitmap);
  *out = std::move(bitmap);
  return true;
}

bool EncodePng(const Bitmap& bitmap, std::vector<uint8_t>* out) {
  std::vector<uint8_t> pixels;
  if (bitmap.IsEmpty() || !ReadUnpremultipliedBgra(bitmap, &pixels)) return false;
  png_image image;
  memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.width());
  image.height = static_cast<png_uint_32>(bitmap.height());
  image.format = PNG_FORMAT_BGRA;
  png_int_32 stride = bitmap.width() * 4;
  if (bitmap.IsOpaque()) {
    // Three bytes a pixel: the alpha byte of every word is dropped in place.
    size_t count = static_cast<size_t>(bitmap.width()) * static_cast<size_t>(bitmap.height());
    for (size_t i = 0; i < count; ++i) memmove(&pixels[i * 3], &pixels[i * 4], 3);
    image.format = PNG_FORMAT_BGR;
    stride = bitmap.width() * 3;
  }
  // One pass into a buffer of the largest size the file can have (asking for the size first
  // would compress everything twice).
  std::vector<uint8_t> bytes(PNG_IMAGE_PNG_SIZE_MAX(image));
  png_alloc_size_t length = bytes.size();
  if (!png_image_write_to_memory(&image, bytes.data(), &length, 0, pixels.data(), stride,
                                 nullptr)) {
    png_image_free(&image);
    return false;
  }
  bytes.resize(length);
  *out = std::move(bytes);
  return true;
}

}  // namespace gfx2d
