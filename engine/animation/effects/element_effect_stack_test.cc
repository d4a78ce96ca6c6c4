/*
 * Hands hand-made interpolations, samples and effects to the ElementEffectStack functions and
 * checks which objects end up in the stacks, and in what order. The collecting tests pass one map
 * to several calls, so a later call sees what an earlier one left there. The removal test sorts
 * its samples first, then drops the covered ones and reads back both the list and what each owner
 * was told to forget. The last test goes through real keyframes, timing and detached effects
 * instead.
 */
#include "engine/animation/effects/element_effect_stack.h"

#include <vector>

#include "engine/animation/effects/detached_effect.h"
#include "engine/animation/effects/keyframe_model.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

const AnimatedPropertyKey kWidth = AnimatedPropertyKey::ForProperty(kPropertyWidth);
const AnimatedPropertyKey kHeight = AnimatedPropertyKey::ForProperty(kPropertyHeight);

// Offset 0 and the empty easing are placeholders: the pairs made from these keyframes get their
// fraction set directly and never pass through a schedule.
base::RefPtr<PropertyKeyframe> Pixels(double value, int32_t composite) {
  return StylePropertyKeyframe::Create(
      0, TimingFunctionRef(), StyleValuePool::Instance().CreateNumeric(value, kUnitPixels),
      composite);
}

// A keyframe-pair interpolation at 0.5 that replaces, or adds to the underlying value.
base::RefPtr<Interpolation> PairOf(const AnimatedPropertyKey& key, bool additive) {
  // Both ends of the pair get the same composite mode, so a pair adds or replaces as a whole;
  // pairs with mixed ends are not exercised here.
  int32_t composite = additive ? kCompositeAdd : kCompositeReplace;
  auto interpolation = KeyframePairInterpolation::Create(key, Pixels(1, composite),
                                                         Pixels(2, composite));
  interpolation->SetFraction(0.5);
  return interpolation;
}

// The result refers to the map's own bucket, so collecting into the same map again can change what
// it shows.
const InterpolationVector& StackOf(const InterpolationStackMap& map,
                                   const AnimatedPropertyKey& key) {
  auto* bucket = map.Find(key);
  EXPECT_NE(bucket, nullptr);
  return bucket->value;
}

// Sets the process-wide switch for one scope. The destructor puts the earlier value back even when
// a test returns early, so that tests running later do not inherit the setting.
class StackingSwitch {
 public:
  // The old value is read in the initializer list, before the body overwrites it.
  explicit StackingSwitch(bool on) : saved_(ElementEffectStack::StackingEnabled()) {
    ElementEffectStack::SetStackingEnabled(on);
  }
  ~StackingSwitch() { ElementEffectStack::SetStackingEnabled(saved_); }

 private:
  bool saved_;
};

TEST(ElementEffectStackTest, ReplacingTakesTheFirstSlotAndAdditiveIsAppended) {
  base::RefPtr<Interpolation> first = PairOf(kWidth, false);
  base::RefPtr<Interpolation> added = PairOf(kWidth, true);
  base::RefPtr<Interpolation> replacing = PairOf(kWidth, false);
  base::RefPtr<Interpolation> height = PairOf(kHeight, true);
  InterpolationStackMap map;
  ElementEffectStack::CollectActiveInterpolations({first, added, height}, nullptr, &map);
  EXPECT_EQ(StackOf(map, kWidth), (InterpolationVector{first, added}));
  // A first additive interpolation of a property still takes the first slot.
  EXPECT_EQ(StackOf(map, kHeight), (InterpolationVector{height}));

  // The map still holds {first, added} for the width. The new replacing interpolation takes over
  // slot 0, and the additive one already stacked behind it stays.
  ElementEffectStack::CollectActiveInterpolations({replacing}, nullptr, &map);
  EXPECT_EQ(StackOf(map, kWidth), (InterpolationVector{replacing, added}));

  // A key the filter turns down gets no bucket at all, so the width is missing from the map and
  // its size is 1.
  PropertyFilter only_height = [](const AnimatedPropertyKey& key) { return key == kHeight; };
  InterpolationStackMap filtered;
  ElementEffectStack::CollectActiveInterpolations({first, height}, &only_height, &filtered);
  EXPECT_EQ(filtered.size(), 1u);
}

TEST(ElementEffectStackTest, WithoutStackingOnlyTheLaterAdditiveRemains) {
  StackingSwitch off(false);
  base::RefPtr<Interpolation> a = PairOf(kWidth, true);
  base::RefPtr<Interpolation> b = PairOf(kWidth, true);
  InterpolationStackMap map;
  ElementEffectStack::CollectActiveInterpolations({a, b}, nullptr, &map);
  // With stacking off an additive interpolation goes to the first slot like a replacing one, so
  // `b` ousts `a`.
  EXPECT_EQ(StackOf(map, kWidth), (InterpolationVector{b}));
  // Attribute-like keys stack whatever the switch says.
  AnimatedPropertyKey presentation = AnimatedPropertyKey::ForPresentationAttribute(kPropertyWidth);
  // The presentation attribute has a key of its own although it names the same property, so its
  // stack starts empty and does not contain `b`.
  base::RefPtr<Interpolation> c = PairOf(presentation, true);
  base::RefPtr<Interpolation> d = PairOf(presentation, true);
  ElementEffectStack::CollectActiveInterpolations({c, d}, nullptr, &map);
  EXPECT_EQ(StackOf(map, presentation), (InterpolationVector{c, d}));
}

