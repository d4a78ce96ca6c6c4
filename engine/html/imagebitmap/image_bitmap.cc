/*
 * Builds image bitmaps from image elements, decoded images, other bitmaps and raw pixels, and
 * gives their pixels out again. The factories allocate an empty object and run a Construct method
 * on it, which simply returns when it cannot go on; callers therefore get an object in any case
 * and must ask whether it has an image. The cropping routes share one order: parse the options
 * against the source size, check for overflow, crop and convert, then let Adopt set the alpha and
 * origin marks. Closing or detaching drops the image, after which the pixel readers return null,
 * nothing or 0.
 */
#include "engine/html/imagebitmap/image_bitmap.h"

#include <string.h>

#include <algorithm>
#include <utility>

#include "engine/bindings/callbacks/pending_promise.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/css/values/style_image.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/elements/image_element.h"
#include "engine/html/elements/image_element_source.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/raster_canvas.h"

namespace engine {
namespace {

// What an image element whose load or decoding failed gives: one transparent pixel.
base::RefPtr<gfx2d::Image> PlaceholderImage() {
  gfx2d::Bitmap bitmap;
  if (!bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(1, 1))) return nullptr;
  // The value 0 clears colour and alpha alike, which is valid premultiplied transparency.
  bitmap.EraseColor(0);
  return gfx2d::Image::MakeFromBitmap(bitmap);
}

}  // namespace

ImageBitmap* ImageBitmap::Allocate() { return MakeGarbageCollected<ImageBitmap>(); }

ImageBitmap* ImageBitmap::CreateFromImageElement(ImageElement* image, const OptionalCropRect& crop,
                                                 Document* document,
                                                 const ImageBitmapOptions& options) {
  ImageBitmap* bitmap = Allocate();
  bitmap->ConstructFromImageElement(image, crop, document, options);
  return bitmap;
}

ImageBitmap* ImageBitmap::CreateFromDecodedImage(base::RefPtr<PixelImage> image,
                                                 const OptionalCropRect& crop,
                                                 const ImageBitmapOptions& options) {
  ImageBitmap* bitmap = Allocate();
  bitmap->ConstructFromDecodedImage(std::move(image), crop, options);
  return bitmap;
}

ImageBitmap* ImageBitmap::CreateFromImage(base::RefPtr<PixelImage> image) {
  ImageBitmap* bitmap = Allocate();
  bitmap->ConstructFromImage(std::move(image));
  return bitmap;
}

ImageBitmap* ImageBitmap::CreateFromPixels(const uint8_t* pixels, size_t length, uint32_t width,
                                           uint32_t height, bool premultiplied, bool origin_clean) {
  ImageBitmap* bitmap = Allocate();
  bitmap->ConstructFromPixels(pixels, length, width, height, premultiplied, origin_clean);
  return bitmap;
}

ImageBitmap* ImageBitmap::CreateFromGraphicsImage(base::RefPtr<gfx2d::Image> image) {
  base::RefPtr<PixelImage> pixels = PixelImage::Create(std::move(image));
  if (pixels != nullptr) {
    // The mark follows the image's own alpha type: everything but kUnpremul counts as
    // premultiplied. The origin mark is left as PixelImage::Create set it.
    pixels->set_premultiplied(pixels->image()->info().alpha_type != gfx2d::AlphaType::kUnpremul);
  }
  return CreateFromImage(std::move(pixels));
}

// A null image leaves the bitmap as it was, so callers can pass on a failed conversion unchecked.
// The marks are written to the PixelImage and not to the bitmap, so they are seen by whoever
// shares that image.
void ImageBitmap::Adopt(base::RefPtr<PixelImage> image, bool premultiplied, bool origin_clean) {
  if (image == nullptr) return;
  image->set_premultiplied(premultiplied);
  image->set_origin_clean(origin_clean);
  image_ = std::move(image);
}

