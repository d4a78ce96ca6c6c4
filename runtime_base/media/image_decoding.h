// Encoded image bytes to bitmaps and images, and icons to bitmaps and back.
//
//   gfx2d::Bitmap bitmap;
//   if (runtime_base::DecodeImageBytes(bytes.data(), bytes.size(), &bitmap)) ...  // PNG/JPEG/WebP
//   runtime_base::ImageValue image = runtime_base::ImageFromPngBytes(png.data(), png.size());
//   win::HICON icon = runtime_base::CreateIconFromBitmap(image.GetBitmap());  // caller destroys
//
// Decoded bitmaps are native 32-bit, premultiplied unless straight alpha is asked for. Bytes are
// outside input: what does not decode is a false answer or an empty image. Any thread.

#ifndef RUNTIME_BASE_MEDIA_IMAGE_DECODING_H_
#define RUNTIME_BASE_MEDIA_IMAGE_DECODING_H_

#include <stddef.h>

#include "gfx2d/bitmap.h"
#include "runtime_base/media/image_value.h"
#include "win/desktop/icons.h"

namespace runtime_base {

// PNG first, then JPEG, then WebP; `out` is untouched when none decodes.
bool DecodeImageBytes(const void* data, size_t size, gfx2d::Bitmap* out);
// The same with the alpha handling asked for: gfx2d::AlphaType::kUnpremul gives straight alpha
// (an opaque format stays opaque), any other type premultiplied pixels. The bitmap's alpha type
// says which it holds.
bool DecodeImageBytes(const void* data, size_t size, gfx2d::AlphaType alpha_type,
                      gfx2d::Bitmap* out);

// An image of the decoded bytes at scale 1; empty when they are not of that format.
ImageValue ImageFromPngBytes(const void* data, size_t size);
ImageValue ImageFromJpegBytes(const void* data, size_t size);

// A new icon handle of the bitmap's pixels (converted to premultiplied native 32-bit); null for
// a null or empty bitmap or one larger than an icon may be. The caller owns the handle.
win::HICON CreateIconFromBitmap(const gfx2d::Bitmap& bitmap);
// A new bitmap of the icon's pixels; false for an unknown handle.
bool CreateBitmapFromIcon(win::HICON icon, gfx2d::Bitmap* out);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MEDIA_IMAGE_DECODING_H_
