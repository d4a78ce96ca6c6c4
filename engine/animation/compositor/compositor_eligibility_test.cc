/*
 * Checks the eligibility tests, the timing conversion and the curve building on small models whose
 * keyframes carry ready-made snapshots. The fixture's ScopedCompositor supplies the layout answers
 * and the animation listing, and a test changes its fields to describe the element at hand. Most
 * checks are tables of cases in which one input differs from a case that is accepted, so a failure
 * points to a single rule. Where a test changes shared state between steps, the order of the steps
 * matters.
 */
#include "engine/animation/compositor/compositor_eligibility.h"

#include <cmath>
#include <limits>

#include "engine/animation/compositor/test/compositor_test_support.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/test/test_strings.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

using compositor_test::CommitTimeline;
using compositor_test::CompositedEffect;
using compositor_test::Number;
using compositor_test::Operations;
using compositor_test::ScopedCompositor;
using compositor_test::SnapshotKeyframe;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Turns about the z axis, the axis being (0, 0, 1).
runtime_base::TransformOperationList Rotation(double degrees) {
  return {runtime_base::TransformOperation::Rotate(runtime_base::TransformOperationKind::kRotate, 0,
                                                   0, 1, degrees)};
}

// Any id other than opacity gets a rotation, even scale or an id the compositor does not run. That
// is enough because the tests look at the kind and the operations, not at whether they suit the
// property. At 0.5 the rotation is 45 degrees.
SnapshotRef SnapshotFor(int32_t id, double at) {
  if (id == kPropertyOpacity) return Number(at);
  return Operations(Rotation(at * 90));
}

// Two keyframes (0 and 1) stating each property of `ids` with a compositor snapshot.
KeyframeModel* ModelOf(std::initializer_list<int32_t> ids) {
  // An empty `ids` still makes two keyframes, but they state no property, which leads to the
  // refusal of a model without keys.
  KeyframeVector keyframes;
  for (double offset : {0.0, 1.0}) {
    auto keyframe = base::MakeRefCounted<SnapshotKeyframe>();
    keyframe->set_offset(offset);
    for (int32_t id : ids) keyframe->Set(id, SnapshotFor(id, offset));
    keyframes.push_back(keyframe);
  }
  return KeyframeModel::Create(std::move(keyframes), TimingFunctionRef());
}

// Everything but the duration keeps its default, so a test sets only the fields it is about.
AnimationTiming TimingOf(double duration) {
  AnimationTiming timing = AnimationTiming::DefaultRecord();
  timing.iteration_duration = duration;
  return timing;
}

class CompositorEligibilityTest : public DomTest {
 protected:
  // Animations made later count as newer, so the order of calls decides which one may block
  // another while paused.
  Animation* AnimationOn(Element* target, KeyframeModel* model) {
    auto* effect = MakeGarbageCollected<CompositedEffect>(TimingOf(1), target, model);
    return Animation::CreateOnTimeline(effect, timeline_);
  }
  CommitTimeline* timeline_ = MakeGarbageCollected<CommitTimeline>();
  // Starts without a compositor thread. CheckCanStartOnCompositor does not ask about the thread,
  // so only the target test has to switch it on.
  ScopedCompositor compositor_{false};
};

TEST_F(CompositorEligibilityTest, AcceleratesSevenPropertiesAndFourTransformKeys) {
  // The ids are plain numbers, so this fails if the constants behind the property table take other
  // values.
  for (int32_t id : {43, 134, 217, 252, 255, 299, 304}) {
    EXPECT_TRUE(IsAcceleratableProperty(id)) << id;
  }
  // The list includes 2, the id custom properties are tested under, which must stay outside the
  // table.
  for (int32_t id : {0, 2, 42, 216, 300}) EXPECT_FALSE(IsAcceleratableProperty(id)) << id;
  EXPECT_TRUE(IsTransformRelatedKey(AnimatedPropertyKey::ForProperty(kPropertyTranslate)));
  EXPECT_FALSE(IsTransformRelatedKey(AnimatedPropertyKey::ForProperty(kPropertyOpacity)));
  // A presentation attribute of the same id is not a style property key.
  EXPECT_FALSE(
      IsTransformRelatedKey(AnimatedPropertyKey::ForPresentationAttribute(kPropertyTransform)));
}

