// The transition update on a shown page: what a style change of an element with a transition
// list puts into an animation update (transitions to start with their timing and keyframes,
// running ones cancelled, kept or reversed), and which changes start nothing.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "engine/animation/animation_update.h"
#include "engine/animation/compositor/test/compositor_test_support.h"
#include "engine/animation/document_timeline.h"
#include "engine/animation/effects/detached_effect.h"
#include "engine/animation/effects/keyframe_model.h"
#include "engine/animation/effects/transition_endpoint.h"
#include "engine/animation/effects/transition_keyframe_model.h"
#include "engine/animation/element_animation_data.h"
#include "engine/animation/interpolation/computed_value_snapshots.h"
#include "engine/animation/keyframe_effect.h"
#include "engine/animation/style_animation_update.h"
#include "engine/animation/transition_update.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

const AnimatedPropertyKey kOpacity = AnimatedPropertyKey::ForProperty(kPropertyOpacity);

class TransitionUpdateTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ShowPage(
        "<!doctype html><body style='margin: 0'>"
        "<div id=box style='width: 10px; height: 10px'></div>");
  }
  void TearDown() override {
    for (ComputedStyle* style : styles_) ComputedStyle::Release(style);
    RenderedFrameTest::TearDown();
  }

  Document& document() { return *frame_->document(); }
  Element* Box() { return document().GetElementById(InternedString("box")); }

  // Gives the box's layout node the style of `css` (its inline style).
  void Show(const std::string& css) {
    Run("document.getElementById('box').style.cssText = '" + css + "'");
    view_->RunFullLifecycle();
  }
  // The style `css` gives the box, resolved without storing it (the box keeps its old style)
  // and without the transition parts, so that it shows no transition's values yet.
  const ComputedStyle& Resolve(const std::string& css) {
    Run("document.getElementById('box').style.cssText = '" + css + "'");
    const StyleTransitionParts parts = CurrentStyleTransitionParts();
    SetStyleTransitionParts({});
    ComputedStyle* style =
        DomServices::Current().style->ResolveStyleFor(*Box(), Box()->ParentComputedStyle());
    SetStyleTransitionParts(parts);
    EXPECT_NE(style, nullptr);
    styles_.push_back(style);
    return *style;
  }
  // Both passes for the change of the box to `css`.
  void Change(AnimationUpdate& update, const std::string& css) {
    const ComputedStyle& style = Resolve(css);
    ComputeTransitionChanges(update, kCustomPropertyTransitionPass, Box(), style);
    ComputeTransitionChanges(update, kStandardTransitionPass, Box(), style);
  }

  // Keys of the update's new transitions, as property names, in id order.
  static std::string Started(const AnimationUpdate& update) {
    std::vector<int32_t> ids;
    update.new_transitions().ForEach(
        [&](const auto& bucket) { ids.push_back(bucket.key.property_id()); });
    std::sort(ids.begin(), ids.end());
    std::string names;
    for (int32_t id : ids) names += (names.empty() ? "" : " ") + std::to_string(id);
    return names;
  }
  static std::vector<double> Offsets(const DetachedEffect& effect) {
    std::vector<double> offsets;
    for (const auto& keyframe : effect.model()->keyframes()) offsets.push_back(keyframe->offset());
    return offsets;
  }

  // A running transition of opacity on the box whose effect is `progress` through 1 s.
  Animation* RunningOpacityTransition(double from, double to, double progress) {
    ElementAnimationData* data = ElementAnimationData::Ensure(*Box());
    AnimationTiming timing = AnimationTiming::DefaultRecord();
    timing.iteration_duration = 1;
    timing.fill_mode = FillMode::kNone;
    KeyframeModel* model = CreateTransitionKeyframeModel({}, TimingFunctionRef());
    auto* effect = KeyframeEffect::Create(Box(), model, timing, 1, nullptr);
    Animation* animation = Animation::CreateOnTimeline(effect, DocumentTimeline::Of(document()));
    BindingErrorState errors;
    animation->Play(&errors);
    animation->Pause(&errors);
    animation->SetCurrentTime(progress * 1000);
    (void)data->running_transitions().RemoveKey(kOpacity);
    TransitionRecord record;
    record.animation = animation;
    record.from = SnapshotFromStyle(kOpacity, Resolve("opacity: " + std::to_string(from)));
    record.to = SnapshotFromStyle(kOpacity, Resolve("opacity: " + std::to_string(to)));
    record.reversing_adjusted_start = record.from;
    data->running_transitions().Add(kOpacity, std::move(record));
    // The effect's first sample marked an animation-only change; the next change is the page's.
    data->set_animation_style_change(false);
    return animation;
  }

  std::vector<ComputedStyle*> styles_;
};

