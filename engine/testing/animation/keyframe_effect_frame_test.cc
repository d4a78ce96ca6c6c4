// Keyframe effects on the elements of a shown page: sampling into the element's animation record
// and computed style, the record's animation counts, the time until an effect changes, and the
// animation flags recorded on the element's style.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "engine/animation/document_timeline.h"
#include "engine/animation/effects/effect_timing_accessor.h"
#include "engine/animation/effects/keyframe.h"
#include "engine/animation/effects/keyframe_model.h"
#include "engine/animation/element_animation_data.h"
#include "engine/animation/keyframe_effect.h"
#include "engine/animation/timelines/page_animation_driver.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/page.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// Drives keyframe effects on one box and reads the result back from the effect, the element's
// animation data, the computed style and script. Several tests build a two-keyframe model, start
// it at the current frame time, then step the frame clock and check what the frame produced.
// Frame() carries a clock time through the animations into style and layout, while At() moves the
// clock alone. The clock and AnimationTiming take seconds, whereas the Animation calls and script
// take milliseconds. Within a test the clock times must not run backwards, so tests that loop
// raise their base time on every round.
class KeyframeEffectFrameTest : public RenderedFrameTest {
 protected:
  // The box has no opacity of its own and a left of 0, so an animated value can be told from the
  // cascaded one: without an effect, opacity reads 1 and left reads 0. At(0) comes last because it
  // needs the document that ShowPage() brings in, and it opens the frame whose time an animation
  // started before the first Frame() call takes as its start.
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ShowPage(
        "<!doctype html><body style='margin: 0'>"
        "<div id=box style='position: absolute; left: 0; width: 10px; height: 10px'></div>");
    At(0);
  }
  // Closes the frame last opened by At(). This comes before the base teardown because clock() is
  // reached through frame_ and its page.
  void TearDown() override {
    clock().EndFrame();
    RenderedFrameTest::TearDown();
  }

  Document& document() { return *frame_->document(); }
  DocumentTimeline& timeline() { return *DocumentTimeline::Of(document()); }
  FrameClock& clock() { return frame_->page()->animation_driver().frame_clock(); }
  Element* Box() { return document().GetElementById(InternedString("box")); }
  // Seconds count from the document's creation, so At(0.25) means a quarter of a second of
  // timeline time however long the test really takes. Nothing is sampled or laid out here.
  void At(double seconds) { clock().BeginFrame(document().creation_time() + seconds); }
  // One animation frame at `seconds`, then the page's style and layout.
  void Frame(double seconds) {
    At(seconds);
    // Runs after the clock has moved, so the animations see the new time, and before the lifecycle
    // update at the end, which brings the sampled values into the computed style the tests read.
    AdvanceDocumentAnimations(document());
    // A document may have no queue, hence the null check.
    if (AnimationFrameQueue* queue = document().animation_frame_queue()) {
      queue->ServiceAnimationFrame();
    }
    CommitDocumentAnimations(document());
    // Tasks already posted run before style and layout, so whatever they change is included in
    // what this frame leaves behind.
    runner_->RunUntilIdle();
    view_->RunFullLifecycle();
  }

  // A model animating property `id` from `from` to `to`.
  KeyframeModel* Model(int32_t id, const char* from, const char* to) {
    KeyframeVector keyframes;
    double offset = 0;
    for (const char* value : {from, to}) {
      auto keyframe = base::MakeRefCounted<StyleKeyframe>();
      keyframe->set_offset(offset);
      // The first pass used 0; the second and last one places the `to` value at 1.
      offset = 1;
      RefString text;
      MakeRefStringFromUtf8(&text, value, std::char_traits<char>::length(value));
      (void)keyframe->SetStyleValueText(id, text, StyleParserContext::Default());
      keyframes.push_back(std::move(keyframe));
    }
    return KeyframeModel::Create(std::move(keyframes), TimingFunctionRef());
  }
  // Times are in seconds. Fields not set here keep the default record's values, among them a
  // single iteration. With the default fill of kNone an effect stops applying outside its active
  // interval.
  static AnimationTiming Timing(double duration, FillMode fill = FillMode::kNone, double delay = 0,
                                double end_delay = 0) {
    AnimationTiming timing = AnimationTiming::DefaultRecord();
    timing.iteration_duration = duration;
    timing.fill_mode = fill;
    timing.start_delay = delay;
    timing.end_delay = end_delay;
    return timing;
  }
  // A running animation of `model` on the box, started at the current frame.
  Animation* Start(KeyframeModel* model, const AnimationTiming& timing) {
    auto* effect = KeyframeEffect::Create(Box(), model, timing, 0, nullptr);
    Animation* animation = Animation::CreateOnTimeline(effect, &timeline());
    animation->Play(&errors_);
    // The timeline answers in seconds and SetStartTime() takes milliseconds. Fixing the start
    // right after Play() makes local time simply frame time less start time: started at clock 1, a
    // frame at 1.5 samples the effect at 0.5 s.
    animation->SetStartTime(timeline().CurrentTime() * 1000);
    return animation;
  }
  // The answer can be null, which callers must allow for until an effect has been attached to the
  // box. The box itself has to exist, since it is dereferenced.
  ElementAnimationData* Data() { return ElementAnimationData::From(*Box()); }

  BindingErrorState errors_;
};

