// Feeds arbitrary bytes through the image decoding path (PNG, then JPEG, then WebP). A decoded
// bitmap must be within the bitmap limits and must encode and decode again as PNG to the same
// size.

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "base/check/check.h"
#include "gfx2d/png_codec.h"
#include "runtime_base/media/image_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gfx2d::Bitmap bitmap;
  if (!runtime_base::DecodeImageBytes(data, size, &bitmap)) return 0;
  KILN_CHECK(bitmap.width() > 0 && bitmap.height() > 0 &&
                 bitmap.width() <= gfx2d::Bitmap::kMaxDimension &&
                 bitmap.height() <= gfx2d::Bitmap::kMaxDimension,
             "decoded bitmap outside the limits");
  if (static_cast<uint64_t>(bitmap.width()) * bitmap.height() > (1u << 20)) return 0;
  std::vector<uint8_t> png;
  KILN_CHECK(gfx2d::EncodePng(bitmap, &png), "a decoded bitmap does not encode");
  gfx2d::Bitmap again;
  KILN_CHECK(gfx2d::DecodePng(png.data(), png.size(), &again) && again.width() == bitmap.width() &&
                 again.height() == bitmap.height(),
             "an encoded bitmap does not decode to its size");
  return 0;
}
