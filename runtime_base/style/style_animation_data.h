// AnimationStyleData and TransitionStyleData: the per-animation and per-transition values of a
// computed style, one vector per longhand; the delays, durations and timing functions both
// share form their TimingLists. Vectors may differ in length; readers take entry k modulo a
// vector's size, so shorter vectors repeat cyclically.
//
//   StyleGroupRef<AnimationStyleData> animations = StyleGroupRef<AnimationStyleData>::Create();
//   AnimationStyleData::Construct(AnimationStyleData::MutableAccess(&animations));  // defaults
//   AnimationStyleData::MutableAccess(&animations)->names = {"spin"};
//
// A style without animations (or transitions) holds no record at all; a record holds at least
// the initial entry of every list. Counted groups shared between styles like the other groups.
// Main thread only.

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

// The delays, durations and timing functions animations and transitions share.
struct TimingLists {
  std::vector<double> delays;     // seconds
  std::vector<double> durations;  // seconds
  std::vector<StyleTimingFunction> timing_functions;

  // One entry each: no delay, no duration, the default easing.
  void Construct();
  // Empties the lists and frees their storage.
  void Destroy();
  bool operator==(const TimingLists& other) const = default;
};

// The name of an animation entry that names none.
inline constexpr const char* kDefaultAnimationName = "none";

class AnimationStyleData : public StyleDataGroup<AnimationStyleData>, public TimingLists {
 public:
  std::vector<std::string> names;
  std::vector<double> iteration_counts;  // positive infinity: endless
  std::vector<uint8_t> directions;       // normal, reverse, alternate, alternate-reverse
  std::vector<uint8_t> fill_modes;       // none, forwards, backwards, both
  std::vector<uint8_t> play_states;      // 0 running, else paused

  // Every list set to its one initial entry.
  static void Construct(AnimationStyleData* data);
  // Equal lists, the timing functions included: a change of easing alone is a change.
  static bool Equals(const AnimationStyleData& a, const AnimationStyleData& b);
  bool operator==(const AnimationStyleData& other) const { return Equals(*this, other); }
};
using AnimationDataList = AnimationStyleData;

struct TransitionProperty {
  enum Kind : uint32_t { kNone = 0, kPropertyId = 1, kCustomName = 2 };
  uint32_t kind = kPropertyId;
  int32_t property = 0;
  std::string name;
  bool operator==(const TransitionProperty& other) const = default;
};

using TransitionPropertyVector = std::vector<TransitionProperty>;

// The all-properties shorthand, the initial transition property.
inline constexpr int32_t kTransitionAllProperties = 41;

class TransitionStyleData : public StyleDataGroup<TransitionStyleData>, public TimingLists {
 public:
  TransitionPropertyVector properties;

  // The timing lists' initial entries and one property entry: every property.
  static void Construct(TransitionStyleData* data);
  bool operator==(const TransitionStyleData& other) const {
    return static_cast<const TimingLists&>(*this) == other && properties == other.properties;
  }
};
using TransitionDataList = TransitionStyleData;

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_ANIMATION_DATA_H_
