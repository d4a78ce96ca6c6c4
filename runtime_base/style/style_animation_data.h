// AnimationDataList and TransitionDataList: the per-animation and per-transition values of a
// computed style, one vector per longhand. Vectors may differ in length; readers take entry
// k modulo a vector's size, so shorter vectors repeat cyclically.
//
//   StyleGroupRef<AnimationDataList> animations = StyleGroupRef<AnimationDataList>::Create();
//   AnimationDataList::MutableAccess(&animations)->names.push_back("spin");
//
// A style without animations (or transitions) holds no record at all. Counted groups shared
// between styles like the other groups. Main thread only.

#ifndef RUNTIME_BASE_STYLE_STYLE_ANIMATION_DATA_H_
#define RUNTIME_BASE_STYLE_STYLE_ANIMATION_DATA_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "runtime_base/style/style_data_group.h"

namespace runtime_base {

// A timing function as the style keeps it.
struct StyleTimingFunction {
  enum Kind : uint32_t { kLinear = 0, kCubicBezier = 1, kSteps = 2 };
  enum Preset : uint32_t {
    kEase = 0,
    kEaseIn = 1,
    kEaseOut = 2,
    kEaseInOut = 3,
    kCustomCurve = 4,
  };
  enum StepPosition : uint32_t { kStepStart = 0, kStepMiddle = 1, kStepEnd = 2 };

  uint32_t kind = kCubicBezier;
  uint32_t preset = kEase;  // cubic curves
  int32_t steps = 1;        // steps
  uint32_t step_position = kStepEnd;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a custom curve's control points

  bool operator==(const StyleTimingFunction& other) const = default;
};

class AnimationDataList : public StyleDataGroup<AnimationDataList> {
 public:
  std::vector<double> delays;     // seconds
  std::vector<double> durations;  // seconds
  std::vector<StyleTimingFunction> timing_functions;
  std::vector<std::string> names;
  std::vector<double> iteration_counts;  // positive infinity: endless
  std::vector<uint8_t> directions;       // normal, reverse, alternate, alternate-reverse
  std::vector<uint8_t> fill_modes;       // none, forwards, backwards, both
  std::vector<uint8_t> play_states;      // 0 running, else paused
  bool operator==(const AnimationDataList& other) const = default;
};

struct TransitionProperty {
  enum Kind : uint32_t { kNone = 0, kPropertyId = 1, kCustomName = 2 };
  uint32_t kind = kPropertyId;
  int32_t property = 0;
  std::string name;
  bool operator==(const TransitionProperty& other) const = default;
};

class TransitionDataList : public StyleDataGroup<TransitionDataList> {
 public:
  std::vector<double> delays;
  std::vector<double> durations;
  std::vector<StyleTimingFunction> timing_functions;
  std::vector<TransitionProperty> properties;
  bool operator==(const TransitionDataList& other) const = default;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_ANIMATION_DATA_H_
