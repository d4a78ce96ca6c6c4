#include "engine/css/values/computed_image.h"

#include "engine/css/values/style_image.h"
#include "engine/css/values/style_value.h"

namespace engine {

const StyleImage* ComputedImage::AsStyleImage() const {
  return kind_ == kCached ? static_cast<const StyleImage*>(this) : nullptr;
}

GeneratedComputedImage::GeneratedComputedImage(const StyleValue* value)
    : ComputedImage(kGenerated),
      value_(value),
      fixed_size_(value->IsA(StyleValueClass::kCrossFade)),
      needs_client_registration_(value->IsA(StyleValueClass::kPaintImage)) {}

void GeneratedComputedImage::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(value_);
}

void PendingComputedImage::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(value_);
}

void ComputedImageCache::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(pending);
  tracer->TraceMember(generated);
  for (const StyleImage* image : earlier) tracer->TraceMember(image);
}

const StyleValue* ValueOfComputedImage(const ComputedImage& image) {
  switch (image.kind()) {
    case ComputedImage::kCached:
      return nullptr;
    case ComputedImage::kGenerated:
      return static_cast<const GeneratedComputedImage&>(image).value();
    case ComputedImage::kPending:
      return static_cast<const PendingComputedImage&>(image).value();
  }
  return nullptr;
}

}  // namespace engine
