// TypedImageValue: the typed value scripts get for an image named by URL: it wraps the parsed
// image value and reports what the image fetched for it has loaded (its intrinsic size and
// ratio, its decoded image).
//
//   auto* image = TypedImageValue::Create(url_value);
//   int32_t width = image->IntrinsicWidth();          // 0 while loading
//   bool is_null = false;
//   double ratio = image->IntrinsicRatio(&is_null);   // null while loading or for height 0
//
// Sizes come from the image's layout size in 1/64 pixel; whole-pixel results truncate toward 0.
// The value holds the parsed image value (traced) and reads the image through it at every call,
// so it follows the fetch as it completes. Collected; main thread only.

#ifndef ENGINE_CSS_CSSOM_TYPED_IMAGE_VALUE_H_
#define ENGINE_CSS_CSSOM_TYPED_IMAGE_VALUE_H_

#include <stdint.h>

#include <utility>

#include "base/memory/ref_counted_object.h"
#include "engine/css/cssom/typed_style_value.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace gfx2d {
class Image;
}

namespace engine {

class ImageStyleValue;
class StyleImageContent;

class TypedImageValue : public TypedStyleValue {
 public:
  explicit TypedImageValue(const ImageStyleValue* image) : image_(image) {}
  static TypedImageValue* Create(const ImageStyleValue* image);

  // The image's layout size (width, height); zero without loaded content.
  virtual runtime_base::SubpixelPair ImageSize() const;
  // True while the image has not been fetched yet or is still loading.
  virtual bool IsCachePending() const;

  // Whole pixels, 0 while pending.
  int32_t IntrinsicWidth() const;
  int32_t IntrinsicHeight() const;
  // width / height; `*is_null` set (and 0 returned) while pending or when the height is 0.
  double IntrinsicRatio(bool* is_null) const;
  // (width, height) in pixels, each 0 while pending.
  std::pair<float, float> ElementSize() const;
  // Whether the decoded image lives in accelerated (GPU) memory; false without one.
  bool IsAccelerated() const;
  // The decoded image (a new reference), or null while pending or without content.
  base::RefPtr<gfx2d::Image> Image() const;

  const ImageStyleValue* image_value() const { return image_; }
  TypedValueKind Kind() const override { return TypedValueKind::kImage; }
  const StyleValue* ToStyleValue() const override;
  void Trace(GcTracer* tracer) const override;

 private:
  // The content the kept image fetched, or null.
  StyleImageContent* Content() const;

  const ImageStyleValue* image_;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_TYPED_IMAGE_VALUE_H_
