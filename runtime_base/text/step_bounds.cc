/*
 * Reads a step attribute into a step in the value's unit, and tests or moves values against the
 * grid step_base + n * step. The StepBounds methods leave the bounds unchanged and use the grid
 * only while has_step is set. The parser returns just a number, so its caller fills in step and
 * has_step.
 */
#include "runtime_base/text/step_bounds.h"

namespace runtime_base {
namespace {

bool IsAnyKeyword(std::string_view text) {
  if (text.size() != 3) return false;
  static constexpr char kAny[] = "any";
  for (size_t i = 0; i < 3; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kAny[i]) return false;
  }
  return true;
}

}  // namespace

DecimalNumber ParseStepAttribute(AnyStepMode mode, const StepRule& rule, std::string_view text) {
  DecimalNumber scale(rule.step_scale_factor);
  DecimalNumber default_step = DecimalNumber(rule.default_step) * scale;
  if (IsAnyKeyword(text)) {
    switch (mode) {
      case AnyStepMode::kNoStep:
        return DecimalNumber::FromDouble(__builtin_nan(""));
      case AnyStepMode::kDefaultStep:
        return default_step;
    }
  }
  DecimalNumber step = DecimalNumber::FromText(text);
  // Finiteness is tested first, so the sign comparison only sees real numbers.
  if (!step.IsFinite() || step <= DecimalNumber()) return default_step;
  if (rule.integer_rule != 0) {
    // Rounding comes before scaling, so it counts whole attribute units: 2.4 days becomes 2, and
    // 0.2 becomes 0 and then 1.
    step = step.Round();
    if (step.IsZero()) step = DecimalNumber(1);
  }
  return step * scale;
}

bool StepBounds::StepMismatch(const DecimalNumber& value) const {
  if (!has_step || !value.IsFinite()) return false;
  DecimalNumber offset = (value - step_base).Remainder(step);
  // A remainder that is not finite counts as no mismatch.
  return offset.IsFinite() && !offset.IsZero();
}

DecimalNumber StepBounds::ClampValue(const DecimalNumber& value) const {
  DecimalNumber clamped = value;
  if (clamped < minimum) clamped = minimum;
  if (clamped > maximum) clamped = maximum;
  if (!has_step || !clamped.IsFinite()) return clamped;
  DecimalNumber result = step_base + ((clamped - step_base) / step).Round() * step;
  // Rounding can leave the range by part of a step: with base -100, step 3 and maximum 10, 110 / 3
  // rounds to 37, giving 11, so one step back gives 8.
  if (result > maximum) result = result - step;
  if (result < minimum) result = result + step;
  return result;
}

DecimalNumber StepBounds::StepSnappedMaximum() const {
  if (!has_step) return maximum;
  return step_base + ((maximum - step_base) / step).Floor() * step;
}

DecimalNumber StepBounds::AlignValueForStep(const DecimalNumber& /*current*/,
                                            const DecimalNumber& new_value) const {
  if (!StepMismatch(new_value)) return new_value;
  return step_base + ((new_value - step_base) / step).Round() * step;
}

}  // namespace runtime_base
