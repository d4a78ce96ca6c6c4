/*
 * Checks the task statistics against a clock that the tests set by hand. The duration tests either
 * move g_now around a TaskRunTimer and record the death themselves, or let posted tasks move it.
 * They then take a snapshot and pick out their own rows by phase and birth line. TearDown removes
 * only the clock hook, so each test that reads rows uses a birth line of its own to keep the
 * others' counts out.
 */
#include "base/tasks/task_stats.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

#include "base/callback/bind.h"
#include "base/tasks/queued_task.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/test/thread_with_loop.h"

namespace base {
namespace {

// Atomic because a hooked clock may be read on another thread, such as the poster in the last
// test, while the tests write it here.
std::atomic<int32_t> g_now{0};
int32_t TestClock() { return g_now.load(); }

class TaskStatsTest : public testing::Test {
 protected:
  void SetUp() override {
    InitializeTaskStats();
    // Set again for each test: TearDown leaves the status alone, and one test lowers it.
    SetTaskStatsStatus(kTaskStatsRecording);
    SetTaskStatsClockHook(&TestClock);
    g_now = 1000;
  }
  void TearDown() override { SetTaskStatsClockHook(nullptr); }

  // The rows of `phase` born at `line` of this file.
  static std::vector<TaskStatsSnapshot> RowsFor(const ProcessTaskStatsSnapshot& snapshot,
                                                int32_t phase, int32_t line) {
    std::vector<TaskStatsSnapshot> rows;
    auto found = snapshot.phased_snapshots.find(phase);
    if (found == snapshot.phased_snapshots.end()) return rows;
    for (const TaskStatsSnapshot& row : found->second) {
      if (row.birth_line == line && row.birth_file_name == __FILE__) rows.push_back(row);
    }
    return rows;
  }
};

// Only digits at the end are replaced, and a whole run of them gives one star: "Worker12" and
// "Worker7" share a name, while "2Pass" stays as it is.
TEST(SanitizeThreadNameTest, TrailingDigitsBecomeOneStar) {
  const std::pair<const char*, const char*> cases[] = {
      {"Worker7", "Worker*"}, {"Worker12", "Worker*"}, {"Worker", "Worker"}, {"7", "*"}, {"", ""},
      {"2Pass", "2Pass"},
  };
  for (const auto& [name, sanitized] : cases) EXPECT_EQ(SanitizeThreadName(name), sanitized);
}

// Without a command line timing is on. The switch's name matches in either case, but its value
// must be exactly "0": "00", "1" or no value at all leave timing on.
TEST(TaskTimingTest, OnlyTheOffValueOfTheSwitchTurnsTimingOff) {
  EXPECT_TRUE(IsTaskTimingEnabledBy(nullptr));
  const std::pair<std::vector<std::u16string>, bool> cases[] = {
      {{u"kiln"}, true},
      {{u"kiln", u"--profiler-timing=0"}, false},
      {{u"kiln", u"--Profiler-Timing=0"}, false},
      {{u"kiln", u"--profiler-timing=1"}, true},
      {{u"kiln", u"--profiler-timing"}, true},
      {{u"kiln", u"--profiler-timing=00"}, true},
  };
  for (const auto& [arguments, enabled] : cases) {
    CommandLine command_line;
    command_line.LoadFromArgumentList(arguments);
    // The message carries just the length of the last argument, for example 17 for the switch
    // without a value and 20 for "=00"; the "=0" and "=1" cases all give 19.
    EXPECT_EQ(IsTaskTimingEnabledBy(&command_line), enabled) << arguments.back().size();
  }
}

TEST_F(TaskStatsTest, ALaterThreadOfTheSameSanitizedNameTakesTheRecordOver) {
  ThreadTaskStats* first = nullptr;
  ThreadTaskStats* second = nullptr;
  std::thread([&] {
    InitializeThreadTaskStats("Tracker7");
    first = GetThreadTaskStats();
  }).join();  // ends the thread: its record is retired
  // Must start after the first join: while the first thread lives its record is still in use and
  // could not be taken over.
  std::thread([&] {
    InitializeThreadTaskStats("Tracker12");
    second = GetThreadTaskStats();
  }).join();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  // Read after both threads have ended, so this also relies on a record outliving its thread.
  EXPECT_EQ(first->thread_name(), "Tracker*");
}

TEST_F(TaskStatsTest, BirthsAreKeyedByFileAndLineOnly) {
  ThreadTaskStats* stats = GetThreadTaskStats();
  ASSERT_NE(stats, nullptr);
  BirthRecord* one = stats->RecordBirth(CodeLocation("One", __FILE__, 10, nullptr));
  BirthRecord* two = stats->RecordBirth(CodeLocation("Two", __FILE__, 10, nullptr));
  BirthRecord* other_line = stats->RecordBirth(CodeLocation("One", __FILE__, 11, nullptr));
  EXPECT_EQ(one, two);
  EXPECT_NE(one, other_line);
  // A lower bound, as the record may already hold births from before this test.
  EXPECT_GE(one->birth_count.value(), 2);
}

TEST_F(TaskStatsTest, AnOuterRunExcludesTheTimeOfTheRunsNestedInIt) {
  ThreadTaskStats* stats = GetThreadTaskStats();
  // The line has to tell the tests apart, because __func__ is "TestBody" in each of them and the
  // function name is not part of the key anyway.
  const int32_t line = __LINE__;
  BirthRecord* birth = stats->RecordBirth(CodeLocation(__func__, __FILE__, line, nullptr));
  TaskRunTimer outer;
  g_now = 100;
  outer.Start();
  {
    TaskRunTimer nested;
    g_now = 110;
    nested.Start();
    g_now = 130;
    nested.Stop();
  }
  g_now = 150;
  outer.Stop();
  // Only the outer run is recorded as a death, so the nested 20 ms show up in no row; they are
  // just missing from the outer one.
  stats->RecordDeath(birth, /*queue_duration=*/7, outer);

  ProcessTaskStatsSnapshot snapshot;
  SnapshotAllThreads(0, &snapshot);
  std::vector<TaskStatsSnapshot> rows = RowsFor(snapshot, 0, line);
  // The only birth has died, so no still-alive row joins this one.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].count, 1);
  EXPECT_EQ(rows[0].run_duration_sum, 30);  // 50 ms in all, 20 of them nested
  EXPECT_EQ(rows[0].run_duration_max, 30);
  EXPECT_EQ(rows[0].run_duration_sample, 30);
  EXPECT_EQ(rows[0].queue_duration_sum, 7);
  EXPECT_EQ(rows[0].death_thread_name, stats->thread_name());
}

TEST_F(TaskStatsTest, SumsStopAtTheLargest32BitValue) {
  ThreadTaskStats* stats = GetThreadTaskStats();
  const int32_t line = __LINE__;
  BirthRecord* birth = stats->RecordBirth(CodeLocation(__func__, __FILE__, line, nullptr));
  // Each run lasts INT32_MAX - 1, so the first sum still fits and the second would reach
  // 4294967292. The queue sum is at the limit after the first death and must stay there.
  for (int i = 0; i < 2; ++i) {
    TaskRunTimer timer;
    g_now = 1;
    timer.Start();
    g_now = INT32_MAX;
    timer.Stop();
    stats->RecordDeath(birth, INT32_MAX, timer);
  }
  ProcessTaskStatsSnapshot snapshot;
  SnapshotAllThreads(0, &snapshot);
  std::vector<TaskStatsSnapshot> rows = RowsFor(snapshot, 0, line);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].count, 2);
  EXPECT_EQ(rows[0].run_duration_sum, INT32_MAX);
  EXPECT_EQ(rows[0].queue_duration_sum, INT32_MAX);
}

