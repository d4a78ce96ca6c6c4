// GradientPixels: a gradient drawn into pixels for a replaced box that shows it (a gradient item
// of generated content, or a gradient replacing an element's content), at the box's content
// size, kept until the gradient, the size or the view's size changes. kDefaultObjectSize: the
// size such a box takes, as an image without a size of its own. CrossFadePixels and
// PaintedImagePixels: the other generated images drawn into pixels at a size, for painters and
// boxes alike.
//
//   mutable GradientPixels pixels_;
//   const gfx2d::Image* image =
//       pixels_.ImageFor(*gradient, *document, style(), ContentWidth(), ContentHeight());
//
// The holder owns the pixels; the image returned lives until the next call or the holder's end.
// Main thread only.

#ifndef ENGINE_LAYOUT_GRADIENT_PIXELS_H_
#define ENGINE_LAYOUT_GRADIENT_PIXELS_H_

#include <stdint.h>

#include "base/memory/ref_counted_object.h"
#include "engine/css/values/length_conversion.h"
#include "engine/css/values/style_value.h"
#include "gfx2d/geometry.h"
#include "gfx2d/image.h"
#include "runtime_base/layout/subpixel_length.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

class Document;

// The size, in CSS pixels before zoom, of an image without one of its own in a replaced box.
struct DefaultObjectSize {
  float width = 300;
  float height = 150;
};
inline constexpr DefaultObjectSize kDefaultObjectSize{};

class GradientPixels {
 public:
  // The largest side the pixels are drawn at; a larger box shows them scaled.
  static constexpr int32_t kMaxSide = 4096;

  GradientPixels() = default;
  GradientPixels(const GradientPixels&) = delete;
  GradientPixels& operator=(const GradientPixels&) = delete;
  ~GradientPixels();

  // `gradient` (a gradient value; anything else gives null) drawn over `width` x `height`
  // pixels, rounded, in `style`'s colours and lengths (viewport units against the document's
  // layout view); null for an empty size or a missing style. The pixels are drawn again for
  // another style, as its colours (currentcolor) and font sizes may differ.
  // A conic sweep starts upwards.
  const gfx2d::Image* ImageFor(const StyleValue& gradient, Document& document,
                               runtime_base::ComputedStyle* style,
                               runtime_base::SubpixelLength width,
                               runtime_base::SubpixelLength height);

 private:
  const StyleValue* source_ = nullptr;  // compared only, never followed
  // The style the pixels were drawn in, held (one reference) so that its address stays its own.
  runtime_base::ComputedStyle* style_ = nullptr;
  base::RefPtr<gfx2d::Image> image_;
  gfx2d::ISize size_;
  // The view size the pixels' viewport units were resolved against.
  ViewportSizeForUnits viewport_;
};

class CrossFadeImageValue;
class PaintImageValue;

// The largest side a cross-fade or a painted image is drawn at.
inline constexpr int32_t kMaxGeneratedImageSide = 8192;

// The blend of a cross-fade's two fetched images at `size`: each scaled to the size, the first
// at one less the amount and the second at the amount, added together. Null while an operand
// has no decoded image, and for an empty size or one past kMaxGeneratedImageSide.
// FIXME: operands that are themselves generated (gradients, nested cross-fades) are not drawn.
base::RefPtr<gfx2d::Image> CrossFadePixels(const CrossFadeImageValue& fade,
                                           const gfx2d::ISize& size);

// A painted image's pixels at `size`, from its painter at the style's zoom; null without a
// painter, while it is not ready, and for an empty size or one past kMaxGeneratedImageSide.
base::RefPtr<gfx2d::Image> PaintedImagePixels(Document& document,
                                              runtime_base::ComputedStyle* style,
                                              const PaintImageValue& value,
                                              const gfx2d::ISize& size);

}  // namespace engine

#endif  // ENGINE_LAYOUT_GRADIENT_PIXELS_H_
