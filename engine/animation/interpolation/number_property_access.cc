/*
 * Maps property ids to the style fields that store their numbers, through three independent
 * switches. A caller normally reads with GetNumberProperty, mixes, limits with ClampNumberProperty
 * and writes with SetNumberProperty; none of these calls another, so the write repeats some range
 * limits itself. Keyword states such as auto, none and normal sit beside the number as a flag bit
 * or a reserved value: reading reports them as no number, and writing a count or z-index clears
 * its flag. The switches cover different ids: font-size-adjust is read and clamped but not
 * written, and column-rule-width is only clamped.
 */
#include "engine/animation/interpolation/number_property_access.h"

#include <math.h>

#include <algorithm>
#include <limits>

#include "engine/css/properties/style_ids.h"
#include "runtime_base/style/style_group_access.h"

namespace engine {
namespace {

using runtime_base::ComputedStyle;
using runtime_base::Length;
using runtime_base::LengthType;
using runtime_base::PaintData;
using runtime_base::StyleDataRef;

// Bit 1 of the column record's flags: the column count is auto. Bit 0 of the size group's
// flags: the z-index is auto.
constexpr uint32_t kColumnCountIsAuto = 1u << 1;
// Tested and cleared together with z_index: the integer means nothing while this bit is set.
constexpr uint8_t kZIndexIsAuto = 1;
// The percentage line-height holds for normal.
constexpr float kLineHeightNormalPercent = -100;

// Rounds to the nearest float but returns a double, so a clamped number already equals what a
// float field will hold: 0.1 becomes about 0.1000000015.
double InFloatPrecision(double value) { return static_cast<float>(value); }

// `value` rounded and limited to [low, high]; a NaN gives `low`.
double RoundedWithin(double value, double low, double high) {
  // Rounding comes before the limits: 2.6 within [1, 65535] gives 3, while 0.2 rounds to 0 and is
  // then raised to 1.
  const double rounded = round(value);
  if (rounded >= high) return high;
  // Written as a negated comparison so that a NaN, which compares false with everything, ends here
  // instead of being returned.
  if (!(rounded > low)) return low;
  return rounded;
}

// The limits are tested before the value is narrowed. With limits that are floats themselves,
// rounding to float cannot carry a value past them. A NaN fails both tests and is returned as NaN.
double FloatWithin(double value, double low, double high) {
  if (value >= high) return high;
  if (value <= low) return low;
  return InFloatPrecision(value);
}

// `value` truncated towards zero into T, saturating at T's range (a NaN gives 0): a number that
// was not clamped first still stores a value the field can hold.
template <typename T>
T SaturatingTruncate(double value) {
  // Has to come first: a NaN would pass both range tests below and reach the cast, which is
  // undefined for it.
  if (isnan(value)) return 0;
  // Casting a double outside T's range is undefined, so the ends are handled before the cast. For
  // uint16_t, 70000 gives 65535 and -1 gives 0.
  if (value >= static_cast<double>(std::numeric_limits<T>::max())) {
    return std::numeric_limits<T>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<T>::min())) {
    return std::numeric_limits<T>::min();
  }
  return static_cast<T>(value);
}

}  // namespace

// Each case either hands its number to `give`, which stores it and returns true, or returns false
// before `out` is touched. Integer fields are widened to double, which holds every 16- and 32-bit
// integer exactly.
bool GetNumberProperty(int32_t property, const ComputedStyle& style, double* out) {
  const auto give = [out](double value) {
    *out = value;
    return true;
  };
  const runtime_base::ExtraData& extra = style.extra();
  const PaintData& paint = style.paint();
  switch (property) {
    case kPropertyFontSizeAdjust:
      // A negative factor is the stored form of the keyword, so 0 still counts as a number.
      if (style.font().font.size_adjust < 0) return false;  // none
      return give(style.font().font.size_adjust);
    case kPropertyColumnCount:
      // The count beside a set auto flag is not a value to mix from, so the flag is tested first.
      if ((extra.columns->flags & kColumnCountIsAuto) != 0) return false;
      return give(extra.columns->count);
    case kPropertyFillOpacity:
      return give(paint.fill->opacity);
    case kPropertyFlexGrow:
      return give(extra.flex->grow);
    case kPropertyFlexShrink:
      return give(extra.flex->shrink);
    case kPropertyFloodOpacity:
      return give(paint.filter_paint->flood_opacity);
    case kPropertyLineHeight: {
      const Length& line_height = style.font().line_height;
      // Only a percentage stands for a number here. A fixed length is none, and neither is normal,
      // which is a percentage too and so needs the second test.
      if (!line_height.IsPercent() || line_height.Value() == kLineHeightNormalPercent) return false;
      // Divided as a double, undoing the factor of 100 that SetNumberProperty applies: a stored 50
      // percent reads as 0.5.
      return give(static_cast<double>(line_height.Value()) / 100);
    }
    case kPropertyOpacity:
      return give(extra.opacity);
    case kPropertyShapeImageThreshold:
      return give(extra.shape_image_threshold);
    case kPropertyOrder:
      return give(extra.order);
    case kPropertyOrphans:
      return give(style.inherited_extra().orphans);
    case kPropertyWidows:
      return give(style.inherited_extra().widows);
    case kPropertyStopOpacity:
      return give(paint.stop->opacity);
    case kPropertyStrokeMiterlimit:
      return give(paint.stroke->miter_limit);
    case kPropertyStrokeOpacity:
      return give(paint.stroke->opacity);
    case kPropertyZIndex:
      if ((style.size().flags & kZIndexIsAuto) != 0) return false;
      return give(style.size().z_index);
    default:
      return false;
  }
}

