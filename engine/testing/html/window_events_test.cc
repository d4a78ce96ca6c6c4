// The window's listener hooks (observers, the features listener types count, removing every
// listener), its event queue and the page-state event.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/events/event.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/window_listener_counts.h"
#include "engine/html/window_object.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// Records a window's listener changes as short strings in call order, so a test can compare the
// whole sequence at once. The tests drive the window by script in `frame_` and then read the
// observer's log, the listener count table, the document's feature counts or a log the page keeps.
// Work that the window queues runs only when `runner_` is drained, which lets a test look at the
// state both before and after delivery. Most checks therefore depend on where `RunUntilIdle`
// stands.
class RecordingObserver final : public WindowListenerObserver {
 public:
  void ListenerAdded(WindowObject*, const InternedString& type) override {
    log.push_back("+" + RefStringToUtf8(type.string()));
  }
  void ListenerRemoved(WindowObject*, const InternedString& type) override {
    log.push_back("-" + RefStringToUtf8(type.string()));
  }
  void AllListenersRemoved(WindowObject*) override { log.push_back("all"); }
  std::vector<std::string> log;
};

using WindowEventsTest = RenderedFrameTest;

TEST_F(WindowEventsTest, ObserversHearListenerChangesAndRemovingAllForgetsTheWindow) {
  frame_ = NewFrame("https", "a.example");
  WindowObject* window = frame_->window();
  RecordingObserver observer;
  window->AddListenerObserver(&observer);
  // Adding the same observer again has no effect: one listener for 'x' gives a single "+x" below,
  // not two.
  window->AddListenerObserver(&observer);
  // Removal needs the same function object, so `f` is kept in a variable. The unload listener
  // stays, leaving something for the removal of all listeners to clear.
  Run("var f = () => {}; addEventListener('x', f); addEventListener('unload', f);"
      "removeEventListener('x', f)");
  EXPECT_EQ(observer.log, (std::vector<std::string>{"+x", "+unload", "-x"}));
  ASSERT_EQ(WindowListenerCountTable::Unload().Count(window), 1);
  window->RemoveAllEventListeners();
  // Removing everything is told once as "all"; no "-unload" comes before it, as the final size of
  // four confirms.
  EXPECT_EQ(observer.log.back(), "all");
  EXPECT_FALSE(window->HasEventListeners());
  // The table is shared beyond this window, so an entry left here would also show up in other
  // tests that expect it to be empty.
  EXPECT_TRUE(WindowListenerCountTable::Unload().empty());
  // One removal ends the notices although the observer was added twice: the 'y' listener leaves
  // the log at "+x", "+unload", "-x", "all".
  window->RemoveListenerObserver(&observer);
  Run("addEventListener('y', () => {})");
  EXPECT_EQ(observer.log.size(), 4u);
}

TEST_F(WindowEventsTest, AWindowListenerCountsItsTypesFeatureAndTellsTheDocument) {
  struct Case {
    const char* type;
    uint16_t feature;
  };
  const Case kCases[] = {{"DOMSubtreeModified", kSubtreeModifiedListenerFeature},
                         {"DOMNodeInserted", kNodeInsertedListenerFeature},
                         {"DOMNodeRemoved", kNodeRemovedListenerFeature},
                         {"pointerdown", kPointerListenerFeature},
                         {"lostpointercapture", kPointerListenerFeature}};
  for (const Case& c : kCases) {
    // A new frame for each case keeps the counts apart. The two pointer types share one feature,
    // so a single document would reach 2 on the last case.
    frame_ = NewFrame("https", "a.example");
    Run(std::string("addEventListener('") + c.type + "', () => {})");
    EXPECT_EQ(frame_->document()->FeatureUseCount(c.feature), 1) << c.type;
  }
  frame_ = NewFrame("https", "a.example");
  Run("addEventListener('click', () => {})");
  for (const Case& c : kCases) EXPECT_EQ(frame_->document()->FeatureUseCount(c.feature), 0);
  // The document learns of mutation listeners on its window.
  EXPECT_FALSE(frame_->document()->HasListenerType(kNodeRemovedListener));
  Run("addEventListener('DOMNodeRemoved', () => {})");
  EXPECT_TRUE(frame_->document()->HasListenerType(kNodeRemovedListener));
}

TEST_F(WindowEventsTest, QueuedEventsRunOnALaterTaskAndNeverAfterTheDocumentIsReplaced) {
  frame_ = NewFrame("https", "a.example");
  auto load = [&] {
    frame_->LoadHtml("https://a.example/",
                     runtime_base::SecurityOrigin::Create("https", "a.example", 0), "<p>");
    // Drains the tasks of the load itself, so that what runs later comes from the events queued by
    // the test.
    runner_->RunUntilIdle();
  };
  load();
  WindowObject* window = frame_->window();
  Run("var log = [];"
      "addEventListener('w', e => log.push('w:' + (e.target === window)));"
      "document.addEventListener('d', e => log.push('d:' + (e.target === document)));");
  window->EnqueueWindowEvent(Event::CreateWithCurrentTime(InternedString("w").string(), false,
                                                          false));
  window->EnqueueDocumentEvent(Event::CreateWithCurrentTime(InternedString("d").string(), false,
                                                            false));
  // Nothing has been delivered yet, because the runner has not been drained since the two calls.
  EXPECT_EQ(Run("log.join()"), "");
  runner_->RunUntilIdle();
  // Both events arrive in the order they were queued, each with its own target: the window for
  // 'w', the document for 'd'.
  EXPECT_EQ(Run("log.join()"), "w:true,d:true");

  // An event still queued when a new document comes is dropped with the old window's queue.
  window->EnqueueWindowEvent(Event::CreateWithCurrentTime(InternedString("w").string(), false,
                                                          false));
  EXPECT_EQ(window->queued_event_count(), 1u);
  load();
  // The checks on the old window mean something only if the load really made a new one.
  ASSERT_NE(frame_->window(), window);
  EXPECT_EQ(window->queued_event_count(), 0u);
  // The replaced window's queue also takes no new events: the count stays 0 rather than going to
  // 1.
  window->EnqueueWindowEvent(Event::CreateWithCurrentTime(InternedString("w").string(), false,
                                                          false));
  EXPECT_EQ(window->queued_event_count(), 0u);
}

TEST_F(WindowEventsTest, ThePageEventWaitsForAHeldEventScope) {
  ShowPage("<!doctype html><p>");
  Run("var log = [];"
      "addEventListener('pagestatechange', e => log.push((e.target === document) + ' ' +"
      "    e.bubbles + ' ' + e.cancelable + ' ' + e.isTrusted));");
  frame_->window()->DispatchPageEventWhenSafe();
  // With no scope held the event is dispatched inside the call, before any task runs. Its target
  // is the document although the listener sits on the window.
  EXPECT_EQ(Run("log.join()"), "true true true true");
  {
    DeferredEventScope scope;
    frame_->window()->DispatchPageEventWhenSafe();
  }
  // The scope has already ended here, yet the log still holds only the first event. The held one
  // needs a task, so its arrival shows after the runner is drained.
  EXPECT_EQ(Run("log.length"), "1");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("log.length"), "2");
}

}  // namespace
}  // namespace engine
