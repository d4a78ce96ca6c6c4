/*
 * Converts encoded image bytes to bitmaps or image values, and bitmaps to icon handles and back.
 * The format is found by trying the decoders in turn, with the first success ending the search.
 * Icons hold their pixels as packed rows of 32-bit words, so both icon conversions go row by row
 * between that layout and the bitmap's own rows.
 */
#include "runtime_base/media/image_decoding.h"

#include <string.h>

#include "gfx2d/jpeg_codec.h"
#include "gfx2d/png_codec.h"
#include "gfx2d/webp_codec.h"

namespace runtime_base {

bool DecodeImageBytes(const void* data, size_t size, gfx2d::Bitmap* out) {
  return gfx2d::DecodePng(data, size, out) || gfx2d::DecodeJpeg(data, size, out) ||
         gfx2d::DecodeWebp(data, size, out);
}

bool DecodeImageBytes(const void* data, size_t size, gfx2d::AlphaType alpha_type,
                      gfx2d::Bitmap* out) {
  // JPEG has no alpha channel, so its decoder takes no alpha type.
  return gfx2d::DecodePng(data, size, alpha_type, out) || gfx2d::DecodeJpeg(data, size, out) ||
         gfx2d::DecodeWebp(data, size, alpha_type, out);
}

ImageValue ImageFromPngBytes(const void* data, size_t size) {
  gfx2d::Bitmap bitmap;
  if (!gfx2d::DecodePng(data, size, &bitmap)) return ImageValue();
  return ImageValue::FromBitmap(bitmap);
}

ImageValue ImageFromJpegBytes(const void* data, size_t size) {
  gfx2d::Bitmap bitmap;
  if (!gfx2d::DecodeJpeg(data, size, &bitmap)) return ImageValue();
  return ImageValue::FromBitmap(bitmap);
}

win::HICON CreateIconFromBitmap(const gfx2d::Bitmap& bitmap) {
  if (bitmap.IsNull() || bitmap.IsEmpty()) return nullptr;
  gfx2d::Bitmap native = bitmap;
  if (bitmap.color_type() != gfx2d::kN32ColorType &&
      !bitmap.CopyTo(gfx2d::kN32ColorType, &native)) {
    return nullptr;
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(native.width()) * native.height());
  for (int32_t y = 0; y < native.height(); ++y) {
    const uint32_t* row = native.GetRow32(y);
    for (int32_t x = 0; x < native.width(); ++x) {
      uint32_t word = row[x];
      // Applied to straight alpha only: premultiplying twice would darken the pixel, taking a
      // colour of 128 at alpha 128 down to 64.
      if (native.alpha_type() == gfx2d::AlphaType::kUnpremul) word = gfx2d::PremultiplyColor(word);
      pixels[static_cast<size_t>(y) * native.width() + x] = word;
    }
  }
  return win::CreateIconFromPixels(native.width(), native.height(), pixels.data());
}

bool CreateBitmapFromIcon(win::HICON icon, gfx2d::Bitmap* out) {
  win::IconPixels pixels;
  if (!win::GetIconPixels(icon, &pixels)) return false;
  gfx2d::Bitmap bitmap;
  if (!bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(pixels.width, pixels.height))) return false;
  for (int32_t y = 0; y < pixels.height; ++y) {
    // The icon's row y starts at y * width words, whereas the bitmap's row is located through
    // GetRow32, so the rows need not be contiguous there.
    memcpy(bitmap.GetRow32(y), pixels.pixels->data() + static_cast<size_t>(y) * pixels.width,
           static_cast<size_t>(pixels.width) * 4);
  }
  *out = std::move(bitmap);
  return true;
}

}  // namespace runtime_base
