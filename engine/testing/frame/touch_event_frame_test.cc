// Touch events of a shown main frame: which native events may be cancelled, the warnings and
// counts of a cancellation that cannot be, and the disposition samples of measured events.

#include "engine/dom/events/touch_event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "engine/dom/events/input_device_capabilities.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/page.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/console/console_message_client.h"
#include "engine/html/pop_state_event.h"
#include "engine/html/window_object.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// Builds touch events the way a native input or a script would and checks what they leave behind.
// Make turns a native record into a TouchEvent on the shown page; a test then calls PreventDefault
// or RecordDisposition by hand and reads the effect from the captured console messages, the page's
// feature counts or the disposition histogram. The console client is a plain function, so it
// reaches the running fixture through this global, which SetUp fills and TearDown clears. The
// script tests go through Run instead and compare the result as one string.
std::vector<ConsoleMessage>* g_messages = nullptr;

// Messages that arrive while no fixture is installed are dropped, not written through a null
// pointer.
void Record(const ConsoleMessage& message) {
  if (g_messages != nullptr) g_messages->push_back(message);
}

// The test framework makes a new fixture for each test, so messages_ starts empty every time.
class TouchEventFrameTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    // The pointer is set before the client and before the page is shown, so messages logged during
    // the load are captured too.
    g_messages = &messages_;
    SetConsoleMessageClient(&Record);
    // The page is short so that its contents fit the view; the disposition buckets checked below
    // depend on that.
    ShowPage("<!doctype html><body><p>short</p></body>");
    view_->RunFullLifecycle();
  }
  void TearDown() override {
    // Capturing stops before the base class takes the page down, so nothing logged from then on
    // reaches a vector that is about to be destroyed.
    SetConsoleMessageClient(nullptr);
    g_messages = nullptr;
    RenderedFrameTest::TearDown();
  }

  // A native touch event of `type` with one touch at the body (two with `two_touches`).
  TouchEvent* Make(const char* type, int32_t dispatch_type, int32_t touch_action = 63,
                   bool two_touches = false) {
    NativeTouchInput native;
    // Given in seconds; the event reports it in microseconds, so 12.5 reads back as 12500000.
    native.timestamp_seconds = 12.5;
    native.dispatch_type = dispatch_type;
    native.measure_disposition = true;
    std::vector<Touch*> touches{
        MakeGarbageCollected<Touch>(frame_->document()->Body(), Touch::Init{})};
    // The second touch is a clone at the same target, so the two-touch event differs from the
    // usual one only in the number of its touches.
    if (two_touches) touches.push_back(touches[0]->CloneWithTarget(frame_->document()->Body()));
    // The first and last lists hold the same touches, each in a list of its own; the one between
    // them is empty.
    return TouchEvent::ConstructFromNative(native, CreateTouchList(touches), CreateTouchList({}),
                                           CreateTouchList(touches), InternedString(type).string(),
                                           frame_->window(), touch_action);
  }
  // Asks the frame for its page on each call, so after another ShowPage the answer is about the
  // page now shown.
  bool Counted(uint16_t feature) {
    return frame_->page()->feature_use_recorder().IsCounted(feature);
  }
  // The samples of `bucket` in the disposition histogram so far.
  int32_t Samples(int32_t bucket) {
    // The histogram may not exist until something has been recorded, and a missing one counts as
    // no samples.
    base::HistogramRoot* histogram =
        base::HistogramRegistry::FindHistogram(kTouchDispositionHistogram);
    return histogram != nullptr ? histogram->CopySamples()->GetCount(bucket) : 0;
  }

  std::vector<ConsoleMessage> messages_;
};

