/*
 * Follows events, tasks and listener notices through a document's animation frame queue, and
 * checks the script factories of touches, attributes and events. Queue tests put work in through
 * the document or the queue, call ServiceAnimationFrame by hand and compare the order in which
 * things were heard. A document without a frame gets a suspended queue, so tests on such a
 * document resume it before they expect a frame to run. Tests that need a scrolled view or a page
 * use a second fixture with recording frame hooks.
 */
#include <math.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/dom/events/event.h"
#include "engine/dom/events/event_factory.h"
#include "engine/dom/events/touch_list.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// Puts a div into the document before each test, so that events aimed at it pass through a real
// tree and can be heard from the document as well as from the div.
class DocumentFrameEventsTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    element_ = NewElement("div");
    document()->AppendChild(element_, &errors_);
  }
  Element* element_ = nullptr;
  DomLog log_;
};

// Scroll events wait for the frame, once per target; the document's bubbles, an element's not.
TEST_F(DocumentFrameEventsTest, ScrollEventsAreQueuedOncePerTargetAndFrame) {
  std::vector<std::string> heard;
  // The listener sits on the document yet also hears the div's event, which doesn't bubble; it
  // therefore has to be reached on the way down to the target.
  RecordingEventListener* listener = RecordEvents(document(), &log_, {"scroll"});
  listener->on_event = [&](Node* target, Event* event) {
    heard.push_back(NodeLabel(target) + (event->HasFlag(kEventBubbles) ? " bubbles" : " stays") +
                    (event->HasFlag(kEventTrusted) ? ", trusted" : ""));
  };
  document()->EnqueueScrollEventForNode(element_);
  document()->EnqueueScrollEventForNode(element_);
  document()->EnqueueScrollEventForNode(document());
  AnimationFrameQueue* queue = document()->animation_frame_queue();
  ASSERT_NE(queue, nullptr);
  // Three calls but two targets: the second call for the div adds nothing.
  EXPECT_EQ(queue->event_count(), 2u);
  EXPECT_TRUE(heard.empty());

  // A frameless document's queue is suspended: a frame runs nothing until it resumes.
  EXPECT_EQ(queue->suspension_count(), 1);
  // A suspended queue keeps its events instead of dropping them, as the same two are delivered
  // after Resume.
  queue->ServiceAnimationFrame();
  EXPECT_TRUE(heard.empty());
  // Brings the count from 1 to 0, so the next service runs.
  queue->Resume();
  queue->ServiceAnimationFrame();
  EXPECT_EQ(heard, std::vector<std::string>({"div stays, trusted", "#document bubbles, trusted"}));

  // After the frame the same target may queue again.
  document()->EnqueueScrollEventForNode(element_);
  EXPECT_EQ(queue->event_count(), 1u);
}

TEST_F(DocumentFrameEventsTest, OnlyTheChangeEventsDispatchOutOfTurn) {
  std::vector<std::string> heard;
  RecordingEventListener* listener = RecordEvents(element_, &log_, {"change", "scroll"});
  listener->on_event = [&](Node*, Event* event) { heard.push_back(Utf8(event->type())); };
  Event* change = Event::CreateWithCurrentTime(Str("change"), false, false);
  change->SetTarget(element_);
  // Queued ahead of the change event on purpose of the order: the change event must be able to
  // overtake it.
  document()->EnqueueScrollEventForNode(element_);
  document()->EnqueueAnimationFrameEvent(change);
  int tasks = 0;
  document()->EnqueueAnimationFrameTask([&] { ++tasks; });
  // Nobody has resumed this queue, so the call works while frames are still suspended.
  document()->DispatchQueuedEventsOfOneKind();
  EXPECT_EQ(heard, std::vector<std::string>({"change"}));
  // The one left is the scroll event, and the task hasn't run either; both still wait for a frame.
  EXPECT_EQ(document()->animation_frame_queue()->event_count(), 1u);
  EXPECT_EQ(tasks, 0);
}