// The fraction is cut off, not rounded (3.7 gives 3), and negative or NaN input gives 0. Infinity
// and 3e9 both lie above the int32_t maximum of 2147483647 and stop there; converting them
// directly would be undefined behaviour in C++.
TEST_F(KeyframeEffectFrameTest, IterationIndexIsClampedAndTruncated) {
  struct Case {
    double current_iteration;
    int32_t index;
  } cases[] = {
      {3.7, 3}, {0.2, 0}, {-1, 0}, {std::nan(""), 0}, {kInf, 2147483647}, {3e9, 2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SampleIterationIndex(c.current_iteration), c.index) << c.current_iteration;
  }
}

TEST_F(KeyframeEffectFrameTest, SamplesIntoTheElementAndItsComputedStyle) {
  Animation* animation = Start(Model(kPropertyOpacity, "0", "1"), Timing(1));
  Frame(0.25);
  ASSERT_NE(Data(), nullptr);
  ASSERT_EQ(Data()->samples().size(), 1u);
  auto* effect = static_cast<KeyframeEffect*>(animation->effect());
  // Compares pointers: the element's vector must refer to the effect's own sample, not to an equal
  // copy. The next check ties that sample to its animation through the sequence number.
  EXPECT_EQ(Data()->samples()[0].get(), effect->sample());
  EXPECT_EQ(Data()->samples()[0]->sequence_number(), animation->sequence_number());
  EXPECT_NEAR(Box()->CurrentComputedStyle()->extra().opacity, 0.25, 1e-6);
  Frame(0.75);
  EXPECT_NEAR(Box()->CurrentComputedStyle()->extra().opacity, 0.75, 1e-6);
  // Past the end without fill the sample goes, and the cascaded value is back.
  Frame(1.5);
  EXPECT_EQ(effect->sample(), nullptr);
  EXPECT_TRUE(Data()->samples().empty());
  EXPECT_FLOAT_EQ(Box()->CurrentComputedStyle()->extra().opacity, 1);
}

