/*
 * Checks the trace output end to end: events are recorded, recording is stopped, the buffer is
 * flushed and the delivered text is mostly parsed back as JSON. The tests differ in the path the
 * flush takes: finished inside the call when no thread holds a chunk, through tasks when this
 * thread has a loop, through a blocking wait when it has none, or through a scheduler. A thread
 * with a task loop gets a chunk holder of its own, so the recording thread decides the path.
 * Metadata enters the buffer at DisableModes, so names, tags and queued events are set before it.
 */
#include "base/trace/trace_flush.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/process_work_scheduler.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/test/thread_with_loop.h"
#include "base/threads/signal_event.h"
#include "base/trace/test/trace_test_support.h"
#include "base/values/json_reader.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

namespace base {
namespace {

struct Piece {
  std::string text;
  bool has_more;
};

void Collect(std::vector<Piece>* pieces, const TracePiece& piece, bool has_more) {
  pieces->push_back({piece->text(), has_more});
}

TraceOutputCallback Collector(std::vector<Piece>* pieces) {
  // Binds the bare pointer, so the vector has to outlive the flush.
  return BindRepeating(&Collect, pieces);
}

void Record(const char* name) {
  GetTraceRecorder()->AddTraceEventNow('I', GetCategoryEnabled("kiln.flush"), name, nullptr, 0, 0,
                                       nullptr, nullptr, nullptr, nullptr, kTraceFlagCopy);
}

// The joined pieces as one JSON array, read back.
std::unique_ptr<ValueList> ReadPieces(const std::vector<Piece>& pieces) {
  std::string joined = "[";
  for (const Piece& piece : pieces) {
    // An empty piece must not add a separator, or the array would contain a hole and fail to
    // parse.
    if (piece.text.empty()) continue;
    // Longer than the opening bracket means that a piece came before.
    if (joined.size() > 1) joined += kTraceEventSeparator;
    joined += piece.text;
  }
  joined += "]";
  return ValueList::TakeFromOwned(ReadJson(joined));
}

// The names of the events of phase `phase`.
std::vector<std::string> Names(const ValueList& events, const char* phase) {
  std::vector<std::string> names;
  for (const Value& event : events) {
    const ValueDictionary* dictionary = nullptr;
    std::string event_phase, name;
    if (!event.AsDictionary(&dictionary)) continue;
    dictionary->LookupStringForKey("ph", &event_phase);
    dictionary->LookupStringForKey("name", &name);
    if (event_phase == phase) names.push_back(name);
  }
  return names;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names) {
    if (n == name) return true;
  }
  return false;
}

class TraceFlushTest : public TraceRecorderTest {};

// This thread has no task loop, so its events go to the recorder's shared chunk and no holder has
// to be asked.
TEST_F(TraceFlushTest, WithoutHoldersFinishesInsideTheCall) {
  EnableRecording("kiln.flush");
  recorder()->SetProcessName("flush-test");
  Record("first");
  Record("second");
  recorder()->DisableModes();
  std::vector<Piece> pieces;
  FlushTrace(Collector(&pieces), false);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_FALSE(pieces[0].has_more);
  std::unique_ptr<ValueList> events = ReadPieces(pieces);
  ASSERT_TRUE(events) << pieces[0].text;
  EXPECT_EQ(Names(*events, "I"), (std::vector<std::string>{"first", "second"}));
  std::vector<std::string> metadata = Names(*events, "M");
  EXPECT_TRUE(Contains(metadata, "processor_count"));
  EXPECT_TRUE(Contains(metadata, "process_name"));
  EXPECT_TRUE(Contains(metadata, "process_uptime_seconds"));
  // Index 0 and an empty tag table write no event.
  EXPECT_FALSE(Contains(metadata, "process_sort_index"));
  EXPECT_FALSE(Contains(metadata, "process_labels"));
  recorder()->SetProcessName("");
}

TEST_F(TraceFlushTest, MetadataOfAProcessWithIndexTagsAndQueuedEvents) {
  EnableRecording("kiln.flush");
  recorder()->SetProcessIndex(3);
  // Set in descending order of id, so the text found below shows that the output is sorted by id.
  recorder()->SetProcessTag(2, "second");
  recorder()->SetProcessTag(1, "first");
  const char* names[] = {"value"};
  const uint8_t types[] = {kTraceArgInt};
  const TraceArgumentValue values[] = {TraceArgumentValue::FromInt(42)};
  QueueMetadataEvent(GetCategoryEnabled("kiln.flush"), "queued", 1, names, types, values, nullptr,
                     0);
  recorder()->DisableModes();
  std::vector<Piece> pieces;
  FlushTrace(Collector(&pieces), false);
  std::unique_ptr<ValueList> events = ReadPieces(pieces);
  ASSERT_TRUE(events);
  std::vector<std::string> metadata = Names(*events, "M");
  EXPECT_TRUE(Contains(metadata, "queued"));
  EXPECT_TRUE(Contains(metadata, "process_sort_index"));
  EXPECT_NE(pieces[0].text.find("\"labels\":\"first,second\""), std::string::npos);
  recorder()->SetProcessIndex(0);
  recorder()->RemoveProcessTag(1);
  recorder()->RemoveProcessTag(2);
}

TEST_F(TraceFlushTest, LargeBuffersComeInPieces) {
  EnableRecording("kiln.flush");
  const std::string long_name(1000, 'n');
  for (int i = 0; i < 160; ++i) Record(long_name.c_str());  // about 160 KiB of JSON
  recorder()->DisableModes();
  std::vector<Piece> pieces;
  FlushTrace(Collector(&pieces), false);
  // 160 events of somewhat over 1000 characters pass the limit of 102400 once but stay below twice
  // that, which makes two pieces.
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_TRUE(pieces[0].has_more);
  EXPECT_FALSE(pieces[1].has_more);
  // A piece with more to follow is handed over only after it has grown past the limit.
  EXPECT_GT(pieces[0].text.size(), kTracePieceBytes);
  std::unique_ptr<ValueList> events = ReadPieces(pieces);
  ASSERT_TRUE(events);
  EXPECT_EQ(Names(*events, "I").size(), 160u);
}

TEST_F(TraceFlushTest, EmptyBufferAndFlushWhileRecordingGiveOneEmptyPiece) {
  std::vector<Piece> pieces;
  // Nothing was recorded or stopped before, so the buffer lacks even metadata events, and the only
  // call is the closing one.
  FlushTrace(Collector(&pieces), false);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].text, "");
  EXPECT_FALSE(pieces[0].has_more);

  EnableRecording("kiln.flush");
  Record("kept");
  pieces.clear();
  FlushTrace(Collector(&pieces), false);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].text, "");
  EXPECT_TRUE(recorder()->IsRecording());
}

