// Basic shape mixing: a basic shape (circle, ellipse, polygon, inset) converts into a MixList of
// length mix lists, one per length that describes it, beside a ShapeKindPart that says which kind
// of shape it is (and, for a polygon, its fill rule and number of coordinates). Two shapes mix
// only when their parts agree; the mixed list turns back into a new shape record.
//
//   ConvertedValue a = ShapeMixing::ConvertShapeValue(*circle_value);     // from a style value
//   ConvertedValue b = ShapeMixing::ConvertShape(style_shape, zoom);      // from a computed shape
//   if (ShapeMixing::PartsMatch(a.fixed.get(), b.fixed.get())) ...
//   base::RefPtr<BasicShape> mixed = ShapeMixing::CreateCircle(list, conversion_data);
//
// Entries per kind: ellipse (0) centre x, centre y, radius x, radius y; polygon (1) one per
// coordinate (x, y, x, y, ...); circle (2) centre x, centre y, radius; inset (3) the four edges,
// then the two lengths of each corner radius. Centres are mixed as positions from the near edge,
// so a centre written from the far edge converts as 100% minus its offset and is built back from
// the near edge. Keyword radii have no length and do not convert. Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_BASIC_SHAPE_CONVERSIONS_H_
#define ENGINE_ANIMATION_INTERPOLATION_BASIC_SHAPE_CONVERSIONS_H_

#include <stdint.h>

#include <memory>

#include "engine/animation/interpolation/converted_value.h"
#include "runtime_base/style/style_clip_path.h"
#include "runtime_base/style/style_length.h"

namespace engine {

struct LengthConversionData;
class StyleValue;

using runtime_base::BasicShape;
using runtime_base::CircleShape;
using runtime_base::EllipseShape;
using runtime_base::InsetShape;
using runtime_base::PolygonShape;
using runtime_base::ShapeCenter;
using runtime_base::ShapeRadius;

// The fixed part of a converted shape: its kind and, for polygons only, the fill rule and the
// number of coordinates (both 0 for other kinds).
class ShapeKindPart final : public FixedPart {
 public:
  ShapeKindPart(int32_t kind, int32_t fill_rule, int32_t coordinate_count)
      : kind_(kind), fill_rule_(fill_rule), coordinate_count_(coordinate_count) {}
  static base::RefPtr<ShapeKindPart> Create(int32_t kind) {
    return base::MakeRefCounted<ShapeKindPart>(kind, 0, 0);
  }
  static base::RefPtr<ShapeKindPart> CreatePolygon(int32_t fill_rule, int32_t coordinate_count) {
    return base::MakeRefCounted<ShapeKindPart>(BasicShape::kPolygon, fill_rule, coordinate_count);
  }

  int32_t kind() const { return kind_; }
  int32_t fill_rule() const { return fill_rule_; }
  int32_t coordinate_count() const { return coordinate_count_; }

  static const void* Tag();
  const void* KindTag() const override { return Tag(); }

 private:
  int32_t kind_;
  int32_t fill_rule_;
  int32_t coordinate_count_;
};

namespace ShapeMixing {

// Whether two parts (each a ShapeKindPart, or null: never compatible) describe shapes that mix:
// the same kind and, for polygons, the same fill rule and coordinate count.
bool PartsMatch(const FixedPart* a, const FixedPart* b);

// A shape style value (circle 9, ellipse 10, polygon 11, inset 12); empty for other classes.
ConvertedValue ConvertShapeValue(const StyleValue& value);
// A computed shape (null: empty) at `zoom`, by its kind.
ConvertedValue ConvertShape(const BasicShape* shape, float zoom);

ConvertedValue ConvertCircleValue(const StyleValue& value);
ConvertedValue ConvertEllipseValue(const StyleValue& value);
ConvertedValue ConvertPolygonValue(const StyleValue& value);
ConvertedValue ConvertInsetValue(const StyleValue& value);

ConvertedValue ConvertCircle(const BasicShape& shape, float zoom);
ConvertedValue ConvertEllipse(const BasicShape& shape, float zoom);
ConvertedValue ConvertPolygon(const BasicShape& shape, float zoom);
ConvertedValue ConvertInset(const BasicShape& shape, float zoom);

// The lists of every length 0, of the length counts of each kind.
std::unique_ptr<MixList> CreateNeutralCircle();
std::unique_ptr<MixList> CreateNeutralEllipse();
std::unique_ptr<MixList> CreateNeutralInset();
std::unique_ptr<MixList> CreateNeutralPolygon(const ShapeKindPart& part);

// New shape records from mixed lists of the kind's shape. Radii are never negative; centres,
// edges and coordinates may be.
base::RefPtr<BasicShape> CreateCircle(const MixList& list, const LengthConversionData& data);
base::RefPtr<BasicShape> CreateEllipse(const MixList& list, const LengthConversionData& data);
base::RefPtr<BasicShape> CreateInset(const MixList& list, const LengthConversionData& data);
base::RefPtr<BasicShape> CreatePolygon(const MixList& list, const ShapeKindPart& part,
                                       const LengthConversionData& data);

// Building blocks. A centre component (absent: 50%) in the position form; a length (absent:
// neutral); a computed Length at `zoom`. Each gives the length mix list alone, or null when the
// value does not convert.
std::unique_ptr<MixValue> ConvertShapeCenterValue(const StyleValue* value);
std::unique_ptr<MixValue> ConvertShapeLengthValue(const StyleValue* value);
std::unique_ptr<MixValue> ConvertShapeLength(const runtime_base::Length& length, float zoom);
// A corner radius from two entries, neither negative.
runtime_base::LengthPair CreateRadiusPair(const MixValue& first, const MixValue& second,
                                          const LengthConversionData& data);

}  // namespace ShapeMixing

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_BASIC_SHAPE_CONVERSIONS_H_
