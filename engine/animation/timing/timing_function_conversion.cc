#include "engine/animation/timing/timing_function_conversion.h"

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/style_value.h"

namespace engine {
namespace {

TimingFunctionRef Ease() { return TimingFunctionRef::Share(GetPresetCubicBezier(0)); }

TimingFunctionRef FromKeyword(int32_t keyword, bool allow_middle_position) {
  switch (keyword) {
    case kKeywordLinear:
      return TimingFunctionRef::Share(TimingFunction::SharedLinear());
    case kKeywordEaseIn:
      return TimingFunctionRef::Share(GetPresetCubicBezier(1));
    case kKeywordEaseOut:
      return TimingFunctionRef::Share(GetPresetCubicBezier(2));
    case kKeywordEaseInOut:
      return TimingFunctionRef::Share(GetPresetCubicBezier(3));
    case kKeywordStepStart:
      return TimingFunctionRef::Share(StepsEasing::Shared(runtime_base::EasingSteps::kStart));
    case kKeywordStepMiddle:
      if (!allow_middle_position) return Ease();
      return TimingFunctionRef::Share(StepsEasing::Shared(runtime_base::EasingSteps::kMiddle));
    case kKeywordStepEnd:
      return TimingFunctionRef::Share(StepsEasing::Shared(runtime_base::EasingSteps::kEnd));
    default:
      return Ease();
  }
}

}  // namespace

TimingFunctionRef ConvertTimingFunction(const StyleValue& value, bool allow_middle_position) {
  switch (value.value_class()) {
    case StyleValueClass::kIdentifier:
      return FromKeyword(To<IdentifierStyleValue>(value).keyword(), allow_middle_position);
    case StyleValueClass::kCubicBezierTiming: {
      const auto& curve = To<CubicBezierTimingValue>(value);
      return TimingFunctionRef::Adopt(CubicBezierEasing::CreateExplicit(
          curve.point(0), curve.point(1), curve.point(2), curve.point(3)));
    }
    case StyleValueClass::kStepsTiming: {
      const auto& steps = To<StepsTimingValue>(value);
      uint32_t position = static_cast<uint32_t>(steps.position());
      if (position == runtime_base::EasingSteps::kMiddle && !allow_middle_position) return Ease();
      return TimingFunctionRef::Adopt(StepsEasing::Create(steps.steps(), position));
    }
    default:
      // The initial keyword, and anything that is not a timing value at all.
      return Ease();
  }
}

}  // namespace engine
