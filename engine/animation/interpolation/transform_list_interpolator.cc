/*
 * Turns transform values into operation lists held by a TransformListPart, beside a MixNumber that
 * carries the fraction between them. Each conversion yields a single part through FromList, and
 * MergeSingles joins two of those into a start and an end. Composite puts additive lists after the
 * underlying one, while ApplyToStyle blends at the fraction and writes the outcome to the style.
 * ConvertInherit and ConvertValue also leave guards, which later compare the parent's list or the
 * unit sizes with those the conversion used.
 */
#include "engine/animation/interpolation/transform_list_interpolator.h"

#include <optional>
#include <utility>

#include "engine/animation/interpolation/computed_value_snapshots.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/property_applier_groups.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/length_conversion.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"

namespace engine {

namespace {

using runtime_base::Length;
using runtime_base::TransformOperation;
using runtime_base::TransformOperationKind;
using runtime_base::TransformOperationList;

// Index of percentages among the length components. Font and viewport data give a percentage no
// pixel size, so both ConvertValue and LengthUnitsGuard pass over it.
constexpr int kPercentComponent = 1;

// The operation that changes nothing in the place of `operation`; false for kinds without one
// that blends (matrices, perspective).
bool IdentityOf(const TransformOperation& operation, TransformOperation* out) {
  switch (operation.kind) {
    // Each identity keeps the kind of the operation it stands for, because lists blend by pairing
    // kinds: scaleX(3) gets a scaleX of 1, not a general scale.
    case TransformOperationKind::kScaleX:
    case TransformOperationKind::kScaleY:
    case TransformOperationKind::kScale:
    case TransformOperationKind::kScaleZ:
    case TransformOperationKind::kScale3D:
      *out = TransformOperation::Scale(operation.kind, 1, 1, 1);
      return true;
    case TransformOperationKind::kTranslateX:
    case TransformOperationKind::kTranslateY:
    case TransformOperationKind::kTranslate:
    case TransformOperationKind::kTranslateZ:
    case TransformOperationKind::kTranslate3D:
      *out = TransformOperation::Translate(operation.kind, Length::Fixed(0), Length::Fixed(0), 0);
      return true;
    case TransformOperationKind::kRotate:
    case TransformOperationKind::kRotateX:
    case TransformOperationKind::kRotateY:
    case TransformOperationKind::kRotate3D:
      *out = operation;
      // The axis is kept and just the angle becomes 0, so a blend from nothing to a 3D rotation
      // turns about the same axis throughout.
      out->numbers[3] = 0;
      return true;
    case TransformOperationKind::kSkewX:
    case TransformOperationKind::kSkewY:
    case TransformOperationKind::kSkew:
      *out = TransformOperation::Skew(operation.kind, 0, 0);
      return true;
    case TransformOperationKind::kMatrix:
    case TransformOperationKind::kMatrix3D:
    case TransformOperationKind::kPerspective:
      return false;
  }
  return false;
}

// The identities of every operation of `list`; empty when one has none.
std::optional<TransformOperationList> IdentitiesOf(const TransformOperationList& list) {
  TransformOperationList identities(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    if (!IdentityOf(list[i], &identities[i])) return std::nullopt;
  }
  return identities;
}

// Gives null both for an absent part and for a part of another kind, so callers handle the two
// alike. The tag comparison is what makes the static_cast valid.
const TransformListPart* PartOf(const FixedPart* part) {
  return part != nullptr && part->KindTag() == TransformListPart::Tag()
             ? static_cast<const TransformListPart*>(part)
             : nullptr;
}

// The order matters: transform functions multiply from left to right, so the second list acts
// within the coordinate system the first one sets up.
TransformOperationList Concatenate(const TransformOperationList& first,
                                   const TransformOperationList& second) {
  TransformOperationList list = first;
  list.insert(list.end(), second.begin(), second.end());
  return list;
}

// A missing or non-numeric mix counts as 0, which selects the start list.
double FractionOf(const MixValue* mix) {
  return mix != nullptr && mix->IsNumber() ? mix->AsNumber().value() : 0;
}

// Marks the length components the terms of a calculation use.
void MarkCalculation(const CalcExpressionNode& node, bool marked[LengthComponentCount]) {
  if (node.IsLeaf()) {
    int component = UnitToLengthComponent(node.ResolvedUnitType());
    // A negative index means the unit has no length component, so the leaf adds nothing.
    if (component >= 0) marked[component] = true;
    return;
  }
  if (const CalcExpressionNode* left = node.LeftOperand()) MarkCalculation(*left, marked);
  if (const CalcExpressionNode* right = node.RightOperand()) MarkCalculation(*right, marked);
}

// Quirky ems lie outside the contiguous range of units and need their own test.
bool IsTransformLengthUnit(int32_t unit) {
  return (unit >= kUnitEms && unit <= kUnitUserUnits) || unit == kUnitQuirkyEms;
}

// The length components the arguments of one transform function use.
void MarkFunction(const FunctionStyleValue& function, bool marked[LengthComponentCount]) {
  // The translations of a matrix are pixels.
  if (function.function() == kKeywordMatrix || function.function() == kKeywordMatrix3d) {
    marked[0] = true;
    return;
  }
  for (uint32_t a = 0; a < function.size(); ++a) {
    const StyleValue* argument = function.item(a);
    // Arguments that are not numeric have no unit to record.
    if (argument == nullptr || !argument->IsA(StyleValueClass::kNumeric)) continue;
    const auto& numeric = static_cast<const NumericStyleValue&>(*argument);
    if (const CalcValue* calc = numeric.calc()) {
      // One calculation can depend on several units: calc(1em + 10vw) marks the components of both
      // em and vw, hence the walk through the whole tree.
      MarkCalculation(*calc->root(), marked);
      continue;
    }
    if (!IsTransformLengthUnit(numeric.stored_unit())) continue;
    int component = UnitToLengthComponent(numeric.stored_unit());
    if (component >= 0) marked[component] = true;
  }
}

// The length components the functions of a transform value (a list of functions, or one) use.
void MarkComponents(const StyleValue& value, bool marked[LengthComponentCount]) {
  if (value.IsA(StyleValueClass::kFunction)) {
    MarkFunction(static_cast<const FunctionStyleValue&>(value), marked);
    return;
  }
  // A value that is neither a function nor a list, such as the keyword none, marks nothing.
  if (!value.IsA(StyleValueClass::kList)) return;
  const auto& list = static_cast<const StyleValueList&>(value);
  for (uint32_t i = 0; i < list.size(); ++i) {
    const StyleValue* item = list.item(i);
    if (item != nullptr && item->IsA(StyleValueClass::kFunction)) {
      MarkFunction(static_cast<const FunctionStyleValue&>(*item), marked);
    }
  }
}

// The guard uses this both when recording and when checking, so the two numbers compare exactly if
// the conversion data has not changed.
double PixelsOfOneUnit(int component, const LengthConversionData& data) {
  return data.ToPixels(1, static_cast<uint32_t>(LengthComponentUnit(component)));
}

}  // namespace

TransformOperationList BlendTransformOperations(const TransformOperationList& from,
                                                const TransformOperationList& to, double fraction) {
  // The exact ends return the given list itself, whether or not the two could blend. Fractions
  // outside 0 to 1 go on to the blend below.
  if (fraction == 0) return from;
  if (fraction == 1) return to;
  const TransformOperationList* start = &from;
  const TransformOperationList* end = &to;
  // Declared outside the branches because `start` or `end` may point into it until the snapshots
  // have been created.
  std::optional<TransformOperationList> identities;
  if (from.empty() && !to.empty()) {
    // The empty side takes on the shape of the other. From nothing to translateX(100px) scaleX(3)
    // at 0.25, the start becomes translateX(0) scaleX(1) and the mix is translateX(25px)
    // scaleX(1.5). If one operation has no identity, the side stays empty.
    identities = IdentitiesOf(to);
    if (identities) start = &*identities;
  } else if (to.empty() && !from.empty()) {
    identities = IdentitiesOf(from);
    if (identities) end = &*identities;
  }
  base::RefPtr<SnapshotOperations> a = SnapshotOperations::Create(*start, 1);
  base::RefPtr<SnapshotOperations> b = SnapshotOperations::Create(*end, 1);
  // At exactly 0.5 the switch has already happened and `to` is returned.
  if (!SnapshotOperations::CanBlend(*a, *b)) return fraction < 0.5 ? from : to;
  base::RefPtr<ComputedValueSnapshot> mixed = a->InterpolateTo(*b, fraction);
  return static_cast<const SnapshotOperations&>(*mixed).operations();
}

TransformOperationList TransformListPart::At(double fraction) const {
  // A single part ignores the fraction; its end list is just a placeholder.
  if (single_) return start_;
  return BlendTransformOperations(start_, end_, fraction);
}

const void* TransformListPart::Tag() {
  static const char kMarker = 0;
  return &kMarker;
}

ConvertedValue TransformListInterpolator::FromList(const TransformOperationList& list) {
  // The number is 0 because a single part has nothing to mix; the list sits in the start position.
  return {std::make_unique<MixNumber>(0), base::MakeRefCounted<TransformListPart>(
                                              true, list, TransformOperationList(), false, false)};
}

ConvertedValue TransformListInterpolator::ConvertNeutral(const ConvertedValue&,
                                                         ConversionGuardList&) const {
  // An empty list is neutral for appending: the underlying list followed by nothing is the
  // underlying list. The underlying value is not read here, so no guard is needed.
  return FromList({});
}

ConvertedValue TransformListInterpolator::ConvertInitial(const StyleResolutionState&,
                                                         ConversionGuardList&) const {
  return FromList(ComputedStyle::InitialStyle().extra().transform->operations);
}

ConvertedValue TransformListInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                         ConversionGuardList& guards) const {
  if (state.parent_style() == nullptr) return {};
  const TransformOperationList& list = state.parent_style()->extra().transform->operations;
  // The guard holds its own copy of the list, so the later comparison does not depend on this
  // parent style staying alive.
  guards.push_back(std::make_unique<InheritedTransformGuard>(list));
  return FromList(list);
}

