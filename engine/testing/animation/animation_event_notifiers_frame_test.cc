// The events of style-driven animations and transitions on a shown page: which events an effect's
// phase and iteration changes queue, their elapsed times and targets, and that nothing is made
// for a document without listeners of the kind.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "engine/animation/animation_event_notifiers.h"
#include "engine/animation/document_timeline.h"
#include "engine/animation/effects/keyframe.h"
#include "engine/animation/effects/keyframe_model.h"
#include "engine/animation/keyframe_effect.h"
#include "engine/animation/timelines/page_animation_driver.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/page.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// An effect without keyframes: its timing alone decides its phase and iteration.
class PlainEffect final : public AnimationEffect {
 public:
  using AnimationEffect::AnimationEffect;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return nullptr; }
};

// Times are in seconds. Fields not named here keep the values of the default record.
AnimationTiming Timing(double duration, double delay = 0, double iterations = 1) {
  AnimationTiming timing = AnimationTiming::DefaultRecord();
  timing.iteration_duration = duration;
  timing.start_delay = delay;
  timing.iteration_count = iterations;
  return timing;
}

// Events take two steps in these tests. A timing update lets the notifier queue events on the
// document's animation frame queue, and Dispatch then delivers them to the script listeners, which
// write the log. Listeners must be registered before the updates, since a notifier makes no event
// that nobody listens for.
class AnimationEventNotifiersTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ShowPage(
        "<!doctype html><body style='margin: 0'>"
        "<div id=box style='width: 10px; height: 10px'></div>");
  }

  Document& document() { return *frame_->document(); }
  Element* Box() { return document().GetElementById(InternedString("box")); }

  // Script listeners on the document log each event of these types as
  // "type name elapsed target pseudo".
  void Listen(const std::vector<std::string>& types) {
    // A global of the page, so a test can empty it between cases without registering the listeners
    // again, which would log events twice.
    Run("var log = [];");
    for (const std::string& type : types) {
      // An entry also ends with whether the event bubbles and with its interface name. Transition
      // events have no animationName, so their propertyName is logged instead. An empty
      // pseudoElement leaves two spaces in a row, as in "animationstart slide 0 box  true
      // AnimationEvent".
      Run("document.addEventListener('" + type +
          "', e => log.push([e.type, e.animationName !== undefined ? e.animationName :"
          " e.propertyName, e.elapsedTime, e.target.id, e.pseudoElement, e.bubbles,"
          " e.constructor.name].join(' ')));");
    }
  }
  // Dispatches the queued events; the log so far, joined by "|".
  std::string Dispatch() {
    // The document may have no queue yet; then there is nothing to dispatch and the log is
    // returned as it stands.
    if (AnimationFrameQueue* queue = document().animation_frame_queue()) {
      queue->DispatchQueuedEvents(InternedString());
    }
    return Run("log.join('|')");
  }
  size_t QueuedEvents() {
    AnimationFrameQueue* queue = document().animation_frame_queue();
    return queue != nullptr ? queue->event_count() : 0;
  }
  // Animation-frame updates of `effect` at each of `times`.
  static void Frames(const AnimationEffect& effect, const std::vector<double>& times) {
    // The notifier compares the phase and iteration at one time with those it saw at the time
    // before, so the spacing of the times decides which changes it sees.
    for (double time : times) effect.RefreshTiming(time, TimingRefreshReason::kAnimationFrame);
  }
};