class CountingObserver : public TraceModeObserver {
 public:
  void OnTraceEnabled() override {}
  void OnTraceDisabled() override { ++disabled; }
  int disabled = 0;
};

TEST_F(TraceFlushTest, DiscardStopsRecordingAndDeliversNothing) {
  CountingObserver observer;
  recorder()->AddModeObserver(&observer);
  EnableRecording("kiln.flush");
  Record("dropped");
  std::vector<Piece> pieces;
  DiscardTrace(Collector(&pieces));
  EXPECT_FALSE(recorder()->IsRecording());
  // DiscardTrace stops the recording itself, and plain observers are called during that stop, so
  // the count is in place once it returns.
  EXPECT_EQ(observer.disabled, 1);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].text, "");
  // The observer is a local, so the recorder must not keep its pointer past this test.
  recorder()->RemoveModeObserver(&observer);
  // The events are gone.
  pieces.clear();
  // The discard swapped the buffer after the metadata had been written, so not even those events
  // are left.
  FlushTrace(Collector(&pieces), false);
  EXPECT_EQ(pieces[0].text, "");
}

// Records `name` on `thread` (which then holds a chunk of its own) and waits until it did.
void RecordOn(ThreadWithLoop* thread, const char* name) {
  SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  // The task uses the name and the signal by pointer; both stay valid because this call does not
  // return before the signal is raised.
  thread->runner()->PostTask(KILN_FROM_HERE, BindOnce(
                                                 [](const char* event, SignalEvent* signal) {
                                                   Record(event);
                                                   signal->Raise();
                                                 },
                                                 name, &done));
  done.WaitForever();
}

TEST_F(TraceFlushTest, HoldersGiveTheirChunksBackOnTheirThreads) {
  // Gives this thread a task runner, so the flush goes through posted tasks, and a chunk holder of
  // its own once it records.
  TaskLoop loop(TaskLoop::kTypeDefault);
  ThreadWithLoop first, second;
  EnableRecording("kiln.flush");
  RecordOn(&first, "on-first");
  RecordOn(&second, "on-second");
  Record("on-flusher");
  recorder()->DisableModes();

  std::vector<Piece> pieces;
  LoopRun run;
  auto done = [](std::vector<Piece>* out, LoopRun* run, const TracePiece& piece, bool has_more) {
    out->push_back({piece->text(), has_more});
    if (!has_more) run->Quit();
  };
  FlushTrace(BindRepeating(done, &pieces, &run), false);
  // This thread holds a chunk too, and its hand-back task cannot run before the loop does, so the
  // flush cannot have finished here.
  EXPECT_TRUE(pieces.empty());  // waits for the holders
  run.Run();
  std::unique_ptr<ValueList> events = ReadPieces(pieces);
  ASSERT_TRUE(events);
  std::vector<std::string> names = Names(*events, "I");
  EXPECT_TRUE(Contains(names, "on-first"));
  EXPECT_TRUE(Contains(names, "on-second"));
  EXPECT_TRUE(Contains(names, "on-flusher"));
  // The late time-out task of this flush finds a new generation and delivers nothing.
  pieces.clear();
  // The buffer swap raised the generation by one, so the previous number is that of the finished
  // flush. The steps are called directly, which spares the test the 3 s until the delayed task.
  EndFlushWait(recorder()->generation() - 1, false);
  CompleteFlush(recorder()->generation() - 1, false);
  HandBackThreadChunk(recorder()->generation() - 1, false);
  EXPECT_TRUE(pieces.empty());
}

