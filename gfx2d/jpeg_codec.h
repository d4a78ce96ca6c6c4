// JPEG reading and writing for bitmaps.
//
//   gfx2d::Bitmap bitmap;
//   if (!gfx2d::DecodeJpeg(bytes.data(), bytes.size(), &bitmap)) return;
//   std::vector<uint8_t> jpeg;
//   gfx2d::EncodeJpeg(bitmap, /*quality=*/90, &jpeg);
//
// Decoding gives an opaque bitmap in the native 32-bit layout (grey and CMYK files are converted
// to RGB); sizes past the Bitmap limits are refused before pixel memory is taken, and a damaged
// file (cut short, or with corrupt coded data) is a false answer, never a crash, an exit or an
// image with made-up pixels. Encoding drops alpha (premultiplied colours
// are written as they look over black) and clamps the quality to 0..100. Any thread.

#ifndef GFX2D_JPEG_CODEC_H_
#define GFX2D_JPEG_CODEC_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "gfx2d/bitmap.h"

namespace gfx2d {

// True and `out` replaced for a whole JPEG image; false leaves `out` untouched.
bool DecodeJpeg(const void* data, size_t size, Bitmap* out);

// True and `out` replaced with the file's bytes; false for a null or empty bitmap or an encoder
// failure, with `out` untouched.
bool EncodeJpeg(const Bitmap& bitmap, int quality, std::vector<uint8_t>* out);

}  // namespace gfx2d

#endif  // GFX2D_JPEG_CODEC_H_
