/*
 * Reification tries the most specific form first: the one tied to the property, then the one for
 * the value's class. Only when the whole value has neither is it split into items, and each item
 * goes through the same two steps. A null result means "no typed form" throughout and ends in
 * ReifyAsUnsupported, which keeps the text of the whole value together with its property.
 */
#include "engine/css/cssom/typed_value_reification.h"

#include "engine/css/cssom/typed_calc_length.h"
#include "engine/css/cssom/typed_image_value.h"
#include "engine/css/cssom/typed_style_value.h"
#include "engine/css/cssom/typed_transform_value.h"
#include "engine/css/cssom/typed_unparsed_value.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/token_sequence.h"

namespace engine {

namespace {

// The properties whose calculated lengths have a typed sum.
bool IsCalculatedLengthProperty(int32_t property) {
  switch (property) {
    case kPropertyBorderBottomWidth:
    case kPropertyBorderLeftWidth:
    case kPropertyBorderRightWidth:
    case kPropertyBorderTopWidth:
    case kPropertyBottom:
    case kPropertyHeight:
    case kPropertyLeft:
    case kPropertyRight:
    case kPropertyTop:
    case kPropertyWidth:
      return true;
    default:
      return false;
  }
}

// Lists whose items are values of the property one after another. A function's items are its
// arguments, which are no values of the property on their own.
bool IsItemList(const StyleValue& value) {
  // Relies on the order of the enum: the classes from kList upward are taken to be lists, and
  // ReifyStyleValueList casts to StyleValueList on the strength of this test.
  return static_cast<int32_t>(value.value_class()) >=
             static_cast<int32_t>(StyleValueClass::kList) &&
         !value.IsA(StyleValueClass::kFunction);
}

TypedStyleValue* ReifyItem(int32_t property, const StyleValue& value) {
  // The property form has to go first: calc(10px + 1em) for width becomes a sum here, while
  // ReifyByClass gives null for a calculated length.
  if (TypedStyleValue* typed = ReifyForProperty(property, value)) return typed;
  return ReifyByClass(value);
}

}  // namespace

TypedValueList ReifyStyleValueList(int32_t property, const StyleValue& value) {
  // Trying the whole value before its items is what makes "rotate(45deg) scale(2)" one transform
  // value instead of two entries.
  if (TypedStyleValue* typed = ReifyItem(property, value)) return {typed};
  if (!IsItemList(value)) return ReifyAsUnsupported(property, value);
  const auto& list = To<StyleValueList>(value);
  TypedValueList out;
  out.reserve(list.size());
  for (uint32_t i = 0; i < list.size(); ++i) {
    const StyleValue* item = list.item(i);
    TypedStyleValue* typed = item != nullptr ? ReifyItem(property, *item) : nullptr;
    // Items already converted are discarded, so the result never mixes typed items with a gap: for
    // serif, "A B" the keyword serif is dropped too.
    if (typed == nullptr) return ReifyAsUnsupported(property, value);
    out.push_back(typed);
  }
  return out;
}

TypedStyleValue* ReifyForProperty(int32_t property, const StyleValue& value) {
  if (property == kPropertyTransform) {
    // The keyword none is not a list and goes on to ReifyByClass. So does a single function
    // reached as an item after the whole list has failed; it has no form there either, which makes
    // the list unsupported.
    if (!IsItemList(value)) return nullptr;
    return TypedTransformValue::FromStyleValue(value);
  }
  if (IsCalculatedLengthProperty(property) && value.IsA(StyleValueClass::kNumeric)) {
    const auto& numeric = To<NumericStyleValue>(value);
    if (numeric.IsCalculated()) return TypedCalcLength::FromStyleValue(numeric);
  }
  return nullptr;
}

TypedStyleValue* ReifyByClass(const StyleValue& value) {
  switch (value.value_class()) {
    case StyleValueClass::kNumeric:
      return ReifyNumericValue(To<NumericStyleValue>(value));
    case StyleValueClass::kIdentifier:
    case StyleValueClass::kInherit:
    case StyleValueClass::kInitial:
    case StyleValueClass::kUnset:
      return TypedKeywordValue::FromStyleValue(value);
    case StyleValueClass::kCustomIdent: {
      // A property named as a value (transition-property: width) is the keyword of its name.
      if (To<CustomIdentStyleValue>(value).property() != 0) {
        return TypedKeywordValue::Create(value.ToText());
      }
      return TypedKeywordValue::FromStyleValue(value);
    }
    case StyleValueClass::kImage:
      return TypedImageValue::Create(To<ImageStyleValue>(value).WithAbsoluteUrl());
    case StyleValueClass::kVariableReference: {
      const TokenSequenceData* data = To<ValueWithReferences>(value).data();
      // Without token data there are no segments to build, and the null leads to the unsupported
      // form.
      if (data == nullptr) return nullptr;
      return CreateTypedUnparsedValue(ParseUnparsedSegments(data->Range()));
    }
    default:
      return nullptr;
  }
}

TypedStyleValue* ReifyNumericValue(const NumericStyleValue& value) {
  int32_t unit = value.UnitType();
  if (unit == kUnitNumber || unit == kUnitInteger) {
    // A calculation is evaluated (a negative result of a non-negative one is 0).
    return TypedNumberValue::Create(value.DoubleValue());
  }
  // A calculation of any other kind has no single number and unit.
  if (value.IsCalculated()) return nullptr;
  // The range test depends on the numeric order of the unit constants; percentages and quirky ems
  // are named separately.
  if (unit == kUnitPercentage || (unit >= kUnitEms && unit <= kUnitUserUnits) ||
      unit == kUnitQuirkyEms) {
    if (TypedCalcLengthSlots::IsSlotUnit(unit)) {
      return TypedSimpleLength::Create(value.DoubleValue(), unit);
    }
    return TypedUnitValue::Create(value.DoubleValue(), unit);
  }
  return nullptr;
}

TypedValueList ReifyAsUnsupported(int32_t property, const StyleValue& value) {
  RefString text = value.ToText();
  // Gives the unsupported value an empty string to hold in place of a null one.
  if (text.IsNull()) MakeRefString(&text, "");
  return {TypedUnsupportedValue::Create(std::move(text), property)};
}

}  // namespace engine
