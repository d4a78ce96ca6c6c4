// Basic shapes as computed styles keep them (ComputedBasicShape, lengths in the Length form), the
// clip path of a computed style (ClipPathData: a basic shape in a reference box, or a reference to
// a clipping element by its URL) and the shape floats wrap around (ShapeSpec: a basic shape, a
// box or an image).
//
//   auto shape = base::MakeRefCounted<ComputedBasicShape>(ComputedBasicShape::kCircle);
//   ClipPathData::MutableAccess(&extra->clip_path)->shape = shape;
//
// A centre coordinate is an offset from the near edge (left, top) or, with `from_far_edge`, from
// the far one (right, bottom). A radius is a length (kind 0) or a keyword radius: 1 closest-side,
// 2 farthest-side. Polygon lengths alternate x and y. Shapes are immutable once built and shared
// by reference. A style without a clip path holds no record (a null reference). Main thread.

#ifndef RUNTIME_BASE_STYLE_STYLE_CLIP_PATH_H_
#define RUNTIME_BASE_STYLE_STYLE_CLIP_PATH_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "runtime_base/style/style_data_group.h"
#include "runtime_base/style/style_length.h"

namespace runtime_base {

class ComputedBasicShape : public base::RefCountedObject {
 public:
  enum Kind : int32_t { kEllipse = 0, kPolygon = 1, kCircle = 2, kInset = 3 };
  struct CenterCoordinate {
    bool from_far_edge = false;
    Length offset = Length::Fixed(0);
    bool operator==(const CenterCoordinate& other) const = default;
  };
  struct Radius {
    static constexpr int32_t kLength = 0;
    static constexpr int32_t kClosestSide = 1;
    static constexpr int32_t kFarthestSide = 2;
    int32_t kind = kClosestSide;
    Length length = Length::Fixed(0);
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
  std::vector<Length> coordinates;
  // Inset: top, right, bottom, left; corner sizes from the top-left clockwise.
  Length sides[4] = {Length::Fixed(0), Length::Fixed(0), Length::Fixed(0), Length::Fixed(0)};
  LengthPair corners[4];

  bool operator==(const ComputedBasicShape& other) const;

 private:
  Kind kind_;
};

// The box a shape is laid in: none given, the margin, border, padding or content box.
inline constexpr int32_t kShapeBoxNone = 0;
inline constexpr int32_t kShapeBoxMargin = 1;
inline constexpr int32_t kShapeBoxBorder = 2;
inline constexpr int32_t kShapeBoxPadding = 3;
inline constexpr int32_t kShapeBoxContent = 4;

class ClipPathData : public StyleDataGroup<ClipPathData> {
 public:
  enum Kind : int32_t {
    kShape = 0,      // `shape` in `box` (none given: the border box)
    kReference = 1,  // url(): the clipping element the URL names
  };
  Kind kind = kShape;
  base::RefPtr<ComputedBasicShape> shape;
  int32_t box = kShapeBoxNone;
  std::string url;  // kReference: the URL as written

  // Shapes compare by what they hold.
  bool operator==(const ClipPathData& other) const;
};

class StyleImage;

// The float area shape: none while a style holds no record.
class ShapeSpec : public StyleDataGroup<ShapeSpec> {
 public:
  enum Kind : int32_t {
    kBasicShape = 0,  // `shape` in `box` (none given: the margin box)
    kBox = 1,         // `box` itself
    kImage = 2,       // the outline of `image`'s opaque part, in the content box
  };
  Kind kind = kBasicShape;
  base::RefPtr<ComputedBasicShape> shape;
  // The image (a computed image of the engine's; a placeholder until it is loaded). Kept alive
  // by the value it came from, as every image slot of a style is.
  StyleImage* image = nullptr;
  int32_t box = kShapeBoxNone;

  bool operator==(const ShapeSpec& other) const;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_CLIP_PATH_H_