void ImageBitmap::ConstructFromImageElement(ImageElement* image, const OptionalCropRect& crop,
                                            Document* document, const ImageBitmapOptions& options) {
  if (image == nullptr) return;
  const ImageElementSource source(*image);
  StyleImageContent* content = image->image_content();
  base::RefPtr<gfx2d::Image> source_image;
  gfx2d::ISize source_size;
  if (content != nullptr) {
    // Failure and absence are told apart. A failed load or decode goes on with the placeholder
    // pixel, while missing content or a null decoded image ends with a bitmap that has no image.
    const int32_t state = content->LoadingState();
    source_image =
        state == StyleImageContent::kLoadFailed || state == StyleImageContent::kDecodeFailed
            ? PlaceholderImage()
            : content->DecodedImage();
    source_size = content->ImageSize();
  }
  if (source_image == nullptr) return;  // the null image makes no bitmap
  // Crop and resize are worked out against the source's size, so that size must be known before
  // the options are parsed.
  ParsedImageBitmapOptions parsed =
      ParseImageBitmapOptions(options, crop, source_size.width, source_size.height);
  // This has to precede the conversion, which is where a buffer of the parsed size would be
  // needed.
  if (ImageBitmapBufferSizeOverflows(parsed)) return;
  // The null test guards the comparison. Only "none" ignores the file's colour profile; a null
  // string or any other value takes the default.
  const ColorDecodingBehavior behavior =
      !options.color_space_conversion.IsNull() &&
              options.color_space_conversion.EqualsCString("none")
          ? IgnoreColorProfiles()
          : DefaultColorDecoding();
  base::RefPtr<PixelImage> result =
      CropAndConvertImage(source_image.get(), &parsed, kSourcePremultiplied, behavior);
  if (result == nullptr) return;
  if (result->image()->IsLazyGenerated()) {
    // A lazily decoded result is drawn once into memory, so the bitmap never decodes again.
    gfx2d::Bitmap surface;
    // If this memory cannot be had, the bitmap is left without an image instead of keeping the
    // lazy one.
    if (!surface.Allocate(gfx2d::ImageInfo::MakeN32Premul(result->width(), result->height()))) {
      return;
    }
    surface.EraseColor(0);
    {
      // The inner scope destroys the canvas before the surface it draws on is made into an image.
      gfx2d::RasterCanvas canvas(&surface);
      canvas.DrawImage(result->image().get(), 0, 0);
    }
    result = PixelImage::Create(gfx2d::Image::MakeFromBitmap(surface));
    if (result == nullptr) return;
  }
  // The element is tested against the document's origin, and the answer stays with the pixels from
  // then on. Without a document there is no origin to compare with, and the mark is set to true.
  const bool origin_clean = document == nullptr || !source.WouldTaintOrigin(document->origin());
  Adopt(std::move(result), parsed.premultiply, origin_clean);
}

void ImageBitmap::ConstructFromImageBitmap(ImageBitmap* source, const OptionalCropRect& crop,
                                           const ImageBitmapOptions& options) {
  if (source == nullptr || source->image_ == nullptr) return;
  // This second reference keeps the pixels alive for the whole conversion, whatever happens to the
  // source bitmap.
  base::RefPtr<PixelImage> source_image = source->image_;
  ParsedImageBitmapOptions parsed =
      ParseImageBitmapOptions(options, crop, source_image->width(), source_image->height());
  if (ImageBitmapBufferSizeOverflows(parsed)) return;
  // The source may hold either alpha form, so its mark decides how the conversion reads the
  // colours; a wrong form would scale them by alpha once too often or too seldom.
  const SourceAlphaForm form =
      source_image->premultiplied() ? kSourcePremultiplied : kSourceUnpremultiplied;
  base::RefPtr<PixelImage> result =
      CropAndConvertImage(source_image->image().get(), &parsed, form, DefaultColorDecoding());
  // The origin mark is copied from the source: a copy of a tainted bitmap stays tainted.
  Adopt(std::move(result), parsed.premultiply, source_image->origin_clean());
}

void ImageBitmap::ConstructFromDecodedImage(base::RefPtr<PixelImage> image,
                                            const OptionalCropRect& crop,
                                            const ImageBitmapOptions& options) {
  if (image == nullptr) return;
  const bool origin_clean = image->origin_clean();
  ParsedImageBitmapOptions parsed =
      ParseImageBitmapOptions(options, crop, image->width(), image->height());
  if (ImageBitmapBufferSizeOverflows(parsed)) return;
  base::RefPtr<PixelImage> result = CropAndConvertImage(
      image->image().get(), &parsed, kSourcePremultiplied, DefaultColorDecoding());
  Adopt(std::move(result), parsed.premultiply, origin_clean);
}

// Takes the image exactly as given: no crop, no conversion, and its marks are not touched. A null
// image gives a bitmap without one.
void ImageBitmap::ConstructFromImage(base::RefPtr<PixelImage> image) { image_ = std::move(image); }

void ImageBitmap::ConstructFromPixels(const uint8_t* pixels, size_t length, uint32_t width,
                                      uint32_t height, bool premultiplied, bool origin_clean) {
  // The pixels may come from serialised data: their count is checked in 64 bits against the
  // bytes actually supplied before anything is copied.
  const uint64_t needed = uint64_t{width} * uint64_t{height} * 4u;
  // The dimension limits are needed besides the length test, because even 64 bits can wrap: with
  // both sides at 2^31 the product times 4 is 2^64, which becomes 0 and would pass as fitting any
  // length. For ordinary sizes the length decides: 100 by 50 needs 20000 bytes.
  if (pixels == nullptr || width == 0 || height == 0 || width > gfx2d::Bitmap::kMaxDimension ||
      height > gfx2d::Bitmap::kMaxDimension || needed > length) {
    return;
  }
  gfx2d::Bitmap bitmap;
  // The bytes are copied without reordering, so the input must already be in the kN32ColorType
  // channel order and in the alpha form that `premultiplied` states.
  if (!bitmap.Allocate(gfx2d::ImageInfo::Make(
          static_cast<int32_t>(width), static_cast<int32_t>(height), gfx2d::kN32ColorType,
          premultiplied ? gfx2d::AlphaType::kPremul : gfx2d::AlphaType::kUnpremul))) {
    return;
  }
  const size_t row_bytes = size_t{width} * 4u;
  // Input rows are packed without gaps, while the bitmap's rows are found through GetRow, so its
  // own row stride does not matter. At width 3 a row takes 12 bytes and row 2 starts at byte 24.
  // Bytes past the last row are ignored.
  for (uint32_t y = 0; y < height; ++y) {
    memcpy(bitmap.GetRow(static_cast<int32_t>(y)), pixels + row_bytes * y, row_bytes);
  }
  Adopt(PixelImage::Create(gfx2d::Image::MakeFromBitmap(bitmap)), premultiplied, origin_clean);
}

