/*
 * Converts shape values into the ref-counted BasicShape and back. BasicShapeForValue picks a
 * branch by value class and sends the members through LengthOf, CenterOf and RadiusOf, which give
 * a missing member a default, so later readers need no null checks for it. ShapeToStyleValue goes
 * the other way through CenterValue, RadiusValue and the two length functions, which divide the
 * zoom out. Zoom enters with the conversion data but leaves by the style's own zoom, so the two
 * must agree for a round trip to give back the same lengths.
 */
#include "engine/css/computed/basic_shape_conversion.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/check/check.h"
#include "engine/css/computed/computed_style_values.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/length_conversion.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/shape_style_values.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

using runtime_base::Length;
using runtime_base::LengthType;
using Center = runtime_base::ShapeCenter;
using Radius = runtime_base::ShapeRadius;

// Narrows a double to a float that is finite. The NaN test has to come first, because std::clamp
// would hand a NaN back unchanged. Infinities and huge values end at half the largest float, so
// 1e300 becomes about 1.7e38 and the cast cannot overflow.
float Finite(double value) {
  if (!(value == value)) return 0;
  constexpr double kLargest = std::numeric_limits<float>::max() / 2;
  return static_cast<float>(std::clamp(value, -kLargest, kLargest));
}

// Gives 0 for null and for a value that is no identifier, so callers can compare the result with a
// keyword without checking the class first.
int32_t KeywordOfValue(const StyleValue* value) {
  if (value == nullptr || !value->IsA(StyleValueClass::kIdentifier)) return 0;
  return static_cast<const IdentifierStyleValue*>(value)->keyword();
}

// A length value as a Length: lengths through the conversion data (which zooms them),
// percentages as percent lengths, calculations as calculated
// lengths; anything else (a missing value included) is fixed 0.
Length LengthOf(const LengthConversionData& conversion, const StyleValue* value) {
  if (value == nullptr || !value->IsA(StyleValueClass::kNumeric)) return Length::Fixed(0);
  const auto& numeric = static_cast<const NumericStyleValue&>(*value);
  if (const CalcValue* calc = numeric.calc()) {
    // The calculation tree adds its terms to these two sums, so they have to start at 0. With a
    // 16px font, calc(1em + 50%) leaves pixels at 16 and percent at 50.
    double pixels = 0;
    double percent = 0;
    calc->root()->AccumulatePixelsAndPercent(conversion, 1, &pixels, &percent);
    // The percentage cannot be resolved here, so the sums stay apart and the non-negative flag
    // travels with them to whoever resolves the length.
    return Length::Calculated(Finite(pixels), Finite(percent), calc->non_negative());
  }
  const int32_t unit = numeric.UnitType();
  if (unit == kUnitPercentage) return Length::Percent(Finite(numeric.DoubleValue()));
  // A numeric value in a unit that is neither a percentage nor a length has no pixel size to
  // convert, so it must not reach ToPixels.
  if (!IsLengthUnit(unit)) return Length::Fixed(0);
  return Length::Fixed(
      Finite(conversion.ToPixels(numeric.DoubleValue(), static_cast<uint32_t>(unit))));
}

// Reduces the forms of a centre coordinate to an edge and an offset. A lone keyword leaves the
// offset null, which LengthOf reads as 0: `right` becomes 0 from the far edge. A pair such as
// `right 10px` gives 10 from the far edge, and null falls through to the centre, 50%.
Center CenterOf(const LengthConversionData& conversion, const StyleValue* value) {
  int32_t keyword = kKeywordCenter;
  const StyleValue* offset = nullptr;
  if (value != nullptr) {
    if (value->IsA(StyleValueClass::kIdentifier)) {
      keyword = KeywordOfValue(value);
    } else if (value->IsA(StyleValueClass::kPair)) {
      const auto& pair = static_cast<const StyleValuePair&>(*value);
      keyword = KeywordOfValue(pair.first());
      offset = pair.second();
    } else {
      // A bare length counts from the near edge. The top keyword serves both axes here, since the
      // code below only asks whether the keyword is bottom, right or center.
      keyword = kKeywordTop;
      offset = value;
    }
  }
  Center center;
  center.from_far_edge = keyword == kKeywordBottom || keyword == kKeywordRight;
  // The centre keyword wins over an offset: a pair that starts with it still gives 50%.
  center.offset = keyword == kKeywordCenter ? Length::Percent(50) : LengthOf(conversion, offset);
  return center;
}

