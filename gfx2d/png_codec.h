// PNG reading and writing for bitmaps.
//
//   gfx2d::Bitmap bitmap;
//   if (!gfx2d::DecodePng(bytes.data(), bytes.size(), &bitmap)) return;   // not a PNG, or too big
//   std::vector<uint8_t> png;
//   gfx2d::EncodePng(bitmap, &png);
//
// Decoding gives (unless straight alpha is asked for) a premultiplied bitmap in the native 32-bit layout (kN32ColorType), whatever the
// file's own format (palette, grey, 16-bit channels, interlacing and transparency chunks are all
// expanded; samples without gamma or colour information are sRGB at any depth, others are
// converted to it);
// an image wider or taller than Bitmap::kMaxDimension, or larger than Bitmap::kMaxByteSize, is
// refused before any pixel memory is taken, and so is one claiming more pixels than its bytes could
// hold (deflate's largest ratio, one bit a pixel). Encoding writes 8-bit RGBA with straight alpha
// (RGB for an opaque bitmap), from a bitmap of any known colour type. Input bytes are outside
// input: a damaged file is a false answer, never a crash. Any thread; no shared state.

#ifndef GFX2D_PNG_CODEC_H_
#define GFX2D_PNG_CODEC_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "gfx2d/bitmap.h"

namespace gfx2d {

// True and `out` replaced when `data` holds a whole PNG image; false leaves `out` untouched.
bool DecodePng(const void* data, size_t size, Bitmap* out);
// The same with the alpha handling asked for: AlphaType::kUnpremul keeps the file's straight
// alpha (and marks the bitmap so), any other type premultiplies.
bool DecodePng(const void* data, size_t size, AlphaType alpha_type, Bitmap* out);

// True and `out` replaced with the file's bytes; false for a null bitmap or an encoder failure,
// with `out` untouched.
bool EncodePng(const Bitmap& bitmap, std::vector<uint8_t>* out);

// The straight-alpha native 32-bit rows of `bitmap`, tightly packed (width × 4 bytes per row),
// the form the encoders take their input in. False for a null bitmap.
bool ReadUnpremultipliedBgra(const Bitmap& bitmap, std::vector<uint8_t>* out);

}  // namespace gfx2d

#endif  // GFX2D_PNG_CODEC_H_
