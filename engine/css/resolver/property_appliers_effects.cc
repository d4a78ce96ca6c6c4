// Transforms, offset rotation, shadows and filters.

#include "engine/css/computed/basic_shape_conversion.h"
#include "engine/css/resolver/property_applier_groups.h"
#include "engine/dom/nodes/document.h"

namespace engine {
namespace style_appliers {

// --- Transforms ---

runtime_base::TransformData* MutableTransform(ComputedStyle& style) {
  return runtime_base::TransformData::MutableAccess(&style.MutableExtra()->transform);
}

// The kind of operation a transform function keyword makes; a keyword that names no transform
// function reads as a scale (the parser lets none through).
}  // namespace style_appliers

runtime_base::TransformOperationKind FunctionKeywordToTransformKind(int32_t keyword) {
  using Kind = runtime_base::TransformOperationKind;
  switch (keyword) {
    case kKeywordMatrix:
      return Kind::kMatrix;
    case kKeywordMatrix3d:
      return Kind::kMatrix3D;
    case kKeywordPerspective:
      return Kind::kPerspective;
    case kKeywordRotate:
    case kKeywordRotatez:
      return Kind::kRotate;
    case kKeywordRotatex:
      return Kind::kRotateX;
    case kKeywordRotatey:
      return Kind::kRotateY;
    case kKeywordRotate3d:
      return Kind::kRotate3D;
    case kKeywordScalex:
      return Kind::kScaleX;
    case kKeywordScaley:
      return Kind::kScaleY;
    case kKeywordScalez:
      return Kind::kScaleZ;
    case kKeywordScale3d:
      return Kind::kScale3D;
    case kKeywordSkew:
      return Kind::kSkew;
    case kKeywordSkewx:
      return Kind::kSkewX;
    case kKeywordSkewy:
      return Kind::kSkewY;
    case kKeywordTranslate:
      return Kind::kTranslate;
    case kKeywordTranslatex:
      return Kind::kTranslateX;
    case kKeywordTranslatey:
      return Kind::kTranslateY;
    case kKeywordTranslatez:
      return Kind::kTranslateZ;
    case kKeywordTranslate3d:
      return Kind::kTranslate3D;
    case kKeywordScale:
    default:
      return Kind::kScale;
  }
}

runtime_base::FilterOperation::Kind FilterKeywordToType(int32_t function) {
  using Operation = runtime_base::FilterOperation;
  switch (function) {
    case kFunctionGrayscale:
      return Operation::kGrayscale;
    case kFunctionSepia:
      return Operation::kSepia;
    case kFunctionSaturate:
      return Operation::kSaturate;
    case kFunctionHueRotate:
      return Operation::kHueRotate;
    case kFunctionInvert:
      return Operation::kInvert;
    case kFunctionOpacity:
      return Operation::kOpacity;
    case kFunctionBrightness:
      return Operation::kBrightness;
    case kFunctionContrast:
      return Operation::kContrast;
    case kFunctionBlur:
      return Operation::kBlur;
    case kFunctionDropShadow:
      return Operation::kDropShadow;
    default:
      return Operation::kNone;
  }
}

namespace {

using runtime_base::Length;
using style_appliers::CalculationToLength;
using style_appliers::Finite;
using style_appliers::KeywordOf;
using style_appliers::NumericOf;

// A length argument in pixels under `conversion` (zoom included, saturated to the float range);
// a unitless zero is 0. False for an argument that is no length.
bool LengthArgumentPixels(const StyleValue* value, const LengthConversionData& conversion,
                          double* out) {
  const NumericStyleValue* numeric = NumericOf(value);
  if (numeric == nullptr) return false;
  int32_t unit = numeric->UnitType();
  if (unit == kUnitNumber || unit == kUnitInteger) {
    if (numeric->DoubleValue() != 0) return false;
    *out = 0;
    return true;
  }
  if (!IsLengthUnit(unit)) return false;
  if (unit == kUnitRems && conversion.style != nullptr) conversion.style->SetUsesRootFontUnits();
  *out = Finite(conversion.ToPixels(numeric->DoubleValue(), static_cast<uint32_t>(unit)));
  return true;
}

// A translation's x or y argument as a Length: pixels, a percentage of the box, or a calculation
// of both; false for an argument that is neither.
bool LengthArgument(const StyleValue* value, const LengthConversionData& conversion, Length* out) {
  const NumericStyleValue* numeric = NumericOf(value);
  if (numeric == nullptr) return false;
  if (const CalcValue* calc = numeric->calc()) return CalculationToLength(conversion, *calc, out);
  int32_t unit = numeric->UnitType();
  if (unit == kUnitPercentage) {
    *out = Length::Percent(Finite(numeric->DoubleValue()));
    return true;
  }
  double pixels = 0;
  if (!LengthArgumentPixels(value, conversion, &pixels)) return false;
  *out = Length::Fixed(Finite(pixels));
  return true;
}

// One transform function as an operation with zoomed lengths; false for a function whose
// arguments are not what its kind takes (the parser lets none through; the caller drops the
// whole list rather than guess an operation).
bool TransformOperationFor(const FunctionStyleValue& function,
                           const LengthConversionData& conversion,
                           runtime_base::TransformOperation* out) {
  using Kind = runtime_base::TransformOperationKind;
  using Operation = runtime_base::TransformOperation;
  uint32_t count = function.size();
  if (count == 0) return false;
  double numbers[16] = {};
  auto number = [&](uint32_t i, double* value) {
    const NumericStyleValue* numeric = i < count ? NumericOf(function.item(i)) : nullptr;
    if (numeric == nullptr) return false;
    *value = Finite(numeric->DoubleValue());
    return true;
  };
  auto degrees = [&](uint32_t i, double* value) {
    const NumericStyleValue* numeric = i < count ? NumericOf(function.item(i)) : nullptr;
    if (numeric == nullptr) return false;
    *value = Finite(numeric->ComputeDegrees());
    return true;
  };
  auto pixels = [&](uint32_t i, double* value) {
    return i < count && LengthArgumentPixels(function.item(i), conversion, value);
  };
  auto length = [&](uint32_t i, Length* value) {
    return i < count && LengthArgument(function.item(i), conversion, value);
  };
  Length x = Length::Fixed(0);
  Length y = Length::Fixed(0);
  double a = 0, b = 0, c = 0, d = 0;
  Kind kind = FunctionKeywordToTransformKind(function.function());
  // Any other function reads as a scale by kind, but is no transform function: the list it is in
  // is dropped rather than scaled by a guess.
  if (kind == Kind::kScale && function.function() != kKeywordScale) return false;
  switch (kind) {
    case Kind::kScale:
      if (!number(0, &a) || (count > 1 && !number(1, &b))) return false;
      *out = Operation::Scale(kind, a, count > 1 ? b : a, 1);
      return true;
    case Kind::kScaleX:
      if (!number(0, &a)) return false;
      *out = Operation::Scale(kind, a, 1, 1);
      return true;
    case Kind::kScaleY:
      if (!number(0, &a)) return false;
      *out = Operation::Scale(kind, 1, a, 1);
      return true;
    case Kind::kScaleZ:
      if (!number(0, &a)) return false;
      *out = Operation::Scale(kind, 1, 1, a);
      return true;
    case Kind::kScale3D:
      if (!number(0, &a) || !number(1, &b) || !number(2, &c)) return false;
      *out = Operation::Scale(kind, a, b, c);
      return true;
    case Kind::kTranslate:
      if (!length(0, &x) || (count > 1 && !length(1, &y))) return false;
      *out = Operation::Translate(kind, x, y, 0);
      return true;
    case Kind::kTranslateX:
      if (!length(0, &x)) return false;
      *out = Operation::Translate(kind, x, y, 0);
      return true;
    case Kind::kTranslateY:
      if (!length(0, &y)) return false;
      *out = Operation::Translate(kind, x, y, 0);
      return true;
    case Kind::kTranslateZ:
      if (!pixels(0, &a)) return false;
      *out = Operation::Translate(kind, x, y, a);
      return true;
    case Kind::kTranslate3D:
      if (!length(0, &x) || !length(1, &y) || !pixels(2, &a)) return false;
      *out = Operation::Translate(kind, x, y, a);
      return true;
    case Kind::kRotate:
    case Kind::kRotateX:
    case Kind::kRotateY:
      if (!degrees(0, &a)) return false;
      if (count == 1) {
        *out = Operation::Rotate(kind, kind == Kind::kRotateX ? 1 : 0,
                                 kind == Kind::kRotateY ? 1 : 0, kind == Kind::kRotate ? 1 : 0, a);
        return true;
      }
      // Note: no style sheet writes a rotation about a point (the grammar takes one angle);
      // values built by the engine may, with the point as two lengths.
      if (kind != Kind::kRotate || count != 3 || !pixels(1, &b) || !pixels(2, &c)) return false;
      *out = runtime_base::RotateAboutPointOperation(a, b, c).ToOperation();
      return true;
    case Kind::kRotate3D:
      if (!number(0, &a) || !number(1, &b) || !number(2, &c) || !degrees(3, &d)) return false;
      // The axis is kept as written, not normalised (single precision, as every number here).
      *out = Operation::Rotate(kind, a, b, c, d);
      return true;
    case Kind::kSkew:
      if (!degrees(0, &a) || (count > 1 && !degrees(1, &b))) return false;
      *out = runtime_base::SkewOperation(kind, a, b).ToOperation();
      return true;
    case Kind::kSkewX:
      if (!degrees(0, &a)) return false;
      *out = runtime_base::SkewOperation(kind, a, 0).ToOperation();
      return true;
    case Kind::kSkewY:
      if (!degrees(0, &a)) return false;
      *out = runtime_base::SkewOperation(kind, 0, a).ToOperation();
      return true;
    case Kind::kMatrix:
    case Kind::kMatrix3D: {
      bool flat = kind == Kind::kMatrix;
      uint32_t expected = flat ? 6 : 16;
      if (count != expected) return false;
      for (uint32_t i = 0; i < count; ++i) {
        if (!number(i, &numbers[i])) return false;
      }
      // The translation is in pixels and zooms like every other length.
      double zoom = conversion.zoom;
      uint32_t first = flat ? 4 : 12;
      uint32_t end = flat ? 6 : 15;
      for (uint32_t i = first; i < end; ++i) numbers[i] = Finite(numbers[i] * zoom);
      *out = flat ? runtime_base::AffineMatrixOperation(numbers[0], numbers[1], numbers[2],
                                                        numbers[3], numbers[4], numbers[5])
                        .ToOperation()
                  : runtime_base::MatrixOperation3D(numbers).ToOperation();
      return true;
    }
    case Kind::kPerspective:
      if (!pixels(0, &a)) return false;
      *out = runtime_base::PerspectiveOperation(a).ToOperation();
      return true;
  }
  return false;
}

}  // namespace

std::optional<runtime_base::TransformOperationList> CreateTransformOperations(
    const StyleValue* value, const LengthConversionData& conversion) {
  runtime_base::TransformOperationList operations;
  if (value == nullptr) return std::nullopt;
  if (!value->IsA(StyleValueClass::kList)) {
    if (KeywordOf(value) == kKeywordNone) return operations;
    return std::nullopt;
  }
  const auto& list = To<StyleValueList>(*value);
  operations.reserve(list.size());
  for (uint32_t i = 0; i < list.size(); ++i) {
    const StyleValue* item = list.item(i);
    runtime_base::TransformOperation operation;
    if (item == nullptr || !item->IsA(StyleValueClass::kFunction) ||
        !TransformOperationFor(To<FunctionStyleValue>(*item), conversion, &operation)) {
      return std::nullopt;
    }
    operations.push_back(std::move(operation));
  }
  return operations;
}

namespace style_appliers {

void SetTransformOperations(ComputedStyle& style, runtime_base::TransformOperationList operations) {
  if (style.extra().transform->operations == operations) return;
  MutableTransform(style)->operations = std::move(operations);
}

// "none", or a list of transform functions; a list with an item that gives no operation is
// dropped whole and leaves the style as it was.
void ApplyTransform(StyleResolutionState& state, const StyleValue* value) {
  std::optional<runtime_base::TransformOperationList> operations =
      CreateTransformOperations(value, state.conversion_data());
  if (operations) SetTransformOperations(*state.style(), std::move(*operations));
}

// --- Offset rotation ---

void SetOffsetRotate(ComputedStyle& style, uint32_t kind, float angle) {
  const runtime_base::TransformData& transform = *style.extra().transform;
  if (transform.offset_rotate_kind == kind && transform.offset_rotate_angle == angle) return;
  runtime_base::TransformData* mutable_transform = MutableTransform(style);
  mutable_transform->offset_rotate_kind = kind;
  mutable_transform->offset_rotate_angle = angle;
}

bool ConvertRotationList(const StyleValue* value, uint32_t* kind, float* angle) {
  if (value == nullptr) return false;
  const StyleValueList* list =
      value->IsA(StyleValueClass::kList) ? &To<StyleValueList>(*value) : nullptr;
  const uint32_t count = list != nullptr ? list->size() : 1;
  uint32_t rotation_kind = runtime_base::kOffsetRotateFixed;
  float degrees = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const StyleValue* item = list != nullptr ? list->item(i) : value;
    const int32_t keyword = KeywordOf(item);
    if (keyword == kKeywordAuto) {
      rotation_kind = runtime_base::kOffsetRotateAuto;
      continue;
    }
    if (keyword == kKeywordReverse) {
      rotation_kind = runtime_base::kOffsetRotateAuto;
      degrees = Finite(static_cast<double>(degrees) + kHalfTurnDegrees);
      continue;
    }
    const NumericStyleValue* numeric = NumericOf(item);
    if (numeric == nullptr || UnitCategoryOf(numeric->UnitType()) != kUnitCategoryAngle) {
      return false;
    }
    degrees = Finite(static_cast<double>(degrees) + numeric->ComputeDegrees());
  }
  *kind = rotation_kind;
  *angle = degrees;
  return true;
}

// "auto" or "reverse" (the path's direction, reversed by a half turn), an angle, or a keyword
// with an angle added to it; a value of another shape leaves the style as it was.
void ApplyOffsetRotate(StyleResolutionState& state, const StyleValue* value) {
  if (value == nullptr) return;
  const StyleValueList* list =
      value->IsA(StyleValueClass::kList) ? &To<StyleValueList>(*value) : nullptr;
  const uint32_t count = list != nullptr ? list->size() : 1;
  if (count == 0 || count > 2) return;
  uint32_t kind = 0;
  float degrees = 0;
  if (!ConvertRotationList(value, &kind, &degrees)) return;
  SetOffsetRotate(*state.style(), kind, degrees);
}

// --- Individual transforms ---

void SetIndividualTransform(ComputedStyle& style, int32_t id,
                            const runtime_base::TransformData& from) {
  const runtime_base::TransformData& current = *style.extra().transform;
  switch (id) {
    case kPropertyTranslate:
      if (current.translate != from.translate) MutableTransform(style)->translate = from.translate;
      return;
    case kPropertyRotate:
      if (current.rotate != from.rotate) MutableTransform(style)->rotate = from.rotate;
      return;
    case kPropertyScale:
      if (current.scale != from.scale) MutableTransform(style)->scale = from.scale;
      return;
    default:
      return;
  }
}

void ResetIndividualTransform(ComputedStyle& style, int32_t id) {
  SetIndividualTransform(style, id, runtime_base::TransformData());
}

namespace {

// x, then y (0 without), then a depth in pixels (0 without).
bool ConvertTranslateValue(StyleResolutionState& state, const StyleValueList& list,
                           runtime_base::TranslateRecord* out) {
  if (list.size() == 0 || list.size() > 3) return false;
  auto length = [&](uint32_t i, Length* value) {
    return ToLength(state, list.item(i), value) &&
           (value->IsFixed() || value->IsPercent() || value->IsCalculated());
  };
  if (!length(0, &out->x)) return false;
  if (list.size() > 1 && !length(1, &out->y)) return false;
  if (list.size() > 2) {
    const NumericStyleValue* depth = NumericOf(list.item(2));
    if (depth == nullptr || !ToPixels(state, *depth, &out->z)) return false;
  }
  return true;
}

// One to three factors; a missing y is x, a missing z is 1.
bool ConvertScaleValue(const StyleValueList& list, runtime_base::ScaleRecord* out) {
  if (list.size() == 0 || list.size() > 3) return false;
  double factors[3] = {1, 1, 1};
  for (uint32_t i = 0; i < list.size(); ++i) {
    const NumericStyleValue* number = NumericOf(list.item(i));
    if (number == nullptr) return false;
    factors[i] = Finite(number->DoubleValue());
  }
  out->x = factors[0];
  out->y = list.size() > 1 ? factors[1] : factors[0];
  out->z = factors[2];
  return true;
}

}  // namespace

// An axis (a word or three numbers) or none, then the angle; the axis defaults to z.
bool ConvertRotateValue(const StyleValueList& list, runtime_base::AxisAngleRotation* out) {
  uint32_t count = list.size();
  if (count != 1 && count != 2 && count != 4) return false;
  const NumericStyleValue* angle = NumericOf(list.item(count - 1));
  if (angle == nullptr || UnitCategoryOf(angle->UnitType()) != kUnitCategoryAngle) return false;
  out->angle = Finite(angle->ComputeDegrees());
  if (count == 2) {
    const StyleValue* name = list.item(0);
    if (name == nullptr || !name->IsA(StyleValueClass::kCustomIdent)) return false;
    const RefString& text = To<CustomIdentStyleValue>(*name).text().string();
    if (text.Length() != 1) return false;
    out->axis_x = text[0] == 'x' ? 1 : 0;
    out->axis_y = text[0] == 'y' ? 1 : 0;
    out->axis_z = text[0] == 'z' ? 1 : 0;
    return out->axis_x + out->axis_y + out->axis_z == 1;
  }
  if (count == 4) {
    double* axis[] = {&out->axis_x, &out->axis_y, &out->axis_z};
    for (uint32_t i = 0; i < 3; ++i) {
      const NumericStyleValue* number = NumericOf(list.item(i));
      if (number == nullptr) return false;
      *axis[i] = Finite(number->DoubleValue());
    }
  }
  return true;
}

void ApplyIndividualTransform(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  if (value == nullptr) return;
  ComputedStyle& style = *state.style();
  if (KeywordOf(value) == kKeywordNone) return ResetIndividualTransform(style, id);
  if (!value->IsA(StyleValueClass::kList)) return;
  const auto& list = To<StyleValueList>(*value);
  runtime_base::TransformData record;
  switch (id) {
    case kPropertyTranslate:
      if (!ConvertTranslateValue(state, list, &record.translate.emplace())) return;
      break;
    case kPropertyRotate:
      if (!ConvertRotateValue(list, &record.rotate.emplace())) return;
      break;
    case kPropertyScale:
      if (!ConvertScaleValue(list, &record.scale.emplace())) return;
      break;
    default:
      return;
  }
  SetIndividualTransform(style, id, record);
}

// --- Shadows ---

// Box shadows live with the box's other rarely set values; text shadows inherit.
const runtime_base::StyleGroupRef<runtime_base::ShadowSpecList>& ShadowsOf(
    const ComputedStyle& style, int32_t id) {
  return id == kPropertyBoxShadow ? style.extra().box_shadows
                                  : style.inherited_extra().text_shadows;
}

void SetShadows(ComputedStyle& style, int32_t id,
                runtime_base::StyleGroupRef<runtime_base::ShadowSpecList> shadows) {
  if (ShadowsOf(style, id) == shadows) return;
  if (id == kPropertyBoxShadow) {
    style.MutableExtra()->box_shadows = std::move(shadows);
  } else {
    style.MutableInheritedExtra()->text_shadows = std::move(shadows);
  }
}

// One shadow: its offsets, blur (never below 0) and spread in zoomed pixels, the inset keyword
// and a colour that is the current colour when none is given.
bool ConvertShadow(StyleResolutionState& state, const ShadowStyleValue& value,
                   runtime_base::ShadowSpec* out) {
  float* lengths[4] = {&out->x, &out->y, &out->blur, &out->spread};
  for (int i = 0; i < 4; ++i) {
    *lengths[i] = 0;
    const StyleValue* member = value.member(i);
    if (member == nullptr) {
      if (i < 2) return false;
      continue;
    }
    const NumericStyleValue* numeric = NumericOf(member);
    if (numeric == nullptr || !ToPixels(state, *numeric, lengths[i])) return false;
  }
  out->blur = std::max(out->blur, 0.0f);
  out->inset = KeywordOf(value.member(4)) == kKeywordInset;
  out->color = StyleColor::CurrentColor();
  if (const StyleValue* color = value.member(5)) {
    uint32_t argb = 0;
    bool current = false;
    if (!ResolveColor(color, 0, &argb, &current)) return false;
    if (!current) out->color = StyleColor::FromArgb(argb);
  }
  return true;
}

// A comma list of shadows, in order; false when an item is no shadow or does not convert.
bool ConvertShadowList(StyleResolutionState& state, const StyleValueList& list,
                       runtime_base::StyleGroupRef<runtime_base::ShadowSpecList>* out) {
  auto shadows = runtime_base::StyleGroupRef<runtime_base::ShadowSpecList>::Create();
  runtime_base::ShadowSpecList* data = runtime_base::ShadowSpecList::MutableAccess(&shadows);
  data->shadows.reserve(list.size());
  for (uint32_t i = 0; i < list.size(); ++i) {
    const StyleValue* item = list.item(i);
    runtime_base::ShadowSpec shadow;
    if (item == nullptr || !item->IsA(StyleValueClass::kShadow) ||
        !ConvertShadow(state, To<ShadowStyleValue>(*item), &shadow)) {
      return false;
    }
    data->shadows.push_back(shadow);
  }
  *out = std::move(shadows);
  return true;
}

// "none", or a comma list of shadows; a list with a shadow that does not convert leaves the style
// as it was.
void ApplyShadows(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  ComputedStyle& style = *state.style();
  if (KeywordOf(value) == kKeywordNone) return SetShadows(style, id, {});
  if (value == nullptr || !value->IsA(StyleValueClass::kList)) return;
  const auto& list = To<StyleValueList>(*value);
  if (list.size() == 0) return;
  runtime_base::StyleGroupRef<runtime_base::ShadowSpecList> shadows;
  if (!ConvertShadowList(state, list, &shadows)) return;
  SetShadows(style, id, std::move(shadows));
}

// --- Filters ---

const FilterListRef& FiltersOf(const ComputedStyle& style, int32_t id) {
  return id == kPropertyFilter ? style.extra().filter : style.extra().backdrop_filter;
}

void SetFilters(ComputedStyle& style, int32_t id, FilterListRef filters) {
  if (FiltersOf(style, id) == filters) return;
  (id == kPropertyFilter ? style.MutableExtra()->filter : style.MutableExtra()->backdrop_filter) =
      std::move(filters);
}

// The factors take a number, or a percentage as a hundredth; hue rotation is an angle in
// degrees. Without an argument each takes the shared default amount (which animations use too).
double FilterAmount(const FunctionStyleValue& function, const StyleValue* argument) {
  const NumericStyleValue* numeric = argument != nullptr ? NumericOf(argument) : nullptr;
  const runtime_base::FilterOperation::Kind kind = FilterKeywordToType(function.function());
  if (numeric == nullptr) return runtime_base::DefaultFilterAmount(kind);
  switch (kind) {
    case runtime_base::FilterOperation::kGrayscale:
    case runtime_base::FilterOperation::kSepia:
    case runtime_base::FilterOperation::kSaturate:
    case runtime_base::FilterOperation::kInvert:
    case runtime_base::FilterOperation::kOpacity:
    case runtime_base::FilterOperation::kBrightness:
    case runtime_base::FilterOperation::kContrast: {
      const double amount = Finite(numeric->DoubleValue());
      return numeric->UnitType() == kUnitPercentage ? amount / 100 : amount;
    }
    case runtime_base::FilterOperation::kHueRotate:
      return Finite(numeric->ComputeDegrees());
    default:
      return 0;
  }
}

// One filter function. False when its argument has the wrong shape; a function that is no
// filter converts to kNone, which the list leaves out.
bool ToFilterOperation(StyleResolutionState& state, const FunctionStyleValue& function,
                       runtime_base::FilterOperation* out) {
  using Operation = runtime_base::FilterOperation;
  out->kind = FilterKeywordToType(function.function());
  if (out->kind == Operation::kNone) return true;
  if (function.size() > 1) return false;
  const StyleValue* argument = function.size() == 1 ? function.item(0) : nullptr;
  if (argument != nullptr && out->kind != Operation::kDropShadow &&
      NumericOf(argument) == nullptr) {
    return false;
  }
  switch (out->kind) {
    case Operation::kDropShadow:
      if (argument == nullptr || !argument->IsA(StyleValueClass::kShadow) ||
          !ConvertShadow(state, To<ShadowStyleValue>(*argument), &out->shadow)) {
        return false;
      }
      // A shadow without a colour takes the element's text colour as it stands.
      if (out->shadow.color.IsCurrentColor()) {
        out->shadow.color = StyleColor::FromArgb(S(state).font().color);
      }
      return true;
    case Operation::kBlur: {
      out->amount = 0;
      if (argument == nullptr) return true;
      float pixels = 0;
      if (!ToPixels(state, *NumericOf(argument), &pixels)) return false;
      out->amount = std::max(pixels, 0.0f);
      return true;
    }
    case Operation::kHueRotate:
      out->amount = FilterAmount(function, argument);
      return true;
    default: {
      if (argument != nullptr && NumericOf(argument)->UnitType() != kUnitPercentage &&
          NumericOf(argument)->UnitType() != kUnitNumber &&
          NumericOf(argument)->UnitType() != kUnitInteger) {
        return false;
      }
      out->amount = FilterAmount(function, argument);
      return true;
    }
  }
}

// References count 1014 and the functions 1015 to 1023 in kind order; other kinds count nothing.
void CountFilterTypeUse(Document* document, const runtime_base::FilterOperationList& filters) {
  constexpr uint16_t kFirstFilterFeature = 1014;
  if (document == nullptr) return;
  for (const runtime_base::FilterOperation& operation : filters.operations) {
    if (operation.kind > runtime_base::FilterOperation::kDropShadow) continue;
    document->CountFeatureUse(static_cast<uint16_t>(kFirstFilterFeature + operation.kind));
  }
}

// A url() filter as written and completed. The element it names is resolved once the cascade is
// done (LoadPendingReferences), against the document the style is made for.
runtime_base::ReferenceFilterOperation ToReferenceFilterOperation(const UrlStyleValue& url) {
  runtime_base::ReferenceFilterOperation reference;
  reference.url = StyleTextUtf8(url.relative().string());
  reference.absolute_url = StyleTextUtf8(url.absolute().string());
  return reference;
}

// A list of url() references and filter functions, in order (each use counted); false when an
// item does not convert, counting nothing.
bool ConvertFilterOperations(StyleResolutionState& state, const StyleValueList& list,
                             FilterListRef* out) {
  FilterListRef filters = FilterListRef::Create();
  runtime_base::FilterOperationList* data =
      runtime_base::FilterOperationList::MutableAccess(&filters);
  for (uint32_t i = 0; i < list.size(); ++i) {
    const StyleValue* item = list.item(i);
    runtime_base::FilterOperation operation;
    if (item != nullptr && item->IsA(StyleValueClass::kUrl)) {
      operation.kind = runtime_base::FilterOperation::kReference;
      operation.reference = ToReferenceFilterOperation(To<UrlStyleValue>(*item));
    } else if (item == nullptr || !item->IsA(StyleValueClass::kFunction) ||
               !ToFilterOperation(state, To<FunctionStyleValue>(*item), &operation)) {
      return false;
    }
    if (operation.kind == runtime_base::FilterOperation::kNone) continue;
    data->operations.push_back(std::move(operation));
  }
  CountFilterTypeUse(state.document(), *data);
  *out = std::move(filters);
  return true;
}

// "none", or a list of url() references and filter functions; a list with an item that does
// not convert leaves the style as it was.
void ApplyFilters(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  ComputedStyle& style = *state.style();
  if (KeywordOf(value) == kKeywordNone) return SetFilters(style, id, {});
  if (value == nullptr || !value->IsA(StyleValueClass::kList)) return;
  const auto& list = To<StyleValueList>(*value);
  if (list.size() == 0) return;
  FilterListRef filters;
  if (!ConvertFilterOperations(state, list, &filters)) return;
  SetFilters(style, id, std::move(filters));
}

// --- Clip paths ---

void SetClipPath(ComputedStyle& style,
                 runtime_base::StyleGroupRef<runtime_base::ClipPathData> clip) {
  if (style.extra().clip_path == clip) return;
  style.MutableExtra()->clip_path = std::move(clip);
}

// The reference box a box keyword names (none for anything else).
int32_t ShapeBoxOfKeyword(int32_t keyword) {
  switch (keyword) {
    case kKeywordMarginBox:
      return runtime_base::kShapeBoxMargin;
    case kKeywordBorderBox:
      return runtime_base::kShapeBoxBorder;
    case kKeywordPaddingBox:
      return runtime_base::kShapeBoxPadding;
    case kKeywordContentBox:
      return runtime_base::kShapeBoxContent;
    default:
      return runtime_base::kShapeBoxNone;
  }
}

runtime_base::ReferenceClipOperation ToReferenceClipOperation(const UrlStyleValue& url,
                                                              const Document* document) {
  runtime_base::ReferenceClipOperation reference;
  reference.url = StyleTextUtf8(url.relative().string());
  // The element itself is looked up when the clip is drawn: it may come later than the style.
  if (document != nullptr) {
    const UrlReferenceRecord* record = url.ResolveElementReference(*document);
    reference.element_id = StyleTextUtf8(record->fragment().string());
    reference.local = record->local();
    reference.resolved = true;
  }
  return reference;
}

runtime_base::StyleGroupRef<runtime_base::ClipPathData> ConvertClipPath(StyleResolutionState& state,
                                                                        const StyleValue& value) {
  using runtime_base::ClipPathData;
  auto clip = runtime_base::StyleGroupRef<ClipPathData>::Create();
  ClipPathData* data = ClipPathData::MutableAccess(&clip);
  if (value.IsA(StyleValueClass::kUrl)) {
    data->kind = ClipPathData::kReference;
    data->reference = ToReferenceClipOperation(To<UrlStyleValue>(value), state.document());
    return clip;
  }
  // A shape alone, or a shape and its box.
  const StyleValue* shape = &value;
  if (value.IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(value);
    shape = nullptr;
    for (uint32_t i = 0; i < list.size(); ++i) {
      const StyleValue* item = list.item(i);
      if (item == nullptr) continue;
      if (item->IsA(StyleValueClass::kIdentifier)) {
        data->box = ShapeBoxOfKeyword(To<IdentifierStyleValue>(*item).keyword());
      } else {
        shape = item;
      }
    }
  }
  data->shape = BasicShapeForValue(state.conversion_data(), shape);
  if (data->shape == nullptr) return {};
  return clip;
}

// --- Float area shapes ---

void SetShapeOutside(ComputedStyle& style,
                     runtime_base::StyleGroupRef<runtime_base::ShapeSpec> shape) {
  if (style.extra().shape_outside == shape) return;
  style.MutableExtra()->shape_outside = std::move(shape);
}

runtime_base::StyleGroupRef<runtime_base::ShapeSpec> ConvertShapeValue(StyleResolutionState& state,
                                                                       const StyleValue& value) {
  using runtime_base::ShapeSpec;
  auto spec = runtime_base::StyleGroupRef<ShapeSpec>::Create();
  ShapeSpec* data = ShapeSpec::MutableAccess(&spec);
  if (value.IsA(StyleValueClass::kIdentifier)) {
    // A box alone; "none" holds no record.
    const int32_t box = ShapeBoxOfKeyword(To<IdentifierStyleValue>(value).keyword());
    if (box == runtime_base::kShapeBoxNone) return {};
    data->kind = ShapeSpec::kBox;
    data->box = box;
    return spec;
  }
  if (const ComputedImage* image =
          state.pending_resources().GetStyleImage(kPropertyShapeOutside, value)) {
    data->kind = ShapeSpec::kImage;
    data->image = ToImageSlot(image);
    data->box = runtime_base::kShapeBoxContent;
    return spec;
  }
  // A shape alone, or a shape and its box.
  const StyleValue* shape = &value;
  if (value.IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(value);
    shape = nullptr;
    for (uint32_t i = 0; i < list.size(); ++i) {
      const StyleValue* item = list.item(i);
      if (item == nullptr) continue;
      if (item->IsA(StyleValueClass::kIdentifier)) {
        data->box = ShapeBoxOfKeyword(To<IdentifierStyleValue>(*item).keyword());
      } else {
        shape = item;
      }
    }
  }
  data->kind = ShapeSpec::kBasicShape;
  data->shape = BasicShapeForValue(state.conversion_data(), shape);
  if (data->shape == nullptr) return {};
  return spec;
}

void ApplyShapeOutside(StyleResolutionState& state, const StyleValue* value) {
  if (value == nullptr) return;
  if (KeywordOf(value) == kKeywordNone) return SetShapeOutside(*state.style(), {});
  SetShapeOutside(*state.style(), ConvertShapeValue(state, *value));
}

void ApplyClipPath(StyleResolutionState& state, const StyleValue* value) {
  ComputedStyle& style = *state.style();
  if (value == nullptr || KeywordOf(value) != 0) {
    SetClipPath(style, {});
    return;
  }
  SetClipPath(style, ConvertClipPath(state, *value));
}

}  // namespace style_appliers

