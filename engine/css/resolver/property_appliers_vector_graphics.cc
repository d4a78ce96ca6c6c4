// The appliers of the vector-graphics properties: the fill and stroke paints with their
// opacities, the stroke's width, dash offset and miter limit, the gradient stop's, flood and
// lighting colours, and the shape geometry (cx, cy, r, rx, ry, x, y and the path data of d).
// Each is stored in the style's paint group; lengths are kept unzoomed, since they apply in the
// drawing's own units. Initial values come from the initial style, inherited ones from the
// parent, both copied field by field.

#include <algorithm>

#include "engine/css/resolver/property_applier_groups.h"
#include "engine/css/values/byte_stream_style_value.h"

namespace engine {
namespace style_appliers {

namespace {

using runtime_base::FillData;
using runtime_base::FilterPaintData;
using runtime_base::GeometryData;
using runtime_base::PaintData;
using runtime_base::PaintRecord;
using runtime_base::StopData;
using runtime_base::StrokeData;

// Writes `value` into `field` of the sub-group `member` of the paint group, copying the groups
// only on a change.
template <typename Group, typename Field>
void SetPaintField(ComputedStyle& style, runtime_base::StyleGroupRef<Group> PaintData::*member,
                   Field Group::*field, const Field& value) {
  if ((*(style.paint().*member)).*field == value) return;
  Group* group = Group::MutableAccess(&(style.MutablePaint()->*member));
  group->*field = value;
}

template <typename Group, typename Field>
const Field& PaintFieldOf(const ComputedStyle& style,
                          runtime_base::StyleGroupRef<Group> PaintData::*member,
                          Field Group::*field) {
  return (*(style.paint().*member)).*field;
}

// Copies the field of `id` from `from` (the initial style or the parent).
void CopyField(ComputedStyle& style, int32_t id, const ComputedStyle& from) {
  auto copy = [&](auto member, auto field) {
    SetPaintField(style, member, field, PaintFieldOf(from, member, field));
  };
  switch (id) {
    case kPropertyFill:
      return copy(&PaintData::fill, &FillData::paint);
    case kPropertyFillOpacity:
      return copy(&PaintData::fill, &FillData::opacity);
    case kPropertyStroke:
      return copy(&PaintData::stroke, &StrokeData::paint);
    case kPropertyStrokeOpacity:
      return copy(&PaintData::stroke, &StrokeData::opacity);
    case kPropertyStrokeWidth:
      return copy(&PaintData::stroke, &StrokeData::width);
    case kPropertyStrokeDashoffset:
      return copy(&PaintData::stroke, &StrokeData::dash_offset);
    case kPropertyStrokeMiterlimit:
      return copy(&PaintData::stroke, &StrokeData::miter_limit);
    case kPropertyStopColor:
      return copy(&PaintData::stop, &StopData::color);
    case kPropertyStopOpacity:
      return copy(&PaintData::stop, &StopData::opacity);
    case kPropertyFloodColor:
      return copy(&PaintData::filter_paint, &FilterPaintData::flood_color);
    case kPropertyFloodOpacity:
      return copy(&PaintData::filter_paint, &FilterPaintData::flood_opacity);
    case kPropertyLightingColor:
      return copy(&PaintData::filter_paint, &FilterPaintData::lighting_color);
    case kPropertyCx:
      return copy(&PaintData::geometry, &GeometryData::cx);
    case kPropertyCy:
      return copy(&PaintData::geometry, &GeometryData::cy);
    case kPropertyR:
      return copy(&PaintData::geometry, &GeometryData::r);
    case kPropertyRx:
      return copy(&PaintData::geometry, &GeometryData::rx);
    case kPropertyRy:
      return copy(&PaintData::geometry, &GeometryData::ry);
    case kPropertyX:
      return copy(&PaintData::geometry, &GeometryData::x);
    case kPropertyY:
      return copy(&PaintData::geometry, &GeometryData::y);
    case kPropertyD:
      return copy(&PaintData::geometry, &GeometryData::path);
    default:
      return;
  }
}

// An opacity: a number, or a percentage of full opacity, clamped to 0 to 1.
bool ToOpacity(const StyleValue* value, float* out) {
  const NumericStyleValue* numeric = NumericOf(value);
  if (numeric == nullptr) return false;
  double number = numeric->DoubleValue();
  if (numeric->UnitType() == kUnitPercentage) number /= 100;
  *out = std::clamp(Finite(number), 0.0f, 1.0f);
  return true;
}

// A colour, the current colour read as the colour the style has now.
bool ToColor(StyleResolutionState& state, const StyleValue* value, uint32_t* out) {
  bool current = false;
  return ResolveColor(value, S(state).font().color, out, &current);
}

// A paint: none (kind 0), a colour (kind 1) or the current colour (kind 2, which follows the
// style's colour).
bool ToPaint(const StyleValue* value, uint32_t* kind, uint32_t* color) {
  if (KeywordOf(value) == kKeywordNone) {
    *kind = 0;
    *color = 0;
    return true;
  }
  bool current = false;
  if (!ResolveColor(value, 0, color, &current)) return false;
  *kind = current ? 2 : 1;
  if (current) *color = 0;
  return true;
}

// A shape length: unzoomed, and never auto or none unless `allow_auto` (rx and ry).
bool ToShapeLength(StyleResolutionState& state, const StyleValue* value, bool allow_auto,
                   Length* out) {
  if (KeywordOf(value) == kKeywordAuto) {
    if (!allow_auto) return false;
    *out = Length();
    return true;
  }
  return ConvertUnzoomedLength(state, value, out) && !out->IsAuto() && !out->IsNone();
}

void ApplyPaint(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  uint32_t kind = 0;
  uint32_t color = 0;
  if (!ToPaint(value, &kind, &color)) return;
  ComputedStyle& style = S(state);
  const bool fill = id == kPropertyFill;
  PaintRecord paint = fill ? style.paint().fill->paint : style.paint().stroke->paint;
  if (state.apply_to_regular()) {
    paint.kind = kind;
    paint.color = color;
  }
  if (state.apply_to_visited()) {
    paint.visited_kind = kind;
    paint.visited_color = color;
  }
  if (fill) return SetPaintField(style, &PaintData::fill, &FillData::paint, paint);
  SetPaintField(style, &PaintData::stroke, &StrokeData::paint, paint);
}

}  // namespace

void ApplyInitialVectorGraphics(StyleResolutionState& state, int32_t id) {
  CopyField(S(state), id, InitialStyle());
}

void ApplyInheritVectorGraphics(StyleResolutionState& state, int32_t id,
                                const ComputedStyle& parent) {
  CopyField(S(state), id, parent);
}

void ApplyValueVectorGraphics(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  ComputedStyle& style = S(state);
  float number = 0;
  uint32_t color = 0;
  Length length;
  switch (id) {
    case kPropertyFill:
    case kPropertyStroke:
      return ApplyPaint(state, id, value);
    case kPropertyFillOpacity:
      if (ToOpacity(value, &number))
        SetPaintField(style, &PaintData::fill, &FillData::opacity, number);
      return;
    case kPropertyStrokeOpacity:
      if (ToOpacity(value, &number)) {
        SetPaintField(style, &PaintData::stroke, &StrokeData::opacity, number);
      }
      return;
    case kPropertyStopOpacity:
      if (ToOpacity(value, &number))
        SetPaintField(style, &PaintData::stop, &StopData::opacity, number);
      return;
    case kPropertyFloodOpacity:
      if (ToOpacity(value, &number)) {
        SetPaintField(style, &PaintData::filter_paint, &FilterPaintData::flood_opacity, number);
      }
      return;
    case kPropertyStopColor:
      if (ToColor(state, value, &color))
        SetPaintField(style, &PaintData::stop, &StopData::color, color);
      return;
    case kPropertyFloodColor:
      if (ToColor(state, value, &color)) {
        SetPaintField(style, &PaintData::filter_paint, &FilterPaintData::flood_color, color);
      }
      return;
    case kPropertyLightingColor:
      if (ToColor(state, value, &color)) {
        SetPaintField(style, &PaintData::filter_paint, &FilterPaintData::lighting_color, color);
      }
      return;
    case kPropertyStrokeMiterlimit: {
      const NumericStyleValue* numeric = NumericOf(value);
      if (numeric == nullptr) return;
      number = std::max(Finite(numeric->DoubleValue()), 0.0f);
      SetPaintField(style, &PaintData::stroke, &StrokeData::miter_limit, number);
      return;
    }
    case kPropertyStrokeWidth:
      // A negative width draws no stroke: it is refused like the grammar's other errors.
      if (!ToShapeLength(state, value, false, &length) ||
          (length.HasValue() && length.Value() < 0)) {
        return;
      }
      return SetPaintField(style, &PaintData::stroke, &StrokeData::width, length);
    case kPropertyStrokeDashoffset:
      if (!ToShapeLength(state, value, false, &length)) return;
      return SetPaintField(style, &PaintData::stroke, &StrokeData::dash_offset, length);
    case kPropertyCx:
    case kPropertyCy:
    case kPropertyR:
    case kPropertyRx:
    case kPropertyRy:
    case kPropertyX:
    case kPropertyY: {
      bool radius = id == kPropertyRx || id == kPropertyRy;
      if (!ToShapeLength(state, value, radius, &length)) return;
      if ((radius || id == kPropertyR) && length.HasValue() && length.Value() < 0) return;
      Length GeometryData::*field = id == kPropertyCx   ? &GeometryData::cx
                                    : id == kPropertyCy ? &GeometryData::cy
                                    : id == kPropertyR  ? &GeometryData::r
                                    : id == kPropertyRx ? &GeometryData::rx
                                    : id == kPropertyRy ? &GeometryData::ry
                                    : id == kPropertyX  ? &GeometryData::x
                                                        : &GeometryData::y;
      return SetPaintField(style, &PaintData::geometry, field, length);
    }
    case kPropertyD: {
      runtime_base::PathDataRef path;
      if (KeywordOf(value) != kKeywordNone) {
        if (value == nullptr || value->value_class() != StyleValueClass::kSharedObject) return;
        const auto& stream = static_cast<const ByteStreamStyleValue&>(*value);
        path =
            runtime_base::PathDataRef::Share(const_cast<runtime_base::PathData*>(&stream.stream()));
      }
      return SetPaintField(style, &PaintData::geometry, &GeometryData::path, path);
    }
    default:
      return;
  }
}

}  // namespace style_appliers
}  // namespace engine
