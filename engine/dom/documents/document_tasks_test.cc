/*
 * Exercises the work a document does over time: the end of parsing and its timings, the load-event
 * delay timer, posted tasks, console messages, page notifications and pausing. The fixture puts a
 * task loop on the thread and installs recording hooks through ScopedDomServices. A typical test
 * triggers work, checks that it is still pending, drains the loop with RunUntilIdle, and reads
 * what the hooks or the log recorded. One test does without the fixture because it needs a thread
 * that has no loop.
 */
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/callback/code_location.h"
#include "base/tasks/task_loop.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/parser_timing_record.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_timer.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// Tests that need a loop share this setup; documents come from frames_ when a frame matters and
// are created directly when it must be absent.
class DocumentTasksTest : public testing::Test {
 protected:
  DocumentTasksTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        loop_(base::TaskLoop::kTypeDefault),
        frames_(&log_),
        services_({.frame = &frames_, .html = &html_}) {}

  // The frames are cleared before the collection so that they no longer hold their documents, and
  // both happen while the loop, the log and the hooks still exist, since members are destroyed
  // only after TearDown.
  void TearDown() override {
    frames_.Clear();
    CollectGarbageNow();
  }

  // The stop is requested before the run starts, so the call returns once the queued work is done
  // instead of waiting for more.
  void RunUntilIdle() {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }

  // The order of the members matters. The heap is set up inside the initializer of heap_, the
  // first member, where the comma operator discards the call's result and stores 0. frames_ takes
  // the address of log_, and services_ those of frames_ and html_, so each is built after what it
  // points to and destroyed before it.
  int heap_;
  base::TaskLoop loop_;
  DomLog log_;
  TestFrameHooks frames_;
  RecordingHtmlHooks html_;
  ScopedDomServices services_;
};

TEST_F(DocumentTasksTest, ContentLoadedListenersSeeStateOneAndTheTimesAreKept) {
  Document* document = frames_.NewFrame("a")->document;
  document->ImplicitOpen();
  EXPECT_EQ(document->parsing_state(), kParsingStateParsing);
  // No parsing state is expected to be -1, so the check on seen also fails if the event never
  // arrives.
  int32_t seen = -1;
  RecordingEventListener* listener = RecordEvents(document, &log_, {"DOMContentLoaded"});
  // The state is read from inside the dispatch, because FinishedParsing has already moved on to
  // the finished state when it returns.
  listener->on_event = [&](Node*, Event*) { seen = document->parsing_state(); };
  document->FinishedParsing();
  EXPECT_EQ(seen, kParsingStateContentLoaded);
  EXPECT_EQ(document->parsing_state(), kParsingStateFinished);
  double start = document->content_loaded_start();
  EXPECT_GT(start, 0);
  EXPECT_GE(document->content_loaded_end(), start);
  // A second end of parsing keeps the first start time.
  document->FinishedParsing();
  EXPECT_EQ(document->content_loaded_start(), start);
}

TEST_F(DocumentTasksTest, TheParseIsTimedFromItsParserToItsEndUnlessCutOff) {
  struct Case {
    const char* label;
    bool detach_first;
    bool stopped;
  };
  // Parsing to the end records a start and a stop, hence two changes. Detaching the parser first
  // leaves the stop unrecorded, hence one change and a stop time of 0.
  for (const Case& c : {Case{"parsed to the end", false, true}, Case{"cut off", true, false}}) {
    SCOPED_TRACE(c.label);
    Document* document = frames_.NewFrame(c.label)->document;
    // Held by reference, so the later reads see what the document writes to its record.
    const ParserTimingRecord& timing = ParserTimingRecord::ForDocument(*document);
    EXPECT_EQ(timing.parser_start(), 0);
    document->ImplicitOpen();
    double start = timing.parser_start();
    EXPECT_GT(start, 0);
    // Detaching before the end of parsing is what counts as being cut off.
    if (c.detach_first) document->DetachParser();
    document->FinishedParsing();
    EXPECT_EQ(timing.detached(), c.detach_first);
    if (c.stopped) {
      EXPECT_GE(timing.parser_stop(), start);
    } else {
      EXPECT_EQ(timing.parser_stop(), 0);
    }
    EXPECT_EQ(timing.change_count(), c.stopped ? 2u : 1u);
    // A later parse keeps the first times.
    double stop = timing.parser_stop();
    document->ImplicitOpen();
    document->FinishedParsing();
    EXPECT_EQ(timing.parser_start(), start);
    // This holds for the cut-off case as well: the second parse runs to its end, yet the stop time
    // stays 0.
    EXPECT_EQ(timing.parser_stop(), stop);
  }
}