TEST_F(CompositorEligibilityTest, ModelTestRefusesWhatTheCompositorCannotRun) {
  Element* element = NewElement("div");
  struct Case {
    const char* name;
    std::initializer_list<int32_t> ids;
    bool expected;
  };
  // The row with 42 has snapshots for both properties, so its refusal comes from the property and
  // not from a missing snapshot.
  const Case cases[] = {
      {"opacity", {kPropertyOpacity}, true},
      {"transform with opacity", {kPropertyTransform, kPropertyOpacity}, true},
      {"two transform keys", {kPropertyTransform, kPropertyRotate}, false},
      {"rotate and scale", {kPropertyRotate, kPropertyScale}, false},
      {"a property the compositor does not run", {kPropertyOpacity, 42}, false},
      {"no properties", {}, false},
  };
  for (const Case& c : cases) {
    // The null animation leaves other animations out of the question, and the timing of 1 second
    // converts, so the keys alone decide.
    EXPECT_EQ(CheckCanStartOnCompositor(TimingOf(1), *element, nullptr, *ModelOf(c.ids), 1),
              c.expected)
        << c.name;
  }
}

TEST_F(CompositorEligibilityTest, KeyframesNeedASnapshotAndReplaceOrNeutralAdd) {
  Element* element = NewElement("div");
  struct Case {
    const char* name;
    int32_t composite;
    bool neutral;
    bool snapshot;
    bool expected;
  };
  const Case cases[] = {
      {"replace with a snapshot", kCompositeReplace, false, true, true},
      {"add with a value", kCompositeAdd, false, true, false},
      {"neutral add with a snapshot", kCompositeAdd, true, true, true},
      {"neutral add without a snapshot", kCompositeAdd, true, false, false},
      {"replace without a snapshot", kCompositeReplace, false, false, false},
  };
  for (const Case& c : cases) {
    KeyframeVector keyframes;
    for (double offset : {0.0, 1.0}) {
      auto keyframe = base::MakeRefCounted<SnapshotKeyframe>();
      keyframe->set_offset(offset);
      // Only the keyframe at 0 takes the values of the case. The one at 1 stays a plain replace
      // with a snapshot, so a refusal can come only from the first.
      keyframe->set_composite(offset == 0 ? c.composite : kCompositeReplace);
      keyframe->set_neutral(offset == 0 && c.neutral);
      // An empty SnapshotRef still states the property, so the key exists and the refusal comes
      // from the missing snapshot rather than from an empty model.
      keyframe->Set(kPropertyOpacity, offset == 0 && !c.snapshot ? SnapshotRef() : Number(offset));
      keyframes.push_back(keyframe);
    }
    KeyframeModel* model = KeyframeModel::Create(std::move(keyframes), TimingFunctionRef());
    EXPECT_EQ(CheckCanStartOnCompositor(TimingOf(1), *element, nullptr, *model, 1), c.expected)
        << c.name;
  }
}

TEST_F(CompositorEligibilityTest, TransformSnapshotsSizedByTheBoxOrLayoutWithoutTransformsRefuse) {
  Element* element = NewElement("div");
  KeyframeModel* boxed = [] {
    KeyframeVector keyframes;
    for (double offset : {0.0, 1.0}) {
      auto keyframe = base::MakeRefCounted<SnapshotKeyframe>();
      keyframe->set_offset(offset);
      // Moves from 0 to 50 percent. A percentage depends on the size of the box, which the
      // snapshot alone does not give.
      keyframe->Set(kPropertyTransform, Operations({runtime_base::TransformOperation::Translate(
                                            runtime_base::TransformOperationKind::kTranslate,
                                            runtime_base::Length::Percent(50 * offset),
                                            runtime_base::Length::Fixed(0), 0)}));
      keyframes.push_back(keyframe);
    }
    return KeyframeModel::Create(std::move(keyframes), TimingFunctionRef());
  }();
  EXPECT_FALSE(CheckCanStartOnCompositor(TimingOf(1), *element, nullptr, *boxed, 1));

  KeyframeModel* rotation = ModelOf({kPropertyTransform});
  // Accepted while the element has no layout object, since the transform test applies only to
  // elements that have one.
  EXPECT_TRUE(CheckCanStartOnCompositor(TimingOf(1), *element, nullptr, *rotation, 1));
  compositor_.layout.elements.push_back(element);
  compositor_.layout.takes_transforms = false;
  EXPECT_FALSE(CheckCanStartOnCompositor(TimingOf(1), *element, nullptr, *rotation, 1));
  // The same element still takes opacity, because TakesTransforms is asked only for
  // transform-related keys.
  EXPECT_TRUE(
      CheckCanStartOnCompositor(TimingOf(1), *element, nullptr, *ModelOf({kPropertyOpacity}), 1));
}