// Dropping a sample takes its record out of the element's vector: leaving and re-entering the
// active interval never leaves records that name no effect, and never piles them up.
TEST_F(KeyframeEffectFrameTest, DroppedSamplesLeaveNoRecordBehind) {
  Animation* animation = Start(Model(kPropertyOpacity, "0", "1"), Timing(1));
  for (int round = 0; round < 4; ++round) {
    // 500 ms is halfway through the one-second effect, and 2000 ms is past its end. The frames
    // that follow move the clock by at most 0.05 s, so local time reaches 0.55 or 2.05 and stays
    // on the intended side. Frame times run 0, 0.05, 0.1, 0.15 and so on, so they keep rising
    // across the rounds.
    animation->SetCurrentTime(500);
    Frame(0.1 * round);
    ASSERT_EQ(Data()->samples().size(), 1u) << round;
    animation->SetCurrentTime(2000);
    Frame(0.1 * round + 0.05);
    EXPECT_TRUE(Data()->samples().empty()) << round;
  }
}

TEST_F(KeyframeEffectFrameTest, AModelWithoutValuesLeavesNoSample) {
  KeyframeVector keyframes;
  // Neither keyframe is given an offset or a property value, so there is nothing to interpolate
  // even though the effect is in its active interval at 0.5 s.
  keyframes.push_back(base::MakeRefCounted<StyleKeyframe>());
  keyframes.push_back(base::MakeRefCounted<StyleKeyframe>());
  Animation* animation =
      Start(KeyframeModel::Create(std::move(keyframes), TimingFunctionRef()), Timing(1));
  Frame(0.5);
  EXPECT_EQ(static_cast<KeyframeEffect*>(animation->effect())->sample(), nullptr);
  // The element's record exists because an effect targets the box; it just holds no sample.
  ASSERT_NE(Data(), nullptr);
  EXPECT_TRUE(Data()->samples().empty());
}

TEST_F(KeyframeEffectFrameTest, CountsEffectsPerAnimation) {
  Animation* animation = Start(Model(kPropertyOpacity, "0", "1"), Timing(1));
  auto* second =
      KeyframeEffect::Create(Box(), Model(kPropertyLeft, "0px", "10px"), Timing(1), 0, nullptr);
  // Attaches a second effect to an animation that already has one. The count is kept per animation
  // and goes up per effect, so it reads 2 under a single key.
  second->Attach(animation);
  EXPECT_EQ(Data()->CountOf(animation), 2);
  // Detaching one of the two lowers the count but must keep the entry, as the first effect still
  // relies on it.
  second->Detach();
  EXPECT_EQ(Data()->CountOf(animation), 1);
  EXPECT_EQ(Data()->animation_counts().size(), 1u);
  // Removing the last effect must erase the entry and not leave one with count 0, which the size
  // check would catch.
  animation->SetEffect(nullptr);
  EXPECT_EQ(Data()->CountOf(animation), 0);
  EXPECT_EQ(Data()->animation_counts().size(), 0u);
}

// The active interval is 2 s long and starts at the delay. Forwards, the answer is the distance to
// the next boundary: 1 - 0.25 = 0.75 before the start, 2 - 0.5 = 1.5 while active. Backwards, it
// is 0 while active and 3 - 2 = 1 once past the end. Infinity means that no change lies ahead in
// that direction.
TEST_F(KeyframeEffectFrameTest, TimeUntilChangeByPhase) {
  struct Case {
    const char* name;
    // A negative end delay brings the end forward: 2 - 0.5 = 1.5, which is 1 s away from local
    // time 0.5. A positive one of 3 leaves the answer at 1.5, since the active interval still ends
    // at 2.
    double delay;
    double end_delay;
    // Rate 0 has no influence before the start, where the wait is still 0.75, but makes the wait
    // infinite while active.
    double rate;
    double local;
    bool forwards;
    double expected;
  } cases[] = {
      {"before forwards", 1, 0, 1, 0.25, true, 0.75},
      {"before backwards", 1, 0, 1, 0.25, false, kInf},
      {"before forwards at rate 0", 1, 0, 0, 0.25, true, 0.75},
      {"active forwards", 0, 0, 1, 0.5, true, 1.5},
      {"active backwards", 0, 0, 1, 0.5, false, 0},
      {"active forwards at rate 0", 0, 0, 0, 0.5, true, kInf},
      {"negative end delay", 0, -0.5, 1, 0.5, true, 1},
      {"positive end delay", 0, 3, 1, 0.5, true, 1.5},
      {"after backwards", 0, 0, 1, 3, false, 1},
      {"after forwards", 0, 0, 1, 3, true, kInf},
  };
  for (const Case& c : cases) {
    AnimationTiming timing = Timing(2, FillMode::kNone, c.delay, c.end_delay);
    timing.playback_rate = c.rate;
    // Neither target nor model is needed, because the answer follows from the timing alone.
    auto* effect = KeyframeEffect::Create(nullptr, nullptr, timing, 0, nullptr);
    // Brings the effect to the local time that the next call asks about; both must be given the
    // same value.
    effect->RefreshTiming(c.local, TimingRefreshReason::kOnDemand);
    // Exact comparison works here: the finite times are sums of binary fractions such as 0.25 and
    // 0.5, and infinity equals itself.
    EXPECT_EQ(effect->TimeUntilChange(c.forwards, c.local, kInf), c.expected) << c.name;
  }
}

