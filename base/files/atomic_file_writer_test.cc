/*
 * Exercises the writer against a real scratch directory, with one task loop serving as both the
 * owner's thread and the blocking runner. Since posted writes run on that same loop, nothing
 * happens until a test runs it, and each test picks what ends the run: the result callback, the
 * serializer, a delayed quit or an idle loop. The last test swaps in a runner that refuses tasks,
 * so its write completes without the loop. Intervals of 1 ms keep the timer tests short.
 */
#include "base/files/atomic_file_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/callback/bind.h"
#include "base/files/file_system_queries.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/tasks/task_loop.h"

namespace {

using base::AtomicFileWriter;
using base::Duration;
using base::FilePath;

// Gives fixed data (or fails) and counts its calls; may end the current run when called.
class CountingSerializer : public AtomicFileWriter::Serializer {
 public:
  explicit CountingSerializer(std::string data, bool succeeds = true)
      : data_(std::move(data)), succeeds_(succeeds) {}
  bool SerializeData(std::string* data) override {
    ++calls;
    *data = data_;
    // Ends the run from inside the serializer, for the case where no write follows and so no
    // result callback could do it.
    if (quit_when_called) quit_when_called.Run();
    return succeeds_;
  }
  int calls = 0;
  base::Callback<void()> quit_when_called;

 private:
  std::string data_;
  bool succeeds_;
};

// A runner that refuses every task.
class RefusingRunner : public base::TaskRunner {
 public:
  // Answering false is what makes WriteNow fall back to running the write itself; the task is
  // dropped without being run.
  bool PostTaskAfter(const base::CodeLocation&, base::BoundCallback, Duration) override {
    return false;
  }
  bool IsCurrentSequence() const override { return true; }
  bool PostOuterRunTaskAfter(const base::CodeLocation&, base::BoundCallback, Duration) override {
    return false;
  }
};

class AtomicFileWriterTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.CreateUnique()); }

  FilePath Target() const { return scratch_.path().AddAsciiComponent("prefs.json"); }
  // Fails the calling test when the target cannot be read, so a missing file is not mistaken for
  // an empty one.
  std::string Contents() {
    std::string contents;
    EXPECT_TRUE(base::ReadWholeFile(Target(), &contents));
    return contents;
  }

  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  base::TemporaryDirectory scratch_;
};

// The first two arguments are bound by the test; the write supplies the last one. The result is
// stored before the quit, so it is set once the run returns.
void QuitWithResult(base::Callback<void()> quit, bool* result_out, bool result) {
  *result_out = result;
  quit.Run();
}

void CountCall(int* calls) { ++*calls; }

TEST_F(AtomicFileWriterTest, SchedulesWithinTheIntervalCoalesceIntoOneWrite) {
  AtomicFileWriter writer(Target(), loop_.task_runner(), Duration::FromMilliseconds(1));
  CountingSerializer first("first");
  CountingSerializer second("second");
  base::LoopRun run;
  bool result = false;
  // The run ends in the write's own result callback, so the checks after it see a finished write.
  // The empty `before` callback is skipped.
  writer.RegisterOnNextWriteCallbacks(base::Callback<void()>(),
                                      base::BindOnce(&QuitWithResult, run.QuitCallback(), &result));
  writer.ScheduleWrite(&first);
  EXPECT_TRUE(writer.HasPendingWrite());
  writer.ScheduleWrite(&second);  // replaces the serializer, keeps the deadline
  // The write needs this thread's loop, so no file can appear before the run below, however slow
  // the test is.
  EXPECT_FALSE(base::IsExistingPath(Target()));
  run.Run();
  EXPECT_TRUE(result);
  // The first serializer was replaced before the deadline and is not even asked for its data.
  EXPECT_EQ(first.calls, 0);
  EXPECT_EQ(second.calls, 1);
  EXPECT_FALSE(writer.HasPendingWrite());
  EXPECT_EQ(Contents(), "second");
}

