/*
 * Checks the initial entries of animation and transition records, and that a change to one list
 * makes two animation records unequal. Each record is created through a StyleGroupRef and then
 * filled by Construct, since a newly created one has empty lists.
 */
#include "runtime_base/style/style_animation_data.h"

#include "gtest/gtest.h"

namespace runtime_base {
namespace {

StyleGroupRef<AnimationStyleData> DefaultAnimations() {
  StyleGroupRef<AnimationStyleData> data = StyleGroupRef<AnimationStyleData>::Create();
  // The new group has a count of 1, so MutableAccess returns it without copying and Construct
  // fills it in place.
  AnimationStyleData::Construct(AnimationStyleData::MutableAccess(&data));
  return data;
}

TEST(AnimationStyleDataTest, DefaultsHoldOneInitialEntryPerList) {
  StyleGroupRef<AnimationStyleData> data = DefaultAnimations();
  EXPECT_EQ(data->names, std::vector<std::string>{"none"});
  EXPECT_EQ(data->iteration_counts, std::vector<double>{1});
  EXPECT_EQ(data->durations, std::vector<double>{0});
  EXPECT_EQ(data->timing_functions.size(), 1u);

  StyleGroupRef<TransitionStyleData> transitions = StyleGroupRef<TransitionStyleData>::Create();
  TransitionStyleData::Construct(TransitionStyleData::MutableAccess(&transitions));
  ASSERT_EQ(transitions->properties.size(), 1u);
  EXPECT_EQ(transitions->properties[0].kind, TransitionProperty::kPropertyId);
  EXPECT_EQ(transitions->properties[0].property, kTransitionAllProperties);
}

// Every list takes part in the comparison, the timing functions included: a style change of
// the easing alone must reach the running animations.
TEST(AnimationStyleDataTest, EveryListTakesPartInEquality) {
  // Each change touches one list. The second delay appends another 0: {0} and {0, 0} repeat to the
  // same values, yet count as different because the vectors are compared by length too.
  struct Case {
    const char* change;
    void (*apply)(AnimationStyleData*);
  } cases[] = {
      {"iteration count", [](AnimationStyleData* d) { d->iteration_counts[0] = 2; }},
      {"name", [](AnimationStyleData* d) { d->names[0] = "spin"; }},
      {"second delay", [](AnimationStyleData* d) { d->delays.push_back(0); }},
      {"direction", [](AnimationStyleData* d) { d->directions[0] = 1; }},
      {"timing function",
       [](AnimationStyleData* d) { d->timing_functions[0].kind = StyleTimingFunction::kLinear; }},
      {"timing function points",
       [](AnimationStyleData* d) {
         // Only the preset differs here; the kind and the four control point values stay as they
         // were.
         d->timing_functions[0].preset = StyleTimingFunction::kCustomCurve;
       }},
  };
  StyleGroupRef<AnimationStyleData> defaults = DefaultAnimations();
  EXPECT_TRUE(AnimationStyleData::Equals(*defaults, *DefaultAnimations()));
  for (const Case& c : cases) {
    // A fresh record for each case keeps earlier changes from hiding one that goes unnoticed.
    StyleGroupRef<AnimationStyleData> changed = DefaultAnimations();
    c.apply(AnimationStyleData::MutableAccess(&changed));
    EXPECT_FALSE(AnimationStyleData::Equals(*defaults, *changed)) << c.change;
    // The references hold different groups, so this comparison falls through to the contents as
    // well.
    EXPECT_FALSE(defaults == changed) << c.change;
  }
}

}  // namespace
}  // namespace runtime_base
