/*
 * Turns a style value into typed values mostly by its class, with the property mattering only for
 * transforms. A transform list is converted as a whole, other lists are walked item by item, and a
 * lone value takes the same path as an item. Whatever has no typed form is dropped, so the result
 * may be shorter than the source list, or empty.
 */
#include "engine/css/cssom/typed_value_conversion.h"

#include "engine/css/cssom/typed_calc_length.h"
#include "engine/css/cssom/typed_image_value.h"
#include "engine/css/cssom/typed_style_value.h"
#include "engine/css/cssom/typed_transform_value.h"
#include "engine/css/style_ids.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"

namespace engine {

namespace {

TypedStyleValue* TypedValueOfItem(const StyleValue& value) {
  if (value.IsA(StyleValueClass::kNumeric)) {
    const auto& numeric = To<NumericStyleValue>(value);
    // Must come before the unit is looked at, since a calculation may mix units, as calc(10px +
    // 1em) does.
    if (numeric.IsCalculated()) return TypedCalcLength::FromStyleValue(numeric);
    int32_t unit = numeric.UnitType();
    if (unit == kUnitNumber || unit == kUnitInteger) {
      return TypedNumberValue::Create(numeric.DoubleValue());
    }
    if (TypedCalcLengthSlots::IsSlotUnit(unit)) {
      return TypedSimpleLength::Create(numeric.DoubleValue(), unit);
    }
    return TypedUnitValue::FromNumericStyleValue(numeric);
  }
  if (value.IsA(StyleValueClass::kImage)) {
    return TypedImageValue::Create(&To<ImageStyleValue>(value));
  }
  return TypedKeywordValue::FromStyleValue(value);
}

}  // namespace

TypedValueList TypedValuesFromStyleValue(int32_t property, const StyleValue& value) {
  TypedValueList out;
  // A transform list is one typed value (none when a function has no typed form).
  if (property == kPropertyTransform && value.IsA(StyleValueClass::kList)) {
    if (TypedStyleValue* transform = TypedTransformValue::FromStyleValue(value)) {
      out.push_back(transform);
    }
    // Returns even when nothing was added, so a transform that fails as a whole is not retried
    // function by function below.
    return out;
  }
  if (value.IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(value);
    for (uint32_t i = 0; i < list.size(); ++i) {
      const StyleValue* item = list.item(i);
      TypedStyleValue* typed = item != nullptr ? TypedValueOfItem(*item) : nullptr;
      if (typed != nullptr) out.push_back(typed);
    }
    return out;
  }
  if (TypedStyleValue* typed = TypedValueOfItem(value)) out.push_back(typed);
  return out;
}

}  // namespace engine