// Null and closest-side share one result. A keyword other than the two side keywords lands in the
// length branch, where LengthOf turns it into a fixed 0 radius.
Radius RadiusOf(const LengthConversionData& conversion, const StyleValue* value) {
  Radius radius;
  const int32_t keyword = KeywordOfValue(value);
  if (value == nullptr || keyword == kKeywordClosestSide) {
    radius.kind = Radius::kClosestSide;
  } else if (keyword == kKeywordFarthestSide) {
    radius.kind = Radius::kFarthestSide;
  } else {
    radius.kind = Radius::kLength;
    radius.length = LengthOf(conversion, value);
  }
  return radius;
}

StyleValuePool& Pool() { return StyleValuePool::Instance(); }

// A length as a numeric value, pixels unzoomed (a calculation of both pixels and a percentage
// as its calc() value); null for types that are no numbers.
const StyleValue* NumericOfLength(const Length& length, float zoom) {
  switch (length.type()) {
    case LengthType::kFixed:
      // Undoes the zoom: a stored 20 at zoom 2 reads back as 10px. A zoom of 0 or less leaves the
      // length as stored, which avoids the division by zero.
      return Pool().CreateNumeric(zoom > 0 ? length.Value() / zoom : length.Value(), kUnitPixels);
    case LengthType::kPercent:
      return Pool().CreateNumeric(length.Value(), kUnitPercentage);
    case LengthType::kCalculated:
      return CalculatedLengthStyleValue(length.Calculation(), zoom);
    default:
      return nullptr;
  }
}

// Other length types as their keyword (auto, the content sizes, none).
const StyleValue* ValueOfLength(const Length& length, float zoom) {
  switch (length.type()) {
    case LengthType::kAuto:
      return Pool().GetIdentifierStyleValue(kKeywordAuto);
    case LengthType::kMinContent:
      return Pool().GetIdentifierStyleValue(389);
    case LengthType::kMaxContent:
      return Pool().GetIdentifierStyleValue(390);
    case LengthType::kFillAvailable:
      return Pool().GetIdentifierStyleValue(387);
    case LengthType::kFitContent:
      return Pool().GetIdentifierStyleValue(391);
    default:
      return NumericOfLength(length, zoom);
  }
}

// Inverse of CenterOf. A near-edge offset is written bare, while a far-edge one needs its keyword
// in front to keep its meaning. The caller names the axis by passing right for x and bottom for y.
const StyleValue* CenterValue(const Center& center, int32_t far_keyword, float zoom) {
  const StyleValue* offset = NumericOfLength(center.offset, zoom);
  if (!center.from_far_edge) return offset;
  return StyleValuePair::Create(Pool().GetIdentifierStyleValue(far_keyword), offset, 0);
}

// Inverse of RadiusOf. A radius that was missing before conversion comes back as an explicit
// closest-side.
const StyleValue* RadiusValue(const Radius& radius, float zoom) {
  switch (radius.kind) {
    case Radius::kLength:
      return NumericOfLength(radius.length, zoom);
    case Radius::kClosestSide:
      return Pool().GetIdentifierStyleValue(kKeywordClosestSide);
    case Radius::kFarthestSide:
      return Pool().GetIdentifierStyleValue(kKeywordFarthestSide);
    default:
      return nullptr;
  }
}

}  // namespace