TEST_F(AtomicFileWriterTest, WriteNowCancelsTheScheduledWrite) {
  AtomicFileWriter writer(Target(), loop_.task_runner(), Duration::FromMilliseconds(1));
  CountingSerializer scheduled("scheduled");
  writer.ScheduleWrite(&scheduled);
  base::LoopRun run;
  bool result = false;
  writer.RegisterOnNextWriteCallbacks(base::Callback<void()>(),
                                      base::BindOnce(&QuitWithResult, run.QuitCallback(), &result));
  writer.WriteNow(std::make_unique<std::string>("direct"));
  // The timer is stopped inside WriteNow itself, so this holds before the loop has run the posted
  // write.
  EXPECT_FALSE(writer.HasPendingWrite());
  run.Run();
  EXPECT_TRUE(result);
  EXPECT_EQ(Contents(), "direct");
  // Past the cancelled deadline, the serializer is still never asked.
  base::LoopRun later;
  // 5 ms is well past the 1 ms deadline, so a timer that was still running would have fired by the
  // time this quit runs.
  loop_.task_runner()->PostTaskAfter(KILN_FROM_HERE, later.QuitCallback(),
                                     Duration::FromMilliseconds(5));
  later.Run();
  EXPECT_EQ(scheduled.calls, 0);
}

TEST_F(AtomicFileWriterTest, FailingSerializerWritesNothing) {
  AtomicFileWriter writer(Target(), loop_.task_runner(), Duration::FromMilliseconds(1));
  CountingSerializer failing("ignored", /*succeeds=*/false);
  base::LoopRun run;
  // A failing serializer leads to no write and no result callback, so the serializer has to end
  // the run.
  failing.quit_when_called = run.QuitCallback();
  writer.ScheduleWrite(&failing);
  run.Run();
  EXPECT_EQ(failing.calls, 1);
  EXPECT_FALSE(writer.HasPendingWrite());
  // Anything posted by then has run: nothing was written.
  base::LoopRun drain;
  drain.StopWhenIdle();
  drain.Run();
  EXPECT_FALSE(base::IsExistingPath(Target()));
}

TEST_F(AtomicFileWriterTest, NextWriteCallbacksRunForOneWriteOnly) {
  // The default interval does not matter here, as both writes are immediate.
  AtomicFileWriter writer(Target(), loop_.task_runner());
  int before = 0;
  int after = 0;
  writer.RegisterOnNextWriteCallbacks(base::BindOnce(&CountCall, &before),
                                      base::BindOnce([](int* calls, bool) { ++*calls; }, &after));
  writer.WriteNow(std::make_unique<std::string>("one"));
  // Posted before the first write has run. It carries no callbacks, because the first call already
  // took them, and its contents win because it runs second.
  writer.WriteNow(std::make_unique<std::string>("two"));
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(Contents(), "two");
}

TEST_F(AtomicFileWriterTest, DestroyingTheWriterStopsItsScheduledWrite) {
  CountingSerializer serializer("never");
  {
    // The inner scope destroys the writer while its timer is still waiting; the serializer
    // outlives it, so its count can be read afterwards.
    AtomicFileWriter writer(Target(), loop_.task_runner(), Duration::FromMilliseconds(1));
    writer.ScheduleWrite(&serializer);
  }
  base::LoopRun run;
  loop_.task_runner()->PostTaskAfter(KILN_FROM_HERE, run.QuitCallback(),
                                     Duration::FromMilliseconds(5));
  run.Run();
  EXPECT_EQ(serializer.calls, 0);
  EXPECT_FALSE(base::IsExistingPath(Target()));
}

TEST_F(AtomicFileWriterTest, RefusedPostWritesOnTheCallingThread) {
  AtomicFileWriter writer(Target(), base::MakeRefCounted<RefusingRunner>());
  bool result = false;
  writer.RegisterOnNextWriteCallbacks(
      base::Callback<void()>(),
      base::BindOnce([](bool* out, bool written) { *out = written; }, &result));
  writer.WriteNow(std::make_unique<std::string>("here"));
  // Checked without running the loop: the write and its callback have finished by the time
  // WriteNow returns.
  EXPECT_TRUE(result);
  EXPECT_EQ(Contents(), "here");
}

}  // namespace
