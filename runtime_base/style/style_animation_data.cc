/*
 * Gives animation and transition records their initial entries and compares animation records.
 * Both record types fill the shared timing lists first and then their own, so no list stays empty
 * and an index taken modulo a list's size is always defined.
 */
#include "runtime_base/style/style_animation_data.h"

namespace runtime_base {

void TimingLists::Construct() {
  delays = {0};
  durations = {0};
  timing_functions = {StyleTimingFunction()};
}

void TimingLists::Destroy() {
  // Swapping with a temporary frees the storage when the temporary dies; clear() would keep the
  // capacity.
  std::vector<double>().swap(delays);
  std::vector<double>().swap(durations);
  std::vector<StyleTimingFunction>().swap(timing_functions);
}

void AnimationStyleData::Construct(AnimationStyleData* data) {
  data->TimingLists::Construct();
  data->names = {kDefaultAnimationName};
  data->iteration_counts = {1};
  data->directions = {0};
  data->fill_modes = {0};
  data->play_states = {0};
}

bool AnimationStyleData::Equals(const AnimationStyleData& a, const AnimationStyleData& b) {
  return a.names == b.names && a.play_states == b.play_states &&
         a.iteration_counts == b.iteration_counts && a.directions == b.directions &&
         a.fill_modes == b.fill_modes && a.delays == b.delays && a.durations == b.durations &&
         a.timing_functions == b.timing_functions;
}

void TransitionStyleData::Construct(TransitionStyleData* data) {
  data->TimingLists::Construct();
  TransitionProperty all;
  all.kind = TransitionProperty::kPropertyId;
  all.property = kTransitionAllProperties;
  data->properties = {all};
}

}  // namespace runtime_base
