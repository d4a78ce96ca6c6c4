// The appliers of box properties that each keep one field: the single-axis transform and
// perspective origins of the older names, the line clamp, the named page, the older box's flex
// group, the text size adjustment, and the motion path's distance and path. Initial values come
// from the initial style and inherited ones from the parent, both copied field by field; a
// single-axis origin writes only its own axis of the origin the two-axis property also writes,
// so the later declaration of either wins for that axis.

#include <algorithm>
#include <string>

#include "engine/css/resolver/property_applier_groups.h"
#include "engine/css/values/byte_stream_style_value.h"

namespace engine {
namespace style_appliers {

namespace {

using runtime_base::ExtraData;

// Routes initial, inherited and declared values into the same small setters. The initial and
// inherit appliers both go through CopyField and differ only in the source style, while
// ApplyValueBoxExtra converts the value first and returns without writing when it doesn't fit. The
// setters for plain fields compare before they ask for mutable access, so writing an equal value
// leaves the style's data groups as they are. Properties that share a record or a pair read the
// present parts and replace just their own.
template <typename Field>
void SetExtraField(ComputedStyle& style, Field ExtraData::*field, const Field& value) {
  if (style.extra().*field == value) return;
  style.MutableExtra()->*field = value;
}

void SetPerspectiveOriginAxis(ComputedStyle& style, bool x, const Length& length) {
  // Works on a copy of the pair, so the other axis goes back unchanged: with (10px, 50%), setting
  // y to 20px gives (10px, 20px).
  runtime_base::LengthPair origin = style.extra().perspective_origin;
  (x ? origin.first : origin.second) = length;
  SetExtraField(style, &ExtraData::perspective_origin, origin);
}

// `id` decides which argument counts: `length` for the x and y properties, `z` for the z property.
// The unused one may be anything, and the two other axes are passed on from the current transform
// record.
void SetTransformOriginAxis(ComputedStyle& style, int32_t id, const Length& length, float z) {
  const runtime_base::TransformData& current = *style.extra().transform;
  SetTransformOrigin(style, id == kPropertyWebkitTransformOriginX ? length : current.origin_x,
                     id == kPropertyWebkitTransformOriginY ? length : current.origin_y,
                     id == kPropertyWebkitTransformOriginZ ? z : current.origin_z);
}

void SetFlexGroup(ComputedStyle& style, float group) {
  if (style.extra().deprecated_flex->flex_group == group) return;
  // The flex record hangs off the extra data, so write access is taken in two steps: first to the
  // extra data, then to the record within it.
  runtime_base::LegacyFlexBoxData::MutableAccess(&style.MutableExtra()->deprecated_flex)
      ->flex_group = group;
}

// Unlike the other fields here, this one lives in the inherited extra data. Negative numbers stand
// for keywords: -1 is auto and -2 is none.
void SetTextSizeAdjust(ComputedStyle& style, float adjust) {
  if (style.inherited_extra().text_size_adjust == adjust) return;
  style.MutableInheritedExtra()->text_size_adjust = adjust;
}

// The number and its unit belong together: unit 0 is a count of lines and 1 a percentage. Both are
// written each time, so a count that replaces a percentage doesn't keep the old unit.
void SetLineClamp(ComputedStyle& style, int32_t clamp, int32_t unit) {
  SetExtraField(style, &ExtraData::line_clamp, clamp);
  SetExtraField(style, &ExtraData::line_clamp_unit, unit);
}

// Copies the field of `id` from `from` (the initial style or the parent).
void CopyField(ComputedStyle& style, int32_t id, const ComputedStyle& from) {
  const ExtraData& extra = from.extra();
  // Read for every id, not just the origins, so the source style must hold a transform record.
  const runtime_base::TransformData& transform = *extra.transform;
  switch (id) {
    case kPropertyWebkitPerspectiveOriginX:
    case kPropertyWebkitPerspectiveOriginY: {
      bool x = id == kPropertyWebkitPerspectiveOriginX;
      return SetPerspectiveOriginAxis(
          style, x, x ? extra.perspective_origin.first : extra.perspective_origin.second);
    }
    case kPropertyWebkitTransformOriginX:
      // The 0 here, and the empty Length in the z case, only fill the argument that
      // SetTransformOriginAxis ignores for this id.
      return SetTransformOriginAxis(style, id, transform.origin_x, 0);
    case kPropertyWebkitTransformOriginY:
      return SetTransformOriginAxis(style, id, transform.origin_y, 0);
    case kPropertyWebkitTransformOriginZ:
      return SetTransformOriginAxis(style, id, Length(), transform.origin_z);
    case kPropertyWebkitLineClamp:
      return SetLineClamp(style, extra.line_clamp, extra.line_clamp_unit);
    case kPropertyPage:
      return SetExtraField(style, &ExtraData::page_name, extra.page_name);
    case kPropertyWebkitBoxFlexGroup:
      return SetFlexGroup(style, extra.deprecated_flex->flex_group);
    case kPropertyTextSizeAdjust:
      return SetTextSizeAdjust(style, from.inherited_extra().text_size_adjust);
    case kPropertyOffsetDistance:
      return SetExtraField(style, &ExtraData::offset_distance, extra.offset_distance);
    case kPropertyOffsetPath:
      return SetExtraField(style, &ExtraData::offset_path, extra.offset_path);
    default:
      return;
  }
}

}  // namespace

// The initial style acts as the source, so a default changed there takes effect here without an
// edit.
void ApplyInitialBoxExtra(StyleResolutionState& state, int32_t id) {
  CopyField(S(state), id, InitialStyle());
}

// Copies from the parent whether or not the property inherits by default; it is the explicit
// request that leads here.
void ApplyInheritBoxExtra(StyleResolutionState& state, int32_t id, const ComputedStyle& parent) {
  CopyField(S(state), id, parent);
}

// A value that doesn't convert returns early in each case, so the field keeps what an earlier
// declaration or the starting style gave it.
void ApplyValueBoxExtra(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  ComputedStyle& style = S(state);
  const NumericStyleValue* numeric = NumericOf(value);
  Length length;
  switch (id) {
    case kPropertyWebkitPerspectiveOriginX:
    case kPropertyWebkitPerspectiveOriginY:
      // The grammar has made the edge keywords and center percentages.
      if (!ToLength(state, value, &length) || length.IsAuto() || length.IsNone()) return;
      return SetPerspectiveOriginAxis(style, id == kPropertyWebkitPerspectiveOriginX, length);
    case kPropertyWebkitTransformOriginX:
    case kPropertyWebkitTransformOriginY:
      if (!ToLength(state, value, &length) || length.IsAuto() || length.IsNone()) return;
      return SetTransformOriginAxis(style, id, length, 0);
    case kPropertyWebkitTransformOriginZ: {
      float z = 0;
      // The depth is stored as a plain float in pixels, so a percentage, which would need a box
      // size to resolve, is refused before the conversion.
      if (numeric == nullptr || numeric->UnitType() == kUnitPercentage ||
          !ToPixels(state, *numeric, &z)) {
        return;
      }
      return SetTransformOriginAxis(style, id, Length(), z);
    }
    case kPropertyWebkitLineClamp:
      // none, a count of lines, or a percentage of the block's lines.
      if (KeywordOf(value) == kKeywordNone) return SetLineClamp(style, -1, 0);
      if (numeric == nullptr) return;
      // "3" is stored as 3 with unit 0, and a negative number becomes 0.
      return SetLineClamp(style, std::max(numeric->IntValueClamped(), 0),
                          numeric->UnitType() == kUnitPercentage ? 1 : 0);
    case kPropertyPage:
      if (KeywordOf(value) == kKeywordAuto) {
        // auto is stored as the empty name, so readers tell it from a named page by the empty
        // string.
        return SetExtraField(style, &ExtraData::page_name, std::string());
      }
      if (value == nullptr || !value->IsA(StyleValueClass::kCustomIdent)) return;
      return SetExtraField(style, &ExtraData::page_name,
                           StyleTextUtf8(To<CustomIdentStyleValue>(*value).text().string()));
    case kPropertyWebkitBoxFlexGroup:
      if (numeric == nullptr) return;
      // Groups start at 1: a value of 0 or less is raised to 1.
      return SetFlexGroup(style, static_cast<float>(std::max(numeric->IntValueClamped(), 1)));
    case kPropertyTextSizeAdjust:
      if (KeywordOf(value) == kKeywordAuto) return SetTextSizeAdjust(style, -1);
      if (KeywordOf(value) == kKeywordNone) return SetTextSizeAdjust(style, -2);
      if (numeric == nullptr || numeric->UnitType() != kUnitPercentage) return;
      // Raising negative percentages to 0 keeps them apart from the two keyword markers: -1% must
      // not read as auto.
      return SetTextSizeAdjust(style, std::max(Finite(numeric->DoubleValue()), 0.0f));
    case kPropertyOffsetDistance:
      // As with the origins, a distance must be a real length or percentage, so auto and none are
      // turned away.
      if (!ToLength(state, value, &length) || length.IsAuto() || length.IsNone()) return;
      return SetExtraField(style, &ExtraData::offset_distance, length);
    case kPropertyOffsetPath: {
      runtime_base::PathDataRef path;
      // For none the reference stays empty, and writing it below clears a path set earlier. Other
      // values must pass the class check first, because the static_cast after it checks nothing
      // itself.
      if (KeywordOf(value) != kKeywordNone) {
        if (value == nullptr || value->value_class() != StyleValueClass::kSharedObject) return;
        const auto& stream = static_cast<const ByteStreamStyleValue&>(*value);
        path =
            runtime_base::PathDataRef::Share(const_cast<runtime_base::PathData*>(&stream.stream()));
      }
      return SetExtraField(style, &ExtraData::offset_path, path);
    }
    default:
      return;
  }
}

}  // namespace style_appliers
}  // namespace engine
