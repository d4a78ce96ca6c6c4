// WebP reading and writing for bitmaps.
//
//   gfx2d::Bitmap bitmap;
//   if (!gfx2d::DecodeWebp(bytes.data(), bytes.size(), &bitmap)) return;
//   std::vector<uint8_t> webp;
//   gfx2d::EncodeWebp(bitmap, /*quality=*/-1, &webp);   // negative quality: lossless
//
// Decoding gives a premultiplied bitmap in the native 32-bit layout; sizes past the Bitmap limits
// are refused before pixel memory is taken and a damaged file is a false answer. Encoding takes
// any known colour type and writes straight alpha, lossy at quality 0..100 or lossless for a
// negative quality. Any thread.

#ifndef GFX2D_WEBP_CODEC_H_
#define GFX2D_WEBP_CODEC_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "gfx2d/bitmap.h"

namespace gfx2d {

// True and `out` replaced for a whole WebP image; false leaves `out` untouched.
bool DecodeWebp(const void* data, size_t size, Bitmap* out);
// The same with the alpha handling asked for: AlphaType::kUnpremul keeps straight alpha (and
// marks the bitmap so), any other type premultiplies.
bool DecodeWebp(const void* data, size_t size, AlphaType alpha_type, Bitmap* out);

// True and `out` replaced with the file's bytes; false for a null or empty bitmap or an encoder
// failure, with `out` untouched.
bool EncodeWebp(const Bitmap& bitmap, float quality, std::vector<uint8_t>* out);

}  // namespace gfx2d

#endif  // GFX2D_WEBP_CODEC_H_