TEST_F(TransitionUpdateTest, AChangedListedPropertyStartsATransition) {
  Show("opacity: 1");
  AnimationUpdate update;
  Change(update, "opacity: 0.5; transition: opacity 1s linear");
  ASSERT_EQ(Started(update), std::to_string(kPropertyOpacity));
  const TransitionToStart& entry = update.new_transitions().Find(kOpacity)->value;
  EXPECT_EQ(entry.effect->timing().iteration_duration, 1);
  EXPECT_EQ(entry.effect->timing().start_delay, 0);
  EXPECT_EQ(entry.effect->timing().fill_mode, FillMode::kNone);
  EXPECT_EQ(entry.reversing_shortening_factor, 1);
  EXPECT_EQ(Offsets(*entry.effect), (std::vector<double>{0, 0, 1}));
  // The new style shows the transition's first value at once.
  EXPECT_TRUE(update.standard_transition_interpolations().Contains(kOpacity));
  EXPECT_EQ(update.custom_transition_interpolations().size(), 0u);
}

TEST_F(TransitionUpdateTest, RegisteredCustomPropertiesTransitionInTheirOwnPass) {
  Run("CSS.registerProperty({name: '--size', syntax: '<length>', inherits: false,"
      " initialValue: '0px'})");
  const AnimatedPropertyKey size = AnimatedPropertyKey::ForCustomProperty(InternedString("--size"));
  Show("--size: 1px");
  const ComputedStyle& style = Resolve("--size: 5px; transition: --size 1s");
  AnimationUpdate update;
  ComputeTransitionChanges(update, kStandardTransitionPass, Box(), style);
  EXPECT_FALSE(update.new_transitions().Contains(size));
  ComputeTransitionChanges(update, kCustomPropertyTransitionPass, Box(), style);
  EXPECT_TRUE(update.new_transitions().Contains(size));
  EXPECT_TRUE(update.custom_transition_interpolations().Contains(size));
}

TEST_F(TransitionUpdateTest, APositiveDelayIsFoldedIntoTheKeyframes) {
  Show("opacity: 1");
  AnimationUpdate update;
  Change(update, "opacity: 0; transition: opacity 1s linear 0.5s");
  ASSERT_EQ(Started(update), std::to_string(kPropertyOpacity));
  const DetachedEffect& effect = *update.new_transitions().Find(kOpacity)->value.effect;
  EXPECT_EQ(effect.timing().iteration_duration, 1.5);
  EXPECT_EQ(effect.timing().start_delay, 0);
  std::vector<double> offsets = Offsets(effect);
  ASSERT_EQ(offsets.size(), 3u);
  EXPECT_EQ(offsets[0], 0);
  EXPECT_DOUBLE_EQ(offsets[1], 1.0 / 3);
  EXPECT_EQ(offsets[2], 1);
  // The easing moved to the held keyframe; the effect itself runs linearly.
  EXPECT_EQ(effect.timing().timing_function.get(), TimingFunction::SharedLinear());
}

