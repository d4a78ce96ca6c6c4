/*
 * Converts between WebP data and 32-bit bitmaps through libwebp, whose BGRA calls work with
 * unpremultiplied color. Decoding therefore premultiplies afterwards unless told otherwise, and
 * encoding first obtains an unpremultiplied copy. Decoding fills a local bitmap and moves it out
 * at the end, so a failure leaves `*out` untouched.
 */
#include "gfx2d/webp_codec.h"

#include <webp/decode.h>
#include <webp/encode.h>

#include "gfx2d/png_codec.h"

namespace gfx2d {

bool DecodeWebp(const void* data, size_t size, Bitmap* out) {
  return DecodeWebp(data, size, AlphaType::kPremul, out);
}

bool DecodeWebp(const void* data, size_t size, AlphaType alpha_type, Bitmap* out) {
  if (data == nullptr || size == 0) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  int width = 0;
  int height = 0;
  // Reads just the header, so the bitmap can be sized before any pixels are decoded.
  if (!WebPGetInfo(bytes, size, &width, &height) || width <= 0 || height <= 0) return false;
  Bitmap bitmap;
  if (!bitmap.Allocate(ImageInfo::MakeN32Premul(width, height))) return false;
  size_t capacity = static_cast<size_t>(bitmap.ComputeByteSize());
  if (WebPDecodeBGRAInto(bytes, size, bitmap.pixels(), capacity,
                         static_cast<int>(bitmap.row_bytes())) == nullptr) {
    return false;
  }
  // The bitmap was allocated with a premultiplied label, but the decoded pixels are not
  // premultiplied. Either the label changes or the pixels do: red 255 at alpha 128 becomes about
  // 128.
  if (alpha_type == AlphaType::kUnpremul) {
    bitmap.SetAlphaType(AlphaType::kUnpremul);
  } else {
    for (int32_t y = 0; y < bitmap.height(); ++y) {
      uint32_t* row = bitmap.GetRow32(y);
      for (int32_t x = 0; x < bitmap.width(); ++x) row[x] = PremultiplyColor(row[x]);
    }
  }
  *out = std::move(bitmap);
  return true;
}

bool EncodeWebp(const Bitmap& bitmap, float quality, std::vector<uint8_t>* out) {
  std::vector<uint8_t> pixels;
  if (bitmap.IsEmpty() || !ReadUnpremultipliedBgra(bitmap, &pixels)) return false;
  uint8_t* encoded = nullptr;
  int stride = bitmap.width() * 4;
  // A negative quality selects lossless encoding; otherwise it is lossy with a cap of 100, so 150
  // encodes as 100.
  size_t length = quality < 0 ? WebPEncodeLosslessBGRA(pixels.data(), bitmap.width(),
                                                       bitmap.height(), stride, &encoded)
                              : WebPEncodeBGRA(pixels.data(), bitmap.width(), bitmap.height(),
                                               stride, quality > 100 ? 100.0f : quality, &encoded);
  if (length == 0 || encoded == nullptr) {
    WebPFree(encoded);
    return false;
  }
  // libwebp allocated `encoded`, so the bytes are copied out and the buffer goes back through
  // WebPFree.
  out->assign(encoded, encoded + length);
  WebPFree(encoded);
  return true;
}

}  // namespace gfx2d