ConvertedValue TransformListInterpolator::ConvertValue(const StyleValue& value,
                                                       const StyleResolutionState* state,
                                                       ConversionGuardList& guards) const {
  // Lengths are converted to pixels with the state's conversion data, so without a state there is
  // no conversion.
  if (state == nullptr) return {};
  const LengthConversionData& data = state->conversion_data();
  bool marked[LengthComponentCount] = {};
  MarkComponents(value, marked);
  auto guard = std::make_unique<LengthUnitsGuard>();
  for (int i = 0; i < LengthComponentCount; ++i) {
    if (marked[i] && i != kPercentComponent) guard->Record(i, data);
  }
  // A value using just angles, plain numbers or percentages records nothing and gets no guard. The
  // guard is added before the operations are built, so a value that then fails to convert leaves
  // its guard as well.
  if (guard->HasRecords()) guards.push_back(std::move(guard));
  std::optional<TransformOperationList> operations = CreateTransformOperations(&value, data);
  if (!operations) return {};
  return FromList(*operations);
}

void TransformListInterpolator::PrepareAdditive(ConvertedValue& value) const {
  const TransformListPart* part = PartOf(value.fixed.get());
  if (part == nullptr) return;
  // Builds a new part instead of changing the old one, which is reference counted and may be held
  // by other values. Both flags are set because it is not yet known whether the value will be the
  // start or the end of a pair.
  value.fixed = base::MakeRefCounted<TransformListPart>(part->single(), part->start(), part->end(),
                                                        true, true);
}

