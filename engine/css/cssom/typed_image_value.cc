/*
 * Reports the size, ratio and decoded image of a fetched image by walking, at each call, from the
 * wrapped value to its cached image and on to that image's content. The size, ratio and image
 * readers first ask IsCachePending and give zero or null while it holds. Sizes then come from the
 * virtual ImageSize, so a subclass that overrides both methods decides those results without any
 * content.
 */
#include "engine/css/cssom/typed_image_value.h"

#include "engine/css/values/image_style_values.h"
#include "engine/css/values/style_image.h"
#include "engine/heap/gc_allocation.h"
#include "gfx2d/image.h"

namespace engine {

using runtime_base::SubpixelLength;
using runtime_base::SubpixelPair;

namespace {

// Converting to double before dividing keeps the fraction: raw 6432 at 64 units per pixel gives
// 100.5.
double Pixels(SubpixelLength length) {
  return static_cast<double>(length.Raw()) / SubpixelLength::kPerPixel;
}

}  // namespace

TypedImageValue* TypedImageValue::Create(const ImageStyleValue* image) {
  return MakeGarbageCollected<TypedImageValue>(image);
}

// Null has several causes here: no wrapped value, nothing cached yet, or a fetch that gave no
// content. IsCachePending must tell these apart, so it walks the chain itself.
StyleImageContent* TypedImageValue::Content() const {
  const StyleImage* image = image_ != nullptr ? image_->cached_image() : nullptr;
  return image != nullptr ? image->Content() : nullptr;
}

SubpixelPair TypedImageValue::ImageSize() const {
  StyleImageContent* content = Content();
  if (content == nullptr || content->LoadingState() != StyleImageContent::kLoaded) return {};
  gfx2d::ISize size = content->ImageSize();
  return SubpixelPair::FromIntSize(size.width, size.height);
}

bool TypedImageValue::IsCachePending() const {
  const StyleImage* image = image_ != nullptr ? image_->cached_image() : nullptr;
  if (image == nullptr) return true;
  StyleImageContent* content = image->Content();
  if (content == nullptr) return false;  // the fetch gave nothing: done, with no image
  int32_t state = content->LoadingState();
  // Any other state ends the wait, loaded or not; ImageSize still answers zero unless the state is
  // kLoaded.
  return state == StyleImageContent::kNotStarted || state == StyleImageContent::kLoading;
}

int32_t TypedImageValue::IntrinsicWidth() const {
  if (IsCachePending()) return 0;
  return static_cast<int32_t>(Pixels(ImageSize().width()));
}

int32_t TypedImageValue::IntrinsicHeight() const {
  if (IsCachePending()) return 0;
  return static_cast<int32_t>(Pixels(ImageSize().height()));
}

double TypedImageValue::IntrinsicRatio(bool* is_null) const {
  *is_null = true;
  if (IsCachePending()) return 0;
  SubpixelPair size = ImageSize();
  double height = Pixels(size.height());
  // Both early returns leave `*is_null` true. A zero width with a nonzero height is a real ratio
  // of 0, with `*is_null` false.
  if (height == 0) return 0;
  *is_null = false;
  return Pixels(size.width()) / height;
}

std::pair<float, float> TypedImageValue::ElementSize() const {
  if (IsCachePending()) return {0, 0};
  SubpixelPair size = ImageSize();
  return {static_cast<float>(Pixels(size.width())), static_cast<float>(Pixels(size.height()))};
}

bool TypedImageValue::IsAccelerated() const {
  // Note: decoded images of this graphics layer live in memory (raster or decoded on demand),
  // never in GPU memory, so an image that exists is not accelerated either.
  return false;
}

base::RefPtr<gfx2d::Image> TypedImageValue::Image() const {
  if (IsCachePending()) return nullptr;
  StyleImageContent* content = Content();
  // Not pending does not imply content: a finished fetch may have produced none.
  if (content == nullptr) return nullptr;
  return content->DecodedImage();
}

const StyleValue* TypedImageValue::ToStyleValue() const { return image_; }

void TypedImageValue::Trace(GcTracer* tracer) const {
  tracer->TraceMember(static_cast<const StyleValue*>(image_));
  TypedStyleValue::Trace(tracer);
}

}  // namespace engine
