/*
 * Turns lengths of mixed units into lists of ten doubles, one per unit component, and turns such
 * lists back into Lengths or numeric style values. Style values enter through ConvertNumeric,
 * which walks a calculation term by term, and computed lengths through ConvertLength; after
 * mixing, CreateLength or CreateStyleValue builds the result. Whether a percentage takes part
 * travels beside the list as a pointer to one shared marker, which keeps 0% distinct from 0px.
 * Both converters return an empty value for input they cannot express, so a caller has to test the
 * result before using its list.
 */
#include "engine/animation/interpolation/length_mixing.h"

#include <cmath>
#include <limits>
#include <utility>

#include "base/check/check.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/length_conversion.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {

namespace {

// Indexed by component, in the same order as the numbers UnitToLengthComponent returns. If the two
// disagreed, a sum collected as em would be resolved as another unit.
constexpr int32_t kComponentUnits[LengthComponentCount] = {
    kUnitPixels,        kUnitPercentage,     kUnitEms,          kUnitExs,
    kUnitRems,          kUnitChs,            kUnitViewportWidth, kUnitViewportHeight,
    kUnitViewportMin,   kUnitViewportMax};

constexpr int kPercentComponent = 1;

// Fills every slot, zeros included, because the readers fetch all ten as numbers without testing
// for gaps.
std::unique_ptr<MixList> ListOf(const double (&values)[LengthComponentCount]) {
  auto list = std::make_unique<MixList>(LengthComponentCount);
  for (int i = 0; i < LengthComponentCount; ++i) list->Set(i, std::make_unique<MixNumber>(values[i]));
  return list;
}

double Component(const MixValue& list, int index) {
  return list.AsList().Get(index).AsNumber().value();
}

// The sums a conversion collects and which components occur.
struct Accumulator {
  double sums[LengthComponentCount] = {};
  // Kept apart from the sums because terms can cancel: 50% - 50% sums to 0 but still counts as
  // having a percentage.
  bool present[LengthComponentCount] = {};

  // Adds `value` in `unit` scaled by `factor`; false for a unit that is not a length.
  bool Add(double value, int32_t unit, double factor) {
    int component = UnitToLengthComponent(unit);
    if (component < 0) return false;
    // The factor brings the value to its component's own unit, so inches and points can be added
    // to pixels in component 0.
    sums[component] += value * factor * ConversionFactorToCanonicalUnit(unit);
    present[component] = true;
    return true;
  }
};

// Adds each term of a calculation, scaled by `factor`; false when a term is not a length, a
// percentage, or a product or quotient of one with a number.
bool AddTerms(const CalcExpressionNode& node, double factor, Accumulator& out) {
  // The factor gathers every multiplication and sign on the way down: in (10px - 4vw) * 2 the leaf
  // 10px arrives with factor 2 and 4vw with -2, giving 20 and -8. A leaf that is a plain number
  // has no component and fails the whole calculation.
  if (node.IsLeaf()) return out.Add(node.DoubleValue(), node.ResolvedUnitType(), factor);
  const CalcExpressionNode* left = node.LeftOperand();
  const CalcExpressionNode* right = node.RightOperand();
  if (left == nullptr || right == nullptr) return false;
  switch (node.Operator()) {
    case '+':
      return AddTerms(*left, factor, out) && AddTerms(*right, factor, out);
    case '-':
      return AddTerms(*left, factor, out) && AddTerms(*right, -factor, out);
    case '*':
      // The number may stand on either side. A product of two lengths matches neither test and is
      // refused.
      if (right->category() == kCalcNumber) return AddTerms(*left, factor * right->DoubleValue(), out);
      if (left->category() == kCalcNumber) return AddTerms(*right, factor * left->DoubleValue(), out);
      return false;
    case '/': {
      if (right->category() != kCalcNumber) return false;
      double divisor = right->DoubleValue();
      // A zero divisor would make the factor infinite and spoil every term below it.
      if (divisor == 0) return false;
      return AddTerms(*left, factor / divisor, out);
    }
    default:
      return false;
  }
}

// The range test relies on the numeric order of the unit ids. The calculated unit passes although
// it has no component of its own, since its terms are sorted by their own units later.
bool IsConvertibleUnit(int32_t unit) {
  return unit == kUnitPercentage || (unit >= kUnitEms && unit <= kUnitUserUnits) ||
         unit == kUnitCalculatedPercentWithLength || unit == kUnitQuirkyEms;
}

float ClampToFloat(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  // NaN fails both limit comparisons below and would otherwise pass through the cast.
  if (std::isnan(value)) return 0;
  // Limits before the cast, because converting a double outside float's range is undefined: 1e300
  // becomes the largest float.
  if (value >= kLargest) return static_cast<float>(kLargest);
  if (value <= -kLargest) return static_cast<float>(-kLargest);
  return static_cast<float>(value);
}

}  // namespace