namespace {

bool HasRelativeLength(const StyleValue* value) {
  if (value == nullptr) return false;
  if (const NumericStyleValue* numeric = style_appliers::NumericOf(value)) {
    if (const CalcValue* calc = numeric->calc()) {
      return !calc->AllLeafUnits(
          [](int32_t unit) { return !style_appliers::IsRelativeLengthUnit(unit); });
    }
    return style_appliers::IsRelativeLengthUnit(numeric->stored_unit());
  }
  if (static_cast<int32_t>(value->value_class()) < static_cast<int32_t>(StyleValueClass::kList)) {
    return false;
  }
  const auto& list = static_cast<const StyleValueList&>(*value);
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (HasRelativeLength(list.item(i))) return true;
  }
  return false;
}

}  // namespace

bool TransformListHasRelativeLengths(const StyleValue* list) {
  if (list == nullptr || !list->IsA(StyleValueClass::kList)) return false;
  return HasRelativeLength(list);
}

// The filters of a surface drawn away from any element (a canvas's filter text): as the filter
// property converts them, but against a fixed context (the initial style's font for its font
// sizes, a view of kOffscreenFilterView for viewport units, zoom 1), with no feature counted,
// url() references left out and a shadow without a colour in opaque black. A keyword, or a list
// with an item that does not convert, gives no operations.
style_appliers::FilterListRef ConvertOffscreenFilterOperations(const StyleValue& value) {
  style_appliers::FilterListRef filters = style_appliers::FilterListRef::Create();
  if (!value.IsA(StyleValueClass::kList)) return filters;
  StyleResolutionState state(nullptr, ElementStyleContext(), nullptr, nullptr);
  state.SetStyle(CreateInitialStyle());
  state.SetViewport(kOffscreenFilterView);
  // A shadow without a colour takes the text colour: opaque black here, no element's.
  if (state.style()->font().color != 0xFF000000u) state.style()->MutableFont()->color = 0xFF000000u;
  const auto& list = To<StyleValueList>(value);
  std::vector<runtime_base::FilterOperation> operations;
  for (uint32_t i = 0; i < list.size(); ++i) {
    const StyleValue* item = list.item(i);
    if (item != nullptr && item->IsA(StyleValueClass::kUrl)) continue;
    runtime_base::FilterOperation operation;
    if (item == nullptr || !item->IsA(StyleValueClass::kFunction) ||
        !style_appliers::ToFilterOperation(state, To<FunctionStyleValue>(*item), &operation)) {
      return style_appliers::FilterListRef::Create();
    }
    if (operation.kind == runtime_base::FilterOperation::kNone) continue;
    operations.push_back(std::move(operation));
  }
  runtime_base::FilterOperationList::MutableAccess(&filters)->operations = std::move(operations);
  return filters;
}

}  // namespace engine