// Logs its notices; the first one queues `requeue` again, as a listener whose callback changes
// the media features would.
class LoggingMediaQueryListener final : public MediaQueryChangeListener {
 public:
  LoggingMediaQueryListener(std::vector<std::string>* log, const char* name,
                            AnimationFrameQueue* queue)
      : log_(log), name_(name), queue_(queue) {}
  // Logs first, then queues, then calls on_notify, so the log shows the order of the notices and
  // not of what they set off.
  void NotifyMediaQueryChanged() override {
    log_->push_back(name_);
    if (requeue != nullptr) queue_->QueueMediaQueryListeners({requeue});
    // Cleared after one use, so a later notice to this listener queues nothing. on_notify, by
    // contrast, stays until the test clears it.
    requeue = nullptr;
    if (on_notify) on_notify();
  }
  MediaQueryChangeListener* requeue = nullptr;
  std::function<void()> on_notify;

 private:
  std::vector<std::string>* log_;
  std::string name_;
  AnimationFrameQueue* queue_;
};

TEST_F(DocumentFrameEventsTest, MediaQueryListenersAreToldOncePerFrameBeforeEvents) {
  std::vector<std::string> heard;
  RecordingEventListener* listener = RecordEvents(element_, &log_, {"scroll", "change"});
  listener->on_event = [&](Node*, Event* event) { heard.push_back(Utf8(event->type())); };
  AnimationFrameQueue* queue = document()->EnsureAnimationFrameQueue();
  while (queue->suspension_count() != 0) queue->Resume();
  GcRootHandle<LoggingMediaQueryListener> a(
      MakeGarbageCollected<LoggingMediaQueryListener>(&heard, "a", queue));
  GcRootHandle<LoggingMediaQueryListener> b(
      MakeGarbageCollected<LoggingMediaQueryListener>(&heard, "b", queue));
  // Queued before the listeners, yet heard after them: the order within a frame goes by kind of
  // work, not by time of queueing.
  document()->EnqueueScrollEventForNode(element_);
  queue->QueueMediaQueryListeners({a.Get(), b.Get(), nullptr});
  queue->QueueMediaQueryListeners({b.Get(), a.Get()});  // waiting already: they keep their place
  // Five entries were handed in; the null and the two repeats are dropped, which leaves a and b.
  EXPECT_EQ(queue->media_query_listener_count(), 2u);
  EXPECT_TRUE(queue->HasScheduledWork());
  // While a is told, b is still to come in the same pass, and it must not count as waiting
  // already. b is told in this frame and once more in the next, which works because the running
  // pass is apart from the list that takes new entries.
  a->requeue = b.Get();
  // An event a listener queues is dispatched in the same frame, after the ones waiting already.
  a->on_notify = [&] {
    Event* change = Event::CreateWithCurrentTime(Str("change"), false, false);
    change->SetTarget(element_);
    document()->EnqueueAnimationFrameEvent(change);
  };
  queue->ServiceAnimationFrame();
  // b, queued again while the listeners ran, waits for the next frame.
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "scroll", "change"}));
  EXPECT_EQ(queue->media_query_listener_count(), 1u);
  a->on_notify = nullptr;
  heard.clear();
  // a was not queued again, so b alone is told, and with no events left the queue ends up empty.
  queue->ServiceAnimationFrame();
  EXPECT_EQ(heard, (std::vector<std::string>{"b"}));
  EXPECT_FALSE(queue->HasScheduledWork());
}

// Frame callback runs come last in a frame, after tasks queued later than them; a run queued
// by a run waits for the next frame.
TEST_F(DocumentFrameEventsTest, FrameCallbackRunsFollowTheTasks) {
  AnimationFrameQueue* queue = document()->EnsureAnimationFrameQueue();
  while (queue->suspension_count() != 0) queue->Resume();
  std::vector<std::string> heard;
  queue->QueueFrameCallbackRun([&] {
    heard.push_back("callbacks");
    // Queued while the frame is carrying out its runs. If it joined the ones being run, "next
    // callbacks" would already show up in the first frame.
    queue->QueueFrameCallbackRun([&] { heard.push_back("next callbacks"); });
  });
  queue->QueueFrameTask([&] { heard.push_back("task"); });
  EXPECT_TRUE(queue->HasScheduledWork());
  queue->ServiceAnimationFrame();
  EXPECT_EQ(heard, (std::vector<std::string>{"task", "callbacks"}));
  EXPECT_TRUE(queue->HasScheduledWork());
  heard.clear();
  queue->ServiceAnimationFrame();
  EXPECT_EQ(heard, (std::vector<std::string>{"next callbacks"}));
  EXPECT_FALSE(queue->HasScheduledWork());
}

