// Basic shapes as a computed style stores them (BasicShape, lengths in the Length form)
// and the conversions between them and the parsed shape values (circle, ellipse, polygon and
// inset, shape_style_values.h).
//
//   base::RefPtr<BasicShape> shape = BasicShapeForValue(conversion, value);
//   const StyleValue* back = ShapeToStyleValue(style, *shape);   // for computed style reads
//
// A centre coordinate is an offset from the near edge (left, top) or, with `from_far_edge`, from
// the far one (right, bottom). A radius is a length (kind 0) or a keyword radius: 1 closest-side,
// 2 farthest-side. Polygon lengths alternate x and y. Missing members convert to fixed 0 lengths,
// a missing centre to 50%, a missing radius to closest-side. Shapes are immutable once built and
// shared by reference; main thread.

#ifndef ENGINE_CSS_COMPUTED_BASIC_SHAPE_CONVERSION_H_
#define ENGINE_CSS_COMPUTED_BASIC_SHAPE_CONVERSION_H_

#include <stdint.h>

#include <vector>

#include "base/memory/ref_counted_object.h"
#include "runtime_base/style/style_clip_path.h"

namespace runtime_base {
class ComputedStyle;
}

namespace engine {

struct LengthConversionData;
class StyleValue;

using runtime_base::BasicShape;

// The computed shape of a shape value, its lengths converted with `conversion`; null for values
// of other classes.
base::RefPtr<BasicShape> BasicShapeForValue(const LengthConversionData& conversion,
                                                    const StyleValue* value);
// The shape value of a computed shape, its pixel lengths unzoomed by the style's zoom.
const StyleValue* ShapeToStyleValue(const runtime_base::ComputedStyle& style,
                                    const BasicShape& shape);

}  // namespace engine

#endif  // ENGINE_CSS_COMPUTED_BASIC_SHAPE_CONVERSION_H_