TEST_F(AnimationEventNotifiersTest, AnimationEventsFollowPhaseAndIterationChanges) {
  struct Case {
    const char* what;
    AnimationTiming timing;
    // In the case of three 2 s iterations, 0.1 starts the animation, 2.1 and 4.1 each enter a new
    // iteration, and 6.1 passes the end. The times 1, 5 and 7 change neither phase nor iteration
    // and so log nothing.
    std::vector<double> times;
    // Elapsed times are those of the boundary crossed, not of the frame that noticed it: the frame
    // at 2.1 reports 2. With a delay of 0.5 and a duration of 1, the frame at 3 lies past the end
    // at 1.5 and reports both the start at 0 and the end at 1.
    const char* log;
  } cases[] = {
      {"a negative delay is the elapsed time of the start",
       Timing(1, -0.5),
       {0, 0.25},
       "animationstart slide 0.5 box  true AnimationEvent"},
      {"a positive delay starts at 0",
       Timing(1, 1),
       {0, 0.5, 1.5},
       "animationstart slide 0 box  true AnimationEvent"},
      {"iterations of 2 s end after 6 s",
       Timing(2, 0, 3),
       {0.1, 1, 2.1, 4.1, 5, 6.1, 7},
       "animationstart slide 0 box  true AnimationEvent|"
       "animationiteration slide 2 box  true AnimationEvent|"
       "animationiteration slide 4 box  true AnimationEvent|"
       "animationend slide 6 box  true AnimationEvent"},
      {"a jump past the active phase starts and ends at once",
       Timing(1, 0.5),
       {0, 3},
       "animationstart slide 0 box  true AnimationEvent|"
       "animationend slide 1 box  true AnimationEvent"},
      {"no time (no phase) is no event", Timing(1), {std::nan("")}, ""},
  };
  Listen({"animationstart", "animationiteration", "animationend"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Run("log = [];");
    // A fresh notifier for each case, because it remembers the phase it last saw.
    auto* notifier =
        MakeGarbageCollected<StyleAnimationEventNotifier>(Box(), InternedString("slide"));
    // True because a listener for animationiteration is registered; with start listeners alone it
    // is false, as a later test shows.
    EXPECT_TRUE(notifier->WantsIterationUpdates());
    auto* effect = MakeGarbageCollected<PlainEffect>(c.timing, notifier);
    Frames(*effect, c.times);
    EXPECT_EQ(Dispatch(), c.log);
  }
}

TEST_F(AnimationEventNotifiersTest, AnEndAtPlaybackRateZeroReportsAnInfiniteElapsedTime) {
  Listen({"animationend"});
  auto* notifier = MakeGarbageCollected<StyleAnimationEventNotifier>(Box(), InternedString("a"));
  auto* effect = MakeGarbageCollected<PlainEffect>(Timing(1), notifier);
  // The effect is past its end; its rate then becomes 0 before the notifier looks at it.
  effect->RefreshTiming(2, TimingRefreshReason::kOnDemand);
  // The on-demand refresh has not reached the notifier. Had it done so, the end would already be
  // queued with an elapsed time of 1.
  AnimationTiming stopped = Timing(1);
  stopped.playback_rate = 0;
  effect->SetTiming(stopped);
  // Called by hand, as no frame runs here. The notifier goes straight to the after phase and takes
  // the elapsed time from the timing as it is now, which gives Infinity instead of 1.
  notifier->OnTimingUpdate(*effect);
  EXPECT_EQ(notifier->previous_phase(), EffectPhase::kAfter);
  EXPECT_EQ(Dispatch(), "animationend a Infinity box  true AnimationEvent");
}

TEST_F(AnimationEventNotifiersTest, NoListenerOfTheKindMakesNoEvent) {
  // Only start listeners: the iteration and end events are never made.
  Listen({"animationstart"});
  auto* notifier = MakeGarbageCollected<StyleAnimationEventNotifier>(Box(), InternedString("a"));
  EXPECT_FALSE(notifier->WantsIterationUpdates());
  auto* effect = MakeGarbageCollected<PlainEffect>(Timing(1, 0, 2), notifier);
  // With two iterations of 1 s these times start the animation, enter the second iteration and
  // pass the end, so three events would be due if all had listeners.
  Frames(*effect, {0.5, 1.5, 3});
  // Counted in the queue before dispatching, because the log could not show an event that was made
  // without a listener.
  EXPECT_EQ(QueuedEvents(), 1u);
  auto* transition = MakeGarbageCollected<TransitionEventNotifier>(
      Box(), AnimatedPropertyKey::ForProperty(kPropertyOpacity));
  auto* faded = MakeGarbageCollected<PlainEffect>(Timing(1), transition);
  Frames(*faded, {0.5, 3});
  // The notifier still follows the phases when it makes no event; the count below stays at the one
  // animationstart.
  EXPECT_EQ(transition->previous_phase(), EffectPhase::kAfter);
  EXPECT_EQ(QueuedEvents(), 1u);
  EXPECT_EQ(Dispatch(), "animationstart a 0 box  true AnimationEvent");
}

TEST_F(AnimationEventNotifiersTest, TransitionsEndOnceWithTheirDurationAndPropertyName) {
  Listen({"transitionend"});
  struct Case {
    // A custom property is reported under its own name, dashes included.
    AnimatedPropertyKey key;
    AnimationTiming timing;
    const char* log;
  } cases[] = {
      // A delay of 0.5 s folded into a duration of 1 s.
      {AnimatedPropertyKey::ForProperty(kPropertyOpacity), Timing(1.5),
       "transitionend opacity 1.5 box  true TransitionEvent"},
      {AnimatedPropertyKey::ForCustomProperty(InternedString("--size")), Timing(0.25),
       "transitionend --size 0.25 box  true TransitionEvent"},
  };
  for (const Case& c : cases) {
    Run("log = [];");
    auto* notifier = MakeGarbageCollected<TransitionEventNotifier>(Box(), c.key);
    auto* effect = MakeGarbageCollected<PlainEffect>(c.timing, notifier);
    // Before, active, after twice and back: one end event.
    Frames(*effect, {0, 0.1, 5, 6});
    // The transition is still active at 0.1 in both cases and over at 5. At 6 the notifier finds
    // the phase unchanged and queues nothing more. The elapsed time is the full duration, 1.5 or
    // 0.25, not the frame's time.
    EXPECT_EQ(Dispatch(), c.log);
  }
}

TEST_F(AnimationEventNotifiersTest, ScriptsMakeTransitionEvents) {
  // Covers both ways of making the event: the constructor takes its values from the dictionary,
  // while createEvent leaves an empty property name and an elapsed time of 0.
  EXPECT_EQ(Run("var t = new TransitionEvent('transitionend', {propertyName: 'left',"
                " elapsedTime: 2, pseudoElement: '::after', bubbles: true});"
                "var e = document.createEvent('TransitionEvent');"
                "[t.type, t.propertyName, t.elapsedTime, t.pseudoElement, t.bubbles,"
                " t instanceof Event, e.propertyName === '', e.elapsedTime].join()"),
            "transitionend,left,2,::after,true,true,true,0");
  // The elapsed time must be a finite number, so NaN throws while the dictionary is converted and
  // no event is made.
  EXPECT_EQ(Run("try { new TransitionEvent('x', {elapsedTime: NaN}); 'made' }"
                " catch (e) { e.constructor.name }"),
            "TypeError");
}

TEST_F(AnimationEventNotifiersTest, PseudoElementEventsGoToTheirElement) {
  Listen({"transitionend", "animationstart"});
  // Made directly instead of by a style, so the test has to dispose of it itself at the end.
  PseudoElement* before = PseudoElement::Create(Box(), kPseudoKindBefore);
  auto* transition = MakeGarbageCollected<TransitionEventNotifier>(
      before, AnimatedPropertyKey::ForProperty(kPropertyOpacity));
  // The start at 0 has no listener; the frame at 2 is past the 1 s duration and queues the end.
  Frames(*MakeGarbageCollected<PlainEffect>(Timing(1), transition), {0, 2});
  auto* animation =
      MakeGarbageCollected<StyleAnimationEventNotifier>(before, InternedString("spin"));
  Frames(*MakeGarbageCollected<PlainEffect>(Timing(1), animation), {0.5});
  EXPECT_EQ(Dispatch(),
            "transitionend opacity 1 box ::before true TransitionEvent|"
            "animationstart spin 0 box  true AnimationEvent");
  before->Dispose();
}

TEST_F(AnimationEventNotifiersTest, RunningAnimationsNotifyFromTheirFrames) {
  // A keyframe effect on a playing animation: frame updates reach the notifier once the
  // animation has its start time, and the end comes from the frame that passes it.
  Listen({"animationstart", "animationend"});
  KeyframeVector keyframes;
  // Two keyframes, opacity 0 at the start and 1 at the end. Each text is a single character, hence
  // the length of 1.
  for (double offset : {0.0, 1.0}) {
    auto keyframe = base::MakeRefCounted<StyleKeyframe>();
    keyframe->set_offset(offset);
    RefString text;
    MakeRefStringFromUtf8(&text, offset == 0 ? "0" : "1", 1);
    (void)keyframe->SetStyleValueText(kPropertyOpacity, text, StyleParserContext::Default());
    keyframes.push_back(std::move(keyframe));
  }
  KeyframeModel* model = KeyframeModel::Create(std::move(keyframes), TimingFunctionRef());
  auto* notifier = MakeGarbageCollected<StyleAnimationEventNotifier>(Box(), InternedString("f"));
  auto* effect = KeyframeEffect::Create(Box(), model, Timing(1), 0, notifier);
  FrameClock& clock = frame_->page()->animation_driver().frame_clock();
  DocumentTimeline& timeline = *DocumentTimeline::Of(document());
  // The first frame begins at the document's creation time, so the seconds added below can be read
  // as time since the animation's start.
  clock.BeginFrame(document().creation_time());
  Animation* animation = Animation::CreateOnTimeline(effect, &timeline);
  BindingErrorState errors;
  animation->Play(&errors);
  // The timeline gives seconds and the start time is set in milliseconds. Setting it here spares
  // the test from waiting for the pending play to get one, without which frames would not reach
  // the notifier.
  animation->SetStartTime(timeline.CurrentTime() * 1000);
  // With a duration of 1 s, the frame at 0.1 starts the animation, the one at 0.6 changes nothing
  // and the one at 1.2 passes the end.
  for (double seconds : {0.1, 0.6, 1.2}) {
    // Closes the frame opened before the loop or by the previous round, so that the next one can
    // begin at a new time; the last is closed after the loop.
    clock.EndFrame();
    clock.BeginFrame(document().creation_time() + seconds);
    AdvanceDocumentAnimations(document());
  }
  clock.EndFrame();
  // The elapsed times are 0 and 1, although the frames that noticed the changes were at 0.1 and
  // 1.2.
  EXPECT_EQ(
      Dispatch(),
      "animationstart f 0 box  true AnimationEvent|animationend f 1 box  true AnimationEvent");
  EXPECT_FALSE(errors.HadError());
}

}  // namespace
}  // namespace engine
