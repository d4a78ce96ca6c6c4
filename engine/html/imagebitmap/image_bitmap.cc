#include "engine/html/imagebitmap/image_bitmap.h"

#include <string.h>

#include <algorithm>

#include "engine/bindings/callbacks/pending_promise.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/heap/gc_allocation.h"
#include "gfx2d/bitmap.h"

namespace engine {
namespace {

// The crop rectangle with a negative size turned to count from the other edge; false when the
// rectangle leaves the 32-bit range.
bool NormalizeCrop(const ImageBitmapCropRect& crop, int64_t* x, int64_t* y, int64_t* width,
                   int64_t* height) {
  *x = crop.x;
  *y = crop.y;
  *width = crop.width;
  *height = crop.height;
  if (*width < 0) {
    *x += *width;
    *width = -*width;
  }
  if (*height < 0) {
    *y += *height;
    *height = -*height;
  }
  return *x >= INT32_MIN && *y >= INT32_MIN && *width <= INT32_MAX && *height <= INT32_MAX;
}

// `image` cut to the crop rectangle in a new image of the rectangle's size; null when the
// rectangle is empty or too large for a bitmap.
base::RefPtr<gfx2d::Image> CropImage(const gfx2d::Image& image, const ImageBitmapCropRect& crop) {
  int64_t x, y, width, height;
  if (!NormalizeCrop(crop, &x, &y, &width, &height) || width == 0 || height == 0) return nullptr;
  const gfx2d::Bitmap* pixels = image.GetPixels();
  if (pixels == nullptr || pixels->IsNull()) return nullptr;
  gfx2d::Bitmap source = *pixels;
  if (source.color_type() != gfx2d::kN32ColorType &&
      !pixels->CopyTo(gfx2d::kN32ColorType, &source)) {
    return nullptr;
  }
  gfx2d::AlphaType alpha = source.alpha_type();
  if (alpha == gfx2d::AlphaType::kOpaque) alpha = gfx2d::AlphaType::kPremul;  // edges are clear
  gfx2d::Bitmap cropped;
  if (width > gfx2d::Bitmap::kMaxDimension || height > gfx2d::Bitmap::kMaxDimension ||
      !cropped.Allocate(gfx2d::ImageInfo::Make(static_cast<int32_t>(width),
                                               static_cast<int32_t>(height), gfx2d::kN32ColorType,
                                               alpha))) {
    return nullptr;
  }
  cropped.EraseColor(0);
  // The part of the rectangle that lies inside the image.
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(x + width, source.width());
  const int64_t bottom = std::min<int64_t>(y + height, source.height());
  for (int64_t row = top; row < bottom && left < right; ++row) {
    memcpy(cropped.GetRow32(static_cast<int32_t>(row - y)) + (left - x),
           source.GetRow32(static_cast<int32_t>(row)) + left,
           static_cast<size_t>(right - left) * 4);
  }
  return gfx2d::Image::MakeFromBitmap(cropped);
}

}  // namespace

bool ValidateImageBitmapCropSize(int32_t width, int32_t height, BindingErrorState* errors) {
  if (width == 0) {
    errors->ThrowDomException(kIndexSizeErrorCode, "The crop rectangle's width must not be 0.");
    return false;
  }
  if (height == 0) {
    errors->ThrowDomException(kIndexSizeErrorCode, "The crop rectangle's height must not be 0.");
    return false;
  }
  return true;
}

bool ValidateImageBitmapResize(const ImageBitmapOptions& options, BindingErrorState* errors) {
  if ((options.resize_width && *options.resize_width == 0) ||
      (options.resize_height && *options.resize_height == 0)) {
    errors->ThrowDomException(kInvalidStateErrorCode, "The resize width and height must not be 0.");
    return false;
  }
  return true;
}

ImageBitmap* ImageBitmap::Create(base::RefPtr<gfx2d::Image> image, bool premultiplied,
                                 const std::optional<ImageBitmapCropRect>& crop,
                                 const ImageBitmapOptions& options) {
  (void)options;
  if (image != nullptr && crop) image = CropImage(*image, *crop);
  return MakeGarbageCollected<ImageBitmap>(std::move(image), premultiplied);
}

ImageBitmap::ImageBitmap(base::RefPtr<gfx2d::Image> image, bool premultiplied)
    : image_(std::move(image)), premultiplied_(premultiplied) {}

uint32_t ImageBitmap::PremultipliedPixelAt(int32_t x, int32_t y) const {
  if (image_ == nullptr || x < 0 || y < 0 || x >= width() || y >= height()) return 0;
  const gfx2d::Bitmap* pixels = image_->GetPixels();
  if (pixels == nullptr || pixels->IsNull() || pixels->color_type() != gfx2d::kN32ColorType) {
    return 0;
  }
  const uint32_t word = pixels->GetRow32(y)[x];
  return premultiplied_ ? word : gfx2d::PremultiplyColor(word);
}

PromiseHandle ResolveImageBitmapPromise(ScriptContextState* state, ImageBitmap* bitmap) {
  auto* pending = MakeGarbageCollected<PendingPromise>(state);
  PromiseHandle promise = pending->Promise();
  if (bitmap != nullptr && bitmap->HasImage()) {
    pending->Settle(bitmap, PendingPromise::kToBeResolved);
    return promise;
  }
  // No bitmap image could be made: the promise rejects with null, not with an error object.
  v8::HandleScope scope(state->isolate());
  pending->SettleWithScriptValue(ContextualScriptValue::CreateNull(state),
                                 PendingPromise::kToBeRejected);
  return promise;
}

}  // namespace engine
