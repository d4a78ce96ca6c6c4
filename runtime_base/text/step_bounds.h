// StepBounds: the allowed values of a numeric form control: a range from minimum to maximum and a
// grid of steps from a step base, with the decimal services that read and apply it (reading the
// step attribute, the step-mismatch test, the nearest valid value, the largest value on the grid
// and the alignment of a stepped value).
//
//   runtime_base::StepRule rule;                              // {1, 0, 1, 0}
//   runtime_base::DecimalNumber step =
//       runtime_base::ParseStepAttribute(runtime_base::AnyStepMode::kNoStep, rule, "0.5");
//   runtime_base::StepBounds bounds;                           // 0..100 by 1 from 0
//   bounds.step = step;
//   bool off_grid = bounds.StepMismatch(runtime_base::DecimalNumber::FromText("1.25"));  // true
//
// Every value is a DecimalNumber, so a grid of 0.1 steps holds 0.3 exactly. Plain value type; any
// thread.

#ifndef RUNTIME_BASE_TEXT_STEP_BOUNDS_H_
#define RUNTIME_BASE_TEXT_STEP_BOUNDS_H_

#include <stdint.h>

#include <string_view>

#include "runtime_base/text/decimal_number.h"

namespace runtime_base {

// What a numeric control type supplies to the step parser: its default step, its default step
// base, the factor from the step attribute's unit to the value's unit (86,400,000 for days given
// in milliseconds, say), and whether steps must be whole (1: the parsed step is rounded to an
// integer, at least 1).
struct StepRule {
  int32_t default_step = 1;
  int32_t default_step_base = 0;
  int32_t step_scale_factor = 1;
  int32_t integer_rule = 0;
};

// What a step of `any` means: no step at all (0), or the type's default step (1).
enum class AnyStepMode : uint8_t { kNoStep = 0, kDefaultStep = 1 };

// The step in the value's unit: the default step (scaled) for an absent, unreadable, zero or
// negative step; for `any` (ASCII case-insensitive) not-a-number in kNoStep mode and the default
// step in kDefaultStep mode.
DecimalNumber ParseStepAttribute(AnyStepMode mode, const StepRule& rule, std::string_view text);

struct StepBounds {
  DecimalNumber maximum = DecimalNumber(100);
  DecimalNumber minimum;
  DecimalNumber step = DecimalNumber(1);
  DecimalNumber step_base;
  StepRule rule;
  bool has_step = false;
  bool has_range_limitations = false;

  // Whether `value` lies off the grid from the step base (never without a step, never for a
  // value that is not finite).
  bool StepMismatch(const DecimalNumber& value) const;
  // The valid value nearest to `value`: clamped into the range, then onto the grid, staying
  // inside the range when a grid point lies in it.
  DecimalNumber ClampValue(const DecimalNumber& value) const;
  // The largest grid value not above the maximum (the maximum itself without a step).
  DecimalNumber StepSnappedMaximum() const;
  // A stepped value moved onto the grid when it lies off it (rounding to the nearest grid
  // value); `current`, the value before the step, is not consulted by this grid rule.
  DecimalNumber AlignValueForStep(const DecimalNumber& current,
                                  const DecimalNumber& new_value) const;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_TEXT_STEP_BOUNDS_H_