TEST_F(TaskStatsTest, PhasesAreReportedApartAndUnrunBirthsAsStillAlive) {
  ThreadTaskStats* stats = GetThreadTaskStats();
  const int32_t line = __LINE__;
  BirthRecord* birth = stats->RecordBirth(CodeLocation(__func__, __FILE__, line, nullptr));
  stats->RecordBirth(CodeLocation(__func__, __FILE__, line, nullptr));
  stats->RecordBirth(CodeLocation(__func__, __FILE__, line, nullptr));
  stats->RecordBirth(CodeLocation(__func__, __FILE__, line, nullptr));  // 4 born
  auto run_once = [&](int32_t duration) {
    TaskRunTimer timer;
    // The clock jumps back to 10 for each run, which is harmless as only the difference between
    // Start and Stop counts.
    g_now = 10;
    timer.Start();
    g_now = 10 + duration;
    timer.Stop();
    stats->RecordDeath(birth, 0, timer);
  };
  run_once(5);
  run_once(9);
  // Closes phase 0 between the runs: 5 and 9 give it a sum of 14 and a maximum of 9, and the run
  // of 2 falls into phase 1.
  CompletePhaseForAllThreads(0);
  run_once(2);  // 3 have run, 1 still waits

  ProcessTaskStatsSnapshot snapshot;
  SnapshotAllThreads(1, &snapshot);
  std::vector<TaskStatsSnapshot> earlier = RowsFor(snapshot, 0, line);
  ASSERT_EQ(earlier.size(), 1u);
  EXPECT_EQ(earlier[0].count, 2);
  EXPECT_EQ(earlier[0].run_duration_sum, 14);
  EXPECT_EQ(earlier[0].run_duration_max, 9);
  std::vector<TaskStatsSnapshot> current = RowsFor(snapshot, 1, line);
  ASSERT_EQ(current.size(), 2u);
  // The order of the two rows is not assumed; the death thread's name tells which is which.
  const TaskStatsSnapshot& ran =
      current[0].death_thread_name == kStillAliveDeathThreadName ? current[1] : current[0];
  const TaskStatsSnapshot& alive =
      current[0].death_thread_name == kStillAliveDeathThreadName ? current[0] : current[1];
  EXPECT_EQ(ran.count, 1);
  EXPECT_EQ(ran.run_duration_sum, 2);
  EXPECT_EQ(ran.run_duration_max, 2);  // the maxima restarted with the phase
  EXPECT_EQ(alive.count, 1);
  EXPECT_EQ(alive.run_duration_sum, 0);
}