// The count goes 1, 2, 1, 0, and only the last step may start the timer.
TEST_F(DocumentTasksTest, TheDelayCountReachingZeroStartsOneTimer) {
  Document* document = frames_.NewFrame("a")->document;
  document->IncrementLoadEventDelayCount();
  document->IncrementLoadEventDelayCount();
  document->DecrementLoadEventDelayCount();
  EXPECT_FALSE(document->load_event_delay_timer().IsActive());
  document->DecrementLoadEventDelayCount();
  EXPECT_TRUE(document->load_event_delay_timer().IsActive());
  // Asking again while the timer is already waiting must not add a second check; the load check
  // and the fire count both stay at 1.
  document->StartZeroDelayTimer();
  EXPECT_EQ(html_.load_checks, 0);
  RunUntilIdle();
  EXPECT_EQ(html_.load_checks, 1);
  EXPECT_EQ(document->load_event_delay_timer().fire_count(), 1u);

  // Without a frame nothing is started.
  GcRootHandle<Document> frameless(
      HtmlDocument::Create(DocumentInit::Create("https://b.test/", nullptr)));
  frameless->IncrementLoadEventDelayCount();
  frameless->DecrementLoadEventDelayCount();
  EXPECT_FALSE(frameless->load_event_delay_timer().IsActive());
}

TEST_F(DocumentTasksTest, LoweringTheDelayCountBelowZeroTraps) {
  Document* document = frames_.NewFrame("a")->document;
  // Nothing raised the count, so this would take it from 0 to -1. EXPECT_DEATH runs the statement
  // in a child process, so the test process itself carries on.
  EXPECT_DEATH(document->DecrementLoadEventDelayCount(), "load-event delay count fell below 0");
}

TEST_F(DocumentTasksTest, ARestartedOrStoppedTimerRunsOnlyItsLatestTask) {
  int32_t runs = 0;
  DocumentTimer timer;
  timer.Bind([&] { ++runs; }, nullptr);
  timer.Start(base::Duration(), KILN_FROM_HERE);
  // Starting again replaces the task that is still waiting; if both ran, the count would be 2.
  timer.Start(base::Duration(), KILN_FROM_HERE);
  RunUntilIdle();
  EXPECT_EQ(runs, 1);
  timer.Start(base::Duration(), KILN_FROM_HERE);
  // The stop comes before the loop has had a chance to run the task, so the count stays at 1.
  timer.Stop();
  RunUntilIdle();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(timer.IsActive());
}

TEST_F(DocumentTasksTest, LocationlessMessagesTakeTheDocumentUrlAndTheParsersLine) {
  Document* document = frames_.NewFrame("a")->document;
  document->ImplicitOpen();
  document->set_parser_line(41);
  document->AddConsoleMessage({kConsoleSourceOther, kConsoleLevelWarning, "parsed"});
  document->set_write_nesting_depth(1);
  document->AddConsoleMessage({kConsoleSourceOther, kConsoleLevelWarning, "written"});
  document->set_write_nesting_depth(0);
  ConsoleMessage located{
      kConsoleSourceScript, kConsoleLevelError, "located", "https://s.test/x.js", 7, 3};
  document->AddConsoleMessage(located);
  ASSERT_EQ(html_.messages.size(), 3u);
  // Message lines count from 0: the parser's line 41 is the 42nd line.
  EXPECT_EQ(html_.messages[0].url, "https://a.test/");
  EXPECT_EQ(html_.messages[0].line, 41);
  EXPECT_EQ(html_.messages[0].column, 0);
  EXPECT_EQ(html_.messages[0].text, "parsed");
  EXPECT_EQ(html_.messages[1].url, "https://a.test/");
  EXPECT_EQ(html_.messages[1].line, -1);
  EXPECT_EQ(html_.messages[2].url, "https://s.test/x.js");
  EXPECT_EQ(html_.messages[2].line, 7);
}

