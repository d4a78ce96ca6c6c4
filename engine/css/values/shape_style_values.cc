/*
 * Writes, compares, traces and finalizes the shape values and the automatic grid repetition. The
 * last four functions take a plain StyleValue and switch on its class to reach the code for that
 * shape. To write a value, its members are turned into texts and added to the caller's
 * accumulator; for an inset, comparing those texts decides which of them can be left out. Circle
 * and ellipse centres go through NormalizeShapePosition first, and inset radii through
 * CollapseFourSides. Nothing is kept here between calls; new keywords and percentages come from
 * the shared value pool.
 */
#include "engine/css/values/shape_style_values.h"

#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

bool IsKeywordValue(const StyleValue* value) {
  return value != nullptr && value->value_class() == StyleValueClass::kIdentifier;
}

// Takes neither null nor another class, unlike IsKeywordValue. Call it after that test, or on the
// first half of a pair from NormalizeShapePosition, which is an identifier in every case.
int32_t KeywordOf(const StyleValue* value) { return To<IdentifierStyleValue>(*value).keyword(); }

// Null both for an absent value and for one of another class, so callers need a single test.
const NumericStyleValue* AsNumeric(const StyleValue* value) {
  if (value == nullptr || value->value_class() != StyleValueClass::kNumeric) return nullptr;
  return &To<NumericStyleValue>(*value);
}

// A plain length (no percentage, no calculation).
bool IsPlainLength(const StyleValue* value) {
  // The range test relies on the order of the unit ids: a unit added between kUnitEms and
  // kUnitUserUnits counts as a plain length here. The quirky em is tested on its own.
  const NumericStyleValue* numeric = AsNumeric(value);
  if (numeric == nullptr) return false;
  int32_t unit = numeric->stored_unit();
  return (unit >= kUnitEms && unit <= kUnitUserUnits) || unit == kUnitQuirkyEms;
}

const StyleValuePair* PositionPair(int32_t keyword, const StyleValue* offset) {
  return StyleValuePair::Create(StyleValuePool::Instance().GetIdentifierStyleValue(keyword), offset,
                                /*policy=*/1);
}

const StyleValue* Percent(double value) {
  return StyleValuePool::Instance().CreateNumeric(value, kUnitPercentage);
}

// These are the edges where 100% lies, so an offset from them counts backwards.
bool IsFarEdge(int32_t keyword) { return keyword == kKeywordBottom || keyword == kKeywordRight; }

// The text of a zero radius, which a collapsed radius list of one entry is compared with.
constexpr char kZeroRadiusText[] = "0px";

// Only the exact text 0px matches. A zero in another unit, such as 0em or 0%, does not, and its
// radii stay in the inset's text.
bool TextIsZeroRadius(const RefString& text) {
  constexpr uint32_t length = sizeof(kZeroRadiusText) - 1;
  if (text.Length() != length) return false;
  for (uint32_t i = 0; i < length; ++i) {
    if (text[i] != static_cast<uint8_t>(kZeroRadiusText[i])) return false;
  }
  return true;
}

void AppendText(const RefString& text, StringAccumulator* out) {
  out->AppendSpan(RefStringSpan::FromRefString(text));
}

// The position texts of a circle or ellipse centre: plain offsets from the left and top edges
// when both components reduce to them, else each whole (keyword offset) pair.
void PositionTexts(const StyleValue* center_x, const StyleValue* center_y, RefString* x_text,
                   RefString* y_text) {
  // After normalizing, both pairs have a keyword in first() and an offset in second(), never null.
  // The reads below depend on that.
  const StyleValuePair* x = NormalizeShapePosition(center_x, kKeywordLeft);
  const StyleValuePair* y = NormalizeShapePosition(center_y, kKeywordTop);
  int32_t kx = KeywordOf(x->first());
  int32_t ky = KeywordOf(y->first());
  // Two bare offsets are read as counted from left and top, so the keywords can go only when both
  // near edges are present. An x of right 20% with a null y gives 80% 50%. An x of right 10px with
  // a y of 5px is written right 10px top 5px: one far edge makes both components keep their
  // keywords.
  bool from_origin =
      (kx == kKeywordLeft || ky == kKeywordLeft) && (kx == kKeywordTop || ky == kKeywordTop);
  *x_text = from_origin ? x->second()->ToText() : x->ToText();
  *y_text = from_origin ? y->second()->ToText() : y->ToText();
}