// Apart from cancelable, the dispatch type changes nothing checked here: all four events bubble,
// are composed and keep their native record.
TEST_F(TouchEventFrameTest, OnlyBlockingDispatchesMayBeCancelled) {
  for (int32_t type : {0, 1, 4, -1}) {
    SCOPED_TRACE(type);
    TouchEvent* event = Make("touchstart", type);
    EXPECT_EQ(event->cancelable(), type == kTouchDispatchBlocking);
    EXPECT_TRUE(event->bubbles());
    EXPECT_TRUE(event->composed());
    EXPECT_EQ(event->time_stamp(), 12500000);
    // Asserted rather than expected, because the next line dereferences it.
    ASSERT_NE(event->source_capabilities(), nullptr);
    EXPECT_TRUE(event->source_capabilities()->fires_touch_events());
    ASSERT_NE(event->native_event(), nullptr);
    EXPECT_EQ(event->touches()->length(), 1u);
  }
  // An event made by document.createEvent has the scripts' action and no native record.
  auto* empty = MakeGarbageCollected<TouchEvent>();
  EXPECT_EQ(empty->touch_action(), kTouchActionAuto);
  EXPECT_EQ(empty->native_event(), nullptr);
}

// Each row cancels one touchmove on a fresh page. Rows that differ in a single value show what
// decides: the passive listener row is the first row with passive mode 2 instead of 0, and it
// neither warns nor counts. Under passive mode 3 the touch action decides: 63 warns and counts
// 1683, while 10 stays silent.
TEST_F(TouchEventFrameTest, CancellingWhatCannotBeWarnsAndCounts) {
  struct Case {
    const char* what;
    int32_t dispatch_type;
    uint32_t passive_mode;
    int32_t touch_action;
    int32_t source;  // 0: no warning
    // The features that must be counted; those of the four checked below that are not listed must
    // stay uncounted.
    std::vector<uint16_t> counted;
  };
  const Case cases[] = {
      {"uncancelable", 1, 0, 63, 1, {1813, 1682}},
      {"uncancelable during a fling", 4, 1, 10, 12, {1813, 1814}},
      {"cancelable", 0, 0, 63, 0, {1682}},
      {"forced passive, any action", 0, 3, 63, 12, {1683}},
      {"forced passive, own action", 0, 3, 10, 0, {}},
      {"passive listener", 1, 2, 63, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowPage("<!doctype html><body><p>short</p></body>");  // a new page load counts afresh
    // Cleared after the page is shown, so that neither the previous row nor the load adds to the
    // messages checked.
    messages_.clear();
    TouchEvent* event = Make("touchmove", c.dispatch_type, c.touch_action);
    // Has to come before PreventDefault, whose warning and counts depend on the mode.
    event->set_passive_mode(c.passive_mode);
    event->PreventDefault();
    if (c.source == 0) {
      EXPECT_TRUE(messages_.empty());
    } else {
      // Exactly one message, and the assertion also guards the indexing below.
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_EQ(messages_[0].source, c.source);
      EXPECT_EQ(messages_[0].level, kConsoleLevelWarning);
    }
    // Goes through all four features, so an extra count fails the row just as a missing one does.
    for (uint16_t feature : {1813, 1814, 1682, 1683}) {
      bool expected = std::find(c.counted.begin(), c.counted.end(), feature) != c.counted.end();
      EXPECT_EQ(Counted(feature), expected) << feature;
    }
  }
  // Other types count nothing for the auto action.
  ShowPage("<!doctype html><body></body>");
  // Same dispatch type and touch action as the "cancelable" row, which does count 1682 for a
  // touchmove.
  Make("touchend", 0)->PreventDefault();
  EXPECT_FALSE(Counted(1682));
}

TEST_F(TouchEventFrameTest, DispositionsFillTheirBuckets) {
  Document* document = frame_->document();
  // At the body of a view whose contents fit, not prevented before, prevented now: 12 + 6 + 2.
  EXPECT_EQ(TouchDispositionBucket(document->Body(), kEventPhaseAtTarget, false, true), 20);
  // An event already prevented loses the last part even though it is prevented now: 12 + 6 + 0.
  EXPECT_EQ(TouchDispositionBucket(document->Body(), kEventPhaseAtTarget, true, true), 18);
  EXPECT_EQ(TouchDispositionBucket(frame_->window(), kEventPhaseCapturing, false, false), 7);
  EXPECT_EQ(
      TouchDispositionBucket(document->Body()->firstChild(), kEventPhaseBubbling, false, false),
      25);
  // Outside a dispatch there is no phase to file the event under, so there is no bucket.
  EXPECT_EQ(TouchDispositionBucket(document->Body(), kEventPhaseNone, false, false), -1);

  // The event records each pass and remembers it was prevented.
  TouchEvent* event = Make("touchstart", 0);
  // The histogram can already hold samples from earlier events, so the checks compare against
  // these starting counts.
  int32_t at_20 = Samples(20);
  int32_t at_18 = Samples(18);
  // Nothing dispatches this event, so the test sets the current target and phase that the bucket
  // is worked out from.
  event->SetCurrentTarget(document->Body());
  event->set_event_phase(kEventPhaseAtTarget);
  event->PreventDefault();
  // The first pass finds the event prevented now but not before and lands in bucket 20. It also
  // sets prevented_before, so the second pass, with nothing else changed, lands in 18.
  event->RecordDisposition();
  EXPECT_TRUE(event->prevented_before());
  event->RecordDisposition();
  EXPECT_EQ(Samples(20), at_20 + 1);
  EXPECT_EQ(Samples(18), at_18 + 1);

  // Two touches record nothing.
  TouchEvent* two = Make("touchstart", 0, 63, /*two_touches=*/true);
  two->SetCurrentTarget(document->Body());
  two->set_event_phase(kEventPhaseAtTarget);
  two->RecordDisposition();
  EXPECT_FALSE(two->prevented_before());
  EXPECT_EQ(Samples(20), at_20 + 1);
}

// Scripts make touches, touch lists and touch events of their own: the members read back as
// given, bad dictionaries are type errors, and the lists are live objects of their events.
TEST_F(TouchEventFrameTest, ScriptsConstructTouchesAndTouchEvents) {
  // These variables are globals of the page and stay available to the scripts below. Every number
  // given to t is different, so two members mixed up would show; u gives only the required
  // members, so its other numbers read back as 0.
  Run("var p = document.querySelector('p');"
      "var t = new Touch({identifier: 7, target: p, clientX: 1.5, clientY: 2, screenX: 3,"
      "  screenY: 4, pageX: 5, pageY: 6, radiusX: 7, radiusY: 8, rotationAngle: 9, force: 0.5});"
      "var u = new Touch({identifier: -1, target: document});");
  // The rows share one page and run in order: the event e made in one row is read by the next. In
  // the error row, a call that does not throw yields 'none' at its own position. An empty field
  // between commas is a null or undefined, which join writes as nothing, as for item(1) and
  // touches[1] of a list holding one touch.
  const struct {
    const char* script;
    const char* result;
  } cases[] = {
      {"[t.identifier, t.target === p, t.clientX, t.clientY, t.screenX, t.screenY, t.pageX,"
       " t.pageY, t.radiusX, t.radiusY, t.rotationAngle, t.force, t instanceof Touch].join()",
       "7,true,1.5,2,3,4,5,6,7,8,9,0.5,true"},
      {"[u.identifier, u.clientX, u.pageY, u.force, u.target === document].join()",
       "-1,0,0,0,true"},
      {"new Touch({identifier: 2, target: window}).target === window", "true"},
      // Each missing or unusable member is a type error.
      {"var errors = [() => new Touch(), () => new Touch(1), () => new Touch({target: p}),"
       " () => new Touch({identifier: 1}), () => new Touch({identifier: 1, target: {}}),"
       " () => new Touch({identifier: 1, target: p, clientX: NaN}),"
       " () => new Touch({identifier: 1, target: p, force: Infinity}),"
       " () => Touch({identifier: 1, target: p}), () => new TouchList(),"
       " () => new TouchEvent(), () => new TouchEvent('x', {touches: [1]}),"
       " () => new TouchEvent('x', {changedTouches: 5}), () => new TouchEvent('x', 5)];"
       "errors.map(f => { try { f(); return 'none' } catch (e) { return e.name } }).join()",
       "TypeError,TypeError,TypeError,TypeError,TypeError,TypeError,TypeError,TypeError,"
       "TypeError,TypeError,TypeError,TypeError,TypeError"},
      {"var e = new TouchEvent('touchstart', {touches: [t], targetTouches: [t],"
       " changedTouches: [t, u], ctrlKey: true, bubbles: true, cancelable: true, view: window});"
       "[e instanceof TouchEvent, e instanceof UIEvent, e.type, e.bubbles, e.cancelable,"
       " e.isTrusted, e.view === window, e.ctrlKey, e.shiftKey, e.altKey, e.metaKey].join()",
       "true,true,touchstart,true,true,false,true,true,false,false,false"},
      {"[e.touches instanceof TouchList, e.touches === e.touches, e.touches.length,"
       " e.touches[0] === t, e.touches.item(0) === t, e.touches.item(1), e.touches[1],"
       " e.targetTouches.length, e.changedTouches.length, e.changedTouches[1] === u].join()",
       "true,true,1,true,true,,,1,2,true"},
      // A sequence is any iterable of touches.
      {"new TouchEvent('x', {touches: new Set([t, u])}).touches.length", "2"},
      {"[new TouchEvent('x').touches.length, new TouchEvent('x').changedTouches.length,"
       " document.createEvent('TouchEvent').touches.length,"
       " document.createEvent('TouchEvent') instanceof TouchEvent].join()",
       "0,0,0,true"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script), c.result);
  }
}

