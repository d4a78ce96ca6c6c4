// ImageBitmap's constructors for videos, canvases and offscreen canvases.

#include <utility>

#include "engine/dom/nodes/document.h"
#include "engine/html/imagebitmap/image_bitmap.h"
#include "gfx2d/raster_canvas.h"

namespace engine {

// Builds bitmaps from sources that paint or hand out a picture: videos, canvases and offscreen
// canvases. A video frame is painted straight into a new buffer, with crop, resize and flip
// expressed as a canvas transform, while both canvas kinds fetch an image and share one
// crop-and-convert routine. Each path works on premultiplied pixels, converts to straight alpha at
// the end if the options ask for it, and then stores the image with its marks through Adopt.
// Failure is silent: a constructor returns early, the bitmap keeps no image, and the promise made
// from it is rejected.
ImageBitmap* ImageBitmap::CreateFromVideoElement(VideoElementBitmapSource* video,
                                                 const OptionalCropRect& crop, Document* document,
                                                 const ImageBitmapOptions& options) {
  ImageBitmap* bitmap = Allocate();
  bitmap->ConstructFromVideoElement(video, crop, document, options);
  return bitmap;
}

ImageBitmap* ImageBitmap::CreateFromCanvasElement(CanvasElementBitmapSource* canvas,
                                                  const OptionalCropRect& crop,
                                                  const ImageBitmapOptions& options) {
  ImageBitmap* bitmap = Allocate();
  bitmap->ConstructFromCanvasElement(canvas, crop, options);
  return bitmap;
}

// The data is taken by non-const reference because construction may rearrange its bytes for a
// while before restoring them.
ImageBitmap* ImageBitmap::CreateFromImageData(ImageDataPixels& data, const OptionalCropRect& crop,
                                              const ImageBitmapOptions& options) {
  ImageBitmap* bitmap = Allocate();
  bitmap->ConstructFromImageData(data, crop, options);
  return bitmap;
}

void ImageBitmap::ConstructFromVideoElement(VideoElementBitmapSource* video,
                                            const OptionalCropRect& crop, Document* document,
                                            const ImageBitmapOptions& options) {
  if (video == nullptr) return;
  gfx2d::ISize natural;
  // An unknown size is treated as 0 x 0, so parsing still gets defined numbers.
  if (!video->NaturalSize(&natural)) natural = {};
  ParsedImageBitmapOptions parsed =
      ParseImageBitmapOptions(options, crop, natural.width, natural.height);
  if (ImageBitmapBufferSizeOverflows(parsed)) return;
  gfx2d::Bitmap buffer;
  // The range tests come before Allocate in the || chain, so the casts to int32_t are reached only
  // with values from 1 to INT32_MAX.
  if (parsed.resize_width == 0 || parsed.resize_height == 0 ||
      parsed.resize_width > INT32_MAX || parsed.resize_height > INT32_MAX ||
      !buffer.Allocate(gfx2d::ImageInfo::MakeN32Premul(static_cast<int32_t>(parsed.resize_width),
                                                       static_cast<int32_t>(parsed.resize_height)))) {
    return;
  }
  // Parts of the crop outside the frame are not painted and must read as transparent black.
  buffer.EraseColor(0);
  {
    gfx2d::RasterCanvas canvas(&buffer);
    gfx2d::Paint paint;
    // Transforms apply to a point in the reverse of the order they are set: crop offset, then
    // scale, then flip. The flip maps y to height - y. With crop origin (20, 10), crop 200 x 100
    // and resize 100 x 50, frame point (60, 40) goes to (40, 30), then (20, 15), and flipped to
    // (20, 35).
    if (parsed.flip) {
      canvas.Translate(0, static_cast<float>(buffer.height()));
      canvas.Scale(1, -1);
    }
    // The crop tests keep the divisions below from dividing by zero.
    if (parsed.scale && parsed.crop_width > 0 && parsed.crop_height > 0) {
      canvas.Scale(static_cast<float>(parsed.resize_width) / static_cast<float>(parsed.crop_width),
                   static_cast<float>(parsed.resize_height) /
                       static_cast<float>(parsed.crop_height));
      paint.SetFilterQuality(parsed.filter_quality);
    }
    // Widened before negating, because -INT32_MIN does not fit in 32 bits.
    canvas.Translate(static_cast<float>(-int64_t{parsed.crop_x}),
                     static_cast<float>(-int64_t{parsed.crop_y}));
    // The rectangle is the whole frame, not the crop; the transform shifts it and the buffer's
    // edges cut off the rest.
    video->PaintCurrentFrame(
        &canvas,
        gfx2d::Rect::MakeWH(static_cast<float>(natural.width), static_cast<float>(natural.height)),
        parsed.scale ? &paint : nullptr);
  }
  // No colour conversion on this path: the frame is painted as the player gives it.
  base::RefPtr<gfx2d::Image> result = gfx2d::Image::MakeFromBitmap(buffer);
  if (!parsed.premultiply) result = UnpremultiplyImage(result.get(), ParsedImageBitmapOptions());
  // Without a document there is no origin to compare with, so the image is marked as not
  // origin-clean.
  const bool origin_clean = document != nullptr && video->IsMediaDataSameOrigin(document->origin());
  Adopt(PixelImage::Create(std::move(result)), parsed.premultiply, origin_clean);
}

void ImageBitmap::ConstructFromCanvasImage(base::RefPtr<gfx2d::Image> image,
                                           const OptionalCropRect& crop,
                                           const ImageBitmapOptions& options, bool origin_clean) {
  if (image == nullptr) return;
  ParsedImageBitmapOptions parsed =
      ParseImageBitmapOptions(options, crop, image->width(), image->height());
  if (ImageBitmapBufferSizeOverflows(parsed)) return;
  // Cropped premultiplied, as the canvas holds its pixels, and unpremultiplied after.
  const bool forced = !parsed.premultiply;
  // Set before the crop so that the pipeline keeps the pixels premultiplied; `forced` remembers
  // what was asked, and the mark is put back below so that Adopt records the real alpha state.
  parsed.premultiply = 1;
  base::RefPtr<PixelImage> result =
      CropAndConvertImage(image.get(), &parsed, kSourcePremultiplied, DefaultColorDecoding());
  if (result == nullptr) return;
  if (forced) {
    result = PixelImage::Create(UnpremultiplyImage(result->image().get(), ParsedImageBitmapOptions()));
    parsed.premultiply = 0;
  }
  Adopt(std::move(result), parsed.premultiply, origin_clean);
}

void ImageBitmap::ConstructFromCanvasElement(CanvasElementBitmapSource* canvas,
                                             const OptionalCropRect& crop,
                                             const ImageBitmapOptions& options) {
  if (canvas == nullptr) return;
  base::RefPtr<gfx2d::Image> image = canvas->CurrentImage();
  // The back buffer is copied only when the canvas has no current image.
  if (image == nullptr) image = canvas->CopyBackBuffer(false, kSnapshotForImageBitmap);
  ConstructFromCanvasImage(std::move(image), crop, options, canvas->OriginClean());
}

void ImageBitmap::ConstructFromOffscreenCanvas(OffscreenCanvasBitmapSource* canvas,
                                               const OptionalCropRect& crop,
                                               const ImageBitmapOptions& options) {
  if (canvas == nullptr) return;
  int32_t status = 0;
  const gfx2d::ISize size = canvas->Size();
  base::RefPtr<gfx2d::Image> image =
      canvas->GetSourceImageForCanvas(&status, 2, kSnapshotForImageBitmap,
                                      static_cast<float>(size.width),
                                      static_cast<float>(size.height));
  // A non-zero status means no usable image, and the bitmap stays without one.
  if (status != 0) return;
  // A canvas whose reading is disabled counts as tainted even when its origin is clean.
  ConstructFromCanvasImage(std::move(image), crop, options,
                           canvas->OriginClean() && !canvas->ReadingDisabled());
}

}  // namespace engine
