// Resizing and cropping of bitmaps, the pixel work under images' representation sets.
//
//   gfx2d::Bitmap small;
//   runtime_base::ResizeBitmap(photo, runtime_base::ResizeMethod::kBest, 1000, 750, &small);
//
// Three methods, each a separable filter run over rows, then columns, of premultiplied native
// 32-bit pixels, with its support widened by the scale factor when shrinking so every source
// pixel counts:
//   kGood    box filter (area average): fast, no ringing, softer;
//   kBetter  triangle filter (bilinear, area-weighted when shrinking);
//   kBest    Lanczos filter with three lobes: sharpest, clamped against overshoot.
// Sources of other colour types are converted to the native layout first. Any thread; nothing
// shared.

#ifndef RUNTIME_BASE_MEDIA_BITMAP_RESIZE_H_
#define RUNTIME_BASE_MEDIA_BITMAP_RESIZE_H_

#include <stdint.h>

#include "gfx2d/bitmap.h"

namespace runtime_base {

// The numbering is the resize quality code images hand over (0, 1, 2).
enum class ResizeMethod : int32_t {
  kGood = 0,
  kBetter = 1,
  kBest = 2,
};

// A code outside 0..2 reads as kBest.
ResizeMethod ResizeMethodFromCode(int32_t code);

// True and `out` replaced by `source` resized to width × height (each at least 1 and within the
// bitmap limits); a same-size request copies. False for a null or empty source or a bad size.
bool ResizeBitmap(const gfx2d::Bitmap& source, ResizeMethod method, int32_t width, int32_t height,
                  gfx2d::Bitmap* out);

// True and `out` replaced by the part of `source` inside the rectangle, clipped to the bitmap;
// false when nothing of it lies inside.
bool CropBitmap(const gfx2d::Bitmap& source, int32_t x, int32_t y, int32_t width, int32_t height,
                gfx2d::Bitmap* out);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MEDIA_BITMAP_RESIZE_H_
