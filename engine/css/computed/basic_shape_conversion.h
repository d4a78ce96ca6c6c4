// Basic shapes as a computed style stores them (ComputedBasicShape, lengths in the Length form)
// and the conversions between them and the parsed shape values (circle, ellipse, polygon and
// inset, shape_style_values.h).
//
//   base::RefPtr<ComputedBasicShape> shape = BasicShapeForValue(conversion, value);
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
#include "runtime_base/style/style_length.h"

namespace runtime_base {
class ComputedStyle;
}

namespace engine {

struct LengthConversionData;
class StyleValue;

class ComputedBasicShape : public base::RefCountedObject {
 public:
  enum Kind : int32_t { kEllipse = 0, kPolygon = 1, kCircle = 2, kInset = 3 };
  struct CenterCoordinate {
    bool from_far_edge = false;
    runtime_base::Length offset = runtime_base::Length::Fixed(0);
    bool operator==(const CenterCoordinate& other) const = default;
  };
  struct Radius {
    static constexpr int32_t kLength = 0;
    static constexpr int32_t kClosestSide = 1;
    static constexpr int32_t kFarthestSide = 2;
    int32_t kind = kClosestSide;
    runtime_base::Length length = runtime_base::Length::Fixed(0);
    bool operator==(const Radius& other) const = default;
  };

  explicit ComputedBasicShape(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }

  // Circle and ellipse (a circle uses radius_x only).
  CenterCoordinate center_x;
  CenterCoordinate center_y;
  Radius radius_x;
  Radius radius_y;
  // Polygon: the fill rule (0 nonzero, 1 evenodd) and x, y, x, y, ...
  int32_t fill_rule = 0;
  std::vector<runtime_base::Length> coordinates;
  // Inset: top, right, bottom, left; corner sizes from the top-left clockwise.
  runtime_base::Length sides[4] = {runtime_base::Length::Fixed(0), runtime_base::Length::Fixed(0),
                                   runtime_base::Length::Fixed(0), runtime_base::Length::Fixed(0)};
  runtime_base::LengthPair corners[4];

  bool operator==(const ComputedBasicShape& other) const;

 private:
  Kind kind_;
};

// The computed shape of a shape value, its lengths converted with `conversion`; null for values
// of other classes.
base::RefPtr<ComputedBasicShape> BasicShapeForValue(const LengthConversionData& conversion,
                                                    const StyleValue* value);
// The shape value of a computed shape, its pixel lengths unzoomed by the style's zoom.
const StyleValue* ShapeToStyleValue(const runtime_base::ComputedStyle& style,
                                    const ComputedBasicShape& shape);

}  // namespace engine

#endif  // ENGINE_CSS_COMPUTED_BASIC_SHAPE_CONVERSION_H_
