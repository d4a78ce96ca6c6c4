/*
 * Writes gradients back as CSS text and compares two gradients by their specified members. The
 * text side picks a writer by value class, which opens the function, writes the direction, shape
 * or centre, and leaves the stops to a shared stop writer. Because the standard syntax omits
 * defaults, its writers track whether anything was written, and that flag decides whether the
 * first stop needs a comma before it. The equality side picks a comparison by class in the same
 * way and looks at the stop lists last.
 */
#include "engine/css/values/gradient_value_text.h"

#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_serialization.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

constexpr const char* kSeparator = ", ";

// `value` must not be null. The local keeps the text alive while its span is appended.
void AppendValue(const StyleValue* value, StringAccumulator* out) {
  RefString text = value->ToText();
  out->AppendSpan(RefStringSpan::FromRefString(text));
}

int32_t KeywordOfMember(const StyleValue* value) {
  // An absent member, or one that is not a keyword, such as a length, gives 0, so callers can
  // compare without testing first.
  if (value == nullptr || !value->IsA(StyleValueClass::kIdentifier)) return 0;
  return To<IdentifierStyleValue>(*value).keyword();
}

const StyleValue* Member(const GradientStyleValue& g, GradientField field) {
  return g.field(field);
}

// The present values of x and y, one space between them when both are.
void AppendPair(const StyleValue* x, const StyleValue* y, StringAccumulator* out) {
  if (x != nullptr) AppendValue(x, out);
  if (x != nullptr && y != nullptr) out->AppendByte(' ');
  if (y != nullptr) AppendValue(y, out);
}

// --- Linear ---

void AppendLinearText(const GradientStyleValue& g, StringAccumulator* out) {
  const StyleValue* first_x = Member(g, kGradientFirstX);
  const StyleValue* first_y = Member(g, kGradientFirstY);
  const StyleValue* angle = Member(g, kGradientAngle);
  switch (g.type()) {
    case kGradientTypeLegacyLinear:
      out->AppendCString("-webkit-gradient(linear, ");
      AppendPair(first_x, first_y, out);
      out->AppendCString(kSeparator);
      AppendPair(Member(g, kGradientSecondX), Member(g, kGradientSecondY), out);
      // The legacy stop writer puts a comma before every stop, so none is written here.
      AppendDeprecatedGradientStops(g, out);
      break;
    case kGradientTypePrefixedLinear:
      out->AppendCString(g.repeating() ? "-webkit-repeating-linear-gradient("
                                       : "-webkit-linear-gradient(");
      if (angle != nullptr) {
        AppendValue(angle, out);
      } else {
        AppendPair(first_x, first_y, out);
      }
      AppendGradientStops(g, out, /*separator_first=*/true);
      break;
    default: {
      out->AppendCString(g.repeating() ? "repeating-linear-gradient(" : "linear-gradient(");
      // True once something stands before the stops; the first stop then gets a comma.
      bool written = false;
      // 180deg points down, the default, so it is dropped and the text starts with the stops. The
      // test is on degrees, so half a turn is dropped as well. The cast needs a numeric angle.
      if (angle != nullptr && To<NumericStyleValue>(*angle).ComputeDegrees() != 180.0) {
        AppendValue(angle, out);
        written = true;
      } else if (angle == nullptr &&
                 !(first_x == nullptr &&
                   (first_y == nullptr || KeywordOfMember(first_y) == kKeywordBottom))) {
        // Downward is the default direction and is never written.
        out->AppendCString("to ");
        AppendPair(first_x, first_y, out);
        written = true;
      }
      AppendGradientStops(g, out, written);
      break;
    }
  }
  out->AppendByte(')');
}

// --- Radial ---