// The absolute units share component 0, so a value must be multiplied by its conversion factor
// before it is added there.
int UnitToLengthComponent(int32_t unit) {
  switch (unit) {
    case kUnitPixels:
    case kUnitCentimeters:
    case kUnitMillimeters:
    case kUnitInches:
    case kUnitPoints:
    case kUnitPicas:
    case kUnitUserUnits:
      return 0;
    case kUnitPercentage:
      return 1;
    case kUnitEms:
    case kUnitQuirkyEms:
      return 2;
    case kUnitExs:
      return 3;
    case kUnitRems:
      return 4;
    case kUnitChs:
      return 5;
    case kUnitViewportWidth:
      return 6;
    case kUnitViewportHeight:
      return 7;
    case kUnitViewportMin:
      return 8;
    case kUnitViewportMax:
      return 9;
    default:
      return -1;
  }
}

int32_t LengthComponentUnit(int component) {
  KILN_CHECK(component >= 0 && component < LengthComponentCount, "no such length component");
  return kComponentUnits[component];
}

const void* LengthPercentMarker::Tag() {
  // Only the address matters: it is unique in the process and identifies the kind of fixed part.
  static const char kMarker = 0;
  return &kMarker;
}

namespace LengthMixing {

std::unique_ptr<MixList> CreateNeutral() {
  double zeros[LengthComponentCount] = {};
  return ListOf(zeros);
}

std::unique_ptr<MixList> CreatePixels(double pixels) {
  double values[LengthComponentCount] = {};
  values[0] = pixels;
  return ListOf(values);
}

ConvertedValue CreatePercent(double percent) {
  double values[LengthComponentCount] = {};
  values[kPercentComponent] = percent;
  return {ListOf(values), PercentMarker(true)};
}

// No percentage is always a null pointer, so users of the marker need only a null test.
base::RefPtr<FixedPart> PercentMarker(bool flag) {
  if (!flag) return nullptr;
  // One instance for the process, never freed: its first reference is never released.
  static LengthPercentMarker* const marker = [] {
    auto* instance = new LengthPercentMarker();
    instance->AddRef();
    return instance;
  }();
  return base::RefPtr<FixedPart>(marker);
}

ConvertedValue ConvertNumeric(const StyleValue& value) {
  // This test has to come before the cast below, as keywords and other value classes also arrive
  // here.
  if (!value.IsA(StyleValueClass::kNumeric)) return {};
  const auto& numeric = static_cast<const NumericStyleValue&>(value);
  int32_t unit = numeric.UnitType();
  if (!IsConvertibleUnit(unit)) return {};
  Accumulator sums;
  if (numeric.IsCalculated()) {
    if (!AddTerms(*numeric.calc()->root(), 1, sums)) return {};
  } else {
    sums.Add(numeric.DoubleValue(), numeric.stored_unit(), 1);
  }
  // The marker follows the presence of a percentage term, not its sum.
  return {ListOf(sums.sums), PercentMarker(sums.present[kPercentComponent])};
}

// `zoom` must not be 0, as the pixels are divided by it. At zoom 2, a calculated 8px + 25% gives 4
// in component 0 and 25 in component 1; percentages are not scaled.
ConvertedValue ConvertLength(const runtime_base::Length& length, float zoom) {
  double pixels = 0;
  double percent = 0;
  switch (length.type()) {
    case runtime_base::LengthType::kPercent:
      percent = length.Value();
      break;
    case runtime_base::LengthType::kFixed:
      pixels = length.Value();
      break;
    case runtime_base::LengthType::kCalculated:
      pixels = length.Calculation().pixels;
      percent = length.Calculation().percent;
      break;
    default:
      return {};
  }
  double values[LengthComponentCount] = {};
  values[0] = pixels / zoom;
  values[kPercentComponent] = percent;
  // A calculated length is marked even when its percent part is 0.
  return {ListOf(values), PercentMarker(!length.IsFixed())};
}

ConvertedPair MergeSingles(ConvertedValue start, ConvertedValue end) {
  bool marked = start.fixed != nullptr || end.fixed != nullptr;
  // One marker serves both ends, so 10px mixed towards 50% counts as having a percentage even at
  // fraction 0.
  return {std::move(start.mix), std::move(end.mix), PercentMarker(marked)};
}

void CompositeItem(std::unique_ptr<MixValue>& underlying_mix,
                   base::RefPtr<FixedPart>& underlying_fixed, double underlying_fraction,
                   const MixValue& value, const FixedPart* value_fixed) {
  underlying_mix->ScaleAndAdd(underlying_fraction, value);
  // The marker survives even when the fraction is 0 and the underlying percentage vanishes from
  // the sum.
  underlying_fixed = PercentMarker(underlying_fixed != nullptr || value_fixed != nullptr);
}

void SubtractFromFull(ConvertedValue& value) {
  MixList& list = value.mix->AsList();
  // The negation comes before the 100 is added; the other way round, the 100 would turn negative
  // too. 10px becomes -10px and 100%.
  for (size_t i = 0; i < list.size(); ++i) list.Get(i).Scale(-1);
  MixNumber& percent = list.Get(kPercentComponent).AsNumber();
  percent.set_value(percent.value() + 100);
  value.fixed = PercentMarker(true);
}

// Folds the nine non-percent components into pixels, then picks the type: 5px with 25% is
// calculated, 0px with 25% is a plain percent, and without percentage or marker the result is
// fixed.
runtime_base::Length CreateLength(const MixValue& list, const FixedPart* fixed,
                                  const LengthConversionData& data, int32_t value_range) {
  double pixels = 0;
  for (int i = 0; i < LengthComponentCount; ++i) {
    if (i == kPercentComponent) continue;
    double value = Component(list, i);
    if (value != 0) pixels += data.ToPixels(value, static_cast<uint32_t>(kComponentUnits[i]));
  }
  double percent = Component(list, kPercentComponent);
  bool has_percent = percent != 0 || fixed != nullptr;
  bool non_negative = value_range == kValueRangeNonNegative;
  if (pixels != 0 && has_percent) {
    // The sign of the sum is unknown until the percentage has a base, so the limit is handed to
    // the calculation instead of being applied here.
    return runtime_base::Length::Calculated(ClampToFloat(pixels), ClampToFloat(percent),
                                            non_negative);
  }
  if (has_percent) {
    return runtime_base::Length::Percent(non_negative && percent < 0 ? 0 : ClampToFloat(percent));
  }
  return runtime_base::Length::Fixed(non_negative && pixels < 0 ? 0 : ClampToFloat(pixels));
}

const NumericStyleValue* CreateStyleValue(const MixValue& list, const FixedPart* fixed) {
  StyleValuePool& pool = StyleValuePool::Instance();
  const NumericStyleValue* single = nullptr;
  const CalcExpressionNode* sum = nullptr;
  int count = 0;
  for (int i = 0; i < LengthComponentCount; ++i) {
    double value = Component(list, i);
    // Zero terms are dropped, except a marked percentage, which keeps 0% from turning into 0px.
    if (value == 0 && !(i == kPercentComponent && fixed != nullptr)) continue;
    const NumericStyleValue* term = pool.CreateNumeric(value, kComponentUnits[i]);
    ++count;
    if (count == 1) {
      single = term;
      continue;
    }
    // The first term becomes a leaf only once a second one turns up, so a lone term stays a plain
    // value without a calculation around it.
    if (sum == nullptr) sum = CreateCalcLeaf(single, false);
    sum = CreateCalcBinary(sum, CreateCalcLeaf(term, false), '+');
  }
  if (count == 0) return pool.CreateNumeric(0, kUnitPixels);
  if (count == 1) return single;
  return NumericStyleValue::CreateCalculated(MakeGarbageCollected<CalcValue>(sum, false));
}

}  // namespace LengthMixing
}  // namespace engine
