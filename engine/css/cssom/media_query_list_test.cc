#include "engine/css/cssom/media_query_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/css/cssom/document_media_matcher.h"
#include "engine/css/media/media_environment.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/dom/events/event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

// A legacy listener that logs the media of the list it is called with.
class LoggingListener final : public MediaQueryListListener {
 public:
  LoggingListener(std::vector<std::string>* log, const char* name) : log_(log), name_(name) {}
  void Call(MediaQueryList* list) override {
    log_->push_back(name_ + " " + EscapeForDumpText(list->Media()));
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

class MediaQueryListTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallExecutionContextLifecycleHooks();
    document_ = Document::Create(DocumentInit::Create("https://a.example/", nullptr));
    matcher_ = MakeGarbageCollected<DocumentMediaMatcher>(document_.Get());
    environment_.viewport_width = 800;
    matcher_->SetEnvironmentForTesting(&environment_);
  }
  void TearDown() override { SetContextLifecycleHooks(nullptr); }
  // A list of `text` for the document, which hears the matcher's changes (rooted for the test,
  // as a script's reference would keep it).
  MediaQueryList* List(const char* text) {
    MediaQueryList* list = matcher_->MatchMedia(StyleText(text));
    kept_.emplace_back(list);
    return list;
  }
  LoggingListener* Listener(const char* name) {
    return MakeGarbageCollected<LoggingListener>(&log_, name);
  }
  // The document's next animation frame (a document without a frame keeps its queue suspended).
  void ServiceFrame() {
    AnimationFrameQueue* queue = document_->EnsureAnimationFrameQueue();
    while (queue->suspension_count() != 0) queue->Resume();
    queue->ServiceAnimationFrame();
  }

  FixedMediaEnvironment environment_;
  GcRootHandle<Document> document_;
  GcRootHandle<DocumentMediaMatcher> matcher_;
  std::vector<std::string> log_;
  std::vector<GcRootHandle<MediaQueryList>> kept_;
};

TEST_F(MediaQueryListTest, ResultsFollowTheEnvironment) {
  struct Case {
    const char* media;
    bool wide;    // viewport 800
    bool narrow;  // viewport 300
  } cases[] = {
      {"", true, true},  // an empty list matches every medium
      {"(min-width: 500px)", true, false},
      {"(max-width: 500px)", false, true},
      {"print", false, false},
      {"screen, (max-width: 1px)", true, true},
      {"not all and (monochrome)", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.media);
    environment_.viewport_width = 800;
    MediaQueryList* list = List(c.media);
    EXPECT_EQ(list->Matches(), c.wide);
    environment_.viewport_width = 300;
    EXPECT_EQ(list->Matches(), c.narrow);
  }
}

TEST_F(MediaQueryListTest, ListenersAreKeptOnceInOrder) {
  MediaQueryList* list = List("(min-width: 500px)");
  LoggingListener* a = Listener("a");
  LoggingListener* b = Listener("b");
  list->AddListener(a);
  list->AddListener(b);
  list->AddListener(a);
  list->AddListener(nullptr);
  list->RemoveListener(Listener("never added"));
  list->RemoveListener(nullptr);
  ASSERT_EQ(list->listeners().size(), 2u);
  EXPECT_EQ(list->listeners()[0], a);
  EXPECT_EQ(list->listeners()[1], b);
  list->RemoveListener(a);
  ASSERT_EQ(list->listeners().size(), 1u);
  EXPECT_EQ(list->listeners()[0], b);
}

TEST_F(MediaQueryListTest, OnlyAFlippedResultCollectsListenersAndFiresChange) {
  MediaQueryList* flips = List("(min-width: 500px)");
  MediaQueryList* steady = List("screen");
  MediaQueryList* empty = List("");
  for (MediaQueryList* list : {flips, steady, empty}) list->AddListener(Listener("legacy"));

  // Without change event listeners a flip still collects the legacy listeners.
  std::vector<MediaQueryListListener*> collected;
  environment_.viewport_width = 300;
  EXPECT_FALSE(flips->MediaStateChanged(&collected));
  EXPECT_EQ(collected.size(), 1u);
  EXPECT_FALSE(steady->MediaStateChanged(&collected));
  EXPECT_FALSE(empty->MediaStateChanged(&collected));
  EXPECT_EQ(collected.size(), 1u);

  // Through the matcher: the legacy listeners and the change event wait for the frame.
  DomLog events;
  RecordEvents(flips, &events, {"change"});
  environment_.viewport_width = 900;
  matcher_->MediaFeaturesChanged();
  EXPECT_TRUE(events.empty());  // nothing before the frame
  ServiceFrame();
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(log_, std::vector<std::string>{"legacy (min-width: 500px)"});
  // No flip, no event and no call.
  matcher_->MediaFeaturesChanged();
  ServiceFrame();
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(log_.size(), 1u);
  EXPECT_TRUE(empty->Matches());
}

TEST_F(MediaQueryListTest, ListenersKeepTheListActiveUntilItsContextGoes) {
  MediaQueryList* quiet = List("(min-width: 500px)");
  EXPECT_FALSE(quiet->HasPendingActivity());
  MediaQueryList* legacy = List("(min-width: 500px)");
  legacy->AddListener(Listener("a"));
  EXPECT_TRUE(legacy->HasPendingActivity());
  MediaQueryList* evented = List("(min-width: 500px)");
  DomLog events;
  RecordEvents(evented, &events, {"change"});
  EXPECT_TRUE(evented->HasPendingActivity());

  document_->SignalContextDestroyed();
  for (MediaQueryList* list : {quiet, legacy, evented}) {
    EXPECT_FALSE(list->HasPendingActivity());
    EXPECT_TRUE(list->listeners().empty());
    EXPECT_FALSE(list->HasEventListeners());
  }
}