TEST_F(DocumentTasksTest, AFramelessDocumentDropsConsoleMessages) {
  GcRootHandle<Document> frameless(
      HtmlDocument::Create(DocumentInit::Create("https://b.test/", nullptr)));
  frameless->AddConsoleMessage({kConsoleSourceOther, kConsoleLevelError, "lost"});
  EXPECT_TRUE(html_.messages.empty());
}

TEST_F(DocumentTasksTest, PostedTasksGetTheContextOrNullOnceTheDocumentDied) {
  GcRootHandle<Document> document(
      HtmlDocument::Create(DocumentInit::Create("https://b.test/", nullptr)));
  // The value 1 is only a marker and is not dereferenced. It differs from null and from the
  // document, so the checks below also prove that the tasks ran.
  ExecutionContext* first = reinterpret_cast<ExecutionContext*>(1);
  ExecutionContext* second = reinterpret_cast<ExecutionContext*>(1);
  document->PostTask(
      0, KILN_FROM_HERE, [&](ExecutionContext* context) { first = context; }, RefString());
  RunUntilIdle();
  EXPECT_EQ(first, static_cast<ExecutionContext*>(document.Get()));
  document->PostTask(
      0, KILN_FROM_HERE, [&](ExecutionContext* context) { second = context; }, RefString());
  // The handle is dropped and the heap collected before the loop runs, so the task is still queued
  // when its document dies. It runs all the same, with a null context.
  document = GcRootHandle<Document>();
  CollectGarbageNow();
  RunUntilIdle();
  EXPECT_EQ(second, nullptr);
}

// The first element that asks for the focus on load is the document's autofocus element; later
// ones change nothing, also once the autofocus task let it go (without focusing it: it is not in
// the document).
TEST_F(DocumentTasksTest, OnlyTheFirstAutofocusElementIsKept) {
  GcRootHandle<Document> document(
      HtmlDocument::Create(DocumentInit::Create("https://b.test/", nullptr)));
  Element* first = document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("input")).get());
  Element* second = document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("input")).get());
  document->SetAutofocusElement(first);
  document->SetAutofocusElement(second);
  EXPECT_EQ(document->autofocus_element(), first);
  // The autofocus task is still pending up to here, which is why the first element was still held
  // above.
  RunUntilIdle();
  EXPECT_EQ(document->autofocus_element(), nullptr);
  EXPECT_EQ(document->focused_element(), nullptr);
  document->SetAutofocusElement(second);
  EXPECT_EQ(document->autofocus_element(), nullptr);
}

// Without a loop on the thread, a posted task is not run inside the call that posted it (the
// poster may be in the middle of a step the task would re-enter, as the parser is when a sheet
// completes during its text step); a styled document still parses whole.
TEST(DocumentTasksWithoutALoopTest, APostedTaskNeverRunsInsideThePostingCall) {
  // There is no fixture here to set up the heap, and no TaskLoop is created.
  runtime_base::SetUpEngineHeap();
  // The test proves something only on a thread without a runner, so it stops here if one exists.
  ASSERT_FALSE(base::HasCurrentTaskRunner());
  RecordingHtmlHooks html;
  ScopedDomServices services({.html = &html});
  GcRootHandle<Document> document(
      HtmlDocument::Create(DocumentInit::Create("https://b.test/", nullptr)));
  bool ran = false;
  document->PostTask(
      0, KILN_FROM_HERE, [&](ExecutionContext*) { ran = true; }, RefString());
  EXPECT_FALSE(ran);
  MarkupDocumentParser* parser = document->ImplicitOpen();
  const std::string markup = "<style>p { color: red }</style><p>one</p><p>two</p>";
  parser->AppendBytes(reinterpret_cast<const uint8_t*>(markup.data()), markup.size());
  parser->Finish();
  document->DetachParser();
  EXPECT_NE(document->documentElement(), nullptr);
  // No TearDown does this here: the document is released and collected while the hooks are still
  // installed.
  document = GcRootHandle<Document>();
  CollectGarbageNow();
}