TEST_F(DocumentFrameEventsTest, TouchNumbersThatAreNotFiniteBecomeZero) {
  // Page x, both screen values, radius x, rotation and force are not finite. Page y 4.5 and radius
  // y 2 sit among them to show that a bad number doesn't spoil its neighbour.
  Touch* touch = document()->CreateTouch(nullptr, element_, 7, NAN, 4.5, INFINITY, -INFINITY, NAN,
                                         2, NAN, INFINITY);
  const Touch::Init& init = touch->init();
  EXPECT_EQ(touch->target(), element_);
  EXPECT_EQ(touch->identifier(), 7);
  EXPECT_EQ(init.page.x, 0);
  EXPECT_EQ(init.page.y, 4.5f);
  // There is no view to subtract a scroll offset from, so the client point is a copy of the page
  // point, taken after NaN became 0.
  EXPECT_EQ(init.client.x, 0);
  EXPECT_EQ(init.screen.x, 0);
  EXPECT_EQ(init.screen.y, 0);
  EXPECT_EQ(init.radius.x, 0);
  EXPECT_EQ(init.radius.y, 2);
  EXPECT_EQ(init.rotation_angle, 0);
  EXPECT_EQ(init.force, 0);
}

// A document shown in a recording frame (its view scrolled, its page there or not, as a test sets).
class FramedDocumentTest : public testing::Test {
 protected:
  FramedDocumentTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        services_({.frame = &frames_}) {}
  void TearDown() override {
    // The frames are let go first, so that the collection can reclaim their documents while the
    // hooks and services are still in place.
    frames_.Clear();
    CollectGarbageNow();
  }
  // Its value is of no use. Members are initialised in the order of declaration, so this one,
  // being first, has SetUpEngineHeap run before the log, the hooks and the services are built; it
  // has to stay first.
  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  // Declared after the hooks it points to, so it is destroyed before them.
  ScopedDomServices services_;
};

TEST_F(FramedDocumentTest, TheClientPointIsThePagePointLessTheViewScrollOffset) {
  TestFrame* record = frames_.NewFrame("a");
  record->scroll_x = 30;
  record->scroll_y = 5;
  Document* document = record->document;
  // The page point is (NaN, 40), which becomes (0, 40). Less the scroll offset (30, 5) that gives
  // the client point (-30, 35), so negative values are legal. The absolute location ignores the
  // offset and stays at (0, 40).
  Touch* touch = document->CreateTouch(nullptr, document, 1, NAN, 40, 0, 0, 0, 0, 0, 0);
  const Touch::Init& init = touch->init();
  EXPECT_EQ(init.client.x, -30);
  EXPECT_EQ(init.client.y, 35);
  EXPECT_EQ(init.absolute_location,
            (runtime_base::SubpixelPoint{runtime_base::SubpixelLength::FromFloat(0),
                                         runtime_base::SubpixelLength::FromFloat(40)}));
  EXPECT_EQ(document->FeatureUseCount(kTouchContactDetailsFeature), 0);
  (void)document->CreateTouch(nullptr, document, 2, 1, 1, 0, 0, 0, 0, 0, 0.5f);
  // Force alone is enough to count; the first touch had no radius, rotation or force.
  EXPECT_EQ(document->FeatureUseCount(kTouchContactDetailsFeature), 1);
}

