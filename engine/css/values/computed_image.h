// ComputedImage: what an image slot of a computed style holds (a background or mask layer, an
// edge image, a content item). Three kinds, told apart by kind():
// - a cached image: the StyleImage a url value or an image set fetched (style_image.h derives
//   from this class);
// - a GeneratedComputedImage: a generator value (a gradient, a cross-fade, a paint image) that
//   draws its image for the box that paints it;
// - a PendingComputedImage: the placeholder the cascade stores while a value's image may still be
//   overridden; the pending resources of the resolution replace it once the cascade is done.
//
//   const ComputedImage* image = ComputedImageOfSlot(layer.image);
//   if (image->kind() == ComputedImage::kGenerated) ... image->value() ...
//
// Collected. A style's slots do not trace what they hold: the generated and pending images live
// in the value they stand for (ComputedImageCache below), the cached ones in the value that
// fetched them, and a value lives as long as the declaration it came from, which a change
// replaces only through a new style. Main thread only.

#ifndef ENGINE_CSS_VALUES_COMPUTED_IMAGE_H_
#define ENGINE_CSS_VALUES_COMPUTED_IMAGE_H_

#include <stdint.h>

#include <vector>

#include "runtime_base/heap/gc_tracer.h"

namespace runtime_base {
class StyleImage;
}  // namespace runtime_base

namespace engine {

class StyleImage;
class StyleValue;

class ComputedImage {
 public:
  enum Kind : uint8_t { kCached = 0, kGenerated = 1, kPending = 2 };

  virtual ~ComputedImage() = default;
  Kind kind() const { return kind_; }
  bool IsPending() const { return kind_ == kPending; }
  // The cached image behind a kCached image (null for the other kinds).
  const StyleImage* AsStyleImage() const;
  virtual void Trace(runtime_base::GcTracer* tracer) const {}

 protected:
  explicit ComputedImage(Kind kind) : kind_(kind) {}

 private:
  Kind kind_;
};

// A generator value as an image. `fixed_size` is set for a cross-fade (its size comes from its
// images); a paint image also sets `needs_client_registration` (its painter is asked per client).
class GeneratedComputedImage final : public ComputedImage {
 public:
  explicit GeneratedComputedImage(const StyleValue* value);
  const StyleValue* value() const { return value_; }
  bool fixed_size() const { return fixed_size_; }
  bool needs_client_registration() const { return needs_client_registration_; }
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  const StyleValue* value_;
  bool fixed_size_;
  bool needs_client_registration_;
};

// A value whose image is not loaded yet.
class PendingComputedImage final : public ComputedImage {
 public:
  explicit PendingComputedImage(const StyleValue* value) : ComputedImage(kPending), value_(value) {}
  const StyleValue* value() const { return value_; }
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  const StyleValue* value_;
};

// The computed images an image value made of itself, kept alive with it: its placeholder, its
// generated image, and (for an image set, whose image changes with the scale) the images it
// fetched before its current one, which older styles may still hold.
struct ComputedImageCache {
  PendingComputedImage* pending = nullptr;
  GeneratedComputedImage* generated = nullptr;
  std::vector<const StyleImage*> earlier;
  void Trace(runtime_base::GcTracer* tracer) const;
};

// Image slots of computed styles hold computed images as the base layer's opaque image type.
inline runtime_base::StyleImage* ToImageSlot(const ComputedImage* image) {
  return reinterpret_cast<runtime_base::StyleImage*>(const_cast<ComputedImage*>(image));
}
inline const ComputedImage* ComputedImageOfSlot(const runtime_base::StyleImage* slot) {
  return reinterpret_cast<const ComputedImage*>(slot);
}
// The value a generated or pending image stands for (null for a cached image).
const StyleValue* ValueOfComputedImage(const ComputedImage& image);

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_COMPUTED_IMAGE_H_
