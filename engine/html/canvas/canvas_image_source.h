// The roles a canvas element plays for others: a source of images that contexts draw and capture
// streams send (CanvasImageSource), a source of image bitmaps (ImageBitmapSource, which pixel
// data plays too), and the holder of frames made for it elsewhere (CanvasPlaceholder).
//
//   int32_t status;
//   base::RefPtr<gfx2d::Image> image = source->SourceImage(&status, 2, reason);   // 0: normal
//   PromiseHandle promise = bitmap_source->CreateImageBitmap(state, crop, options, &errors);
//
// Main thread only.

#ifndef ENGINE_HTML_CANVAS_CANVAS_IMAGE_SOURCE_H_
#define ENGINE_HTML_CANVAS_CANVAS_IMAGE_SOURCE_H_

#include <stdint.h>

#include "base/memory/ref_counted_object.h"
#include "engine/bindings/callbacks/promise_handle.h"
#include "engine/html/imagebitmap/image_bitmap_options.h"
#include "gfx2d/geometry.h"
#include "gfx2d/image.h"

namespace engine {

class BindingErrorState;
class ScriptContextState;

class CanvasImageSource {
 public:
  // The image to draw, with `status` 0 (normal), 2 (zero size) or 4 (no image could be made).
  virtual base::RefPtr<gfx2d::Image> SourceImage(int32_t* status, int32_t hint,
                                                 int32_t reason) = 0;
  virtual bool WouldTaintOrigin() const = 0;
  virtual gfx2d::ISize SourceSize() = 0;
  virtual bool SourceIsOpaque() const = 0;
  virtual bool ContextIsAccelerated() const = 0;

 protected:
  ~CanvasImageSource() = default;
};

class ImageBitmapSource {
 public:
  virtual gfx2d::ISize BitmapSourceSize() const = 0;
  virtual PromiseHandle CreateImageBitmap(ScriptContextState* state, const OptionalCropRect& crop,
                                          const ImageBitmapOptions& options,
                                          BindingErrorState* errors) = 0;

 protected:
  ~ImageBitmapSource() = default;
};

class CanvasPlaceholder {
 public:
  virtual void SetPlaceholderFrame(base::RefPtr<gfx2d::Image> frame) = 0;

 protected:
  ~CanvasPlaceholder() = default;
};

}  // namespace engine

#endif  // ENGINE_HTML_CANVAS_CANVAS_IMAGE_SOURCE_H_
