// The document timeline of a shown page, driven frame by frame as the page drives it: its time,
// the order and planning of its updates, its animation list, and the promises and events of the
// animations script makes on it.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "engine/animation/animation_promise_slot.h"
#include "engine/animation/document_timeline.h"
#include "engine/animation/effects/keyframe_model.h"
#include "engine/animation/timelines/page_animation_driver.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/frame/page.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// An effect that logs its name whenever an update changed its timing.
class LoggingEffect final : public AnimationEffect {
 public:
  LoggingEffect(const AnimationTiming& timing, std::string name, std::vector<std::string>* log)
      : AnimationEffect(timing, nullptr), name_(std::move(name)), log_(log) {}
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return nullptr; }
  void UpdateChildrenAndEffects() const override { log_->push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

// A keyframe effect as far as animations ask one: a target and a keyframe model.
class TargetedEffect final : public AnimationEffect {
 public:
  TargetedEffect(Element* target, KeyframeModel* model)
      : AnimationEffect(AnimationTiming::DefaultRecord(), nullptr),
        target_(target),
        model_(model) {}
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return nullptr; }
  bool IsKeyframeEffect() const override { return true; }
  Element* EffectTarget() const override { return target_; }
  KeyframeModel* EffectKeyframeModel() const override { return model_; }
  void Trace(GcTracer* tracer) const override {
    tracer->TraceMember(target_);
    tracer->TraceMember(model_);
    AnimationEffect::Trace(tracer);
  }

 private:
  Element* target_;
  KeyframeModel* model_;
};

// Records what the timeline's planning asks for.
class RecordingTimingService final : public TimelineTimingService {
 public:
  using TimelineTimingService::TimelineTimingService;
  void ArmTimer(double delay) override { delays.push_back(delay); }
  void RequestFrame() override { ++frames; }
  std::vector<double> delays;
  int frames = 0;
};

class DocumentTimelineFrameTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ShowPage("<!doctype html><body>");
    // Script between frames reads the last frame's time.
    At(0);
  }
  void TearDown() override {
    clock().EndFrame();
    RenderedFrameTest::TearDown();
  }

  Document& document() { return *frame_->document(); }
  DocumentTimeline& timeline() { return *DocumentTimeline::Of(document()); }
  FrameClock& clock() { return frame_->page()->animation_driver().frame_clock(); }
  // The clock reads `seconds` after the document's time origin (as inside a frame).
  void At(double seconds) { clock().BeginFrame(document().creation_time() + seconds); }
  // One animation frame at `seconds`, as the page runs it.
  void Frame(double seconds) {
    At(seconds);
    AdvanceDocumentAnimations(document());
    if (AnimationFrameQueue* queue = document().animation_frame_queue()) {
      queue->ServiceAnimationFrame();
    }
    CommitDocumentAnimations(document());
    runner_->RunUntilIdle();
  }
  Animation* Make(const AnimationTiming& timing, const char* name) {
    return Animation::CreateOnTimeline(MakeGarbageCollected<LoggingEffect>(timing, name, &log_),
                                       &timeline());
  }
  static AnimationTiming Timing(double duration, FillMode fill = FillMode::kNone,
                                double delay = 0) {
    AnimationTiming timing = AnimationTiming::DefaultRecord();
    timing.iteration_duration = duration;
    timing.fill_mode = fill;
    timing.start_delay = delay;
    return timing;
  }

  std::vector<std::string> log_;
  BindingErrorState errors_;
};