// Integer properties turn a NaN into their lowest value, float properties pass it on. An id
// without a case comes back unchanged and not even narrowed to float.
double ClampNumberProperty(int32_t property, double value) {
  switch (property) {
    case kPropertyFontSizeAdjust:
    case kPropertyFlexGrow:
    case kPropertyFlexShrink:
    case kPropertyLineHeight:
      // The bound lies just under the largest float, so numbers at or above it, infinity included,
      // are replaced before the narrowing could overflow to infinity.
      if (value >= kNumberPropertyUpperBound) return kNumberPropertyUpperValue;
      return FloatWithin(value, 0, std::numeric_limits<double>::infinity());
    // The limits match the uint16_t field of the count, and the lowest is 1 because zero columns
    // is no valid count.
    case kPropertyColumnCount:
      return RoundedWithin(value, 1, 65535);
    case kPropertyColumnRuleWidth:
      return RoundedWithin(value, 0, 65535);
    case kPropertyFillOpacity:
    case kPropertyOpacity:
      // Note: just below 1, so that an animated opacity keeps the box on its own layer.
      return FloatWithin(value, 0, nextafterf(1.0f, 0.0f));
    // Unlike fill-opacity and opacity above, these may reach exactly 1.
    case kPropertyFloodOpacity:
    case kPropertyShapeImageThreshold:
    case kPropertyStopOpacity:
    case kPropertyStrokeOpacity:
      return FloatWithin(value, 0, 1);
    case kPropertyOrder:
    case kPropertyZIndex:
      return RoundedWithin(value, std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max());
    // 32767 is the largest value of the int16_t fields these are stored in.
    case kPropertyOrphans:
    case kPropertyWidows:
      return RoundedWithin(value, 1, 32767);
    case kPropertyStrokeMiterlimit:
      if (value >= kNumberPropertyUpperBound) return kNumberPropertyUpperValue;
      return FloatWithin(value, 1, std::numeric_limits<double>::infinity());
    default:
      return value;
  }
}