TEST_F(MediaQueryListTest, ListsNobodyCanObserveAreNotKept) {
  // Asked for and dropped at once, as `matchMedia(q).matches` leaves them.
  for (int i = 0; i < 20; ++i)
    (void)matcher_->MatchMedia(StyleText("(min-width: 500px)"))->Matches();
  MediaQueryList* heard = matcher_->MatchMedia(StyleText("(min-width: 500px)"));
  heard->AddListener(Listener("kept"));
  EXPECT_EQ(matcher_->lists().size(), 21);
  CollectGarbageNow();
  environment_.viewport_width = 300;
  matcher_->MediaFeaturesChanged();
  ServiceFrame();
  ASSERT_EQ(matcher_->lists().size(), 1);
  EXPECT_EQ(*matcher_->lists().begin(), heard);
  EXPECT_EQ(log_, std::vector<std::string>{"kept (min-width: 500px)"});
}

TEST_F(MediaQueryListTest, ChangesWaitForTheFrameWithOneEventPerListInCreationOrder) {
  MediaQueryList* empty = List("");
  EXPECT_EQ(EscapeForDumpText(empty->Media()), "");
  EXPECT_TRUE(empty->Matches());  // no queries: every medium
  MediaQueryList* wide = List("(min-width: 500px)");
  MediaQueryList* narrow = List("(max-width: 499px)");
  DomLog events;
  std::vector<std::string> order;
  for (MediaQueryList* list : {narrow, wide}) {
    RecordEvents(list, &events, {"change"})->on_event = [&, list](Node*, Event* event) {
      EXPECT_EQ(event->target(), list);
      order.push_back(list == wide ? "wide" : "narrow");
    };
  }
  narrow->AddListener(Listener("narrow"));
  wide->AddListener(Listener("wide"));
  // Two flips before the frame: one event and one call per list and listener, lists and
  // listeners in creation order.
  environment_.viewport_width = 300;
  matcher_->MediaFeaturesChanged();
  environment_.viewport_width = 800;
  matcher_->MediaFeaturesChanged();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(log_.empty());
  ServiceFrame();
  EXPECT_EQ(order, (std::vector<std::string>{"wide", "narrow"}));
  EXPECT_EQ(log_,
            (std::vector<std::string>{"wide (min-width: 500px)", "narrow (max-width: 499px)"}));
  // Without a document nothing is made or queued.
  GcRootHandle<DocumentMediaMatcher> detached(MakeGarbageCollected<DocumentMediaMatcher>(nullptr));
  EXPECT_EQ(detached->MatchMedia(StyleText("screen")), nullptr);
  detached->MediaFeaturesChanged();
}

// At a frame the legacy listeners are told before the change events are dispatched; the
// document's out-of-turn dispatch of change events goes the other way round.
TEST_F(MediaQueryListTest, LegacyListenersAreToldOnceBeforeTheChangeEventsAtAFrame) {
  MediaQueryList* list = List("(min-width: 500px)");
  DomLog events;
  RecordEvents(list, &events, {"change"})->on_event = [&](Node*, Event*) {
    log_.push_back("change event");
  };
  list->AddListener(Listener("legacy"));
  MediaQueryList* removed = List("(min-width: 500px)");
  LoggingListener* gone = Listener("removed");
  removed->AddListener(gone);
  environment_.viewport_width = 300;
  matcher_->MediaFeaturesChanged();
  removed->RemoveListener(gone);  // before the frame: not called
  environment_.viewport_width = 900;
  matcher_->MediaFeaturesChanged();  // flipped back before the frame: one event, one call
  environment_.viewport_width = 300;
  matcher_->MediaFeaturesChanged();
  ServiceFrame();
  EXPECT_EQ(log_, (std::vector<std::string>{"legacy (min-width: 500px)", "change event"}));

  // The document's out-of-turn dispatch of change events notifies the listeners as well.
  log_.clear();
  environment_.viewport_width = 900;
  matcher_->MediaFeaturesChanged();
  document_->DispatchQueuedEventsOfOneKind();
  EXPECT_EQ(log_, (std::vector<std::string>{"change event", "legacy (min-width: 500px)"}));
  EXPECT_FALSE(document_->animation_frame_queue()->HasScheduledWork());
}

// Logs its calls.
class LoggingViewportListener final : public ViewportChangeListener {
 public:
  LoggingViewportListener(std::vector<std::string>* log, const char* name)
      : log_(log), name_(name) {}
  void NotifyViewportChanged() override { log_->push_back(name_); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

TEST_F(MediaQueryListTest, ViewportListenersAreCalledAtTheFrameOldestFirst) {
  auto* a = MakeGarbageCollected<LoggingViewportListener>(&log_, "a");
  auto* b = MakeGarbageCollected<LoggingViewportListener>(&log_, "b");
  auto* c = MakeGarbageCollected<LoggingViewportListener>(&log_, "c");
  for (ViewportChangeListener* listener : {a, b, c, a}) matcher_->AddViewportListener(listener);
  matcher_->RemoveViewportListener(b);
  matcher_->RemoveViewportListener(b);  // no longer registered: nothing
  CollectGarbageNow();                  // the matcher keeps its listeners
  matcher_->QueueListenerNotifications();
  EXPECT_TRUE(log_.empty());
  ServiceFrame();
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "c"}));
}

}  // namespace
}  // namespace engine