void AppendRadialText(const GradientStyleValue& g, StringAccumulator* out) {
  const StyleValue* first_x = Member(g, kGradientFirstX);
  const StyleValue* first_y = Member(g, kGradientFirstY);
  const StyleValue* shape = Member(g, kGradientShape);
  const StyleValue* size = Member(g, kGradientSizeKeyword);
  const StyleValue* horizontal = Member(g, kGradientHorizontalSize);
  const StyleValue* vertical = Member(g, kGradientVerticalSize);
  switch (g.type()) {
    case kGradientTypeLegacyRadial:
      out->AppendCString("-webkit-gradient(radial, ");
      AppendPair(first_x, first_y, out);
      out->AppendCString(kSeparator);
      AppendValue(Member(g, kGradientFirstRadius), out);
      out->AppendCString(kSeparator);
      AppendPair(Member(g, kGradientSecondX), Member(g, kGradientSecondY), out);
      out->AppendCString(kSeparator);
      AppendValue(Member(g, kGradientSecondRadius), out);
      AppendDeprecatedGradientStops(g, out);
      break;
    case kGradientTypePrefixedRadial:
      out->AppendCString(g.repeating() ? "-webkit-repeating-radial-gradient("
                                       : "-webkit-radial-gradient(");
      // This syntax spells out its default centre, unlike the standard one below.
      if (first_x == nullptr && first_y == nullptr) {
        out->AppendCString("center");
      } else {
        AppendPair(first_x, first_y, out);
      }
      // If either keyword is present both are written, the missing one as its default: a circle
      // without a size becomes "circle cover". Explicit radii are written only when both keywords
      // are absent.
      if (shape != nullptr || size != nullptr) {
        out->AppendCString(kSeparator);
        if (shape != nullptr) {
          AppendValue(shape, out);
          out->AppendByte(' ');
        } else {
          out->AppendCString("ellipse ");
        }
        if (size != nullptr) {
          AppendValue(size, out);
        } else {
          out->AppendCString("cover");
        }
      } else if (horizontal != nullptr && vertical != nullptr) {
        out->AppendCString(kSeparator);
        AppendPair(horizontal, vertical, out);
      }
      AppendGradientStops(g, out, /*separator_first=*/true);
      break;
    default: {
      out->AppendCString(g.repeating() ? "repeating-radial-gradient(" : "radial-gradient(");
      // An ellipse is never named, since the syntax assumes it. A circle with a 50px radius gives
      // "50px"; a circle with the closest-side keyword gives "circle closest-side".
      bool written = false;
      // A circle with an explicit radius is written by its radius alone.
      if (shape != nullptr && KeywordOfMember(shape) != kKeywordEllipse &&
          (size != nullptr || horizontal == nullptr)) {
        out->AppendCString("circle");
        written = true;
      }
      // farthest-corner is the default size and is left out, so a circle with it at 10px 20px
      // gives "circle at 10px 20px".
      if (size != nullptr && KeywordOfMember(size) != kKeywordFarthestCorner) {
        if (written) out->AppendByte(' ');
        AppendValue(size, out);
        written = true;
      } else if (horizontal != nullptr) {
        if (written) out->AppendByte(' ');
        AppendValue(horizontal, out);
        // A second radius marks an ellipse; without it the single length reads back as a circle.
        if (vertical != nullptr) {
          out->AppendByte(' ');
          AppendValue(vertical, out);
        }
        written = true;
      }
      // The operator does not short-circuit, so the position is written even when `written` is
      // already true; the argument passes the earlier value to decide on the space.
      written |= AppendAtPosition(out, first_x, first_y, written);
      AppendGradientStops(g, out, written);
      break;
    }
  }
  out->AppendByte(')');
}

// --- Conic ---

void AppendConicText(const GradientStyleValue& g, StringAccumulator* out) {
  // The parts follow the order the syntax asks for, for example "repeating-conic-gradient(from
  // 45deg at 10px 20px, red, blue)".
  if (g.repeating()) out->AppendCString("repeating-");
  out->AppendCString("conic-gradient(");
  bool written = false;
  if (const StyleValue* angle = Member(g, kGradientAngle)) {
    out->AppendCString("from ");
    AppendValue(angle, out);
    written = true;
  }
  written |= AppendAtPosition(out, Member(g, kGradientFirstX), Member(g, kGradientFirstY), written);
  AppendGradientStops(g, out, written);
  out->AppendByte(')');
}