// Callers normally clamp first. The integer cases saturate anyway, but fill, flood, stop and
// stroke opacity, miter limit and flex factors store the float as given. True means the property
// is handled here, not that the style changed.
bool SetNumberProperty(int32_t property, ComputedStyle* style, double value) {
  const float as_float = static_cast<float>(value);
  const auto set_extra_float = [&](float runtime_base::ExtraData::*field, float number) {
    // The writable field is handed over as a function, not as a pointer: asking for it may copy a
    // shared group, which should happen only once the comparison has found a change.
    style->SetFloatIfChanged(style->extra().*field, number, [field](ComputedStyle* s) {
      return &(StyleDataRef::Access(s)->*field);
    });
  };
  switch (property) {
    case kPropertyColumnCount: {
      const uint16_t count = SaturatingTruncate<uint16_t>(value);
      const runtime_base::ColumnData& columns = *style->extra().columns;
      // Count and flag must both match for the write to be skipped. With auto set, an equal count
      // still has to go through to clear the flag.
      if ((columns.flags & kColumnCountIsAuto) == 0 && columns.count == count) return true;
      // Two levels to make writable: the inner call gives the style its own extra group, the outer
      // one gives that group its own column record.
      runtime_base::ColumnData* writable =
          StyleDataRef::AccessRecord5b(StyleDataRef::Access(style));
      writable->flags &= ~kColumnCountIsAuto;
      writable->count = count;
      return true;
    }
    case kPropertyFillOpacity: {
      // `paint` is already the style's own group, so the function below ignores its style argument
      // and makes just the fill record writable. The same shape serves the flood, stop and stroke
      // cases.
      PaintData* paint = StyleDataRef::Access72(style);
      style->SetFloatIfChanged(paint->fill->opacity, as_float, [paint](ComputedStyle*) {
        return &StyleDataRef::AccessRecord9a(paint)->opacity;
      });
      return true;
    }
    case kPropertyFloodOpacity: {
      PaintData* paint = StyleDataRef::Access72(style);
      style->SetFloatIfChanged(
          paint->filter_paint->flood_opacity, as_float,
          [paint](ComputedStyle*) { return &StyleDataRef::AccessRecord9d(paint)->flood_opacity; });
      return true;
    }
    case kPropertyStopOpacity: {
      PaintData* paint = StyleDataRef::Access72(style);
      style->SetFloatIfChanged(paint->stop->opacity, as_float, [paint](ComputedStyle*) {
        return &StyleDataRef::AccessRecord9c(paint)->opacity;
      });
      return true;
    }
    case kPropertyStrokeMiterlimit:
    case kPropertyStrokeOpacity: {
      PaintData* paint = StyleDataRef::Access72(style);
      // A pointer to member picks the field once, so the comparison and the write cannot end up on
      // different fields.
      float runtime_base::StrokeData::*field = property == kPropertyStrokeMiterlimit
                                                   ? &runtime_base::StrokeData::miter_limit
                                                   : &runtime_base::StrokeData::opacity;
      style->SetFloatIfChanged((*paint->stroke).*field, as_float, [paint, field](ComputedStyle*) {
        return &(StyleDataRef::AccessRecord9b(paint)->*field);
      });
      return true;
    }
    case kPropertyFlexGrow:
    case kPropertyFlexShrink: {
      float runtime_base::FlexData::*field = property == kPropertyFlexGrow
                                                 ? &runtime_base::FlexData::grow
                                                 : &runtime_base::FlexData::shrink;
      style->SetFloatIfChanged((*style->extra().flex).*field, as_float, [field](ComputedStyle* s) {
        return &(StyleDataRef::AccessRecord5a(StyleDataRef::Access(s))->*field);
      });
      return true;
    }
    case kPropertyLineHeight: {
      // A factor of 0.5 is stored as 50 percent. A factor of -1 would become -100, the value that
      // means normal; the clamp's lower limit of 0 keeps it out.
      const Length percent(as_float * 100, LengthType::kPercent);
      style->SetLengthIfChanged(style->font().line_height, percent, [](ComputedStyle* s) {
        return &StyleDataRef::AccessFont(s)->line_height;
      });
      return true;
    }
    case kPropertyOpacity:
    case kPropertyShapeImageThreshold: {
      // Limited to 0..1 first; a NaN passes.
      const float limited = value > 1 ? 1.0f : value < 0 ? 0.0f : as_float;
      // The write admits exactly 1. Holding opacity just below 1 is left to ClampNumberProperty,
      // so a caller that skips the clamp can store a full 1.
      set_extra_float(property == kPropertyOpacity
                          ? &runtime_base::ExtraData::opacity
                          : &runtime_base::ExtraData::shape_image_threshold,
                      limited);
      return true;
    }
    case kPropertyOrder: {
      // The two smallest integers are kept for the layout's own markers.
      const int32_t order =
          std::max(SaturatingTruncate<int32_t>(value), std::numeric_limits<int32_t>::min() + 2);
      style->SetFloatIfChanged(style->extra().order, order,
                               [](ComputedStyle* s) { return &StyleDataRef::Access(s)->order; });
      return true;
    }
    case kPropertyOrphans:
    case kPropertyWidows: {
      int16_t runtime_base::InheritedExtraData::*field =
          property == kPropertyOrphans ? &runtime_base::InheritedExtraData::orphans
                                       : &runtime_base::InheritedExtraData::widows;
      // Saturated to int16_t but not raised to 1: the lower limit for these two comes from the
      // clamp alone.
      style->SetFloatIfChanged(
          style->inherited_extra().*field, SaturatingTruncate<int16_t>(value),
          [field](ComputedStyle* s) { return &(StyleDataRef::Access192(s)->*field); });
      return true;
    }
    case kPropertyZIndex: {
      const int32_t z_index = SaturatingTruncate<int32_t>(value);
      const runtime_base::SizeData& size = style->size();
      // As with the column count, a matching integer is not enough: z-index auto with a stored 0
      // must still change when 0 is written.
      if ((size.flags & kZIndexIsAuto) == 0 && size.z_index == z_index) return true;
      runtime_base::SizeData* writable = StyleDataRef::Access68(style);
      writable->flags &= ~kZIndexIsAuto;
      writable->z_index = z_index;
      return true;
    }
    default:
      // 21 among them: its keyword state is not a number to write.
      return false;
  }
}

}  // namespace engine