TEST_F(DocumentTimelineFrameTest, TimeFollowsTheFrameClockAndTheRate) {
  EXPECT_EQ(Run("document.timeline === document.timeline"), "true");
  // A document without a frame has an unresolved time, and animations on it derive from 0.
  EXPECT_EQ(Run("document.implementation.createHTMLDocument('').timeline.currentTime"), "null");
  At(1.5);
  EXPECT_NEAR(timeline().CurrentTime(), 1.5, 1e-6);
  EXPECT_NEAR(std::stod(Run("document.timeline.currentTime")), 1500, 1e-3);

  timeline().SetPlaybackRate(0);
  At(3);
  EXPECT_NEAR(timeline().CurrentTime(), 1.5, 1e-6);  // held
  timeline().SetCurrentTime(0.25);                   // at rate 0 the zero time itself
  EXPECT_DOUBLE_EQ(timeline().CurrentTime(), 0.25);
  timeline().SetPlaybackRate(2);
  At(4);
  EXPECT_NEAR(timeline().CurrentTime(), 2.25, 1e-6);
}

TEST_F(DocumentTimelineFrameTest, TimingWorkNeedsAChangedTime) {
  At(1);
  EXPECT_FALSE(timeline().HasTimingWork());  // nothing waits: the time is recorded
  Animation* animation = Make(Timing(10), "a");
  animation->Play(&errors_);
  ASSERT_EQ(timeline().animations_needing_update_count(), 1u);
  EXPECT_FALSE(timeline().HasTimingWork());  // the same time: no work however much waits
  At(2);
  EXPECT_TRUE(timeline().HasTimingWork());
}

// Animations are advanced in creation order however they were marked, and those that finished
// leave the set until marked again.
TEST_F(DocumentTimelineFrameTest, AdvancesInCreationOrderAndDropsTheFinished) {
  Animation* a = Make(Timing(1), "a");
  Animation* b = Make(Timing(1), "b");
  Animation* c = Make(Timing(1), "c");
  for (Animation* animation : {c, a, b}) animation->Play(&errors_);
  Frame(0);
  log_.clear();
  Frame(0.5);
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_DOUBLE_EQ(a->StartTime(), 0);

  Frame(2);
  EXPECT_EQ(timeline().animations_needing_update_count(), 0u);
  EXPECT_EQ(timeline().outdated_animation_count(), 0u);
  b->SetCurrentTime(500);
  EXPECT_TRUE(timeline().NeedsAnimationUpdate(b));
}

TEST_F(DocumentTimelineFrameTest, ListsCurrentAndInEffectAnimationsOldestFirst) {
  Animation* gone = Make(Timing(1), "gone");  // finished without fill
  Animation* kept = Make(Timing(1, FillMode::kForwards), "kept");
  Animation* running = Make(Timing(10), "running");
  Animation* bare = Animation::CreateOnTimeline(nullptr, &timeline());
  for (Animation* animation : {running, bare, kept, gone}) animation->Play(&errors_);
  Frame(0);
  Frame(5);
  EXPECT_EQ(timeline().ListAnimations(), (std::vector<Animation*>{kept, running}));
  EXPECT_EQ(Run("document.timeline.getAnimations().length"), "2");
}

// The next tick: a frame while an animation is active, a timer for the delay before one becomes
// active, nothing for animations that cannot change by themselves.
TEST_F(DocumentTimelineFrameTest, PlansAFrameOrATimer) {
  auto* service = MakeGarbageCollected<RecordingTimingService>(&timeline());
  timeline().set_timing_service_for_testing(service);
  Animation* later = Make(Timing(1, FillMode::kNone, 5), "later");
  later->Play(&errors_);
  Frame(0);
  service->frames = 0;
  service->delays.clear();
  timeline().PlanNextTick();
  ASSERT_EQ(service->delays.size(), 1u);
  EXPECT_NEAR(service->delays[0], 5 - DocumentTimeline::kMinimumTimerDelay, 1e-6);
  EXPECT_EQ(service->frames, 0);

  Frame(5.5);
  service->frames = 0;
  service->delays.clear();
  timeline().PlanNextTick();
  EXPECT_TRUE(service->delays.empty());
  EXPECT_EQ(service->frames, 1);

  later->Pause(&errors_);
  Frame(5.6);
  Frame(5.7);
  service->frames = 0;
  timeline().PlanNextTick();
  EXPECT_TRUE(service->delays.empty());
  EXPECT_EQ(service->frames, 0);
}