TEST_F(KeyframeEffectFrameTest, FlagsNameWhatAnimatesAndWhatRunsOnTheCompositor) {
  struct Case {
    const char* name;
    int32_t property;
    const char* from;
    const char* to;
    uint32_t current;
    uint32_t compositor;
  } cases[] = {
      {"opacity", kPropertyOpacity, "0", "1", kHasCurrentOpacityAnimation,
       kOpacityAnimationOnCompositor},
      {"transform", kPropertyTransform, "none", "translateX(10px)", kHasCurrentTransformAnimation,
       kTransformAnimationOnCompositor},
      // A rotation counts as a transform animation, but only the transform itself is said to
      // run on the compositor.
      {"rotate", kPropertyRotate, "0deg", "90deg", kHasCurrentTransformAnimation, 0},
      {"filter", kPropertyFilter, "blur(0px)", "blur(4px)", kHasCurrentFilterAnimation,
       kFilterAnimationOnCompositor},
  };
  double base = 0;
  for (const Case& c : cases) {
    // Moves the clock to this round's base first, so that Start() takes it as the start time and
    // the frame at base + 0.5 falls well inside the 10 s duration.
    Frame(base);
    Animation* animation = Start(Model(c.property, c.from, c.to), Timing(10));
    auto* effect = static_cast<KeyframeEffect*>(animation->effect());
    Frame(base + 0.5);
    // As if the compositor ran it.
    effect->mutable_compositor_ids().push_back(7);
    // Adding an id by hand changes no animated value, so a recalculation is requested explicitly
    // to have the flags written again.
    Box()->SetNeedsAnimationStyleRecalc();
    view_->RunFullLifecycle();
    uint32_t flags = Box()->CurrentComputedStyle()->extra().animation_flags;
    // The mask keeps bits 20 to 27. Comparing the whole group also shows that no flag of another
    // property in that range is set, for example none for filter while opacity animates.
    EXPECT_EQ(flags & 0x0FF00000u, c.current | c.compositor) << c.name;
    // A paused animation still applies its output but runs on no compositor.
    animation->Pause(&errors_);
    Frame(base + 0.6);
    Box()->SetNeedsAnimationStyleRecalc();
    view_->RunFullLifecycle();
    flags = Box()->CurrentComputedStyle()->extra().animation_flags;
    // This mask is narrower, bits 24 to 27, so the flags for current animations in the lower bits
    // are left out of the comparison. The id is still in the list at this point, so the pause
    // alone has to clear the bits.
    EXPECT_EQ(flags & 0x0F000000u, 0u) << c.name;
    // The id was made up by the test, so it is taken out before Cancel(). Cancelling keeps this
    // animation's flags out of the next round.
    effect->mutable_compositor_ids().clear();
    animation->Cancel();
    base += 1;
  }
}

