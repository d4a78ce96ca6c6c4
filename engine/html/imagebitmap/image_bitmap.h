// ImageBitmap, its options and its promise: what createImageBitmap hands to script.
//
//   if (!ValidateImageBitmapCropSize(width, height, &errors)) return;       // code 1 thrown
//   ImageBitmap* bitmap = ImageBitmap::Create(image, /*premultiplied=*/true, crop, options);
//   PromiseHandle promise = ResolveImageBitmapPromise(state, bitmap);        // null: rejected
//
// Note: this ImageBitmap is a stand-in: the issue that brings createImageBitmap to scripts
// replaces it with the full ImageBitmap interface (the sources' own bitmap creation, resizing,
// orientation, transfer and close). It does the least real thing: it holds an image, cropped as
// asked, and answers its width and height. The image is
// marked with the alpha mode its pixels are in; reading a pixel goes through that mark.
// Lives on the collected heap of its context's thread; the image is shared and immutable.

#ifndef ENGINE_HTML_IMAGEBITMAP_IMAGE_BITMAP_H_
#define ENGINE_HTML_IMAGEBITMAP_IMAGE_BITMAP_H_

#include <stdint.h>

#include <optional>

#include "base/memory/ref_counted_object.h"
#include "engine/bindings/callbacks/promise_handle.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"
#include "gfx2d/image.h"

namespace engine {

class BindingErrorState;
class ScriptContextState;

// The crop rectangle of createImageBitmap (sx, sy, sw, sh); a negative size counts from the
// other edge.
struct ImageBitmapCropRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The options dictionary; absent strings are null, absent sizes have no value.
struct ImageBitmapOptions {
  RefString image_orientation;       // "none" or "flipY"
  RefString premultiply_alpha;       // "none", "premultiply" or "default"
  RefString color_space_conversion;  // "none" or "default"
  std::optional<uint32_t> resize_width;
  std::optional<uint32_t> resize_height;
  RefString resize_quality;
};

// False with IndexSizeError (code 1) when the width or the height is 0.
[[nodiscard]] bool ValidateImageBitmapCropSize(int32_t width, int32_t height,
                                               BindingErrorState* errors);
// False with InvalidStateError (code 9) when a resize width or height is given as 0.
[[nodiscard]] bool ValidateImageBitmapResize(const ImageBitmapOptions& options,
                                             BindingErrorState* errors);

class ImageBitmap final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // A bitmap of `image` (null: a bitmap without an image), marked `premultiplied` or not; with a
  // crop rectangle the bitmap has its size, and the parts of it outside the image are
  // transparent. Null image when the crop rectangle is empty or too large for a bitmap.
  // FIXME: resizing (resizeWidth, resizeHeight) and orientation come with the full interface.
  static ImageBitmap* Create(base::RefPtr<gfx2d::Image> image, bool premultiplied,
                             const std::optional<ImageBitmapCropRect>& crop,
                             const ImageBitmapOptions& options);

  ImageBitmap(base::RefPtr<gfx2d::Image> image, bool premultiplied);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  bool HasImage() const { return image_ != nullptr; }
  const base::RefPtr<gfx2d::Image>& image() const { return image_; }
  bool premultiplied() const { return premultiplied_; }
  int32_t width() const { return image_ != nullptr ? image_->width() : 0; }
  int32_t height() const { return image_ != nullptr ? image_->height() : 0; }
  // The pixel at (x, y) as a premultiplied native 32-bit word, read as the mark says the pixels
  // are; 0 outside the image or without one.
  uint32_t PremultipliedPixelAt(int32_t x, int32_t y) const;

 private:
  base::RefPtr<gfx2d::Image> image_;
  bool premultiplied_;
};

// A new promise for `state`, settled at once (or as soon as script may run): resolved with the
// bitmap when it has an image, else rejected with null.
PromiseHandle ResolveImageBitmapPromise(ScriptContextState* state, ImageBitmap* bitmap);

}  // namespace engine

#endif  // ENGINE_HTML_IMAGEBITMAP_IMAGE_BITMAP_H_