TEST_F(TraceFlushTest, FlushWithoutTaskRunnerStillFinishes) {
  // This thread has no task loop; the holder thread answers.
  ASSERT_FALSE(HasCurrentTaskRunner());
  ThreadWithLoop holder;
  EnableRecording("kiln.flush");
  RecordOn(&holder, "from-holder");
  Record("from-flusher");
  recorder()->DisableModes();
  std::vector<Piece> pieces;
  // Blocks until the holder thread raises the signal, then converts on this thread, so the pieces
  // are complete on return.
  FlushTrace(Collector(&pieces), false);
  ASSERT_EQ(pieces.size(), 1u);
  std::unique_ptr<ValueList> events = ReadPieces(pieces);
  ASSERT_TRUE(events);
  std::vector<std::string> names = Names(*events, "I");
  EXPECT_TRUE(Contains(names, "from-holder"));
  EXPECT_TRUE(Contains(names, "from-flusher"));
}

TEST_F(TraceFlushTest, FlushWithoutTaskRunnerGivesUpOnAStuckThread) {
  ThreadWithLoop stuck;
  EnableRecording("kiln.flush");
  RecordOn(&stuck, "late");
  // Recorded without a holder, so StartFlush puts it back into the buffer itself and does not
  // depend on the stuck thread.
  Record("arrived");
  recorder()->DisableModes();
  // The holder's thread is busy for the whole wait.
  SignalEvent release(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  // Queued ahead of the hand-back task, which therefore cannot run until release is raised.
  stuck.runner()->PostTask(KILN_FROM_HERE,
                           BindOnce([](SignalEvent* wait) { wait->WaitForever(); }, &release));
  std::vector<Piece> pieces;
  FlushTrace(Collector(&pieces), false);  // returns after the bounded wait
  // The hand-back task can run only now; it finds a newer generation and leaves without touching
  // the output.
  release.Raise();
  ASSERT_EQ(pieces.size(), 1u);
  std::unique_ptr<ValueList> events = ReadPieces(pieces);
  ASSERT_TRUE(events);
  std::vector<std::string> names = Names(*events, "I");
  EXPECT_TRUE(Contains(names, "arrived"));
  EXPECT_FALSE(Contains(names, "late"));
}

}  // namespace
}  // namespace base

namespace base {
namespace {

// Keeps the posted conversion until the test runs it.
class HeldScheduler : public ProcessWorkScheduler {
 public:
  explicit HeldScheduler(std::vector<BoundCallback>* posted) : posted_(posted) {}
  void PostDelayedTaskWithTraits(const CodeLocation&, const TaskTraits& traits, BoundCallback task,
                                 Duration) override {
    EXPECT_TRUE(traits.may_block);
    posted_->push_back(std::move(task));
  }
  RefPtr<TaskRunner> CreateParallelRunner(const TaskTraits&) override { return nullptr; }
  RefPtr<TaskRunner> CreateSequencedRunner(const TaskTraits&) override { return nullptr; }

 private:
  std::vector<BoundCallback>* posted_;
};

TEST_F(TraceFlushTest, WorkerThreadFlushConvertsOnTheScheduler) {
  std::vector<BoundCallback> posted;
  SetProcessWorkScheduler(std::make_unique<HeldScheduler>(&posted));
  EnableRecording("kiln.flush");
  Record("converted-elsewhere");
  recorder()->DisableModes();
  std::vector<Piece> pieces;
  FlushTrace(Collector(&pieces), true);
  EXPECT_TRUE(pieces.empty());
  ASSERT_EQ(posted.size(), 1u);
  // Recording may start again at once: the buffer was already swapped.
  EnableRecording("kiln.flush");
  // The metadata of this stop goes into the new buffer and not into the one the posted task owns.
  recorder()->DisableModes();
  posted[0].RunOnce();
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_NE(pieces[0].text.find("converted-elsewhere"), std::string::npos);
  // The scheduler points to the local vector, so it is taken out before the vector goes away.
  SetProcessWorkScheduler(nullptr);
}

}  // namespace
}  // namespace base
