// ImageBitmap: what createImageBitmap hands to script, one immutable image made from a source
// through the pixel pipeline (crop, flip, alpha, resize, colour), and its promise.
//
//   if (!ValidateImageBitmapCropSize(width, height, &errors)) return;       // code 1 thrown
//   ImageBitmap* bitmap = ImageBitmap::CreateFromImageElement(image, crop, document, options);
//   PromiseHandle promise = ResolveImageBitmapPromise(state, bitmap);        // null: rejected
//
// A bitmap whose construction failed holds no image; closing drops the image and marks it
// closed. The image carries two marks set from its source: origin-clean (the page may read its
// pixels) and premultiplied. Lives on the collected heap of its context's thread; the image is
// shared and immutable.

#ifndef ENGINE_HTML_IMAGEBITMAP_IMAGE_BITMAP_H_
#define ENGINE_HTML_IMAGEBITMAP_IMAGE_BITMAP_H_

#include <stddef.h>
#include <stdint.h>

#include <optional>

#include "base/memory/ref_counted_object.h"
#include "engine/bindings/callbacks/promise_handle.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/imagebitmap/image_bitmap_options.h"
#include "engine/html/imagebitmap/image_bitmap_pipeline.h"
#include "engine/html/imagebitmap/image_bitmap_sources.h"
#include "engine/html/imagebitmap/image_data_pixels.h"
#include "gfx2d/image.h"

namespace engine {

class BindingErrorState;
class Document;
class ImageElement;
class ScriptContextState;

class ImageBitmap final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // A bitmap without an image, for a constructor to fill.
  static ImageBitmap* Allocate();
  static ImageBitmap* CreateFromImageElement(ImageElement* image, const OptionalCropRect& crop,
                                             Document* document,
                                             const ImageBitmapOptions& options);
  static ImageBitmap* CreateFromVideoElement(VideoElementBitmapSource* video,
                                             const OptionalCropRect& crop, Document* document,
                                             const ImageBitmapOptions& options);
  static ImageBitmap* CreateFromCanvasElement(CanvasElementBitmapSource* canvas,
                                              const OptionalCropRect& crop,
                                              const ImageBitmapOptions& options);
  static ImageBitmap* CreateFromImageData(ImageDataPixels& data, const OptionalCropRect& crop,
                                          const ImageBitmapOptions& options);
  static ImageBitmap* CreateFromDecodedImage(base::RefPtr<PixelImage> image,
                                             const OptionalCropRect& crop,
                                             const ImageBitmapOptions& options);
  static ImageBitmap* CreateFromImage(base::RefPtr<PixelImage> image);
  // `length` is the number of bytes `pixels` holds; fewer than width x height x 4 gives a
  // bitmap without an image.
  static ImageBitmap* CreateFromPixels(const uint8_t* pixels, size_t length, uint32_t width,
                                       uint32_t height, bool premultiplied, bool origin_clean);
  // `image` wrapped as it is: premultiplied unless its pixels say otherwise, origin-clean.
  static ImageBitmap* CreateFromGraphicsImage(base::RefPtr<gfx2d::Image> image);

  ImageBitmap() = default;

  void ConstructFromImageElement(ImageElement* image, const OptionalCropRect& crop,
                                 Document* document, const ImageBitmapOptions& options);
  void ConstructFromVideoElement(VideoElementBitmapSource* video, const OptionalCropRect& crop,
                                 Document* document, const ImageBitmapOptions& options);
  void ConstructFromCanvasElement(CanvasElementBitmapSource* canvas, const OptionalCropRect& crop,
                                  const ImageBitmapOptions& options);
  void ConstructFromOffscreenCanvas(OffscreenCanvasBitmapSource* canvas,
                                    const OptionalCropRect& crop,
                                    const ImageBitmapOptions& options);
  void ConstructFromImageBitmap(ImageBitmap* source, const OptionalCropRect& crop,
                                const ImageBitmapOptions& options);
  void ConstructFromDecodedImage(base::RefPtr<PixelImage> image, const OptionalCropRect& crop,
                                 const ImageBitmapOptions& options);
  void ConstructFromImage(base::RefPtr<PixelImage> image);
  // Pixel data, written without the pipeline: premultiplied through a buffer, straight alpha by
  // copying with red and blue exchanged. The data is as it was afterwards, on every path.
  void ConstructFromImageData(ImageDataPixels& data, const OptionalCropRect& crop,
                              const ImageBitmapOptions& options,
                              const ImageBitmapColorSwitches& switches = {});
  void ConstructFromPixels(const uint8_t* pixels, size_t length, uint32_t width, uint32_t height,
                           bool premultiplied, bool origin_clean);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // Drops the image of an open bitmap that holds one; a bitmap without an image stays as it is.
  void Close();
  // Drops the image of any bitmap and marks it closed (a transfer took its contents).
  void Detach();
  bool closed() const { return closed_; }

