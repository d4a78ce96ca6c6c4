/*
 * Checks how a keyframe model fills offsets, groups keyframes per property, schedules neighbouring
 * pairs and reports changed samples, and how a style keyframe takes, refuses and removes values.
 * The helpers turn a list of offsets into opacity keyframes and a model, then read offsets back so
 * that whole lists can be compared. Groups and schedule are built on first use, so the tests go
 * through GroupFor or Sample before they read has_synthetic_keyframes() or the schedule's entries.
 */
#include "engine/animation/effects/keyframe_model.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// As an offset this marks a keyframe whose offset was not given; as a fraction it is an unresolved
// one.
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// `text` must be non-null and end in a NUL, since its length is measured here.
RefString TextString(const char* text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text, std::char_traits<char>::length(text));
  return out;
}

// A style keyframe at `offset` with opacity `value` (none for null).
base::RefPtr<Keyframe> Opacity(double offset, const char* value = "0.5") {
  auto keyframe = base::MakeRefCounted<StyleKeyframe>();
  keyframe->set_offset(offset);
  if (value != nullptr) {
    keyframe->SetStyleValueText(kPropertyOpacity, TextString(value), StyleParserContext::Default());
  }
  return keyframe;
}

std::vector<double> OffsetsOf(const KeyframeVector& keyframes) {
  std::vector<double> offsets;
  for (const auto& keyframe : keyframes) offsets.push_back(keyframe->offset());
  return offsets;
}

// The model must animate opacity, because GroupFor gives null for a property without a group.
// Asking for the group also builds the groups.
std::vector<double> GroupOffsets(KeyframeModel* model) {
  std::vector<double> offsets;
  for (const auto& keyframe : *model->GroupFor(AnimatedPropertyKey::ForProperty(kPropertyOpacity))) {
    offsets.push_back(keyframe->offset());
  }
  return offsets;
}

// All keyframes carry the same opacity, so the offsets alone decide what the model does with them.
KeyframeModel* ModelOf(std::vector<double> offsets) {
  KeyframeVector keyframes;
  for (double offset : offsets) keyframes.push_back(Opacity(offset));
  return KeyframeModel::Create(std::move(keyframes), TimingFunctionRef());
}

TEST(KeyframeModelTest, NormalisationFillsMissingOffsets) {
  // In the first row the last offset becomes 1, the first 0, and the second lands halfway between
  // 0 and 0.8, at 0.4. A lone keyframe counts as the last one and gets 1, not 0. In the third row
  // two gaps share the span of 0.6 in three steps of 0.2.
  struct Case {
    std::vector<double> given;
    std::vector<double> normalised;
  } cases[] = {
      {{kNotANumber, kNotANumber, 0.8, kNotANumber}, {0, 0.4, 0.8, 1}},
      {{kNotANumber}, {1}},
      {{0.2, kNotANumber, kNotANumber, 0.8}, {0.2, 0.4, 0.6, 0.8}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    KeyframeVector keyframes;
    for (double offset : c.given) keyframes.push_back(Opacity(offset));
    std::vector<double> offsets = OffsetsOf(KeyframeModel::NormalizedKeyframes(keyframes));
    ASSERT_EQ(offsets.size(), c.normalised.size());
    // Evenly spaced offsets are computed in floating point, so they are compared with a tolerance.
    for (size_t i = 0; i < offsets.size(); ++i) EXPECT_NEAR(offsets[i], c.normalised[i], 1e-12);
    // The model works on clones: the given keyframes keep their offsets.
    for (size_t i = 0; i < c.given.size(); ++i) {
      // Only NaN-ness is compared, as NaN is unequal even to itself and a plain equality check
      // would fail.
      EXPECT_EQ(std::isnan(keyframes[i]->offset()), std::isnan(c.given[i]));
    }
  }
}

TEST(KeyframeModelTest, GroupsGetNeutralEndsAndLoseRedundantMiddles) {
  // The lone keyframe is normalised to 1, so the group lacks a start and gains a neutral keyframe
  // at 0.
  KeyframeModel* single = ModelOf({kNotANumber});
  EXPECT_EQ(GroupOffsets(single), (std::vector<double>{0, 1}));
  EXPECT_TRUE(single->has_synthetic_keyframes());
  const auto& group = *single->GroupFor(AnimatedPropertyKey::ForProperty(kPropertyOpacity));
  EXPECT_TRUE(group[0]->IsNeutral());
  EXPECT_EQ(group[0]->composite(), kCompositeAdd);
  EXPECT_FALSE(group[1]->IsNeutral());

  // Of the three keyframes at 0.5 only the middle one goes: the first ends the interval before the
  // jump and the last starts the one after it.
  KeyframeModel* repeated = ModelOf({0, 0.5, 0.5, 0.5, 1});
  EXPECT_EQ(GroupOffsets(repeated), (std::vector<double>{0, 0.5, 0.5, 1}));
  EXPECT_FALSE(repeated->has_synthetic_keyframes());
  EXPECT_TRUE(repeated->Animates(AnimatedPropertyKey::ForProperty(kPropertyOpacity)));
  EXPECT_FALSE(repeated->Animates(AnimatedPropertyKey::ForProperty(kPropertyLeft)));
  EXPECT_FALSE(repeated->AffectsTransformValues());
}

// Each neighbouring pair is scheduled over its interval (the first from -infinity, the last to
// +infinity); a pair of equal offsets applies nowhere and is skipped.
TEST(KeyframeModelTest, SchedulesNeighbouringPairs) {
  // In the first row the group is 0, 0.5, 0.5, 1, and its pair 0.5 to 0.5 covers nothing, which
  // leaves two entries. In the second row the equal pair is the first one, so it reaches back to
  // -infinity and is kept.
  struct Case {
    std::vector<double> offsets;
    std::vector<std::pair<double, double>> intervals;
  } cases[] = {
      {{0, 0.5, 0.5, 0.5, 1}, {{-kInf, 0.5}, {0.5, kInf}}},
      {{0, 0, 1}, {{-kInf, 0}, {0, kInf}}},
      {{0, 1}, {{-kInf, kInf}}},
  };
  for (const Case& c : cases) {
    KeyframeModel* model = ModelOf(c.offsets);
    std::vector<const ScheduledInterpolation*> active;
    // Sampled only to get the schedule filled; the entries checked below do not depend on the
    // fraction.
    model->Sample(0, 0.25, 1, &active);
    const auto& entries = model->schedule().entries();
    ASSERT_EQ(entries.size(), c.intervals.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].apply_from, c.intervals[i].first);
      EXPECT_EQ(entries[i].apply_to, c.intervals[i].second);
    }
  }
  // 0, 0, 1: the first pair runs keyframe 0 to itself.
  KeyframeModel* model = ModelOf({0, 0, 1});
  std::vector<const ScheduledInterpolation*> active;
  // -0.5 lies before 0, so the interval from -infinity to 0 is the only one that applies.
  model->Sample(0, -0.5, 1, &active);
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(active[0]->from, active[0]->to);
}