TEST_F(TaskStatsTest, BelowRecordingNothingIsBornOrTimed) {
  SetTaskStatsStatus(kTaskStatsInactive);
  // With the hook gone, the zeros expected below cannot be confused with the 1000 that SetUp put
  // in g_now.
  SetTaskStatsClockHook(nullptr);
  QueuedTask task(KILN_FROM_HERE, BindOnce([] {}), MonotonicTime(), true);
  EXPECT_EQ(task.birth, nullptr);
  EXPECT_EQ(task.time_posted, 0);
  EXPECT_EQ(TaskStatsNow(), 0);
  SetTaskStatsStatus(kTaskStatsRecording);
  QueuedTask recorded(KILN_FROM_HERE, BindOnce([] {}), MonotonicTime(), true);
  EXPECT_NE(recorded.birth, nullptr);
}

TEST_F(TaskStatsTest, PostedTasksAreBornOnThePosterAndDieOnTheRunner) {
  TaskLoop loop(TaskLoop::kTypeDefault);
  InitializeThreadTaskStats("StatsLoop");
  // Any line that no other test looks up would do, since the same value is passed to CodeLocation
  // and to RowsFor.
  const int32_t line = __LINE__ + 5;
  std::thread poster([&] {
    InitializeThreadTaskStats("StatsPoster");
    for (int i = 0; i < 3; ++i) {
      loop.task_runner()->PostTask(CodeLocation(__func__, __FILE__, line, nullptr),
                                   BindOnce([] { g_now += 4; }));
    }
  });
  // Joined before the loop runs, so all three tasks are queued by then and running until idle
  // cannot miss one. Each moves the clock by 4, hence the sum of 12.
  poster.join();
  RunLoopUntilIdle();
  ProcessTaskStatsSnapshot snapshot;
  SnapshotAllThreads(0, &snapshot);
  std::vector<TaskStatsSnapshot> rows = RowsFor(snapshot, 0, line);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].count, 3);
  EXPECT_EQ(rows[0].run_duration_sum, 12);
  EXPECT_EQ(rows[0].birth_thread_name, "StatsPoster");
  // Compared with the record's own name rather than "StatsLoop", because an earlier test may
  // already have given this thread a record.
  EXPECT_EQ(rows[0].death_thread_name, GetThreadTaskStats()->thread_name());
}

}  // namespace
}  // namespace base