TEST_F(KeyframeEffectFrameTest, AnimateFromScriptMovesTheBoxAndFinishes) {
  Run("var box = document.getElementById('box'); var log = [];"
      "var a = box.animate([{left: '0px'}, {left: '100px'}], 1000);"
      "a.onfinish = () => log.push('finish');"
      "var o = box.animate([{opacity: 0}, {opacity: 1}], {duration: 1000});");
  // Style reads bring the new animations up to date before their first frame.
  EXPECT_EQ(Run("getComputedStyle(box).opacity"), "0");
  Frame(0);
  EXPECT_EQ(Run("getComputedStyle(box).opacity"), "0");
  Frame(0.25);
  // These two values are read while the clock stands at 0.25 and compared later. Read after
  // Frame(0.5), they would give 50 and 0.5.
  std::string early_left = Run("box.offsetLeft");
  std::string early_opacity = Run("getComputedStyle(box).opacity");
  Frame(0.5);
  EXPECT_EQ(early_left, "25");
  EXPECT_EQ(Run("box.offsetLeft"), "50");
  EXPECT_EQ(early_opacity, "0.25");
  EXPECT_EQ(Run("getComputedStyle(box).opacity"), "0.5");
  EXPECT_EQ(Run("a.effect instanceof KeyframeEffect && a.effect.target === box"), "true");
  // Both frames lie past the 1 s duration. The log must hold a single entry, so the second frame
  // may not report the finish again.
  Frame(1.2);
  Frame(1.3);
  EXPECT_EQ(Run("log.join()"), "finish");
  // With no fill, `left` falls back to the 0 of the style attribute.
  EXPECT_EQ(Run("box.offsetLeft"), "0");
}

// The argument checks have an order: a single keyframe on the box gives NotSupportedError, but
// together with a duration of -1 it gives TypeError, so the bad timing is what gets reported. With
// a null target the same single keyframe is accepted.
TEST_F(KeyframeEffectFrameTest, ScriptConstructionChecksItsArguments) {
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      {"new KeyframeEffect(box, [{opacity: 0}, {opacity: 1}], 500).target === box", "true"},
      {"new KeyframeEffect(box, [{opacity: 0}, {opacity: 1}]).target === box", "true"},
      {"new KeyframeEffect(box, [{opacity: 0}, {opacity: 1}], {duration: 5}).target === box",
       "true"},
      // A keyframe effect whose keyframes are refused is not handed out.
      {"try { new KeyframeEffect(box, [{opacity: 0}]); 'made' } catch (e) { e.name }",
       "NotSupportedError"},
      {"new KeyframeEffect(null, [{opacity: 0}]).target", "null"},
      {"try { new KeyframeEffect(box, [{opacity: 0}], -1); 'made' } catch (e) { e.name }",
       "TypeError"},
      {"try { new KeyframeEffect({}, []); 'made' } catch (e) { e.name }", "TypeError"},
      {"try { box.animate([{opacity: 0, offset: 2}]); 'made' } catch (e) { e.name }", "TypeError"},
      {"try { box.animate([{opacity: 0}], 'x'); 'made' } catch (e) { e.name }", "TypeError"},
      {"new Animation(new KeyframeEffect(box, [{opacity: 0}, {opacity: 1}], 5)).effect.target"
       " === box",
       "true"},
  };
  Run("var box = document.getElementById('box');");
  for (const Case& c : cases) {
    // The outer try turns an unexpected exception into text, so a failing case shows the error
    // itself in the mismatch message. Cases that expect an error catch it themselves and yield its
    // name.
    EXPECT_EQ(Run(std::string("try { ") + c.script + " } catch (e) { String(e) }"), c.expected)
        << c.script;
  }
}

