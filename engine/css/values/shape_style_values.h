// The basic shape value classes (circle, ellipse, polygon and inset: classes 9..12) and the
// automatic grid repetition (class 43). The generic StyleValue operations reach them through the
// functions at the end.
//
//   auto* circle = MakeStyleValue<CircleShapeValue>();
//   circle->set_radius(radius);             // null members are left out of the text
//   auto* polygon = MakeStyleValue<PolygonShapeValue>();
//   polygon->AppendPoint(x, y);
//
// Values are filled by one grammar and immutable afterwards. Main thread (the values' heap).

#ifndef ENGINE_CSS_VALUES_SHAPE_STYLE_VALUES_H_
#define ENGINE_CSS_VALUES_SHAPE_STYLE_VALUES_H_

#include <stdint.h>

#include "engine/css/values/style_value.h"
#include "engine/heap/buffer_vector.h"

namespace engine {

class StringAccumulator;

// Circle (class 9) and ellipse (class 10): radii and an optional centre.
class CircleShapeValue : public StyleValue {
 public:
  CircleShapeValue() : StyleValue(StyleValueClass::kCircleShape) {}
  const StyleValue* radius() const { return radius_; }
  const StyleValue* center_x() const { return center_x_; }
  const StyleValue* center_y() const { return center_y_; }
  void set_radius(const StyleValue* radius) { radius_ = radius; }
  void set_center(const StyleValue* x, const StyleValue* y) {
    center_x_ = x;
    center_y_ = y;
  }

 private:
  const StyleValue* radius_ = nullptr;
  const StyleValue* center_x_ = nullptr;
  const StyleValue* center_y_ = nullptr;
};

class EllipseShapeValue : public StyleValue {
 public:
  EllipseShapeValue() : StyleValue(StyleValueClass::kEllipseShape) {}
  const StyleValue* radius_x() const { return radius_x_; }
  const StyleValue* radius_y() const { return radius_y_; }
  const StyleValue* center_x() const { return center_x_; }
  const StyleValue* center_y() const { return center_y_; }
  void set_radii(const StyleValue* x, const StyleValue* y) {
    radius_x_ = x;
    radius_y_ = y;
  }
  void set_center(const StyleValue* x, const StyleValue* y) {
    center_x_ = x;
    center_y_ = y;
  }

 private:
  const StyleValue* radius_x_ = nullptr;
  const StyleValue* radius_y_ = nullptr;
  const StyleValue* center_x_ = nullptr;
  const StyleValue* center_y_ = nullptr;
};

// Class 11: fill rule 0 (nonzero) or 1 (evenodd), and x, y pairs. Two polygons are equal when
// their rules and all their coordinates are.
class PolygonShapeValue : public StyleValue {
 public:
  PolygonShapeValue() : StyleValue(StyleValueClass::kPolygonShape) {}
  ~PolygonShapeValue() = default;
  int32_t fill_rule() const { return fill_rule_; }
  void set_fill_rule(int32_t rule) { fill_rule_ = rule; }
  // x, y, x, y, ...
  const BufferVector<const StyleValue*>& coordinates() const { return coordinates_; }
  void AppendPoint(const StyleValue* x, const StyleValue* y) {
    coordinates_.Append(x);
    coordinates_.Append(y);
  }

 private:
  int32_t fill_rule_ = 0;
  BufferVector<const StyleValue*> coordinates_;
};

// Class 12: the four insets and the four corner radii (pairs, or null).
class InsetShapeValue : public StyleValue {
 public:
  InsetShapeValue() : StyleValue(StyleValueClass::kInsetShape) {}
  // top, right, bottom, left
  const StyleValue* side(int i) const { return sides_[i]; }
  void set_side(int i, const StyleValue* value) { sides_[i] = value; }
  // top-left, top-right, bottom-right, bottom-left
  const StyleValue* corner(int i) const { return corners_[i]; }
  void set_corner(int i, const StyleValue* value) { corners_[i] = value; }

 private:
  const StyleValue* sides_[4] = {};
  const StyleValue* corners_[4] = {};
};

// Class 43: repeat(auto-fill | auto-fit, tracks); `keyword` is the repetition keyword.
class GridAutoRepeatValue : public StyleValueList {
 public:
  explicit GridAutoRepeatValue(int32_t keyword)
      : StyleValueList(StyleValueClass::kGridAutoRepeat, kSpaceSeparator), keyword_(keyword) {}
  int32_t keyword() const { return keyword_; }

 private:
  int32_t keyword_;
};

// A circle or ellipse centre component as a (keyword, offset) pair from the near edge where it
// can be: `edge` is left for x and top for y; far-edge percentages become near-edge ones and
// zero offsets and centre keywords become percentages.
const StyleValuePair* NormalizeShapePosition(const StyleValue* component, int32_t edge);
// The one to four texts a box-like list of four needs (as the margin shorthand writes them);
// true when a single text remains and it is the zero radius.
bool CollapseFourSides(const RefString& a, const RefString& b, const RefString& c,
                       const RefString& d, BufferVector<RefString>* out);

bool ShapeValuesEqual(const StyleValue& a, const StyleValue& b);
void AppendShapeValueText(const StyleValue& value, StringAccumulator* out);
void TraceShapeValue(const StyleValue& value, GcTracer* tracer);
void FinalizeShapeValue(StyleValue* value);

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_SHAPE_STYLE_VALUES_H_
