/*
 * Converts parsed transform lists to typed components and back to style values.
 * TypedTransformValue reads a list item by item, and TypedTransformComponent picks the component
 * class by function name; one item without a typed form makes the whole result null. Writing back
 * goes the other way, each component building one function for a space-separated list. The written
 * function can differ from the one read, since single-axis scales, skews and rotations are stored
 * in their general form. Components hold collected values, which their Trace methods must report,
 * except the matrix component, which owns its matrix and destroys it.
 */
#include "engine/css/cssom/typed_transform_value.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/typed_calc_length.h"
#include "engine/css/style_ids.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/transform_matrix.h"

namespace engine {

namespace {

// Item `index` of a function as a numeric value; null when it is missing or not numeric.
const NumericStyleValue* NumericItem(const FunctionStyleValue& function, uint32_t index) {
  // Callers may ask for optional arguments without testing the count first, because an index past
  // the end gives null.
  if (index >= function.size()) return nullptr;
  const StyleValue* item = function.item(index);
  if (item == nullptr || !item->IsA(StyleValueClass::kNumeric)) return nullptr;
  return &To<NumericStyleValue>(*item);
}

// A plain (not calculated) numeric item, or null.
const NumericStyleValue* PlainItem(const FunctionStyleValue& function, uint32_t index) {
  // Leaving calculations out matters to the callers: TypedUnitValue::FromNumericStyleValue gives
  // null for them, so a plain item is sure to convert.
  const NumericStyleValue* item = NumericItem(function, index);
  return item != nullptr && !item->IsCalculated() ? item : nullptr;
}

// A plain item in degrees, radians, gradians or turns, or null.
const NumericStyleValue* AngleItem(const FunctionStyleValue& function, uint32_t index) {
  const NumericStyleValue* item = PlainItem(function, index);
  if (item == nullptr) return nullptr;
  int32_t unit = item->UnitType();
  // The range test relies on the four angle units having consecutive codes, with degrees first and
  // turns last.
  return unit >= kUnitDegrees && unit <= kUnitTurns ? item : nullptr;
}

const NumericStyleValue* Number(double value) {
  return StyleValuePool::Instance().CreateNumeric(value, kUnitNumber);
}

TypedUnitValue* ZeroDegrees() { return TypedUnitValue::Create(0, kUnitDegrees); }

// A function of `id` over the style values of `parts`; null when one of them has none.
const StyleValue* FunctionOf(int32_t id, std::initializer_list<const TypedStyleValue*> parts) {
  FunctionStyleValue* function = FunctionStyleValue::Create(id);
  for (const TypedStyleValue* part : parts) {
    const StyleValue* value = part->ToStyleValue();
    // One part without a style value drops the whole function, so a function with a missing
    // argument is never returned.
    if (value == nullptr) return nullptr;
    function->Append(value);
  }
  return function;
}

}  // namespace

// --- Components from parsed functions ---

TypedTransformComponent* TypedTransformComponent::FromStyleValue(const StyleValue& value) {
  if (!value.IsA(StyleValueClass::kFunction)) return nullptr;
  const auto& function = To<FunctionStyleValue>(value);
  // The class is chosen here, but the factories shared by several functions look at the name again
  // to place their argument on the right axis.
  switch (function.function()) {
    case kKeywordPerspective:
      return TypedPerspective::FromStyleValue(function);
    case kKeywordRotate:
    case kKeywordRotatex:
    case kKeywordRotatey:
    case kKeywordRotatez:
    case kKeywordRotate3d:
      return TypedRotate::FromStyleValue(function);
    case kKeywordScale:
      return TypedScale::FromScaleFunction(function);
    case kKeywordScalex:
    case kKeywordScaley:
    case kKeywordScalez:
      return TypedScale::FromSingleAxisScale(function);
    case kKeywordScale3d:
      return TypedScale::FromScale3d(function);
    case kKeywordSkew:
    case kKeywordSkewx:
    case kKeywordSkewy:
      return TypedSkew::FromStyleValue(function);
    default:
      // Translations and matrices have no component read from parsed values.
      return nullptr;
  }
}

// --- The list ---

TypedTransformValue* TypedTransformValue::FromStyleValue(const StyleValue& value) {
  // Note: of the list-shaped classes only plain lists hold transform functions.
  if (!value.IsA(StyleValueClass::kList)) return nullptr;
  // An empty list passes through the loop untouched and gives a transform value with no
  // components.
  const auto& list = To<StyleValueList>(value);
  std::vector<TypedTransformComponent*> components;
  components.reserve(list.size());
  for (uint32_t i = 0; i < list.size(); ++i) {
    const StyleValue* item = list.item(i);
    TypedTransformComponent* component =
        item != nullptr ? TypedTransformComponent::FromStyleValue(*item) : nullptr;
    // A partial list would describe a different transform, so the first unreadable item ends the
    // conversion. For example, rotate(45deg) translate(10px) gives null as a whole, because
    // translations are not read.
    if (component == nullptr) return nullptr;
    components.push_back(component);
  }
  return MakeGarbageCollected<TypedTransformValue>(std::move(components));
}

const StyleValue* TypedTransformValue::ToStyleValue() const {
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  for (const TypedTransformComponent* component : components_) {
    const StyleValue* value = component->ToStyleValue();
    // As when reading, one component that cannot be written makes the whole list null.
    if (value == nullptr) return nullptr;
    list->Append(value);
  }
  return list;
}

void TypedTransformValue::Trace(GcTracer* tracer) const {
  // Each component has to be reported here, or the collector could free it while the list still
  // points to it.
  for (const TypedTransformComponent* component : components_) tracer->TraceMember(component);
  TypedStyleValue::Trace(tracer);
}

// --- Translation ---

TypedTranslate* TypedTranslate::Create(TypedNumericValue* x, TypedNumericValue* y,
                                       TypedNumericValue* z, BindingErrorState* errors) {
  // Only z is tested, since x and y may be percentages. A null z means a two-axis translation and
  // is accepted.
  if (z != nullptr && z->ContainsPercent()) {
    errors->ThrowTypeError("The z of a CSSTranslate must be a length, not a percentage.");
    return nullptr;
  }
  return MakeGarbageCollected<TypedTranslate>(x, y, z);
}

const StyleValue* TypedTranslate::ToStyleValue() const {
  // Whether z is present decides the function, not its value: a z of 0px still writes translate3d.
  if (z_ != nullptr) return FunctionOf(kKeywordTranslate3d, {x_, y_, z_});
  return FunctionOf(kKeywordTranslate, {x_, y_});
}

void TypedTranslate::Trace(GcTracer* tracer) const {
  tracer->TraceMember(x_);
  tracer->TraceMember(y_);
  tracer->TraceMember(z_);
  TypedTransformComponent::Trace(tracer);
}

// --- Skew ---

TypedSkew* TypedSkew::Create(TypedNumericValue* ax, TypedNumericValue* ay) {
  return MakeGarbageCollected<TypedSkew>(ax, ay);
}

TypedSkew* TypedSkew::FromStyleValue(const FunctionStyleValue& function) {
  // Each of the three skew functions needs a first argument, so it is read before the switch.
  // Being plain, it is sure to convert to a unit value below.
  const NumericStyleValue* first = PlainItem(function, 0);
  if (first == nullptr) return nullptr;
  TypedUnitValue* angle = TypedUnitValue::FromNumericStyleValue(*first);
  switch (function.function()) {
    case kKeywordSkew: {
      // A missing second angle counts as zero: skew(10deg) is stored as the angles 10deg and 0deg.
      if (function.size() != 2) return Create(angle, ZeroDegrees());
      const NumericStyleValue* second = PlainItem(function, 1);
      // A second argument that is present but calculated or not numeric refuses the function and
      // is not replaced by zero.
      if (second == nullptr) return nullptr;
      return Create(angle, TypedUnitValue::FromNumericStyleValue(*second));
    }
    case kKeywordSkewx:
      return Create(angle, ZeroDegrees());
    case kKeywordSkewy:
      // The single angle goes into the second place, so skewy(10deg) is written back as skew(0deg,
      // 10deg).
      return Create(ZeroDegrees(), angle);
    default:
      return nullptr;
  }
}

const StyleValue* TypedSkew::ToStyleValue() const { return FunctionOf(kKeywordSkew, {ax_, ay_}); }

void TypedSkew::Trace(GcTracer* tracer) const {
  tracer->TraceMember(ax_);
  tracer->TraceMember(ay_);
  TypedTransformComponent::Trace(tracer);
}

// --- Perspective ---

TypedPerspective* TypedPerspective::Create(TypedNumericValue* length, BindingErrorState* errors) {
  // The length is dereferenced at once, so callers must pass a non-null value.
  if (length->ContainsPercent()) {
    errors->ThrowTypeError("The length of a CSSPerspective must not be a percentage.");
    return nullptr;
  }
  return MakeGarbageCollected<TypedPerspective>(length);
}

TypedPerspective* TypedPerspective::FromStyleValue(const FunctionStyleValue& function) {
  if (function.function() != kKeywordPerspective) return nullptr;
  // NumericItem is used here and not PlainItem, because a calculated length can be kept as a sum
  // of terms.
  const NumericStyleValue* item = NumericItem(function, 0);
  if (item == nullptr) return nullptr;
  // A calculated length is kept as its sum of terms (none when it has no such form).
  TypedNumericValue* length = item->IsCalculated() ? TypedCalcLength::FromStyleValue(*item)
                                                   : TypedNumericValue::FromStyleValue(*item);
  // This is reached with null when the calculation cannot be expressed as a sum.
  if (length == nullptr) return nullptr;
  return MakeGarbageCollected<TypedPerspective>(length);
}

const StyleValue* TypedPerspective::ToStyleValue() const {
  return FunctionOf(kKeywordPerspective, {length_});
}

void TypedPerspective::Trace(GcTracer* tracer) const {
  tracer->TraceMember(length_);
  TypedTransformComponent::Trace(tracer);
}

// --- Scale ---

namespace {

// A scale factor: a calculation is evaluated (and kept at 0 or above when it is non-negative);
// false when the item is missing or not numeric.
bool ScaleFactor(const FunctionStyleValue& function, uint32_t index, double* factor) {
  // Because calculations are evaluated, a scale written with calc() is read as its result and
  // written back as a plain number.
  const NumericStyleValue* item = NumericItem(function, index);
  if (item == nullptr) return false;
  *factor = item->DoubleValue();
  return true;
}

}  // namespace

TypedScale* TypedScale::Create2D(double x, double y) {
  // z is stored as 1, the factor that changes nothing, and the flag keeps it out of the written
  // function.
  return MakeGarbageCollected<TypedScale>(x, y, 1.0, true);
}

TypedScale* TypedScale::Create(double x, double y, double z) {
  return MakeGarbageCollected<TypedScale>(x, y, z, false);
}

TypedScale* TypedScale::FromScaleFunction(const FunctionStyleValue& function) {
  double x = 0;
  if (function.function() != kKeywordScale || !ScaleFactor(function, 0, &x)) return nullptr;
  // scale(n) scales both axes by n.
  double y = x;
  // The second factor replaces the copy of x only when it is given: scale(2) gives 2 and 2,
  // scale(2, 3) gives 2 and 3. A second argument that is not numeric refuses the function.
  if (function.size() >= 2 && !ScaleFactor(function, 1, &y)) return nullptr;
  return Create2D(x, y);
}

TypedScale* TypedScale::FromSingleAxisScale(const FunctionStyleValue& function) {
  double n = 0;
  if (!ScaleFactor(function, 0, &n)) return nullptr;
  // The axes not named get the factor 1. scaley(2) becomes scale(1, 2), while scalez(2) needs the
  // third axis and becomes scale3d(1, 1, 2).
  switch (function.function()) {
    case kKeywordScalex:
      return Create2D(n, 1);
    case kKeywordScaley:
      return Create2D(1, n);
    case kKeywordScalez:
      return Create(1, 1, n);
    default:
      return nullptr;
  }
}

TypedScale* TypedScale::FromScale3d(const FunctionStyleValue& function) {
  double x = 0;
  double y = 0;
  double z = 0;
  // All three factors are required, and the tests stop at the first that is missing or not
  // numeric.
  if (function.function() != kKeywordScale3d || !ScaleFactor(function, 0, &x) ||
      !ScaleFactor(function, 1, &y) || !ScaleFactor(function, 2, &z)) {
    return nullptr;
  }
  return Create(x, y, z);
}

const StyleValue* TypedScale::ToStyleValue() const {
  // The flag picks the function name and the number of arguments together, so both tests of it in
  // this method have to agree.
  FunctionStyleValue* function =
      FunctionStyleValue::Create(is_2d_ ? kKeywordScale : kKeywordScale3d);
  function->Append(Number(x_));
  function->Append(Number(y_));
  if (!is_2d_) function->Append(Number(z_));
  return function;
}

// --- Rotation ---

TypedRotate* TypedRotate::Create2D(TypedUnitValue* angle) {
  // The axis (0, 0, 1) is the z axis, about which a flat rotation turns. It is stored but not
  // written while the flag is set.
  return MakeGarbageCollected<TypedRotate>(angle, 0, 0, 1, true);
}

TypedRotate* TypedRotate::Create(double x, double y, double z, TypedUnitValue* angle) {
  return MakeGarbageCollected<TypedRotate>(angle, x, y, z, false);
}

TypedRotate* TypedRotate::FromStyleValue(const FunctionStyleValue& function) {
  switch (function.function()) {
    case kKeywordRotate: {
      const NumericStyleValue* angle = AngleItem(function, 0);
      if (angle == nullptr) return nullptr;
      return Create2D(TypedUnitValue::FromNumericStyleValue(*angle));
    }
    case kKeywordRotatex:
    case kKeywordRotatey:
    case kKeywordRotatez: {
      // Note: only a calculation is refused here; the grammar has checked the unit.
      const NumericStyleValue* angle = PlainItem(function, 0);
      if (angle == nullptr) return nullptr;
      int32_t id = function.function();
      // The function name becomes a unit axis: rotatex gives (1, 0, 0). rotatez gives (0, 0, 1)
      // without the two-dimensional flag, so it is written back as rotate3d and not as rotate.
      return Create(id == kKeywordRotatex ? 1 : 0, id == kKeywordRotatey ? 1 : 0,
                    id == kKeywordRotatez ? 1 : 0, TypedUnitValue::FromNumericStyleValue(*angle));
    }
    case kKeywordRotate3d: {
      // The angle is the fourth argument, after the axis. It must be plain, whereas the axis
      // numbers may be calculations, which DoubleValue evaluates.
      const NumericStyleValue* angle = AngleItem(function, 3);
      const NumericStyleValue* x = NumericItem(function, 0);
      const NumericStyleValue* y = NumericItem(function, 1);
      const NumericStyleValue* z = NumericItem(function, 2);
      if (angle == nullptr || x == nullptr || y == nullptr || z == nullptr) return nullptr;
      return Create(x->DoubleValue(), y->DoubleValue(), z->DoubleValue(),
                    TypedUnitValue::FromNumericStyleValue(*angle));
    }
    default:
      return nullptr;
  }
}

const StyleValue* TypedRotate::ToStyleValue() const {
  FunctionStyleValue* function =
      FunctionStyleValue::Create(is_2d_ ? kKeywordRotate : kKeywordRotate3d);
  if (!is_2d_) {
    function->Append(Number(x_));
    function->Append(Number(y_));
    function->Append(Number(z_));
  }
  // The angle comes last in both forms, so it is appended after the optional axis. It keeps its
  // own unit: a value in turns is not changed to degrees.
  function->Append(StyleValuePool::Instance().CreateNumeric(angle_->value(), angle_->unit()));
  return function;
}

void TypedRotate::Trace(GcTracer* tracer) const {
  // The angle is the only collected member; the axis numbers and the flag need no tracing.
  tracer->TraceMember(angle_);
  TypedTransformComponent::Trace(tracer);
}

// --- Matrix ---

TypedMatrixComponent::~TypedMatrixComponent() { TransformMatrix::Destroy(matrix_); }

// Ownership of the matrix passes to the component, so the caller must not destroy it or give it to
// a second component.
TypedMatrixComponent* TypedMatrixComponent::Create(TransformMatrix* matrix, bool is_2d) {
  return MakeGarbageCollected<TypedMatrixComponent>(matrix, is_2d);
}

const StyleValue* TypedMatrixComponent::ToStyleValue() const {
  const TransformMatrix& m = *matrix_;
  if (is_2d_) {
    FunctionStyleValue* function = FunctionStyleValue::Create(kKeywordMatrix);
    // The six arguments of matrix() are the upper-left 2 by 2 entries followed by the translation
    // in m41 and m42. A move by 10 and 20 is written as matrix(1, 0, 0, 1, 10, 20). The other ten
    // entries are not written.
    for (double entry : {m.m11, m.m12, m.m21, m.m22, m.m41, m.m42}) function->Append(Number(entry));
    return function;
  }
  FunctionStyleValue* function = FunctionStyleValue::Create(kKeywordMatrix3d);
  // The order is part of the matrix3d() syntax: m11 to m14 come first, and the translation stands
  // in m41 to m43 near the end.
  for (double entry : {m.m11, m.m12, m.m13, m.m14, m.m21, m.m22, m.m23, m.m24, m.m31, m.m32, m.m33,
                       m.m34, m.m41, m.m42, m.m43, m.m44}) {
    function->Append(Number(entry));
  }
  return function;
}

}  // namespace engine