TEST_F(TransitionUpdateTest, ChangesThatStartNothing) {
  struct Case {
    const char* what;
    const char* before;
    const char* after;
  } cases[] = {
      {"delay and duration add up to no time", "opacity: 1",
       "opacity: 0; transition: opacity 1s -2s"},
      {"an unlisted property", "opacity: 1", "opacity: 0; transition: width 1s"},
      {"an unchanged value", "opacity: 0.5", "opacity: 0.5; transition: opacity 1s"},
      {"a value that cannot be interpolated", "display: block",
       "display: inline; transition: display 1s"},
      {"an unregistered custom property", "--x: 1px", "--x: 5px; transition: --x 1s"},
      {"an identifier that is no custom property name", "opacity: 1",
       "opacity: 0; transition-property: spin; transition-duration: 1s"},
      {"display none", "opacity: 1", "opacity: 0; display: none; transition: opacity 1s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Show(c.before);
    AnimationUpdate update;
    Change(update, c.after);
    EXPECT_EQ(Started(update), "");
    EXPECT_EQ(update.new_transitions().size(), 0u);
  }
}

TEST_F(TransitionUpdateTest, AllStartsOneTransitionPerChangedProperty) {
  Show("opacity: 1; width: 10px");
  AnimationUpdate update;
  Change(update, "opacity: 0; width: 20px; transition: all 1s");
  EXPECT_EQ(Started(update),
            std::to_string(kPropertyOpacity) + " " + std::to_string(kPropertyWidth));
  // All stands for every animatable property but the five left out, in id order.
  const std::vector<int32_t>& all = AllAnimatableProperties();
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  for (int32_t id : all) EXPECT_TRUE(IsAnimatableProperty(id)) << id;
  for (int32_t id : {390, 391, 407, 408, 409}) {
    EXPECT_EQ(std::count(all.begin(), all.end(), id), 0) << id;
  }
  EXPECT_EQ(&AllAnimatableProperties(), &all);
}

TEST_F(TransitionUpdateTest, RunningTransitionsAreKeptCancelledOrReversed) {
  // Towards the value it already runs to: kept, nothing new.
  Show("opacity: 1");
  RunningOpacityTransition(1, 0, 0.4);
  AnimationUpdate same;
  Change(same, "opacity: 0; transition: opacity 1s");
  EXPECT_EQ(same.cancelled_transitions().size(), 0u);
  EXPECT_EQ(same.new_transitions().size(), 0u);

  // No longer listed: cancelled.
  AnimationUpdate unlisted;
  Change(unlisted, "opacity: 0; transition: width 1s");
  EXPECT_TRUE(unlisted.cancelled_transitions().Contains(kOpacity));
  EXPECT_EQ(unlisted.new_transitions().size(), 0u);

  // Back to where it started at 40%: the reverse runs 0.4 s back from the old end value.
  Show("opacity: 0");
  RunningOpacityTransition(1, 0, 0.4);
  AnimationUpdate back;
  Change(back, "opacity: 1; transition: opacity 1s");
  EXPECT_TRUE(back.cancelled_transitions().Contains(kOpacity));
  ASSERT_TRUE(back.new_transitions().Contains(kOpacity));
  const TransitionToStart& reverse = back.new_transitions().Find(kOpacity)->value;
  EXPECT_DOUBLE_EQ(reverse.reversing_shortening_factor, 0.4);
  EXPECT_DOUBLE_EQ(reverse.effect->timing().iteration_duration, 0.4);
  const TransitionRecord& old =
      ElementAnimationData::From(*Box())->running_transitions().Find(kOpacity)->value;
  EXPECT_EQ(reverse.reversing_adjusted_start.get(), old.to.get());

  // Retargeted elsewhere: the old one is cancelled and a full-length one starts.
  Show("opacity: 0");
  RunningOpacityTransition(1, 0, 0.4);
  AnimationUpdate elsewhere;
  Change(elsewhere, "opacity: 0.5; transition: opacity 1s");
  EXPECT_TRUE(elsewhere.cancelled_transitions().Contains(kOpacity));
  ASSERT_TRUE(elsewhere.new_transitions().Contains(kOpacity));
  EXPECT_EQ(elsewhere.new_transitions().Find(kOpacity)->value.reversing_shortening_factor, 1);
}

TEST_F(TransitionUpdateTest, TransitionModesOneAndTwoDoNothing) {
  Show("opacity: 1; width: 10px");
  RunningOpacityTransition(1, 0, 0.4);
  for (int32_t mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    document().set_transition_mode(mode);
    AnimationUpdate update;
    // Width starts a transition and the unlisted running opacity transition is cancelled, but
    // only in mode 0.
    Change(update, "opacity: 0; width: 20px; transition: width 1s");
    EXPECT_EQ(update.IsEmpty(), mode != 0);
    EXPECT_EQ(update.cancelled_transitions().Contains(kOpacity), mode == 0);
  }
  document().set_transition_mode(0);
}

// The opacity a transition endpoint holds: its converted value and its compositor snapshot (NaN
// where either is missing or not a number).
struct EndpointOpacity {
  double value;
  double snapshot;
};
EndpointOpacity OpacityOf(const Keyframe& keyframe) {
  const auto* endpoint = dynamic_cast<const TransitionEndpoint*>(&keyframe);
  EndpointOpacity result{NAN, NAN};
  if (endpoint == nullptr) return result;
  if (endpoint->value() != nullptr && endpoint->value()->value().mix != nullptr &&
      endpoint->value()->value().mix->IsNumber()) {
    result.value = static_cast<const MixNumber&>(*endpoint->value()->value().mix).value();
  }
  if (endpoint->snapshot() != nullptr && endpoint->snapshot()->Kind() == kSnapshotNumber) {
    result.snapshot = static_cast<const SnapshotNumber&>(*endpoint->snapshot()).value();
  }
  return result;
}

TEST_F(TransitionUpdateTest, AReplacedCompositorTransitionHandsOnWhatTheCompositorShows) {
  struct Case {
    const char* what;
    bool on_compositor;
    // How far into its 10 s the replaced transition is when the new one starts.
    double elapsed;
    // The compositor's value then, which the new transition starts from (NaN: it starts from
    // the value the update computed).
    double carried;
  } cases[] = {
      {"running on the compositor", true, 4, 0.4},
      {"running on the compositor, nearly done", true, 9, 0.9},
      {"running on the main thread only", false, 4, NAN},
      {"past its end on the compositor", true, 12, NAN},
  };
  compositor_test::ScopedCompositor compositor(false);
  PlatformCompositor::Get().set_runs_on_compositor_thread_for_testing(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Run("document.body.innerHTML = \"<div id=box style='width: 10px; height: 10px'></div>\"");
    Show("opacity: 0; transition: opacity 10s linear");
    Show("opacity: 1; transition: opacity 10s linear");
    ElementAnimationData* data = ElementAnimationData::From(*Box());
    ASSERT_NE(data, nullptr);
    const auto* running = data->running_transitions().Find(kOpacity);
    ASSERT_NE(running, nullptr);
    Animation* replaced = running->value.animation;
    ASSERT_NE(replaced, nullptr);
    if (c.on_compositor) {
      compositor.layout.elements.push_back(Box());
      replaced->EnsureCompositorLink();
      ASSERT_TRUE(static_cast<KeyframeEffect*>(replaced->effect())->LaunchOnCompositor(2, 0, 0, 1));
    }

    AnimationUpdate update;
    Change(update, "opacity: 0.5; transition: opacity 10s linear");
    ASSERT_TRUE(update.cancelled_transitions().Contains(kOpacity));
    ASSERT_TRUE(update.new_transitions().Contains(kOpacity));
    const KeyframeModel* computed = update.new_transitions().Find(kOpacity)->value.effect->model();
    ASSERT_EQ(computed->keyframes().size(), 3u);
    const EndpointOpacity computed_start = OpacityOf(*computed->keyframes()[0]);

    // The compositor has run on since the update was computed.
    DocumentTimeline* timeline = DocumentTimeline::Of(document());
    const double now = timeline->CurrentTime();
    ASSERT_FALSE(std::isnan(now));
    replaced->SetStartTime((now - c.elapsed) * 1000);
    data->pending_update().Clear();
    data->pending_update().CopyFrom(update);
    CommitAnimationChanges(*data, *Box());

    const auto* started = data->running_transitions().Find(kOpacity);
    ASSERT_NE(started, nullptr);
    ASSERT_NE(started->value.animation, replaced);
    const KeyframeModel* model = started->value.animation->effect()->EffectKeyframeModel();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->keyframes().size(), 3u);
    if (std::isnan(c.carried)) {
      EXPECT_EQ(model, computed);
    } else {
      EXPECT_NE(model, computed);
    }
    const double expected = std::isnan(c.carried) ? computed_start.snapshot : c.carried;
    for (size_t i = 0; i < 2; ++i) {
      const EndpointOpacity start = OpacityOf(*model->keyframes()[i]);
      EXPECT_NEAR(start.value, std::isnan(c.carried) ? computed_start.value : c.carried, 1e-6)
          << "keyframe " << i;
      EXPECT_NEAR(start.snapshot, expected, 1e-6) << "keyframe " << i;
    }
    // The update's own keyframes are left as they were, and the end stays the new value.
    EXPECT_DOUBLE_EQ(OpacityOf(*computed->keyframes()[0]).snapshot, computed_start.snapshot);
    EXPECT_NEAR(OpacityOf(*model->keyframes()[2]).value, 0.5, 1e-6);
    EXPECT_NEAR(OpacityOf(*model->keyframes()[2]).snapshot, 0.5, 1e-6);
    if (c.on_compositor) compositor.layout.elements.clear();
  }
}

