/*
 * Checks an execution context in two settings. Bare contexts, which log unhandled errors and
 * feature counts as text lines, cover error reporting, the hiding of error details, circular ids,
 * interaction tokens and the referrer policy. Documents made through recording frames cover
 * observers, supplements and context owners across teardown, destruction and garbage collection.
 * Callbacks append to a shared log, so a test proves both that a call happened and its place in
 * the order. The document fixture sets up the heap, then the frame services, then the lifecycle
 * hooks, before a test makes a document.
 */
#include "engine/dom/nodes/execution_context.h"

#include <gtest/gtest.h>

#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/dom/events/event_stand_ins.h"
#include "engine/dom/nodes/context_owner.h"
#include "engine/dom/nodes/document_observer.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_heap_vector.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// A context whose errors go to the fixture document's element and are logged when unhandled.
class TestContext final : public ExecutionContext {
 public:
  // Both pointers are borrowed and must outlive the context. A null `target` is allowed and means
  // error events are dispatched nowhere.
  TestContext(EventTarget* target, DomLog* log) : target_(target), log_(log) {}
  bool CanExecuteScripts(int32_t) const override { return true; }
  EventTarget* ErrorEventTarget() override { return target_; }
  void ExceptionThrown(ErrorEvent* event) override {
    log_->push_back("thrown " + Utf8(event->position().file_name));
  }
  void CountFeature(uint16_t feature_id) override {
    log_->push_back("feature " + std::to_string(feature_id));
  }
  // Only the exact text "same.js" counts as readable, so a test chooses the outcome of the origin
  // check by the file name it gives.
  bool CanRequest(const RefString& url) const override { return url.EqualsCString("same.js"); }

 private:
  EventTarget* target_;
  DomLog* log_;
};

class ExecutionContextTest : public DomTest {
 protected:
  // Makes an error event that does not bubble but can be cancelled. Being cancelable matters:
  // otherwise PreventDefault in a listener would have no effect and the event could not count as
  // handled.
  ErrorEvent* NewError(const char* file) {
    auto* event = MakeGarbageCollected<ErrorEvent>(PlainRefPointer<ScriptWorld>());
    event->InitEvent(InternedString("error").string(), false, true);
    // The position is only exposed as const, so the cast is what lets the test name a source file;
    // ExceptionThrown reads that name back for the log.
    const_cast<ErrorEvent::SourcePosition&>(event->position()).file_name = Str(file);
    return event;
  }
  DomLog log_;
};

TEST_F(ExecutionContextTest, AnErrorReportedWhileOneIsDispatchedIsReportedAfterIt) {
  Element* target = NewElement("div");
  TestContext context(target, &log_);
  ErrorEvent* inner = NewError("same.js");
  RecordingEventListener* listener = RecordEvents(target, &log_, {"error"});
  listener->on_event = [&](Node*, Event* event) {
    // The check keeps the listener from reporting `inner` again from within its own dispatch,
    // should it ever be dispatched.
    if (event != inner) context.ReportErrorEvent(inner, 0);
  };
  context.ReportErrorEvent(NewError("same.js"), 0);
  // One line from the listener plus two thrown errors. Had the inner error been dispatched too,
  // the listener would have logged a fourth line.
  ASSERT_EQ(log_.size(), 3u);
  EXPECT_EQ(log_[0].rfind("event error at div", 0), 0u);
  EXPECT_EQ(log_[1], "thrown same.js");  // the outer one, unhandled
  EXPECT_EQ(log_[2], "thrown same.js");  // the inner one, never dispatched

  log_.clear();
  // Replaces the re-reporting hook; the listener still logs the event, which is the single line
  // expected below.
  listener->on_event = [](Node*, Event* event) { event->PreventDefault(); };
  context.ReportErrorEvent(NewError("same.js"), 0);
  EXPECT_EQ(log_.size(), 1u) << "a handled error is not thrown";
}