TEST(KeyframeModelTest, ARepeatedSampleReportsNoChange) {
  KeyframeModel* model = ModelOf({0, 1});
  std::vector<const ScheduledInterpolation*> active;
  EXPECT_TRUE(model->Sample(0, 0.5, 2, &active));
  EXPECT_EQ(active.size(), 1u);
  // Cleared so that the size checked next counts only what the second call collects.
  active.clear();
  EXPECT_FALSE(model->Sample(0, 0.5, 2, &active));
  EXPECT_EQ(active.size(), 1u);  // still collected
  // The fraction and duration stay the same here; the new iteration alone makes the sample a
  // changed one.
  EXPECT_TRUE(model->Sample(1, 0.5, 2, &active));
  EXPECT_TRUE(model->Sample(1, kNotANumber, 2, &active));
  EXPECT_TRUE(model->Sample(1, kNotANumber, 2, &active));  // NaN never equals
}

TEST(StyleKeyframeTest, RefusedPropertiesRemovalAndCustomProperties) {
  auto keyframe = base::MakeRefCounted<StyleKeyframe>();
  const StyleParserContext* context = StyleParserContext::Default();
  for (int32_t id : {3, 9, 14, 42, 128, 303}) {
    // A refused property reports parsed without changed, which sets it apart from text that fails
    // to parse, and it stores nothing.
    KeyframeValueResult result = keyframe->SetStyleValueText(id, TextString("x"), context);
    EXPECT_TRUE(result.parsed);
    EXPECT_FALSE(result.changed);
  }
  EXPECT_EQ(keyframe->style_values().count(), 0u);
  // Removing a property the keyframe does not hold succeeds without a change; the same call at the
  // end of the test does report one, because opacity is set by then.
  KeyframeValueResult absent = keyframe->SetStyleValueText(kPropertyOpacity, RefString(), context);
  EXPECT_TRUE(absent.parsed);
  EXPECT_FALSE(absent.changed);
  EXPECT_TRUE(keyframe->SetStyleValueText(kPropertyOpacity, TextString("0.3"), context).changed);
  // Text that fails to parse leaves the earlier 0.3 in place, so opacity is still among the keys
  // below.
  EXPECT_FALSE(keyframe->SetStyleValueText(kPropertyOpacity, TextString("bogus"), context).parsed);
  EXPECT_TRUE(
      keyframe->SetCustomPropertyText(InternedString("--size"), TextString("4px"), context, nullptr)
          .parsed);

  AnimatedPropertyKeySet keys;
  keyframe->Properties(&keys);
  EXPECT_EQ(keys.size(), 2u);
  EXPECT_TRUE(keys.Contains(AnimatedPropertyKey::ForProperty(kPropertyOpacity)));
  EXPECT_TRUE(keys.Contains(AnimatedPropertyKey::ForCustomProperty(InternedString("--size"))));
  // A custom property is keyed by its name, not by the general id that custom properties share.
  EXPECT_FALSE(keys.Contains(AnimatedPropertyKey::ForProperty(kPropertyVariable)));

  base::RefPtr<Keyframe> clone = keyframe->Clone();
  base::RefPtr<PropertyKeyframe> size = clone->CreatePropertyKeyframe(
      AnimatedPropertyKey::ForCustomProperty(InternedString("--size")));
  EXPECT_FALSE(size->IsNeutral());
  EXPECT_EQ(size->MakeNeutral(1, TimingFunctionRef())->composite(), kCompositeAdd);
  EXPECT_TRUE(keyframe->SetStyleValueText(kPropertyOpacity, RefString(), context).changed);
}

}  // namespace
}  // namespace engine