TEST_F(DocumentTimelineFrameTest, ASoonerTimerReplacesALaterOne) {
  TimelineTimingService* service = timeline().timing_service();
  service->ArmTimer(10);
  const double first = service->expiry();
  service->ArmTimer(20);
  EXPECT_EQ(service->expiry(), first);
  service->ArmTimer(1);
  EXPECT_LT(service->expiry(), first - 8);

  // Delays from page timing are bounded: none is unresolved, negative or beyond a day.
  auto* bounded = MakeGarbageCollected<TimelineTimingService>(&timeline());
  bounded->ArmTimer(1e300);
  EXPECT_LT(bounded->expiry(), first + 86400);
  EXPECT_GT(bounded->expiry(), first + 86000);
  bounded->ArmTimer(std::numeric_limits<double>::quiet_NaN());
  EXPECT_LT(bounded->expiry(), first);
}

// Each world that asks gets its own promise, and every one of them settles.
TEST_F(DocumentTimelineFrameTest, EveryWorldsReadyPromiseSettles) {
  Animation* animation = Make(Timing(10, FillMode::kBoth), "a");
  animation->Play(&errors_);
  const char* watch =
      "var seen = 'pending'; var first = document.timeline.getAnimations()[0].ready;"
      "first.then(() => { seen = 'resolved'; }); seen";
  EXPECT_EQ(Run(watch), "pending");
  EXPECT_EQ(RunInIsolatedWorld(frame_, 9, watch), "pending");
  ASSERT_NE(animation->ready_slot(), nullptr);
  EXPECT_EQ(animation->ready_slot()->holder_count(), 2u);
  Frame(0);
  EXPECT_EQ(animation->play_state(), AnimationPlayState::kRunning);
  EXPECT_EQ(Run("seen"), "resolved");
  EXPECT_EQ(RunInIsolatedWorld(frame_, 9, "seen"), "resolved");
  EXPECT_EQ(Run("first === document.timeline.getAnimations()[0].ready"), "true");
}

// Cancelling rejects a pending ready promise with AbortError; the next read is a new promise,
// already resolved. The finished promise of an animation that finishes resolves with it.
TEST_F(DocumentTimelineFrameTest, CancelRejectsThePendingReadyPromise) {
  Run("var a = new Animation(); a.play(); var pendingReady = a.ready; var log = [];"
      "pendingReady.catch((e) => log.push('ready ' + e.name + ' ' + e.code));"
      "a.cancel(); var next = a.ready;"
      "next.then((v) => log.push('next ' + (v === a)));"
      "var b = new Animation(); b.play(); b.finished.then((v) => log.push('finished ' + (v === "
      "b)));");
  EXPECT_EQ(Run("next !== pendingReady"), "true");
  Frame(0);
  EXPECT_EQ(Run("log.join()"), "ready AbortError 20,next true,finished true");
}

// A finish event needs an animation frame, a start time and a listener; the arrival is marked
// either way, so a listener added afterwards hears nothing.
TEST_F(DocumentTimelineFrameTest, TheFinishEventFiresOnlyForListenersPresentAtArrival) {
  Run("var heard = []; var a = new Animation(); var b = new Animation();"
      "a.addEventListener('finish', (e) => heard.push('a ' + e.currentTime));"
      "a.play(); b.play(); a.finish(); b.finish();");
  // Finished by script: no frame yet, so no event.
  EXPECT_EQ(Run("heard.length"), "0");
  Frame(0);
  EXPECT_EQ(Run("heard.join()"), "a 0");
  Run("b.onfinish = () => heard.push('b');");
  Frame(0.1);
  Frame(0.2);
  EXPECT_EQ(Run("heard.join()"), "a 0");
  EXPECT_EQ(Run("a.playState + ' ' + b.playState"), "finished finished");
}