void AppendPosition(const RefString& x, const RefString& y, bool after_radius,
                    StringAccumulator* out) {
  // The space separates the position from a radius before it; without a radius the text starts
  // directly with "at".
  if (after_radius) out->AppendByte(' ');
  out->AppendCString("at ");
  AppendText(x, out);
  out->AppendByte(' ');
  AppendText(y, out);
}

// closest-side is what a shape uses when no radius is given, so writing it would add nothing.
bool IsDefaultRadius(const StyleValue* radius) {
  return IsKeywordValue(radius) && KeywordOf(radius) == kKeywordClosestSide;
}

void AppendCircleText(const CircleShapeValue& circle, StringAccumulator* out) {
  RefString x;
  RefString y;
  PositionTexts(circle.center_x(), circle.center_y(), &x, &y);
  // A null radius and closest-side give the same text. With a null centre as well, the result is
  // circle(at 50% 50%).
  bool radius = circle.radius() != nullptr && !IsDefaultRadius(circle.radius());
  out->AppendCString("circle(");
  if (radius) AppendText(circle.radius()->ToText(), out);
  AppendPosition(x, y, radius, out);
  out->AppendByte(')');
}

void AppendEllipseText(const EllipseShapeValue& ellipse, StringAccumulator* out) {
  RefString x;
  RefString y;
  PositionTexts(ellipse.center_x(), ellipse.center_y(), &x, &y);
  bool horizontal = false;
  bool vertical = false;
  if (ellipse.radius_x() != nullptr) {
    // A lone first radius would be read as the horizontal one, so a vertical radius that has to be
    // written brings the horizontal one with it, even if that is the default: closest-side and
    // 20px give ellipse(closest-side 20px at ...). The vertical radius is looked at only when a
    // horizontal one is set.
    vertical = ellipse.radius_y() != nullptr && !IsDefaultRadius(ellipse.radius_y());
    horizontal = !IsDefaultRadius(ellipse.radius_x()) || vertical;
  }
  out->AppendCString("ellipse(");
  if (horizontal) AppendText(ellipse.radius_x()->ToText(), out);
  if (vertical) {
    out->AppendByte(' ');
    AppendText(ellipse.radius_y()->ToText(), out);
  }
  AppendPosition(x, y, horizontal || vertical, out);
  out->AppendByte(')');
}

void AppendPolygonText(const PolygonShapeValue& polygon, StringAccumulator* out) {
  const auto& c = polygon.coordinates();
  BufferVector<RefString> texts;
  uint32_t length = 17;
  // The texts are kept because they are used twice, first to add up the length and then to write.
  // texts[i] belongs to c[i], since both lists advance by whole pairs; the i + 1 bound stops
  // before a coordinate without a partner.
  for (uint32_t i = 0; i + 1 < c.size(); i += 2) {
    texts.Append(c[i]->ToText());
    texts.Append(c[i + 1]->ToText());
    // The 3 covers the space inside the pair and the comma and space between two pairs.
    length += texts[i].Length() + texts[i + 1].Length() + 3;
  }
  // The whole text's room at once: the separator is missing before the first pair.
  if (!texts.empty()) length -= 2;
  if (out->is_8bit()) {
    out->EnsureBuffer8(length);
  } else {
    out->EnsureBuffer16(length);
  }
  // Nonzero is the default fill rule and is left out of the text, so only rule 1 is named.
  out->AppendCString(polygon.fill_rule() == 1 ? "polygon(evenodd, " : "polygon(");
  for (uint32_t i = 0; i + 1 < texts.size(); i += 2) {
    if (i != 0) out->AppendCString(", ");
    AppendText(texts[i], out);
    out->AppendByte(' ');
    AppendText(texts[i + 1], out);
  }
  out->AppendByte(')');
}