// --- Equality ---

bool Same(const StyleValue* a, const StyleValue* b) { return StyleValue::MembersEqual(a, b); }

bool SameFields(const GradientStyleValue& a, const GradientStyleValue& b,
                std::initializer_list<GradientField> fields) {
  for (GradientField field : fields) {
    if (!Same(a.field(field), b.field(field))) return false;
  }
  return true;
}

// The centre or direction keywords: the members `a` has must match, the ones it lacks must be
// absent from `b` too.
bool SamePosition(const GradientStyleValue& a, const GradientStyleValue& b) {
  const StyleValue* ax = a.field(kGradientFirstX);
  const StyleValue* ay = a.field(kGradientFirstY);
  const StyleValue* bx = b.field(kGradientFirstX);
  const StyleValue* by = b.field(kGradientFirstY);
  if (ax != nullptr && ay != nullptr) return Same(ax, bx) && Same(ay, by);
  if (ax != nullptr) return Same(ax, bx) && by == nullptr;
  if (ay != nullptr) return Same(ay, by) && bx == nullptr;
  return bx == nullptr && by == nullptr;
}

bool LinearGradientsEqual(const GradientStyleValue& a, const GradientStyleValue& b) {
  if (a.type() == kGradientTypeLegacyLinear) {
    // For the legacy form the two points decide; angle and repetition are not looked at.
    return b.type() == kGradientTypeLegacyLinear &&
           SameFields(a, b, {kGradientFirstX, kGradientFirstY, kGradientSecondX, kGradientSecondY});
  }
  // Note: the prefixed and the standard syntax read the same members differently (a prefixed
  // side is where the gradient starts, a standard one where it ends; their angles differ by a
  // quarter turn), so the kinds must match as well.
  if (a.type() != b.type() || a.repeating() != b.repeating()) return false;
  // With an angle the sides are ignored, just as the text leaves them out.
  if (a.field(kGradientAngle) != nullptr)
    return Same(a.field(kGradientAngle), b.field(kGradientAngle));
  // An angle on `b` alone is a difference, even if it points the same way as the sides of `a`.
  return b.field(kGradientAngle) == nullptr && SamePosition(a, b);
}

bool RadialGradientsEqual(const GradientStyleValue& a, const GradientStyleValue& b) {
  if (a.type() == kGradientTypeLegacyRadial) {
    // The legacy form is two circles, so both centres and both radii must match; shape and size
    // keywords play no part.
    return b.type() == kGradientTypeLegacyRadial &&
           SameFields(a, b,
                      {kGradientFirstX, kGradientFirstY, kGradientFirstRadius, kGradientSecondX,
                       kGradientSecondY, kGradientSecondRadius});
  }
  return a.repeating() == b.repeating() && SamePosition(a, b) &&
         SameFields(a, b,
                    {kGradientShape, kGradientSizeKeyword, kGradientHorizontalSize,
                     kGradientVerticalSize});
}

bool ConicGradientsEqual(const GradientStyleValue& a, const GradientStyleValue& b) {
  return a.repeating() == b.repeating() &&
         SameFields(a, b, {kGradientFirstX, kGradientFirstY, kGradientAngle});
}

}  // namespace

double DeprecatedStopNumber(const StyleValue* position) {
  // Also the sort key for legacy stops in gradient_stops.cc. A missing or non-numeric position
  // counts as 0, so it sorts with the zeros and is written as from().
  if (position == nullptr || !position->IsA(StyleValueClass::kNumeric)) return 0;
  return To<NumericStyleValue>(*position).DoubleValue();
}

bool AppendAtPosition(StringAccumulator* out, const StyleValue* x, const StyleValue* y,
                      bool leading_space) {
  // Returns whether anything was written, so that the caller can track the need for a comma. With
  // no coordinates not even the space is added.
  if (x == nullptr && y == nullptr) return false;
  if (leading_space) out->AppendByte(' ');
  out->AppendCString("at ");
  AppendPair(x, y, out);
  return true;
}