// While script is forbidden a promise is settled from a posted task, never at once; once the
// context is gone nothing is posted or settled.
TEST_F(DocumentTimelineFrameTest, SettlingWhileScriptIsForbiddenIsPosted) {
  Animation* animation = Make(Timing(10), "a");
  animation->Play(&errors_);
  Run("var state = 'pending'; document.timeline.getAnimations()[0].ready"
      ".then(() => { state = 'resolved'; });");
  AnimationPromiseSlot* ready = animation->ready_slot();
  ASSERT_NE(ready, nullptr);
  const size_t before = runner_->PendingCount();
  {
    ScriptForbiddenSection forbid;
    animation->Finish(&errors_);
    EXPECT_EQ(ready->state(), ScriptPromiseSlot::kPending);
  }
  EXPECT_GT(runner_->PendingCount(), before);
  runner_->RunUntilIdle();
  EXPECT_EQ(ready->state(), ScriptPromiseSlot::kResolved);
  EXPECT_EQ(Run("state"), "resolved");

  Animation* orphan = Make(Timing(10), "b");
  orphan->Play(&errors_);
  Run("document.timeline.getAnimations().pop().ready");
  AnimationPromiseSlot* orphan_ready = orphan->ready_slot();
  ASSERT_NE(orphan_ready, nullptr);
  ShowPage("<!doctype html><p>another page");  // the first document is torn down
  runner_->RunUntilIdle();
  const size_t idle = runner_->PendingCount();
  {
    ScriptForbiddenSection forbid;
    orphan->Finish(&errors_);
  }
  EXPECT_EQ(runner_->PendingCount(), idle);
  EXPECT_EQ(orphan_ready->state(), ScriptPromiseSlot::kPending);
  EXPECT_FALSE(orphan->KeepsScriptAlive());
}

TEST_F(DocumentTimelineFrameTest, KeyframeEffectTargetsAnswerForTheirProperties) {
  Run("document.body.innerHTML = '<div id=a></div><div id=b></div>';"
      "document.getElementById('b').attachShadow({mode: 'open'});");
  auto* a = static_cast<Element*>(document().GetElementById(InternedString("a")));
  auto* b = static_cast<Element*>(document().GetElementById(InternedString("b")));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  view_->RunFullLifecycle();
  auto keyframe = base::MakeRefCounted<StyleKeyframe>();
  RefString opacity;
  MakeRefStringFromUtf8(&opacity, "0.5", 3);
  keyframe->SetStyleValueText(kPropertyOpacity, opacity, StyleParserContext::Default());
  KeyframeModel* model = KeyframeModel::Create({keyframe}, TimingFunctionRef());
  Animation* on_a =
      Animation::CreateOnTimeline(MakeGarbageCollected<TargetedEffect>(a, model), &timeline());
  Animation* on_b =
      Animation::CreateOnTimeline(MakeGarbageCollected<TargetedEffect>(b, model), &timeline());
  EXPECT_TRUE(on_a->AnimatesProperty(*a, kPropertyOpacity));
  EXPECT_FALSE(on_a->AnimatesProperty(*b, kPropertyOpacity));
  EXPECT_FALSE(on_a->AnimatesProperty(*a, kPropertyLeft));
  EXPECT_FALSE(Make(Timing(1), "plain")->AnimatesProperty(*a, kPropertyOpacity));

  // A change in b's shadow scope restyles b (its host), not a.
  timeline().RestyleTargetsForScope(*b->FirstShadowRoot());
  EXPECT_EQ(a->StyleChangeType(), 0u);
  EXPECT_NE(b->StyleChangeType(), 0u);
  timeline().RestyleTargetsForScope(document());
  EXPECT_NE(a->StyleChangeType(), 0u);
  (void)on_b;
}

}  // namespace
}  // namespace engine