  bool HasImage() const { return image_ != nullptr; }
  const base::RefPtr<PixelImage>& pixel_image() const { return image_; }
  // The graphics image, or null.
  base::RefPtr<gfx2d::Image> image() const { return image_ != nullptr ? image_->image() : nullptr; }
  bool premultiplied() const { return image_ != nullptr && image_->premultiplied(); }
  int32_t Width() const { return image_ != nullptr ? image_->width() : 0; }
  int32_t Height() const { return image_ != nullptr ? image_->height() : 0; }
  int32_t width() const { return Width(); }
  int32_t height() const { return Height(); }
  gfx2d::ISize Size() const { return {Width(), Height()}; }
  gfx2d::ISize BitmapSourceSize() const { return Size(); }
  // Raster images only: no bitmap is backed by a texture.
  bool IsAccelerated() const { return false; }

  // As a canvas source: the image, premultiplied (a premultiplied copy when its mark is clear);
  // null without one. `status` is set to 0.
  base::RefPtr<PixelImage> GetSourceImageForCanvas(int32_t* status) const;
  bool WouldTaintOrigin() const { return image_ != nullptr && !image_->origin_clean(); }
  int32_t SourceWidth() const { return Width(); }
  int32_t SourceHeight() const { return Height(); }
  // The pixels in red, green, blue, alpha byte order (colour type 5 when `rgbx`, else 4),
  // unpremultiplied when asked; no value without an image or when they cannot be read.
  std::optional<gfx2d::Bitmap> CopyBitmapData(bool unpremultiplied, bool rgbx) const;

  // createImageBitmap(this bitmap): the checks throw into `errors` (empty promise), else the
  // promise of a new bitmap made from this one.
  PromiseHandle CreateImageBitmap(ScriptContextState* state, const OptionalCropRect& crop,
                                  const ImageBitmapOptions& options, BindingErrorState* errors);

  // The pixel at (x, y) as a premultiplied native 32-bit word, read as the mark says the pixels
  // are; 0 outside the image or without one.
  uint32_t PremultipliedPixelAt(int32_t x, int32_t y) const;

 private:
  // The canvas paths: cropped premultiplied, unpremultiplied after when asked.
  void ConstructFromCanvasImage(base::RefPtr<gfx2d::Image> image, const OptionalCropRect& crop,
                                const ImageBitmapOptions& options, bool origin_clean);
  // Sets the image with its marks.
  void Adopt(base::RefPtr<PixelImage> image, bool premultiplied, bool origin_clean);

  base::RefPtr<PixelImage> image_;
  bool closed_ = false;
};

// Exchanges bytes 0 and 2 of every 4-byte pixel of `rows` rows in place; with `flip` the row
// order is reversed too.
void SwizzleRgbaRows(uint8_t* pixels, int32_t rows, size_t bytes_per_row, bool flip);
// `image` resampled into a new unpremultiplied image of `width` x `height`; null when no buffer
// can be made or the pixels cannot be read.
base::RefPtr<gfx2d::Image> ScaleUnpremultipliedImage(base::RefPtr<gfx2d::Image> image,
                                                     uint32_t width, uint32_t height,
                                                     gfx2d::FilterQuality quality,
                                                     gfx2d::ColorType color_type);

// A new promise for `state`, settled at once (or as soon as script may run): resolved with the
// bitmap when it has an image, else rejected with null.
PromiseHandle ResolveImageBitmapPromise(ScriptContextState* state, ImageBitmap* bitmap);

}  // namespace engine

#endif  // ENGINE_HTML_IMAGEBITMAP_IMAGE_BITMAP_H_