void AppendGradientStops(const GradientStyleValue& gradient, StringAccumulator* out,
                         bool separator_first) {
  // Two stops of one colour are joined only while the switch is on: red 10%, red 30%, blue becomes
  // "red 10% 30%, blue".
  bool merge_allowed = IsStyleSwitchOn(StyleSwitch::kDoublePositionStops);
  const StyleValue* previous_color = nullptr;
  for (const GradientStop& stop : gradient.stops()) {
    // A second position of the previous stop's colour was parsed from "colour p1 p2".
    bool merged = merge_allowed && stop.color != nullptr && stop.offset != nullptr &&
                  previous_color != nullptr && Same(stop.color, previous_color);
    if (separator_first) {
      if (!merged) out->AppendCString(kSeparator);
    } else {
      separator_first = true;
    }
    if (!merged && stop.color != nullptr) AppendValue(stop.color, out);
    if (stop.color != nullptr && stop.offset != nullptr) {
      out->AppendByte(' ');
      AppendValue(stop.offset, out);
    } else if (stop.offset != nullptr) {
      AppendValue(stop.offset, out);  // a hint: its position alone
    }
    // Forgetting the colour after a merge limits it to two positions: red at 10%, 30% and 50%
    // gives "red 10% 30%, red 50%". A hint has no colour, so the stops on either side of it are
    // not joined.
    previous_color = merged ? nullptr : stop.color;
  }
}

void AppendDeprecatedGradientStops(const GradientStyleValue& gradient, StringAccumulator* out) {
  for (const GradientStop& stop : gradient.stops()) {
    out->AppendCString(kSeparator);
    // Positions 0, 0.5 and 1 give "from(red), color-stop(0.5, green), to(blue)". The comparisons
    // are exact, so 0.999 stays a color-stop.
    double v = DeprecatedStopNumber(stop.offset);
    if (v == 0) {
      out->AppendCString("from(");
    } else if (v == 1.0) {
      out->AppendCString("to(");
    } else {
      out->AppendCString("color-stop(");
      AppendStyleNumber(v, out);
      out->AppendCString(kSeparator);
    }
    if (stop.color != nullptr) AppendValue(stop.color, out);
    out->AppendByte(')');
  }
}

bool GradientStopsEqual(const BufferVector<GradientStop>& a, const BufferVector<GradientStop>& b) {
  // Equal sizes make the shared index valid for both lists. Order counts, and values are compared
  // as specified, not as resolved offsets.
  if (a.size() != b.size()) return false;
  for (uint32_t i = 0; i < a.size(); ++i) {
    if (!Same(a[i].color, b[i].color) || !Same(a[i].offset, b[i].offset)) return false;
  }
  return true;
}

void AppendGradientText(const GradientStyleValue& gradient, StringAccumulator* out) {
  switch (gradient.value_class()) {
    case StyleValueClass::kLinearGradient:
      AppendLinearText(gradient, out);
      return;
    case StyleValueClass::kRadialGradient:
      AppendRadialText(gradient, out);
      return;
    case StyleValueClass::kConicGradient:
      AppendConicText(gradient, out);
      return;
    default:
      return;
  }
}

bool GradientValuesEqual(const GradientStyleValue& a, const GradientStyleValue& b) {
  bool members = false;
  // Only the class of `a` chooses the comparison, so both values should be of one class.
  switch (a.value_class()) {
    case StyleValueClass::kLinearGradient:
      members = LinearGradientsEqual(a, b);
      break;
    case StyleValueClass::kRadialGradient:
      members = RadialGradientsEqual(a, b);
      break;
    case StyleValueClass::kConicGradient:
      members = ConicGradientsEqual(a, b);
      break;
    default:
      return false;
  }
  // The stop lists are walked only when the member test has passed.
  return members && GradientStopsEqual(a.stops(), b.stops());
}

}  // namespace engine