base::RefPtr<BasicShape> BasicShapeForValue(const LengthConversionData& conversion,
                                                    const StyleValue* value) {
  if (value == nullptr) return nullptr;
  switch (value->value_class()) {
    case StyleValueClass::kCircleShape: {
      const auto& circle = static_cast<const CircleShapeValue&>(*value);
      auto shape = base::MakeRefCounted<BasicShape>(BasicShape::kCircle);
      shape->center_x = CenterOf(conversion, circle.center_x());
      shape->center_y = CenterOf(conversion, circle.center_y());
      // A circle uses radius_x alone; radius_y is left as constructed, and ShapeToStyleValue does
      // not read it for a circle.
      shape->radius_x = RadiusOf(conversion, circle.radius());
      return shape;
    }
    case StyleValueClass::kEllipseShape: {
      const auto& ellipse = static_cast<const EllipseShapeValue&>(*value);
      auto shape = base::MakeRefCounted<BasicShape>(BasicShape::kEllipse);
      shape->center_x = CenterOf(conversion, ellipse.center_x());
      shape->center_y = CenterOf(conversion, ellipse.center_y());
      shape->radius_x = RadiusOf(conversion, ellipse.radius_x());
      shape->radius_y = RadiusOf(conversion, ellipse.radius_y());
      return shape;
    }
    case StyleValueClass::kPolygonShape: {
      const auto& polygon = static_cast<const PolygonShapeValue&>(*value);
      // The flat list has meaning only by position, x at even and y at odd indices, so an odd
      // count would leave an x without its y.
      KILN_CHECK(polygon.coordinates().size() % 2 == 0, "a polygon holds x, y pairs");
      auto shape = base::MakeRefCounted<BasicShape>(BasicShape::kPolygon);
      shape->fill_rule = polygon.fill_rule();
      shape->coordinates.reserve(polygon.coordinates().size());
      for (uint32_t i = 0; i < polygon.coordinates().size(); ++i) {
        shape->coordinates.push_back(LengthOf(conversion, polygon.coordinates()[i]));
      }
      return shape;
    }
    case StyleValueClass::kInsetShape: {
      const auto& inset = static_cast<const InsetShapeValue&>(*value);
      auto shape = base::MakeRefCounted<BasicShape>(BasicShape::kInset);
      for (int i = 0; i < 4; ++i) {
        shape->sides[i] = LengthOf(conversion, inset.side(i));
        const StyleValue* corner = inset.corner(i);
        const StyleValue* horizontal = nullptr;
        const StyleValue* vertical = nullptr;
        // Only a pair carries radii. For a null or any other corner value both pointers stay null,
        // and LengthOf makes the two radii fixed 0.
        if (corner != nullptr && corner->IsA(StyleValueClass::kPair)) {
          horizontal = static_cast<const StyleValuePair*>(corner)->first();
          vertical = static_cast<const StyleValuePair*>(corner)->second();
        }
        shape->corners[i] = {LengthOf(conversion, horizontal), LengthOf(conversion, vertical)};
      }
      return shape;
    }
    default:
      return nullptr;
  }
}

const StyleValue* ShapeToStyleValue(const runtime_base::ComputedStyle& style,
                                    const BasicShape& shape) {
  const float zoom = style.EffectiveZoom();
  switch (shape.kind()) {
    case BasicShape::kEllipse: {
      auto* ellipse = MakeStyleValue<EllipseShapeValue>();
      ellipse->set_center(CenterValue(shape.center_x, kKeywordRight, zoom),
                          CenterValue(shape.center_y, kKeywordBottom, zoom));
      ellipse->set_radii(RadiusValue(shape.radius_x, zoom), RadiusValue(shape.radius_y, zoom));
      return ellipse;
    }
    case BasicShape::kCircle: {
      auto* circle = MakeStyleValue<CircleShapeValue>();
      circle->set_center(CenterValue(shape.center_x, kKeywordRight, zoom),
                         CenterValue(shape.center_y, kKeywordBottom, zoom));
      circle->set_radius(RadiusValue(shape.radius_x, zoom));
      return circle;
    }
    case BasicShape::kPolygon: {
      auto* polygon = MakeStyleValue<PolygonShapeValue>();
      polygon->set_fill_rule(shape.fill_rule);
      // Testing i + 1 keeps both reads in range and is false at once for an empty list, where
      // size() - 1 would wrap around. Four coordinates give the points at i = 0 and i = 2.
      for (size_t i = 0; i + 1 < shape.coordinates.size(); i += 2) {
        polygon->AppendPoint(NumericOfLength(shape.coordinates[i], zoom),
                             NumericOfLength(shape.coordinates[i + 1], zoom));
      }
      return polygon;
    }
    case BasicShape::kInset: {
      auto* inset = MakeStyleValue<InsetShapeValue>();
      for (int i = 0; i < 4; ++i) {
        inset->set_side(i, NumericOfLength(shape.sides[i], zoom));
        // Corner radii go through ValueOfLength, which can also write keyword lengths such as
        // auto; the sides above accept numeric lengths only and become null for other types.
        inset->set_corner(i,
                          StyleValuePair::Create(ValueOfLength(shape.corners[i].first, zoom),
                                                 ValueOfLength(shape.corners[i].second, zoom), 1));
      }
      return inset;
    }
  }
  return nullptr;
}

}  // namespace engine
