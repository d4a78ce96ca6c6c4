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

// The row-by-row reader for files with 16-bit samples: libpng's one-call reader takes such
// samples as linear light when the file has no colour chunks (an 8-bit file is sRGB, and so is
// its 16-bit twin) and garbles interlaced ones. This one asks for what the one-call reader gives
// for 8-bit files: files without gamma information are sRGB, others are converted to it, and the
// samples are rounded to 8 bits, expanded to straight-alpha BGRA.
struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->size - reader->offset) png_error(png, "the file ends early");
  memcpy(out, reader->data + reader->offset, length);
  reader->offset += length;
}

// Errors jump back to the setjmp in ReadSixteenBitRows; warnings (damaged ancillary chunks) are
// dropped, as the one-call reader drops them.
void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// Only plain data lives across the jump: `rows` is made by the caller, one pointer per bitmap row.
bool ReadSixteenBitRows(png_structp png, png_infop info, MemoryReader* reader, Bitmap* bitmap,
                        png_bytep* rows) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_read_fn(png, reader, &ReadFromMemory);
  png_read_info(png, info);
  if (png_get_image_width(png, info) != static_cast<png_uint_32>(bitmap->width()) ||
      png_get_image_height(png, info) != static_cast<png_uint_32>(bitmap->height())) {
    return false;
  }
  png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  png_set_expand(png);
  png_set_scale_16(png);
  if ((png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(bitmap->width()) * 4) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

bool ReadSixteenBitPng(const void* data, size_t size, Bitmap* bitmap) {
  std::vector<png_bytep> rows(static_cast<size_t>(bitmap->height()));
  for (int32_t y = 0; y < bitmap->height(); ++y) {
    rows[static_cast<size_t>(y)] = static_cast<png_bytep>(bitmap->GetRow(y));
  }
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &OnPngError, &OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  MemoryReader reader{static_cast<const uint8_t*>(data), size, 0};
  bool ok = info != nullptr && ReadSixteenBitRows(png, info, &reader, bitmap, rows.data());
  png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  return ok;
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
  return DecodePng(data, size, AlphaType::kPremul, out);
}

bool DecodePng(const void* data, size_t size, AlphaType alpha_type, Bitmap* out) {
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
  bool sixteen_bit = (image.format & PNG_FORMAT_FLAG_LINEAR) != 0;
  image.format = PNG_FORMAT_BGRA;
  bool read = sixteen_bit ? ReadSixteenBitPng(data, size, &bitmap)
                          : png_image_finish_read(&image, nullptr, bitmap.pixels(),
                                                  static_cast<png_int_32>(bitmap.row_bytes()),
                                                  nullptr) != 0;
  png_image_free(&image);
  if (!read) return false;
  if (alpha_type == AlphaType::kUnpremul) {
    bitmap.SetAlphaType(AlphaType::kUnpremul);
  } else {
    PremultiplyRows(&bitmap);
  }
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
