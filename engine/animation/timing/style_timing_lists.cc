/*
 * Builds a timing record from computed style lists, converting the chosen easing into a counted
 * function. Shared functions gain a reference through Share, while new ones hand over their first
 * through Adopt; swapping the two would upset the count.
 */
#include "engine/animation/timing/style_timing_lists.h"

#include <limits>

namespace engine {

using runtime_base::StyleTimingFunction;

TimingFunctionRef TimingFunctionFromStyle(const StyleTimingFunction& function) {
  switch (function.kind) {
    case StyleTimingFunction::kLinear:
      return TimingFunctionRef::Share(TimingFunction::SharedLinear());
    case StyleTimingFunction::kSteps:
      return TimingFunctionRef::Adopt(StepsEasing::Create(function.steps, function.step_position));
    default:
      // Both presets and custom curves arrive here; the preset field tells them apart.
      if (function.preset == StyleTimingFunction::kCustomCurve) {
        return TimingFunctionRef::Adopt(
            CubicBezierEasing::CreateExplicit(function.x1, function.y1, function.x2, function.y2));
      }
      return TimingFunctionRef::Share(GetPresetCubicBezier(function.preset));
  }
}

void TimingForListIndex(const runtime_base::TimingLists& lists, AnimationTiming* timing,
                        size_t index) {
  *timing = AnimationTiming();
  timing->fill_mode = FillMode::kAuto;
  timing->iteration_duration = std::numeric_limits<double>::quiet_NaN();
  timing->timing_function =
      TimingFunctionRef::Share(GetPresetCubicBezier(StyleTimingFunction::kEase));
  // The empty tests also guard the modulo, since a remainder by 0 is undefined. With two timing
  // functions, index 5 takes entry 1.
  if (!lists.delays.empty()) timing->start_delay = lists.delays[index % lists.delays.size()];
  if (!lists.durations.empty()) {
    timing->iteration_duration = lists.durations[index % lists.durations.size()];
  }
  if (!lists.timing_functions.empty()) {
    timing->timing_function =
        TimingFunctionFromStyle(lists.timing_functions[index % lists.timing_functions.size()]);
  }
}

}  // namespace engine