ConvertedPair TransformListInterpolator::MergeSingles(ConvertedValue start,
                                                      ConvertedValue end) const {
  const TransformListPart* from = PartOf(start.fixed.get());
  const TransformListPart* to = PartOf(end.fixed.get());
  if (from == nullptr || to == nullptr) return {};
  // Each side is reduced to one list first. Its two flags are then joined with "or", so a side
  // marked by PrepareAdditive stays additive in the slot it takes.
  auto part = base::MakeRefCounted<TransformListPart>(
      false, from->At(FractionOf(start.mix.get())), to->At(FractionOf(end.mix.get())),
      from->start_additive() || from->end_additive(), to->start_additive() || to->end_additive());
  // With ends of 0 and 1 the mixed number equals the fraction: mixing at 0.3 stores 0.3, which At
  // and Composite use directly.
  return {std::make_unique<MixNumber>(0), std::make_unique<MixNumber>(1), std::move(part)};
}

ConvertedValue TransformListInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  return FromList(style.extra().transform->operations);
}

// The two fraction parameters are unused; the position between the lists is read from the mix
// number.
void TransformListInterpolator::Composite(UnderlyingSlot& slot, double, const ConvertedValue& value,
                                          double) const {
  const TransformListPart* v = PartOf(value.fixed.get());
  if (v == nullptr) return;
  // Without a usable underlying part, `u` is null and the additive lists are appended to an empty
  // list.
  const TransformListPart* u =
      slot.HasValue() ? PartOf(UnderlyingSlot::Value(slot).fixed.get()) : nullptr;
  TransformOperationList under = u != nullptr ? u->start() : TransformOperationList();
  TransformOperationList result;
  if (v->single()) {
    result = Concatenate(under, v->start());
  } else {
    // Each end is completed before blending, since one may add while the other replaces. Over
    // translateX(10px), an additive empty start and a replacing end of translateX(50px) become
    // 10px and 50px, which gives translateX(30px) at 0.5.
    TransformOperationList start =
        v->start_additive() ? Concatenate(under, v->start()) : v->start();
    TransformOperationList end = v->end_additive() ? Concatenate(under, v->end()) : v->end();
    result = BlendTransformOperations(start, end, FractionOf(value.mix.get()));
  }
  // The addition has been carried out, so the result is stored as a single part with both flags
  // cleared.
  auto part = base::MakeRefCounted<TransformListPart>(true, std::move(result),
                                                      TransformOperationList(), false, false);
  // An underlying value of another kind (or none) is replaced whole.
  if (u == nullptr || !UnderlyingSlot::Value(slot).mix->IsNumber()) {
    UnderlyingSlot::ReplaceOwned(slot, this, {std::make_unique<MixNumber>(0), std::move(part)});
    return;
  }
  // Just the fixed part is swapped. The number left in the slot has no effect, because a single
  // part ignores it.
  UnderlyingSlot::MutableValue(slot).fixed = std::move(part);
}

void TransformListInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                                             StyleResolutionState& state) const {
  const TransformListPart* part = PartOf(fixed);
  if (part == nullptr) return;
  TransformOperationList operations = part->At(FractionOf(&mix));
  // Equal operations leave the style unwritten.
  if (state.style()->extra().transform->operations == operations) return;
  style_appliers::SetTransformOperations(*state.style(), std::move(operations));
}

bool InheritedTransformGuard::IsStillValid(const InterpolationContext& context,
                                           const ConvertedValue&) const {
  const ComputedStyle* parent = context.state != nullptr ? context.state->parent_style() : nullptr;
  // ConvertInherit gives an empty value without a parent, so a list taken from one cannot stand
  // here.
  if (parent == nullptr) return false;
  return parent->extra().transform->operations == list_;
}

void LengthUnitsGuard::Record(int component, const LengthConversionData& data) {
  if (component < 0 || component >= LengthComponentCount) return;
  pixels_[component] = PixelsOfOneUnit(component, data);
  // One bit per component. Recording components 3 and 5 sets `recorded_` to 8 + 32 = 40 and
  // `highest_` to 5, which bounds the loop in IsStillValid.
  recorded_ |= static_cast<uint16_t>(1u << component);
  if (component > highest_) highest_ = component;
}

bool LengthUnitsGuard::IsStillValid(const InterpolationContext& context,
                                    const ConvertedValue&) const {
  if (context.state == nullptr) return false;
  const LengthConversionData& data = context.state->conversion_data();
  for (int i = 0; i <= highest_; ++i) {
    if (i == kPercentComponent || (recorded_ & (1u << i)) == 0) continue;
    // The comparison is exact, so the smallest change counts. If the font size goes from 16px to
    // 20px, one em no longer matches its recorded 16 and the value has to be converted again.
    if (PixelsOfOneUnit(i, data) != pixels_[i]) return false;
  }
  return true;
}

}  // namespace engine