bool SameTexts(const BufferVector<RefString>& a, const BufferVector<RefString>& b) {
  if (a.size() != b.size()) return false;
  for (uint32_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

void AppendInsetText(const InsetShapeValue& inset, StringAccumulator* out) {
  RefString sides[4];
  for (int i = 0; i < 4; ++i) {
    // A null side keeps a null text. The flags below test the side itself, so a missing right,
    // bottom or left is not written.
    if (inset.side(i) != nullptr) sides[i] = inset.side(i)->ToText();
  }
  out->AppendCString("inset(");
  AppendText(sides[0], out);
  const RefString& top = sides[0];
  const RefString& right = sides[1];
  const RefString& bottom = sides[2];
  const RefString& left = sides[3];
  // Decided from the last side back, because sides are recognized by position: writing one means
  // writing all before it. Left may go when it equals right, bottom and right when they equal top.
  // Sides 1px 2px 1px 2px become 1px 2px, while 1px 1px 1px 2px needs all four.
  bool show_left = inset.side(3) != nullptr && !(left == right);
  bool show_bottom = inset.side(2) != nullptr && (!(bottom == top) || show_left);
  bool show_right = inset.side(1) != nullptr && (!(right == top) || show_bottom);
  if (show_right) {
    out->AppendByte(' ');
    AppendText(right, out);
  }
  if (show_bottom) {
    out->AppendByte(' ');
    AppendText(bottom, out);
  }
  if (show_left) {
    out->AppendByte(' ');
    AppendText(left, out);
  }

  RefString horizontal[4];
  RefString vertical[4];
  bool corners = true;
  for (int i = 0; i < 4; ++i) {
    const StyleValue* corner = inset.corner(i);
    if (corner == nullptr || corner->value_class() != StyleValueClass::kPair) {
      // The first corner decides for all: if it is null, no pair, or a pair with a missing half,
      // the round part is dropped whatever the other corners hold. Corners are therefore to be set
      // together.
      if (i == 0) corners = false;
      continue;
    }
    const auto& pair = To<StyleValuePair>(*corner);
    if (pair.first() != nullptr) horizontal[i] = pair.first()->ToText();
    if (pair.second() != nullptr) vertical[i] = pair.second()->ToText();
    if (i == 0 && (pair.first() == nullptr || pair.second() == nullptr)) corners = false;
  }
  if (corners) {
    BufferVector<RefString> h;
    BufferVector<RefString> v;
    // The halves are collapsed separately because they form the lists before and after the slash.
    // Four corners of 5px 10px give round 5px / 10px.
    bool h_zero = CollapseFourSides(horizontal[0], horizontal[1], horizontal[2], horizontal[3], &h);
    bool v_zero = CollapseFourSides(vertical[0], vertical[1], vertical[2], vertical[3], &v);
    // Both lists have to shrink to a single 0px before the radii can go. Horizontal 0px with
    // vertical 5px is still written, as round 0px / 5px.
    if (!(h_zero && v_zero)) {
      out->AppendCString(" round");
      for (const RefString& text : h) {
        out->AppendByte(' ');
        AppendText(text, out);
      }
      // One list stands for both directions when the collapsed lists agree, so four corners of 5px
      // 5px give round 5px.
      if (!SameTexts(h, v)) {
        out->AppendCString(" /");
        for (const RefString& text : v) {
          out->AppendByte(' ');
          AppendText(text, out);
        }
      }
    }
  }
  out->AppendByte(')');
}

}  // namespace

// The branches first split the component into a keyword and an offset, which stays null for a lone
// keyword; the tail then chooses how to express them. Neither half of the returned pair is null.
const StyleValuePair* NormalizeShapePosition(const StyleValue* component, int32_t edge) {
  // An absent component means the centre.
  if (component == nullptr) return PositionPair(edge, Percent(50));
  int32_t keyword = edge;
  const StyleValue* offset = nullptr;
  if (IsKeywordValue(component)) {
    keyword = KeywordOf(component);
  } else if (component->value_class() == StyleValueClass::kPair &&
             IsKeywordValue(To<StyleValuePair>(*component).first())) {
    const auto& pair = To<StyleValuePair>(*component);
    keyword = KeywordOf(pair.first());
    offset = pair.second();
    const NumericStyleValue* numeric = AsNumeric(offset);
    // A percentage from the far edge is the rest of 100% from the near one.
    if (IsFarEdge(keyword) && numeric != nullptr && numeric->stored_unit() == kUnitPercentage) {
      // Keyword and offset have to change together: right 20% becomes left 80%, and keeping right
      // would move the point. Lengths stay with the far edge, since 100% less 10px would need a
      // calculation.
      offset = Percent(100 - numeric->DoubleValue());
      keyword = edge;
    }
  } else {
    // Anything that is neither a keyword nor a pair led by one counts as an offset from `edge`.
    offset = component;
  }
  // The centre keyword wins over an offset paired with it.
  if (keyword == kKeywordCenter) return PositionPair(edge, Percent(50));
  // AsNumeric is dereferenced only after IsPlainLength has shown that the offset is numeric, so
  // the two tests cannot be swapped. Percentages and calculations are not plain lengths and are
  // kept as they are: 0% stays 0%.
  if (offset != nullptr && (!IsPlainLength(offset) || AsNumeric(offset)->DoubleValue() != 0)) {
    return PositionPair(keyword, offset);
  }
  // What remains is a lone edge keyword or a zero length. Left and 0px become 0%, right and right
  // 0px become 100%, counted from `edge` in both cases.
  return PositionPair(edge, Percent(IsFarEdge(keyword) ? 100 : 0));
}

bool CollapseFourSides(const RefString& a, const RefString& b, const RefString& c,
                       const RefString& d, BufferVector<RefString>* out) {
  // Worked out from the last text back, since keeping one forces those before it. 1px 2px 3px 2px
  // drops only the fourth and gives 1px 2px 3px.
  bool keep_d = !(b == d);
  bool keep_c = keep_d || !(c == a);
  bool keep_b = keep_c || !(b == a);
  out->Append(a);
  if (keep_b) out->Append(b);
  if (keep_c) out->Append(c);
  if (keep_d) out->Append(d);
  // The size is that of the whole vector, and nothing clears it above, so `out` has to be empty
  // when passed in.
  return out->size() == 1 && TextIsZeroRadius(a);
}

// Both values must be of the same class: the switch looks only at `a`, and `b` is cast to match.
// Members are compared as stored, without NormalizeShapePosition, so equal text does not imply
// equal values.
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
      // Note: the fill rule decides which points are inside, so two polygons through the same
      // points under different rules clip differently and are different values.
      if (To<PolygonShapeValue>(a).fill_rule() != To<PolygonShapeValue>(b).fill_rule()) {
        return false;
      }
      const auto& x = To<PolygonShapeValue>(a).coordinates();
      const auto& y = To<PolygonShapeValue>(b).coordinates();
      // The loop indexes both lists by the length of the first, so the lengths have to agree
      // before it runs.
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
    // A class without a case is unequal even to itself, so a new shape class needs one here and in
    // the text and trace switches below.
    default:
      return false;
  }
}