TEST_F(CompositorEligibilityTest, ConvertsTimingOrRefusesIt) {
  struct Case {
    const char* name;
    double end_delay;
    double duration;
    double count;
    bool expected;
    double iterations;
  };
  // In the refused rows the last number is not compared; it only fills the field.
  const Case cases[] = {
      {"plain", 0, 2, 3, true, 3},
      {"end delay -0 is 0", -0.0, 2, 1, true, 1},
      {"end delay NaN", kNaN, 2, 1, false, 0},
      {"end delay 1", 1, 2, 1, false, 0},
      {"duration NaN", 0, kNaN, 1, false, 0},
      {"duration 0", 0, 0, 1, false, 0},
      {"no iterations", 0, 2, 0, false, 0},
      {"endless", 0, 2, kInf, true, kCompositorEndlessIterations},
  };
  for (const Case& c : cases) {
    AnimationTiming timing = TimingOf(c.duration);
    timing.end_delay = c.end_delay;
    timing.iteration_count = c.count;
    CompositorTiming out;
    ASSERT_EQ(ConvertTimingForCompositor(timing, 0, &out, 1), c.expected) << c.name;
    if (c.expected) {
      EXPECT_EQ(out.iterations, c.iterations) << c.name;
    }
  }

  // The offset moves by the start delay at the rate; fill auto is none; the rates multiply.
  AnimationTiming timing = TimingOf(4);
  // The delay of 1 second at the caller's rate of 2 takes 0.5 off the offset, giving 4.5. The
  // timing's own rate of 3 does not enter there, but it does enter the final rate, 2 * 3 = 6.
  timing.start_delay = 1;
  timing.playback_rate = 3;
  timing.direction = PlaybackDirection::kAlternate;
  timing.iteration_start = 0.5;
  CompositorTiming out;
  ASSERT_TRUE(ConvertTimingForCompositor(timing, 5, &out, 2));
  EXPECT_EQ(out.time_offset, 5 - 0.5);
  EXPECT_EQ(out.playback_rate, 6);
  EXPECT_EQ(out.fill_mode, FillMode::kNone);
  EXPECT_EQ(out.direction, PlaybackDirection::kAlternate);
  EXPECT_EQ(out.iteration_start, 0.5);
  EXPECT_EQ(out.iteration_duration, 4);
}

TEST_F(CompositorEligibilityTest, NewerPausedAnimationsOfTheSameGroupBlockOlderOnesDoNot) {
  Element* element = NewElement("div");
  compositor_.listing.owner = element;
  BindingErrorState errors;

  // The order of creation is part of the test: `older` comes before `subject`, and `newer` after
  // it.
  Animation* older = AnimationOn(element, ModelOf({kPropertyRotate}));
  Animation* subject = AnimationOn(element, ModelOf({kPropertyTransform}));
  Animation* newer = AnimationOn(element, ModelOf({kPropertyScale}));
  Animation* other_group = AnimationOn(element, ModelOf({kPropertyOpacity}));
  KeyframeModel& model = *subject->effect()->EffectKeyframeModel();
  for (Animation* animation : {older, newer, other_group}) animation->Pause(&errors);
  timeline_->set.Update(nullptr, false);  // the pauses take effect
  // Guards the table below: if the pause were still pending, `newer` would block for another
  // reason than the one being tested.
  ASSERT_EQ(newer->play_state(), AnimationPlayState::kPaused);

  struct Case {
    const char* name;
    Animation* listed;
    bool play;
    bool expected;
  };
  // The rows share the animations, and Play is not undone. The paused row of `older` therefore has
  // to come before its playing row.
  const Case cases[] = {
      {"older paused", older, false, false},
      {"newer paused", newer, false, true},
      {"older playing", older, true, true},
      {"other group playing", other_group, true, false},
  };
  for (const Case& c : cases) {
    if (c.play) c.listed->Play(&errors);
    // The subject is listed too, which shows that it does not block itself.
    compositor_.listing.list = {subject, c.listed};
    EXPECT_EQ(HasIncompatibleAnimations(*element, *subject, model), c.expected) << c.name;
    EXPECT_EQ(CheckCanStartOnCompositor(TimingOf(1), *element, subject, model, 1), !c.expected)
        << c.name;
  }
  // An idle animation never blocks, however new.
  newer->Cancel();
  compositor_.listing.list = {newer};
  EXPECT_FALSE(HasIncompatibleAnimations(*element, *subject, model));
  EXPECT_FALSE(errors.HadError());
}