TEST_F(FramedDocumentTest, AQueueMadeWhileTheFrameHasNoPageStartsSuspended) {
  EXPECT_EQ(frames_.NewFrame("paged")->document->EnsureAnimationFrameQueue()->suspension_count(),
            0);
  // Has to be set before the second queue is made, because the count is settled at that moment.
  frames_.pageless = true;
  EXPECT_EQ(frames_.NewFrame("pageless")->document->EnsureAnimationFrameQueue()->suspension_count(),
            1);
}

TEST_F(DocumentFrameEventsTest, AttributeFactoriesCheckTheirNames) {
  Attr* lowered = document()->CreateAttribute(Str("ABC"), &errors_);
  ASSERT_NE(lowered, nullptr);
  EXPECT_EQ(Utf8(lowered->name()->local_name().string()), "abc");
  GcRootHandle<Document> xml(XmlDocument::Create(DocumentInit::Create("", nullptr)));
  // An XML document keeps the case that the HTML one above folds.
  EXPECT_EQ(Utf8(xml->CreateAttribute(Str("ABC"), &errors_)->name()->local_name().string()), "ABC");

  const DomNames& names = GetDomNames();
  struct Case {
    const char* label;
    const char* namespace_uri;
    const char* name;
    int32_t code;
  } cases[] = {
      {"plain", nullptr, "a", 0},
      {"two colons", nullptr, "a:b:c", kNamespaceErrorCode},
      {"prefix without namespace", nullptr, "p:a", kNamespaceErrorCode},
      {"bad character", "urn:x", "a b", kInvalidCharacterErrorCode},
      {"xmlns in its namespace", "http://www.w3.org/2000/xmlns/", "xmlns", 0},
      {"xmlns elsewhere", "urn:x", "xmlns", kNamespaceErrorCode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BindingErrorState errors;
    // A null entry means no namespace and must not go through Str.
    RefString ns = c.namespace_uri != nullptr ? Str(c.namespace_uri) : RefString();
    Attr* attr = document()->CreateAttributeNS(ns, Str(c.name), &errors);
    EXPECT_EQ(errors.code(), c.code);
    EXPECT_EQ(attr == nullptr, c.code != 0);
  }
  BindingErrorState errors;
  Attr* attr =
      document()->CreateAttributeNS(Str("http://www.w3.org/2000/xmlns/"), Str("xmlns"), &errors);
  ASSERT_NE(attr, nullptr);
  EXPECT_EQ(attr->name()->namespace_uri(), names.xmlns_namespace);
  // A name with two colons can't be split into prefix and local part, so the factory without a
  // namespace refuses it as well.
  EXPECT_EQ(document()->CreateAttribute(Str("a:b:c"), &errors), nullptr);
}

TEST_F(DocumentFrameEventsTest, UnknownEventInterfaceIsNotSupported) {
  EXPECT_EQ(document()->CreateEventForScript(Str("NoSuchEvent"), &errors_), nullptr);
  EXPECT_EQ(errors_.code(), kNotSupportedErrorCode);
  BindingErrorState errors;
  // Neither the case nor the plural matches the interface's own name: the lookup takes this older
  // spelling as another name for UIEvent.
  Event* event = document()->CreateEventForScript(Str("uievents"), &errors);
  ASSERT_NE(event, nullptr);
  EXPECT_STREQ(event->InterfaceName(), "UIEvent");
}

TEST_F(DocumentFrameEventsTest, TheTouchEventInterfaceGoesWithTheTouchSwitch) {
  BindingErrorState on;
  Event* event = document()->CreateEventForScript(Str("TouchEvent"), &on);
  ASSERT_NE(event, nullptr);
  EXPECT_STREQ(event->InterfaceName(), "TouchEvent");
  // The switch is set by a free function, not on the document, so it outlasts this test's fixture.
  SetTouchEventsEnabled(false);
  BindingErrorState off;
  EXPECT_EQ(document()->CreateEventForScript(Str("touchevent"), &off), nullptr);
  EXPECT_EQ(off.code(), kNotSupportedErrorCode);
  // Turned on again for the tests that run later in the same process, which would otherwise find
  // no TouchEvent.
  SetTouchEventsEnabled(true);
}

}  // namespace
}  // namespace engine