TEST_F(ExecutionContextTest, ErrorDetailsAreHiddenByAccessKindAndOrigin) {
  TestContext context(nullptr, &log_);
  // Kind 2 hides even a readable URL and kind 1 shows even an unreadable one. Kind 0 asks
  // CanRequest, except that the data URL is shown although CanRequest refuses it.
  struct Case {
    const char* url;
    int32_t access_kind;
    bool hidden;
  } cases[] = {{"same.js", 2, true},
               {"other.js", 1, false},
               {"other.js", 0, true},
               {"same.js", 0, false},
               {"data:,1", 0, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(context.MustHideScriptErrorDetails(Str(c.url), c.access_kind), c.hidden) << c.url;
  }
  // Without a target every error is thrown.
  context.ReportErrorEvent(NewError("x.js"), 0);
  // The name arrives intact although CanRequest refuses "x.js" and the access kind is 0: with no
  // target to dispatch at, the event is thrown unsanitised.
  EXPECT_EQ(log_, (DomLog{"thrown x.js"}));
}

TEST_F(ExecutionContextTest, IdsTokensAndReferrerPolicy) {
  TestContext context(nullptr, &log_);
  EXPECT_EQ(context.NextCircularId(), 1);
  EXPECT_EQ(context.NextCircularId(), 2);
  // The value set is the last id handed out, so the next is 2147483647 and the one after wraps to
  // 1, skipping zero and the negative numbers.
  context.SetCircularIdForTesting(INT32_MAX - 1);
  EXPECT_EQ(context.NextCircularId(), INT32_MAX);
  EXPECT_EQ(context.NextCircularId(), 1);
  // Taking with no token left must keep the count at 0. If it fell to -1, the following add would
  // only bring it back to 0 and the last expectation would fail.
  context.TakeWindowInteractionToken();
  EXPECT_FALSE(context.HasWindowInteractionToken());
  context.AddWindowInteractionToken();
  EXPECT_TRUE(context.HasWindowInteractionToken());
  context.StoreReferrerPolicy(3);
  // The first store replaces the initial policy 1 and counts one feature. Storing 3 again is not
  // skipped as equal: it counts 593 once more, and 243 as well.
  EXPECT_EQ(log_, (DomLog{"feature 593"}));
  context.StoreReferrerPolicy(3);
  EXPECT_EQ(log_, (DomLog{"feature 593", "feature 593", "feature 243"}));
}

// A document hides the details of errors from scripts its origin may not read.
TEST_F(ExecutionContextTest, ADocumentShowsErrorDetailsOfItsOwnOriginsScripts) {
  DocumentInit init;
  init.url = "https://a.example/dir/page.html";
  init.origin = runtime_base::SecurityOrigin::Create("https", "a.example", 443);
  GcRootHandle<Document> same(Document::Create(init));
  // `same` already exists, so only the second document gets the null origin. With access kind 0 it
  // may read nothing but the data URL.
  init.origin = nullptr;
  GcRootHandle<Document> unique(Document::Create(init));
  struct Case {
    const char* url;
    int32_t access_kind;
    bool hidden;
    bool hidden_in_unique;
  } cases[] = {
      {"https://a.example/x.js", 0, false, true},  {"lib/x.js", 0, false, true},
      {"//a.example:443/x.js", 0, false, true},    {"https://b.example/x.js", 0, true, true},
      {"http://a.example/x.js", 0, true, true},    {"https://a.example:8443/x.js", 0, true, true},
      {"data:text/javascript,1", 0, false, false}, {"https://b.example/x.js", 1, false, false},
      {"https://a.example/x.js", 2, true, true},
  };
  for (const Case& c : cases) {
    RefString url;
    MakeRefString(&url, c.url);
    EXPECT_EQ(same->MustHideScriptErrorDetails(url, c.access_kind), c.hidden) << c.url;
    EXPECT_EQ(unique->MustHideScriptErrorDetails(url, c.access_kind), c.hidden_in_unique) << c.url;
  }
}

// `on_shutdown`, when set, runs inside the notification, while the document's notifier allows
// removals but no additions.
class LoggingObserver final : public DocumentObserver {
 public:
  explicit LoggingObserver(DomLog* log) : log_(log) {}
  void DocumentShutdown(Document* document) override {
    log_->push_back("shutdown");
    if (on_shutdown) on_shutdown(document);
  }
  std::function<void(Document*)> on_shutdown;

 private:
  DomLog* log_;
};

// Used as a plain stack object, in contrast to the collected kind below, so both ways of owning an
// observer are covered.
class ContextObserver final : public LifecycleObserver {
 public:
  explicit ContextObserver(DomLog* log) : log_(log) {}
  void OnContextDestroyed() override { log_->push_back("context destroyed"); }

 private:
  DomLog* log_;
};

// A collected observer of a context, kept alive or not by the test.
class CollectedContextObserver final : public LifecycleObserver {
 public:
  explicit CollectedContextObserver(DomLog* log) : log_(log) {}
  void OnContextDestroyed() override { log_->push_back("collected observer told"); }
  // Nothing to trace: the log is not a collected object.
  void Trace(GcTracer*) const {}

 private:
  DomLog* log_;
};

// Documents of recording frames, torn down by the tests.
class DocumentObserverTest : public testing::Test {
 protected:
  // The comma expression runs the heap set-up for its effect and stores 0. Members are initialised
  // in declaration order, so `heap_` must stay ahead of `frames_` and `services_`.
  DocumentObserverTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        services_({.frame = &frames_}) {
    // Without these hooks a LifecycleObserver could not find the notifier of the context it is
    // given.
    InstallExecutionContextLifecycleHooks();
  }
  ~DocumentObserverTest() override { SetContextLifecycleHooks(nullptr); }
  // Runs before the fixture's members are destroyed, so the frame services and the log still exist
  // during the final collection.
  void TearDown() override {
    frames_.Clear();
    CollectGarbageNow();
  }
  // Returns a plain pointer, so a test that collects garbage while using the document also holds
  // it in a GcRootHandle.
  Document* ActiveDocument(const char* name) {
    TestFrame* frame = frames_.NewFrame(name);
    frame->document->Initialize();
    return frame->document;
  }

  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  ScopedDomServices services_;
};

TEST_F(DocumentObserverTest, ObserversMoveBetweenDocumentsAndHearTheTeardownOnce) {
  Document* a = ActiveDocument("a");
  Document* b = ActiveDocument("b");
  GcRootHandle<LoggingObserver> observer(MakeGarbageCollected<LoggingObserver>(&log_));
  observer->SetDocument(a);
  observer->SetDocument(b);
  // Setting the same document twice must leave one registration, not two, as the count of 1 below
  // shows.
  observer->SetDocument(b);
  EXPECT_EQ(a->shutdown_notifier().observers().size(), 0u);
  EXPECT_EQ(b->shutdown_notifier().observers().size(), 1u);
  ContextObserver context_observer(&log_);
  context_observer.SetContext(b);
  log_.clear();
  a->TearDown();
  // Nobody observes `a` any more, so its teardown logs the frame's line and no "shutdown".
  EXPECT_EQ(log_, (DomLog{"a: will be disposed"}));
  b->TearDown();
  DomLog heard;
  // The frame hooks log lines of their own during a teardown; only the observers' lines are
  // compared, in order.
  for (const std::string& line : log_) {
    if (line == "shutdown" || line == "context destroyed") heard.push_back(line);
  }
  EXPECT_EQ(heard, (DomLog{"shutdown", "context destroyed"}));
  EXPECT_EQ(observer->document(), nullptr);
  EXPECT_TRUE(b->IsContextDestroyed());
  // Neither the told observer nor one registered afterwards keeps the destroyed context.
  EXPECT_EQ(context_observer.context(), nullptr);
  ContextObserver late(&log_);
  late.SetContext(b);
  EXPECT_EQ(late.context(), nullptr);
  observer->SetDocument(nullptr);
}

TEST_F(DocumentObserverTest, AnObserverKeptByNothingDropsOut) {
  Document* a = ActiveDocument("a");
  GcRootHandle<Document> keep(a);
  // The document's set refers to this observer only weakly, and no root handle is made for it.
  MakeGarbageCollected<LoggingObserver>(&log_)->SetDocument(a);
  EXPECT_EQ(a->shutdown_notifier().observers().size(), 1u);
  CollectGarbageNow();
  EXPECT_EQ(a->shutdown_notifier().observers().size(), 0u);
}

// A document that is collected without a teardown, with observers of both kinds, some kept alive
// and some dying with it: the survivors are left with no document and no notifier, nobody is
// called during the collection, and the survivors can move on.
TEST_F(DocumentObserverTest, ACollectedDocumentLeavesItsObserversDetached) {
  GcRootHandle<LoggingObserver> kept(MakeGarbageCollected<LoggingObserver>(&log_));
  GcRootHandle<CollectedContextObserver> kept_context(
      MakeGarbageCollected<CollectedContextObserver>(&log_));
  // Clears out documents left from before, so the baseline count cannot drop for an unrelated
  // reason in the collection under test.
  CollectGarbageNow();
  const int64_t documents = Document::LiveDocumentCount();
  // The lambda confines the raw document pointer to a scope that has ended before the collection.
  // A failing ASSERT inside it leaves only the lambda.
  [&] {
    Document* document = Document::Create(DocumentInit::Create("", nullptr));
    kept->SetDocument(document);
    kept_context->SetContext(document);
    MakeGarbageCollected<LoggingObserver>(&log_)->SetDocument(document);
    MakeGarbageCollected<CollectedContextObserver>(&log_)->SetContext(document);
    // Counts the two context observers, kept and unkept; the two LoggingObservers are registered
    // with the document's shutdown notifier instead.
    ASSERT_EQ(kept_context->notifier()->observer_count(), 2u);
  }();
  log_.clear();
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(Document::LiveDocumentCount(), documents);
  // An empty log shows that detaching during the collection called no observer.
  EXPECT_EQ(log_, DomLog{});
  EXPECT_EQ(kept->document(), nullptr);
  EXPECT_EQ(kept_context->context(), nullptr);
  EXPECT_EQ(kept_context->notifier(), nullptr);
  kept->SetDocument(nullptr);
  kept_context->SetContext(nullptr);

  Document* next = ActiveDocument("next");
  kept->SetDocument(next);
  kept_context->SetContext(next);
  log_.clear();
  next->TearDown();
  DomLog heard;
  for (const std::string& line : log_) {
    if (line == "shutdown" || line == "collected observer told") heard.push_back(line);
  }
  EXPECT_EQ(heard, (DomLog{"shutdown", "collected observer told"}));
}

// A side object kept on a document under a static key; counts its destructions.
class CountedSupplement final : public ContextAttachment {
  KILN_GC_MIXIN(CountedSupplement)

 public:
  ~CountedSupplement() { ++destroyed; }
  void Trace(GcTracer*) const {}
  // Shared by all instances and never reset by the class, so a test zeroes it before counting.
  static inline int destroyed = 0;
};

TEST_F(DocumentObserverTest, SupplementsLiveAsLongAsTheirDocumentKeepsThem) {
  // Only the addresses matter: both keys hold 0, yet as distinct objects they name different
  // supplements.
  static const char kKey = 0;
  static const char kOtherKey = 0;
  Document* a = ActiveDocument("a");
  GcRootHandle<Document> keep(a);
  EXPECT_EQ(a->Supplement(&kKey), nullptr);
  CountedSupplement::destroyed = 0;
  auto* first = MakeGarbageCollected<CountedSupplement>();
  a->ProvideSupplement(&kKey, first);
  // No handle roots `first`, so it survives only if the document traces its supplements.
  CollectGarbageNow();
  EXPECT_EQ(CountedSupplement::destroyed, 0);
  EXPECT_EQ(a->Supplement(&kKey), first);
  EXPECT_EQ(a->Supplement(&kOtherKey), nullptr);
  auto* second = MakeGarbageCollected<CountedSupplement>();
  a->ProvideSupplement(&kKey, second);  // replaces the first, which nothing keeps now
  CollectGarbageNow();
  EXPECT_EQ(CountedSupplement::destroyed, 1);
  EXPECT_EQ(a->Supplement(&kKey), second);
  a->ProvideSupplement(&kKey, nullptr);
  CollectGarbageNow();
  EXPECT_EQ(CountedSupplement::destroyed, 2);
  EXPECT_EQ(a->Supplement(&kKey), nullptr);
}

TEST_F(DocumentObserverTest, TheObserverSetMayNotGrowWhileBackingsMustStay) {
  Document* a = ActiveDocument("a");
  std::vector<GcRootHandle<LoggingObserver>> observers;
  for (int i = 0; i < 3; ++i) {
    observers.emplace_back(MakeGarbageCollected<LoggingObserver>(&log_));
    observers.back()->SetDocument(a);
  }
  // Three observers fit in 8 buckets; the fourth makes the table grow to 16, which needs a new
  // backing.
  EXPECT_EQ(a->shutdown_notifier().observers().table_size(), 8u);
  GcRootHandle<LoggingObserver> fourth(MakeGarbageCollected<LoggingObserver>(&log_));
  // The death statement runs in a child process, so in this process `fourth` is still unattached
  // and can be added normally afterwards.
  EXPECT_DEATH(
      {
        GcBackingChangesForbiddenScope forbid;
        fourth->SetDocument(a);
      },
      "a collected backing may not move now");
  fourth->SetDocument(a);
  EXPECT_EQ(a->shutdown_notifier().observers().table_size(), 16u);
  for (auto& observer : observers) observer->ClearDocument();
  fourth->ClearDocument();
}

TEST_F(DocumentObserverTest, AttachingDuringTheTeardownNotificationTraps) {
  // The documents are made inside the statement, so they exist only in the process that is
  // expected to die.
  EXPECT_DEATH(
      {
        Document* a = ActiveDocument("a");
        Document* b = ActiveDocument("b");
        GcRootHandle<LoggingObserver> other(MakeGarbageCollected<LoggingObserver>(&log_));
        other->SetDocument(b);
        GcRootHandle<LoggingObserver> observer(MakeGarbageCollected<LoggingObserver>(&log_));
        observer->SetDocument(a);
        observer->on_shutdown = [&](Document* document) {
          other->ClearDocument();  // detaching from another document is fine
          // While notifying, the state is 2 (removal only), so AddObserver's test of bit 1 gives 0
          // and traps.
          observer->SetDocument(document);
        };
        a->TearDown();
      },
      "observers are added while the notifier is notifying");
}

struct OwningObject : ContextOwner {
  using ContextOwner::ContextOwner;
};

TEST_F(DocumentObserverTest, ContextOwnersLoseTheirContextWhenItIsDestroyed) {
  TestFrame* frame = frames_.NewFrame("a");
  Document* document = frame->document;
  DomLog log;
  TestContext worker_like(nullptr, &log);
  OwningObject of_document(document);
  OwningObject of_other(&worker_like);
  // An owner made with a null document must answer null for both the context and the frame.
  OwningObject of_none(static_cast<Document*>(nullptr));
  EXPECT_EQ(of_document.GetExecutionContext(), static_cast<ExecutionContext*>(document));
  EXPECT_EQ(of_document.GetFrame(), frame->frame);
  EXPECT_EQ(of_other.GetExecutionContext(), &worker_like);
  EXPECT_EQ(of_other.GetFrame(), nullptr);
  EXPECT_EQ(of_none.GetExecutionContext(), nullptr);
  EXPECT_EQ(of_none.GetFrame(), nullptr);

  worker_like.SignalContextDestroyed();
  EXPECT_EQ(of_other.GetExecutionContext(), nullptr);
  // The owner keeps its pointer after the destruction; GetExecutionContext is what stops giving it
  // out.
  EXPECT_EQ(of_other.HeldContext(), &worker_like);
  document->SignalContextDestroyed();
  EXPECT_EQ(of_document.GetExecutionContext(), nullptr);
  // Only the destruction signal was sent, without a teardown, so the document is still in its
  // frame and GetFrame keeps answering.
  EXPECT_EQ(of_document.GetFrame(), frame->frame);
}

}  // namespace
}  // namespace engine