// The options of element.animate go through the script timing conversion: a number (or any
// other value but an object) is a duration in milliseconds, an object a timing dictionary.
TEST_F(KeyframeEffectFrameTest, AnimateOptionsConvertIntoTheTiming) {
  // An `auto` duration is stored as NaN, so it has to be recognised with isnan; comparing it with
  // == would fail even against itself.
  constexpr double kAuto = std::numeric_limits<double>::quiet_NaN();
  // Script gives milliseconds and the timing holds seconds: 1500 becomes 1.5 and an endDelay of
  // -200 becomes -0.2. Iteration values are not scaled. An infinite delay is not an error and
  // leaves the delay at 0, while infinite iterations are kept.
  struct Case {
    const char* options;
    double duration;
    double delay;
    double end_delay;
    double iterations;
    double iteration_start;
    FillMode fill;
    PlaybackDirection direction;
  } cases[] = {
      {"1500", 1.5, 0, 0, 1, 0, FillMode::kAuto, PlaybackDirection::kNormal},
      {"'250'", 0.25, 0, 0, 1, 0, FillMode::kAuto, PlaybackDirection::kNormal},
      {"null", kAuto, 0, 0, 1, 0, FillMode::kAuto, PlaybackDirection::kNormal},
      {"{delay: Infinity, duration: 'auto'}", kAuto, 0, 0, 1, 0, FillMode::kAuto,
       PlaybackDirection::kNormal},
      {"{duration: 800, delay: 100, endDelay: -200, iterations: 2.5, iterationStart: 0.5,"
       " fill: 'both', direction: 'alternate'}",
       0.8, 0.1, -0.2, 2.5, 0.5, FillMode::kBoth, PlaybackDirection::kAlternate},
      {"{iterations: Infinity}", kAuto, 0, 0, kInf, 0, FillMode::kAuto, PlaybackDirection::kNormal},
  };
  // A bare NaN is refused although NaN is how `auto` is stored. In the last case the getter's own
  // RangeError has to reach the caller unchanged and not be replaced by a TypeError.
  struct Refusal {
    const char* options;
    const char* error;
  } refusals[] = {
      {"-1", "TypeError"},
      {"NaN", "TypeError"},
      {"Symbol()", "TypeError"},
      {"{duration: '1s'}", "TypeError"},
      {"{duration: -5}", "TypeError"},
      {"{iterations: -1}", "TypeError"},
      {"{iterations: NaN}", "TypeError"},
      {"{iterationStart: -0.5}", "TypeError"},
      {"{fill: 'sideways'}", "TypeError"},
      {"{direction: 'up'}", "TypeError"},
      {"{easing: 'ease, linear'}", "TypeError"},
      {"{easing: 'bouncy'}", "TypeError"},
      {"{get delay() { throw new RangeError('no') }}", "RangeError"},
  };
  Run("var box = document.getElementById('box');");
  // Finds what a call created by listing the box's animations before and after it and collecting
  // the newcomers. This also shows whether a refused call left an animation behind. The box may
  // have no animation data before its first effect, hence the null checks.
  auto animate = [&](const char* options, std::vector<Animation*>* made) {
    std::vector<Animation*> before;
    if (Data() != nullptr) Data()->ListAnimations(&before);
    std::string result = Run(std::string("try { box.animate([{opacity: 0}, {opacity: 1}], ") +
                             options + "); 'made' } catch (e) { e.name }");
    std::vector<Animation*> after;
    if (Data() != nullptr) Data()->ListAnimations(&after);
    for (Animation* animation : after) {
      if (std::find(before.begin(), before.end(), animation) == before.end()) {
        made->push_back(animation);
      }
    }
    return result;
  };
  for (const Refusal& c : refusals) {
    std::vector<Animation*> made;
    EXPECT_EQ(animate(c.options, &made), c.error) << c.options;
    EXPECT_TRUE(made.empty()) << c.options;
  }
  for (const Case& c : cases) {
    std::vector<Animation*> made;
    ASSERT_EQ(animate(c.options, &made), "made") << c.options;
    ASSERT_EQ(made.size(), 1u) << c.options;
    const AnimationTiming& timing = made[0]->effect()->timing();
    // NaN needs its own branch because it compares unequal to everything, itself included.
    if (std::isnan(c.duration)) {
      EXPECT_TRUE(std::isnan(timing.iteration_duration)) << c.options;
    } else {
      EXPECT_DOUBLE_EQ(timing.iteration_duration, c.duration) << c.options;
    }
    EXPECT_DOUBLE_EQ(timing.start_delay, c.delay) << c.options;
    EXPECT_DOUBLE_EQ(timing.end_delay, c.end_delay) << c.options;
    EXPECT_EQ(timing.iteration_count, c.iterations) << c.options;
    EXPECT_EQ(timing.iteration_start, c.iteration_start) << c.options;
    EXPECT_EQ(timing.fill_mode, c.fill) << c.options;
    EXPECT_EQ(timing.direction, c.direction) << c.options;
    // Ends this animation so that it cannot drive the opacity read at the end of the test.
    made[0]->Cancel();
  }
  // An easing text names the timing function the effect eases with.
  EXPECT_EQ(Run("box.animate([{opacity: 0}, {opacity: 1}], {duration: 1000, easing: 'steps(2)'});"
                " 'made'"),
            "made");
  // With steps(2) progress holds 0 through the first half and 0.5 through the second, so 0.2 reads
  // 0 and 0.7 reads 0.5. Linear easing would give 0.2 and 0.7 instead.
  Frame(0.2);
  EXPECT_EQ(Run("getComputedStyle(box).opacity"), "0");
  Frame(0.7);
  EXPECT_EQ(Run("getComputedStyle(box).opacity"), "0.5");
}