TEST_F(CompositorEligibilityTest, BuildsOneCurvePerPropertyWithTheLastKeyframeLinear) {
  KeyframeVector keyframes;
  const double offsets[] = {0, 0.25, 1};
  for (double offset : offsets) {
    auto keyframe = base::MakeRefCounted<SnapshotKeyframe>();
    keyframe->set_offset(offset);
    // All three keyframes get the same easing, so a linear last keyframe can only come from the
    // curve building.
    keyframe->SetEasing(TimingFunctionRef::Adopt(CubicBezierEasing::CreateExplicit(0.1, 0, 1, 1)));
    keyframe->Set(kPropertyOpacity, Number(offset / 2));
    keyframe->Set(kPropertyRotate, Operations(Rotation(offset * 90)));
    keyframes.push_back(keyframe);
  }
  KeyframeModel* model = KeyframeModel::Create(std::move(keyframes), TimingFunctionRef());
  AnimationTiming timing = TimingOf(2);
  timing.iteration_count = 2;

  std::vector<std::unique_ptr<CompositorKeyframeModel>> out;
  // There is no start delay, so the offset of 0.25 should arrive unchanged.
  CreateCompositorKeyframeModels(timing, 7, 12.5, 0.25, *model, &out, 1);
  ASSERT_EQ(out.size(), 2u);
  // The models come in the order of the property table, so each is recognised by its target and
  // not by its index.
  for (const auto& made : out) {
    EXPECT_EQ(made->group(), 7u);
    EXPECT_NE(made->id(), 0);
    EXPECT_EQ(made->start_time, 12.5);
    EXPECT_EQ(made->time_offset, 0.25);
    EXPECT_EQ(made->iterations, 2);
    // The scaled duration is that of one iteration, 2 seconds, not the 4 seconds that both
    // iterations take.
    EXPECT_EQ(made->curve().scaled_duration(), 2);
    if (made->target() == kCompositorTargetOpacity) {
      const auto& curve = static_cast<const CompositorFloatCurve&>(made->curve());
      ASSERT_EQ(curve.keyframes().size(), 3u);
      EXPECT_EQ(curve.keyframes()[1].time, 0.25);
      // The opacity at offset 0.25 was set to half the offset, 0.125, while the time above stays
      // the offset itself.
      EXPECT_FLOAT_EQ(curve.keyframes()[1].value, 0.125f);
      EXPECT_EQ(curve.keyframes()[0].easing->kind(), TimingFunction::kCubicBezier);
      EXPECT_EQ(curve.keyframes()[2].easing->kind(), TimingFunction::kLinear);
    } else {
      ASSERT_EQ(made->target(), kCompositorTargetTransform);
      const auto& curve = static_cast<const CompositorTransformCurve&>(made->curve());
      ASSERT_EQ(curve.keyframes().size(), 3u);
      EXPECT_EQ(curve.keyframes()[2].value, Rotation(90));
      EXPECT_EQ(curve.keyframes()[2].easing->kind(), TimingFunction::kLinear);
    }
  }
  // An unresolved start time is left for the compositor to choose.
  out.clear();
  CreateCompositorKeyframeModels(timing, 7, kNaN, 0, *model, &out, 1);
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(std::isnan(out[0]->start_time));
}

TEST_F(CompositorEligibilityTest, TargetsNeedAThreadedCompositorAndAComposition) {
  Element* element = NewElement("div");
  // Two things are missing here, the layout object and the compositor thread. The next steps add
  // them one at a time, and only both together are accepted.
  EXPECT_FALSE(CompositorTargetEligible(*element));
  compositor_.layout.elements.push_back(element);
  EXPECT_FALSE(CompositorTargetEligible(*element));  // no compositor thread
  PlatformCompositor::Get().set_runs_on_compositor_thread_for_testing(true);
  EXPECT_TRUE(CompositorTargetEligible(*element));
  // The thread runs, but this element was not added to the layout answers, so it has no layout
  // object.
  EXPECT_FALSE(CompositorTargetEligible(*NewElement("span")));
  // From here on the answer comes from HasFlaggedCompositedRecord instead of the layout object and
  // the compositing state.
  PlatformCompositor::Get().set_layerless_animations_for_testing(true);
  EXPECT_TRUE(CompositorTargetEligible(*element));
}

}  // namespace
}  // namespace engine
