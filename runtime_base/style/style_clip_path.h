// Basic shapes as computed styles keep them (BasicShape, lengths in the Length form, with a
// constructor class per kind: EllipseShape, PolygonShape, CircleShape, InsetShape), the clip path
// of a computed style (ClipPathData: a basic shape in a reference box, or a reference to a clipping
// element by its URL) and the shape floats wrap around (ShapeSpec: a basic shape, a box or an
// image).
//
//   auto shape = CircleShape::Construct();
//   shape->SetRadius(Length::Fixed(10), ShapeRadius::kLength);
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

// A centre coordinate of a circle or ellipse: the edge it measures from (0 the near edge, left or
// top; otherwise the far one, right or bottom) and the offset as written. Computed() is the same
// position measured from the near edge.
struct ShapeCenter {
  bool from_far_edge = false;
  Length offset = Length::Fixed(0);

  // Stores the edge and the offset (its calculation retained).
  static void Init(ShapeCenter* center, int32_t edge, const Length& offset);
  // Copies `from` into `center`.
  static void Assign(ShapeCenter* center, const ShapeCenter& from) { *center = from; }
  int32_t edge() const { return from_far_edge ? 1 : 0; }
  // The offset itself from the near edge, else 100% minus the offset.
  Length Computed() const;
  bool operator==(const ShapeCenter& other) const = default;
};

// A radius of a circle or ellipse: a length (kind 0) or a keyword radius (1 closest-side, 2
// farthest-side), which has no length.
struct ShapeRadius {
  static constexpr int32_t kLength = 0;
  static constexpr int32_t kClosestSide = 1;
  static constexpr int32_t kFarthestSide = 2;
  int32_t kind = kClosestSide;
  Length length = Length::Fixed(0);
  bool operator==(const ShapeRadius& other) const = default;
};

class BasicShape : public base::RefCountedObject {
 public:
  enum Kind : int32_t { kEllipse = 0, kPolygon = 1, kCircle = 2, kInset = 3 };

  explicit BasicShape(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }

  void SetCenterX(const ShapeCenter& center) { ShapeCenter::Assign(&center_x, center); }
  void SetCenterY(const ShapeCenter& center) { ShapeCenter::Assign(&center_y, center); }

  // Circle and ellipse (a circle uses radius_x only).
  ShapeCenter center_x;
  ShapeCenter center_y;
  ShapeRadius radius_x;
  ShapeRadius radius_y;
  // Polygon: the fill rule (0 nonzero, 1 evenodd) and x, y, x, y, ...
  int32_t fill_rule = 0;
  std::vector<Length> coordinates;
  // Inset: top, right, bottom, left; corner sizes from the top-left clockwise.
  Length sides[4] = {Length::Fixed(0), Length::Fixed(0), Length::Fixed(0), Length::Fixed(0)};
  LengthPair corners[4];

  bool operator==(const BasicShape& other) const;

 private:
  Kind kind_;
};

// The constructors of each kind, for code that builds one shape field by field.
class EllipseShape final : public BasicShape {
 public:
  EllipseShape() : BasicShape(kEllipse) {}
  // Centres at fixed 0 from the near edge; both radii keyword radii (kind 1).
  static base::RefPtr<EllipseShape> Construct() { return base::MakeRefCounted<EllipseShape>(); }
  void SetRadiusX(const Length& length, int32_t kind) { radius_x = {kind, length}; }
  void SetRadiusY(const Length& length, int32_t kind) { radius_y = {kind, length}; }
};

class CircleShape final : public BasicShape {
 public:
  CircleShape() : BasicShape(kCircle) {}
  static base::RefPtr<CircleShape> Construct() { return base::MakeRefCounted<CircleShape>(); }
  void SetRadius(const Length& length, int32_t kind) { radius_x = {kind, length}; }
};

class PolygonShape final : public BasicShape {
 public:
  PolygonShape() : BasicShape(kPolygon) {}
  // Fill rule 0 and no coordinates.
  static base::RefPtr<PolygonShape> Create() { return base::MakeRefCounted<PolygonShape>(); }
  void AppendPoint(const Length& x, const Length& y) {
    coordinates.push_back(x);
    coordinates.push_back(y);
  }
  static int32_t FillRule(const BasicShape& shape) { return shape.fill_rule; }
};

class InsetShape final : public BasicShape {
 public:
  InsetShape() : BasicShape(kInset) {}
  // Twelve fixed 0 lengths.
  static base::RefPtr<InsetShape> Create();
  void SetEdge1(const Length& length) { sides[0] = length; }
  void SetEdge2(const Length& length) { sides[1] = length; }
  void SetEdge3(const Length& length) { sides[2] = length; }
  void SetEdge4(const Length& length) { sides[3] = length; }
};

// The box a shape is laid in: none given, the margin, border, padding or content box.
inline constexpr int32_t kShapeBoxNone = 0;
inline constexpr int32_t kShapeBoxMargin = 1;
inline constexpr int32_t kShapeBoxBorder = 2;
inline constexpr int32_t kShapeBoxPadding = 3;
inline constexpr int32_t kShapeBoxContent = 4;

// A url() clip path: the URL as written and the element it names, resolved against the
// element's document when the style is made (the fragment naming the element, and whether it is
// looked for in that document itself rather than in another resource). Only a clipping element
// clips; the documents of this system hold none, so whatever the reference resolves to (an
// element of another kind, or nothing), the box is painted unclipped, as for a reference that
// names no clipping element.
struct ReferenceClipOperation {
  std::string url;         // as written
  std::string element_id;  // the fragment naming the element; empty when there is none
  bool local = false;      // the element is looked for in the element's own document
  bool resolved = false;   // false when the style was made without a document

  bool operator==(const ReferenceClipOperation& other) const = default;
};

class ClipPathData : public StyleDataGroup<ClipPathData> {
 public:
  enum Kind : int32_t {
    kShape = 0,      // `shape` in `box` (none given: the border box)
    kReference = 1,  // url(): the clipping element the URL names
  };
  Kind kind = kShape;
  base::RefPtr<BasicShape> shape;
  int32_t box = kShapeBoxNone;
  ReferenceClipOperation reference;  // kReference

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
  base::RefPtr<BasicShape> shape;
  // The image (a computed image of the engine's; a placeholder until it is loaded). Kept alive
  // by the value it came from, as every image slot of a style is.
  StyleImage* image = nullptr;
  int32_t box = kShapeBoxNone;

  bool operator==(const ShapeSpec& other) const;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_CLIP_PATH_H_