// The effect's timing object writes through to the running effect; a refused value changes
// nothing.
TEST_F(KeyframeEffectFrameTest, TheTimingViewWritesTheRunningEffect) {
  Animation* animation = Start(Model(kPropertyOpacity, "0", "1"), Timing(1, FillMode::kBoth));
  auto* effect = static_cast<KeyframeEffect*>(animation->effect());
  EffectTimingAccessor* view = effect->CreateTimingView();
  // Asserted, not just expected, because the static_cast below is valid only if the view really is
  // the writable type.
  ASSERT_EQ(view->GetWrapperTypeRecord(), &WritableEffectTimingAccessor::kWrapperTypeRecord);
  EXPECT_EQ(effect->CreateTimingObject()->GetWrapperTypeRecord(),
            &WritableEffectTimingAccessor::kWrapperTypeRecord);
  auto* writable = static_cast<WritableEffectTimingAccessor*>(view);
  Frame(0.5);
  EXPECT_NEAR(Box()->CurrentComputedStyle()->extra().opacity, 0.5, 1e-6);

  // Milliseconds here: the start moves back by 0.25 s, so at clock 0.55 the effect is at 0.55 -
  // 0.25 = 0.3.
  writable->SetDelay(250);
  Frame(0.55);
  EXPECT_NEAR(Box()->CurrentComputedStyle()->extra().opacity, 0.3, 1e-6);

  // A separate error state takes the expected failure, so errors_ does not carry it into the
  // SetDuration() call below.
  BindingErrorState errors;
  EXPECT_FALSE(writable->SetIterations(-1, &errors));
  EXPECT_TRUE(errors.HadError());
  EXPECT_EQ(effect->timing().iteration_count, 1);
  // The delay of 0.25 s stays in force, so at clock 0.75 the progress is (0.75 - 0.25) / 2 = 0.25.
  EXPECT_TRUE(writable->SetDuration(EffectTimingDuration(2000.0), &errors_));
  Frame(0.75);
  EXPECT_NEAR(Box()->CurrentComputedStyle()->extra().opacity, 0.25, 1e-6);
}

}  // namespace
}  // namespace engine