TEST_F(TransitionUpdateTest, OnlyATransitionMixOfTheEndpointsPropertyIsHandedOn) {
  Show("opacity: 0");
  AnimationUpdate update;
  Change(update, "opacity: 1; transition: opacity 10s linear");
  ASSERT_TRUE(update.new_transitions().Contains(kOpacity));
  const KeyframeModel* model = update.new_transitions().Find(kOpacity)->value.effect->model();
  InterpolationVector sample;
  DetachedEffect* effect = DetachedEffect::Create(
      const_cast<KeyframeModel*>(model),
      update.new_transitions().Find(kOpacity)->value.effect->timing(), false, 2.5);
  effect->Sample(&sample);
  ASSERT_EQ(sample.size(), 1u);
  const Interpolation& mix = *sample[0];

  auto fresh = [&]() {
    KeyframeVector copies;
    for (const auto& keyframe : model->keyframes()) copies.push_back(keyframe->Clone());
    return copies;
  };
  // The opacity mix a quarter of the way: both endpoints take 0.25.
  KeyframeVector opacity = fresh();
  ASSERT_TRUE(SetTransitionKeyframeValue(mix, opacity[0].get(), opacity[1].get()));
  EXPECT_NEAR(OpacityOf(*opacity[0]).snapshot, 0.25, 1e-6);
  EXPECT_NEAR(OpacityOf(*opacity[1]).value, 0.25, 1e-6);

  // Endpoints of another property, or keyframes that are not endpoints, are refused untouched.
  const AnimatedPropertyKey width = AnimatedPropertyKey::ForProperty(kPropertyWidth);
  auto other = TransitionEndpoint::Create(width, nullptr, SnapshotRef());
  auto other_held = TransitionEndpoint::Create(width, nullptr, SnapshotRef());
  EXPECT_FALSE(SetTransitionKeyframeValue(mix, other.get(), other_held.get()));
  EXPECT_EQ(other->value(), nullptr);
  auto plain = base::MakeRefCounted<compositor_test::SnapshotKeyframe>();
  KeyframeVector kept = fresh();
  EXPECT_FALSE(SetTransitionKeyframeValue(mix, plain.get(), kept[1].get()));
  EXPECT_NEAR(OpacityOf(*kept[1]).snapshot, 0, 1e-6);
  EXPECT_FALSE(SetTransitionKeyframeValue(mix, kept[0].get(), nullptr));
  EXPECT_NEAR(OpacityOf(*kept[0]).snapshot, 0, 1e-6);
}

}  // namespace
}  // namespace engine