// Stores bare pointers without taking references; the test's own references keep the samples alive
// until the pointers are compared.
class RecordingSampleOwner final : public EffectSampleOwner {
 public:
  explicit RecordingSampleOwner(bool protects = false) : protects_(protects) {}
  bool ProtectsSample() const override { return protects_; }
  void ForgetSample(EffectSample* sample) override { forgotten.push_back(sample); }
  std::vector<EffectSample*> forgotten;

 private:
  bool protects_;
};

TEST(ElementEffectStackTest, FullyCoveredSamplesLeaveAndTheirEffectsForgetThem) {
  RecordingSampleOwner low, middle, protected_owner(true), high;
  auto covered = base::MakeRefCounted<EffectSample>(&low, 1);
  covered->interpolations() = {PairOf(kWidth, false)};
  auto partly = base::MakeRefCounted<EffectSample>(&middle, 2);
  partly->interpolations() = {PairOf(kWidth, false), PairOf(kHeight, false)};
  auto kept = base::MakeRefCounted<EffectSample>(&protected_owner, 3);
  kept->interpolations() = {PairOf(kWidth, false)};
  auto top = base::MakeRefCounted<EffectSample>(&high, 4);
  base::RefPtr<Interpolation> additive_height = PairOf(kHeight, true);
  top->interpolations() = {PairOf(kWidth, false), additive_height};

  // Listed out of order on purpose: sorting by sequence number gives covered (1), partly (2), kept
  // (3), top (4).
  EffectSampleVector samples = {top, covered, kept, partly};
  ElementEffectStack::SortSamples(samples);
  // The replacing width of `top` covers the width of the three samples below it. `covered` has
  // nothing else and leaves, `partly` is left with its height, and `kept` keeps its width because
  // its owner protects it.
  ElementEffectStack::DropCoveredSamples(samples);
  // The additive height of the top sample does not cover the middle sample's height.
  EXPECT_EQ(samples, (EffectSampleVector{partly, kept, top}));
  EXPECT_EQ(partly->interpolations().size(), 1u);
  EXPECT_EQ(partly->interpolations()[0]->key(), kHeight);
  EXPECT_EQ(kept->interpolations().size(), 1u);
  EXPECT_EQ(low.forgotten, std::vector<EffectSample*>{covered.get()});
  EXPECT_TRUE(middle.forgotten.empty());
}

TEST(ElementEffectStackTest, CustomPropertiesAreNoticed) {
  auto sample = base::MakeRefCounted<EffectSample>(nullptr, 1);
  sample->interpolations() = {PairOf(kWidth, false)};
  EXPECT_FALSE(ElementEffectStack::AffectsCustomProperties({sample}));
  // The sample still holds its width; a single custom property among other keys is enough to turn
  // the answer.
  sample->interpolations().push_back(
      PairOf(AnimatedPropertyKey::ForCustomProperty(InternedString("--x")), false));
  EXPECT_TRUE(ElementEffectStack::AffectsCustomProperties({sample}));
}

TEST(ElementEffectStackTest, InertEffectsSampleAtTheirInheritedTimeEvenWhenPaused) {
  auto keyframe_at = [](double offset, double pixels) {
    auto keyframe = base::MakeRefCounted<StyleKeyframe>();
    keyframe->set_offset(offset);
    keyframe->SetStyleValueText(kPropertyWidth, StyleText(std::to_string(pixels) + "px"),
                                StyleParserContext::Default());
    return keyframe;
  };
  KeyframeModel* model =
      KeyframeModel::Create({keyframe_at(0, 0), keyframe_at(1, 100)}, TimingFunctionRef());
  AnimationTiming timing = AnimationTiming::DefaultRecord();
  // Without a fill the effect yields nothing once its time is past the end, which the third case
  // relies on.
  timing.iteration_duration = 2;
  timing.fill_mode = FillMode::kNone;
  struct Case {
    double time;
    bool paused;
    size_t interpolations;
    double fraction;
  } cases[] = {{0.5, true, 1, 0.25}, {1.5, false, 1, 0.75}, {3, false, 0, 0}};
  // With an iteration duration of 2, time 0.5 gives fraction 0.25 and 1.5 gives 0.75, while 3 is
  // past the end and gives no interpolation. The first case is paused and must still sample at its
  // given time.
  for (const Case& c : cases) {
    DetachedEffect* effect = DetachedEffect::Create(model, timing, c.paused, c.time);
    InterpolationVector out;
    effect->Sample(&out);

    ASSERT_EQ(out.size(), c.interpolations) << c.time;
    if (out.empty()) continue;
    EXPECT_EQ(static_cast<KeyframePairInterpolation&>(*out[0]).fraction(), c.fraction);
    InterpolationStackMap map;
    // Takes the effect itself, not the list sampled above; the model animates only the width,
    // hence one stack.
    ElementEffectStack::CollectFromInertEffects({effect}, nullptr, &map);
    EXPECT_EQ(map.size(), 1u);
  }
}

}  // namespace
}  // namespace engine