// Sets closed_ even when there was no image, unlike Close(), which leaves a bitmap that never had
// one unmarked. Either way only this bitmap's reference goes; others holding the image keep it.
void ImageBitmap::Detach() {
  image_ = nullptr;
  closed_ = true;
}

void ImageBitmap::Close() {
  if (image_ == nullptr || closed_) return;
  image_ = nullptr;
  closed_ = true;
}

base::RefPtr<PixelImage> ImageBitmap::GetSourceImageForCanvas(int32_t* status) const {
  *status = 0;
  if (image_ == nullptr) return nullptr;
  // A premultiplied image is shared rather than copied, so the caller gets the very object this
  // bitmap holds and must not alter it.
  if (image_->premultiplied()) return image_;
  // Straight alpha is converted into a new image at each call; image_ itself keeps its form.
  base::RefPtr<PixelImage> copy =
      PixelImage::Create(PremultiplyImage(image_->image().get(), ParsedImageBitmapOptions()));
  // The copy is a fresh PixelImage, so the origin mark has to be carried over, or a canvas drawing
  // it would not learn of a tainted source.
  if (copy != nullptr) copy->set_origin_clean(image_->origin_clean());
  return copy;
}

std::optional<gfx2d::Bitmap> ImageBitmap::CopyBitmapData(bool unpremultiplied, bool rgbx) const {
  if (image_ == nullptr) return std::nullopt;
  (void)rgbx;  // both orders the serialiser asks for are red, green, blue, alpha bytes
  // The read converts as needed, so the caller gets RGBA byte order and the requested alpha form
  // whatever the stored image uses.
  return ReadImagePixels(
      image_->image().get(),
      gfx2d::ImageInfo::Make(
          image_->width(), image_->height(), gfx2d::ColorType::kRgba8888,
          unpremultiplied ? gfx2d::AlphaType::kUnpremul : gfx2d::AlphaType::kPremul));
}

PromiseHandle ImageBitmap::CreateImageBitmap(ScriptContextState* state,
                                             const OptionalCropRect& crop,
                                             const ImageBitmapOptions& options,
                                             BindingErrorState* errors) {
  // The checks stop at the first failure, which returns an empty handle with the error in
  // `errors`. This bitmap's own size must pass the same test as the crop.
  if (!crop.absent && !ValidateImageBitmapCropSize(crop.width, crop.height, errors)) return {};
  if (!ValidateImageBitmapCropSize(Width(), Height(), errors)) return {};
  if (!ValidateImageBitmapResize(options, errors)) return {};
  ImageBitmap* bitmap = Allocate();
  // A failure past the checks throws nothing: it leaves `bitmap` without an image, which the call
  // below turns into a rejected promise.
  bitmap->ConstructFromImageBitmap(this, crop, options);
  return ResolveImageBitmapPromise(state, bitmap);
}

uint32_t ImageBitmap::PremultipliedPixelAt(int32_t x, int32_t y) const {
  // The null test comes first because the size is that of the image. A return of 0 is not an error
  // signal, as a fully transparent pixel gives it too.
  if (image_ == nullptr || x < 0 || y < 0 || x >= width() || y >= height()) return 0;
  const gfx2d::Bitmap* pixels = image_->image()->GetPixels();
  if (pixels == nullptr || pixels->IsNull() || pixels->color_type() != gfx2d::kN32ColorType) {
    return 0;
  }
  const uint32_t word = pixels->GetRow32(y)[x];
  // Straight words are scaled so that callers see a single form: red 255 at alpha 128 comes back
  // as red 128 at alpha 128.
  return pixels->alpha_type() == gfx2d::AlphaType::kUnpremul ? gfx2d::PremultiplyColor(word) : word;
}

PromiseHandle ResolveImageBitmapPromise(ScriptContextState* state, ImageBitmap* bitmap) {
  auto* pending = MakeGarbageCollected<PendingPromise>(state);
  PromiseHandle promise = pending->Promise();
  // A null bitmap and one without an image are treated alike. The promise is settled before it is
  // returned on both paths, so callers have nothing left to do.
  if (bitmap != nullptr && bitmap->HasImage()) {
    pending->Settle(bitmap, PendingPromise::kToBeResolved);
    return promise;
  }
  // No bitmap image could be made: the promise rejects with null, not with an error object.
  v8::HandleScope scope(state->isolate());
  pending->SettleWithScriptValue(
      ContextualScriptValue::CreateFromHandle(state, v8::Null(state->isolate())),
      PendingPromise::kToBeRejected);
  return promise;
}

}  // namespace engine
