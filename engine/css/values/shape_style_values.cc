#include "engine/css/values/shape_style_values.h"

#include "engine/css/style_tables.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

void AppendValue(const StyleValue* value, StringAccumulator* out) {
  RefString text = value->ToText();
  out->AppendSpan(RefStringSpan::FromRefString(text));
}

void AppendCenter(const StyleValue* x, const StyleValue* y, bool after_something,
                  StringAccumulator* out) {
  if (x == nullptr) return;
  if (after_something) out->AppendByte(' ');
  out->AppendCString("at ");
  AppendValue(x, out);
  out->AppendByte(' ');
  AppendValue(y, out);
}

// A corner radius pair prints one text when both radii print the same.
void AppendCornerRadii(const InsetShapeValue& inset, StringAccumulator* out) {
  if (inset.corner(0) == nullptr) return;
  out->AppendCString(" round");
  for (int half = 0; half < 2; ++half) {
    if (half == 1) out->AppendCString(" /");
    for (int i = 0; i < 4; ++i) {
      const auto& pair = To<StyleValuePair>(*inset.corner(i));
      out->AppendByte(' ');
      AppendValue(half == 0 ? pair.first() : pair.second(), out);
    }
  }
}

}  // namespace

bool ShapeValuesEqual(const StyleValue& a, const StyleValue& b) {
  auto eq = [](const StyleValue* x, const StyleValue* y) { return StyleValue::MembersEqual(x, y); };
  switch (a.value_class()) {
    case StyleValueClass::kCircleShape: {
      const auto& x = To<CircleShapeValue>(a);
      const auto& y = To<CircleShapeValue>(b);
      return eq(x.radius(), y.radius()) && eq(x.center_x(), y.center_x()) &&
             eq(x.center_y(), y.center_y());
    }
    case StyleValueClass::kEllipseShape: {
      const auto& x = To<EllipseShapeValue>(a);
      const auto& y = To<EllipseShapeValue>(b);
      return eq(x.radius_x(), y.radius_x()) && eq(x.radius_y(), y.radius_y()) &&
             eq(x.center_x(), y.center_x()) && eq(x.center_y(), y.center_y());
    }
    case StyleValueClass::kPolygonShape: {
      const auto& x = To<PolygonShapeValue>(a).coordinates();
      const auto& y = To<PolygonShapeValue>(b).coordinates();
      if (x.size() != y.size()) return false;
      for (uint32_t i = 0; i < x.size(); ++i) {
        if (!eq(x[i], y[i])) return false;
      }
      return true;
    }
    case StyleValueClass::kInsetShape: {
      const auto& x = To<InsetShapeValue>(a);
      const auto& y = To<InsetShapeValue>(b);
      for (int i = 0; i < 4; ++i) {
        if (!eq(x.side(i), y.side(i)) || !eq(x.corner(i), y.corner(i))) return false;
      }
      return true;
    }
    case StyleValueClass::kGridAutoRepeat:
      return To<GridAutoRepeatValue>(a).keyword() == To<GridAutoRepeatValue>(b).keyword() &&
             StyleValueList::ItemsEqual(To<StyleValueList>(a), To<StyleValueList>(b));
    default:
      return false;
  }
}

void AppendShapeValueText(const StyleValue& value, StringAccumulator* out) {
  switch (value.value_class()) {
    case StyleValueClass::kCircleShape: {
      const auto& circle = To<CircleShapeValue>(value);
      out->AppendCString("circle(");
      if (circle.radius() != nullptr) AppendValue(circle.radius(), out);
      AppendCenter(circle.center_x(), circle.center_y(), circle.radius() != nullptr, out);
      out->AppendByte(')');
      return;
    }
    case StyleValueClass::kEllipseShape: {
      const auto& ellipse = To<EllipseShapeValue>(value);
      out->AppendCString("ellipse(");
      if (ellipse.radius_x() != nullptr) AppendValue(ellipse.radius_x(), out);
      if (ellipse.radius_y() != nullptr) {
        out->AppendByte(' ');
        AppendValue(ellipse.radius_y(), out);
      }
      AppendCenter(ellipse.center_x(), ellipse.center_y(), ellipse.radius_x() != nullptr, out);
      out->AppendByte(')');
      return;
    }
    case StyleValueClass::kPolygonShape: {
      const auto& polygon = To<PolygonShapeValue>(value);
      out->AppendCString(polygon.fill_rule() == 1 ? "polygon(evenodd, " : "polygon(");
      const auto& c = polygon.coordinates();
      for (uint32_t i = 0; i + 1 < c.size(); i += 2) {
        if (i != 0) out->AppendCString(", ");
        AppendValue(c[i], out);
        out->AppendByte(' ');
        AppendValue(c[i + 1], out);
      }
      out->AppendByte(')');
      return;
    }
    case StyleValueClass::kInsetShape: {
      const auto& inset = To<InsetShapeValue>(value);
      out->AppendCString("inset(");
      for (int i = 0; i < 4; ++i) {
        if (i != 0) out->AppendByte(' ');
        AppendValue(inset.side(i), out);
      }
      AppendCornerRadii(inset, out);
      out->AppendByte(')');
      return;
    }
    case StyleValueClass::kGridAutoRepeat: {
      const auto& repeat = To<GridAutoRepeatValue>(value);
      out->AppendCString("repeat(");
      StyleNameText name = KeywordNameText(repeat.keyword());
      out->AppendCharacters8(reinterpret_cast<const uint8_t*>(name.characters), name.length);
      out->AppendCString(", ");
      RefString items = repeat.ListText();
      out->AppendSpan(RefStringSpan::FromRefString(items));
      out->AppendByte(')');
      return;
    }
    default:
      return;
  }
}

void TraceShapeValue(const StyleValue& value, GcTracer* tracer) {
  switch (value.value_class()) {
    case StyleValueClass::kCircleShape: {
      const auto& circle = To<CircleShapeValue>(value);
      tracer->TraceMember(circle.radius());
      tracer->TraceMember(circle.center_x());
      tracer->TraceMember(circle.center_y());
      return;
    }
    case StyleValueClass::kEllipseShape: {
      const auto& ellipse = To<EllipseShapeValue>(value);
      tracer->TraceMember(ellipse.radius_x());
      tracer->TraceMember(ellipse.radius_y());
      tracer->TraceMember(ellipse.center_x());
      tracer->TraceMember(ellipse.center_y());
      return;
    }
    case StyleValueClass::kPolygonShape:
      for (const StyleValue* c : To<PolygonShapeValue>(value).coordinates()) {
        tracer->TraceMember(c);
      }
      return;
    case StyleValueClass::kInsetShape:
      for (int i = 0; i < 4; ++i) {
        tracer->TraceMember(To<InsetShapeValue>(value).side(i));
        tracer->TraceMember(To<InsetShapeValue>(value).corner(i));
      }
      return;
    case StyleValueClass::kGridAutoRepeat:
      To<StyleValueList>(value).TraceItems(tracer);
      return;
    default:
      return;
  }
}

void FinalizeShapeValue(StyleValue* value) {
  switch (value->value_class()) {
    case StyleValueClass::kPolygonShape:
      static_cast<PolygonShapeValue*>(value)->~PolygonShapeValue();
      return;
    case StyleValueClass::kGridAutoRepeat:
      static_cast<GridAutoRepeatValue*>(value)->~GridAutoRepeatValue();
      return;
    default:
      return;
  }
}

}  // namespace engine