// A touch event dispatched at a node inside a shadow tree shows each tree its touches
// retargeted into it: outside the tree they point at its host.
TEST_F(TouchEventFrameTest, ADispatchedTouchEventRetargetsItsTouchesForEachTree) {
  // The event must be composed to leave the shadow tree and reach the host's listener. The log
  // joins text and booleans without separators, so "host:truetrue0" is two matching targets
  // followed by the length of targetTouches, which the event was not given. The variables host,
  // inner and touch are used again by the second script.
  EXPECT_EQ(Run("var host = document.createElement('div'); document.body.append(host);"
                "var inner = document.createElement('span');"
                "host.attachShadow({mode: 'closed'}).append(inner);"
                "var log = [];"
                "inner.addEventListener('touchstart', e => log.push('inner:' +"
                "  (e.touches[0].target === inner) + (e.changedTouches[0].target === inner)));"
                "host.addEventListener('touchstart', e => log.push('host:' +"
                "  (e.touches[0].target === host) + (e.changedTouches[0].target === host) +"
                "  e.targetTouches.length));"
                "var touch = new Touch({identifier: 1, target: inner, pageX: 4});"
                "inner.dispatchEvent(new TouchEvent('touchstart', {touches: [touch],"
                "  changedTouches: [touch], bubbles: true, composed: true}));"
                "log.join(' ')"),
            "inner:truetrue host:truetrue0");
  // The touches listeners see keep the numbers of the touch given.
  EXPECT_EQ(Run("var seen; host.addEventListener('touchend', e => seen = e.touches[0].pageX);"
                "inner.dispatchEvent(new TouchEvent('touchend', {touches: [touch], bubbles: true,"
                "  composed: true})); seen"),
            "4");
}

TEST_F(TouchEventFrameTest, APopStateEventOfHistoryIsCancelableOnly) {
  // The empty pointer means the event carries no cloned state. No type is passed either, so Create
  // itself supplies "popstate".
  PopStateEvent* event = PopStateEvent::Create(PlainRefPointer<ClonedValueData>());
  EXPECT_TRUE(event->cancelable());
  EXPECT_FALSE(event->bubbles());
  EXPECT_FALSE(event->composed());
  EXPECT_TRUE(event->type().EqualsCString("popstate"));
}

}  // namespace
}  // namespace engine