void AppendShapeValueText(const StyleValue& value, StringAccumulator* out) {
  switch (value.value_class()) {
    case StyleValueClass::kCircleShape:
      AppendCircleText(To<CircleShapeValue>(value), out);
      return;
    case StyleValueClass::kEllipseShape:
      AppendEllipseText(To<EllipseShapeValue>(value), out);
      return;
    case StyleValueClass::kPolygonShape:
      AppendPolygonText(To<PolygonShapeValue>(value), out);
      return;
    case StyleValueClass::kInsetShape:
      AppendInsetText(To<InsetShapeValue>(value), out);
      return;
    case StyleValueClass::kGridAutoRepeat: {
      const auto& repeat = To<GridAutoRepeatValue>(value);
      out->AppendCString("repeat(");
      StyleNameText name = KeywordNameText(repeat.keyword());
      out->AppendCharacters8(reinterpret_cast<const uint8_t*>(name.characters), name.length);
      out->AppendCString(", ");
      // The tracks come from the list base, separated by spaces, as in repeat(auto-fill, 10px
      // 20px).
      RefString items = repeat.ListText();
      out->AppendSpan(RefStringSpan::FromRefString(items));
      out->AppendByte(')');
      return;
    }
    default:
      return;
  }
}

// Each value pointer a shape holds has to be reported here. If a new member is missing from its
// case, the collector may free it while the shape still points to it.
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
      // The coordinates sit in the vector's own buffer, so they are reported one by one.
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

// Runs the destructor only for classes that own a buffer: the polygon's coordinates and the
// repetition's list. Circle, ellipse and inset hold bare pointers and have nothing to release. The
// memory of the value itself is not freed here.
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