TEST_F(DocumentTasksTest, AMessageFromAnotherThreadIsPlacedOnTheMainThread) {
  // The hooks are given this thread's runner, so that the worker's message can be brought over to
  // this loop.
  html_.runner = base::GetCurrentTaskRunner();
  Document* document = frames_.NewFrame("a")->document;
  document->Initialize();
  document->ImplicitOpen();
  document->set_parser_line(41);
  std::thread worker([document] {
    document->AddConsoleMessage(
        {kConsoleSourceWorker, kConsoleLevelWarning, "from a worker", "https://a.test/w.js", 7, 3});
  });
  // Once joined, the worker's call has returned, so an empty list shows that the message was
  // queued and not delivered from the worker. It also keeps the two threads from touching the list
  // at once.
  worker.join();
  EXPECT_TRUE(html_.messages.empty());
  RunUntilIdle();
  ASSERT_EQ(html_.messages.size(), 1u);
  const ConsoleMessage& arrived = html_.messages[0];
  EXPECT_EQ(arrived.source, kConsoleSourceWorker);
  EXPECT_EQ(arrived.level, kConsoleLevelWarning);
  EXPECT_EQ(arrived.text, "from a worker");
  // The worker's location is not carried: the message sits where the parser is.
  EXPECT_EQ(arrived.url, "https://a.test/");
  EXPECT_EQ(arrived.line, 41);
  EXPECT_EQ(arrived.column, 0);

  // Torn down before the task ran, the document takes nothing; once torn down, nothing is posted.
  std::thread late([document] {
    document->AddConsoleMessage({kConsoleSourceWorker, kConsoleLevelError, "late"});
  });
  // The join ensures that the call was made before the teardown that follows.
  late.join();
  document->TearDown();
  RunUntilIdle();
  std::thread later([document] {
    document->AddConsoleMessage({kConsoleSourceWorker, kConsoleLevelError, "later"});
  });
  later.join();
  RunUntilIdle();
  EXPECT_EQ(html_.messages.size(), 1u);
  html_.runner = nullptr;
}

TEST_F(DocumentTasksTest, ThePageClientHearsOnceAfterParsingFinished) {
  TestFrame* record = frames_.NewFrame("a");
  Document* document = record->document;
  document->ImplicitOpen();
  // Parsing is still under way, so the request is dropped rather than kept for later.
  document->SchedulePageClientNotification();
  EXPECT_FALSE(document->page_client_notification_timer().IsActive());
  document->FinishedParsing();
  // Clears what finishing the parse may have logged, so that the comparison below sees the
  // notification alone.
  log_.clear();
  document->SchedulePageClientNotification();
  // The second request finds the timer already waiting, and the log ends up with one entry.
  document->SchedulePageClientNotification();
  EXPECT_TRUE(document->page_client_notification_timer().IsActive());
  RunUntilIdle();
  EXPECT_EQ(log_, DomLog{"a: page notified"});
  // A frame without a page asks nothing; a page gone before the task ran hears nothing.
  log_.clear();
  frames_.pageless = true;
  document->SchedulePageClientNotification();
  EXPECT_FALSE(document->page_client_notification_timer().IsActive());
  frames_.pageless = false;
  document->SchedulePageClientNotification();
  // The page goes away after the timer was started, so it is the check made when the task runs
  // that keeps the log empty.
  frames_.pageless = true;
  RunUntilIdle();
  EXPECT_TRUE(log_.empty());
}

TEST_F(DocumentTasksTest, PausingTheContextHoldsTheParserAndAnimationFrames) {
  Document* document = frames_.NewFrame("a")->document;
  MarkupDocumentParser* parser = document->ImplicitOpen();
  // The queue has to exist before the pause, because TasksWerePaused passes over a document that
  // has none.
  AnimationFrameQueue* queue = document->EnsureAnimationFrameQueue();
  // The checks are relative to this value, so they hold even if a new queue starts out suspended.
  int32_t suspensions = queue->suspension_count();
  document->SetContextPaused(true);
  // A repeated pause is no change of state: the count rises by one, and a single unpause brings it
  // back.
  document->SetContextPaused(true);
  EXPECT_TRUE(parser->scheduled_tasks_paused());
  EXPECT_EQ(queue->suspension_count(), suspensions + 1);
  document->SetContextPaused(false);
  EXPECT_FALSE(parser->scheduled_tasks_paused());
  EXPECT_EQ(queue->suspension_count(), suspensions);
  // Unpausing what was never paused lowers nothing.
  document->SetContextPaused(false);
  EXPECT_EQ(queue->suspension_count(), suspensions);
  parser->Finish();
}

}  // namespace
}  // namespace engine
