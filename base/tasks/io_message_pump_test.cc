/*
 * Checks the pump's wake-up flag, its holding of completions for other handlers, and its delivery
 * of failed operations. The first test drives a pump directly; the others go through a TaskLoop.
 * Completions are queued by hand on pipe ends that serve as attached files, so nothing is read
 * from or written to the pipes.
 */
#include "base/tasks/io_message_pump.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "base/tasks/task_loop.h"
#include "win/kernel/internal/io_completion.h"

namespace base {
namespace {

// Stores completions in the order of delivery. With run_to_quit set it also ends that run, which
// lets a test's loop return once a completion has come.
struct RecordingHandler : IoCompletionHandler {
  void OnIoCompleted(win::OVERLAPPED* context, win::DWORD bytes, win::DWORD error) override {
    completions.push_back({context, bytes, error});
    if (run_to_quit != nullptr) run_to_quit->Quit();
  }
  struct Completion {
    win::OVERLAPPED* context;
    win::DWORD bytes;
    win::DWORD error;
  };
  std::vector<Completion> completions;
  LoopRun* run_to_quit = nullptr;
};

TEST(IoMessagePumpTest, OneWakeUpPacketIsInFlightAtATime) {
  IoMessagePump pump;
  pump.ScheduleWork();
  pump.ScheduleWork();
  EXPECT_TRUE(pump.WaitForIoCompletion(0, nullptr));  // the wake-up
  // The second ScheduleWork found the flag set and posted nothing, so the port is empty after one
  // wait.
  EXPECT_FALSE(pump.WaitForIoCompletion(0, nullptr));
  pump.ScheduleWork();  // the flag was cleared: a new one goes out
  EXPECT_TRUE(pump.WaitForIoCompletion(0, nullptr));
}

TEST(IoMessagePumpTest, ACompletionForAnotherHandlerIsHeldForALaterWait) {
  TaskLoop loop(TaskLoop::kTypeIo);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  RecordingHandler wanted, other;
  ASSERT_TRUE(loop.AttachIoHandler(pipe_ends[0], &wanted));
  ASSERT_TRUE(loop.AttachIoHandler(pipe_ends[1], &other));
  win::OVERLAPPED wanted_operation = {}, other_operation = {};
  // The unwanted handler's packet is queued first, so that the wait for the other handler meets it
  // first.
  win::internal::QueueFileCompletion(pipe_ends[1], &other_operation, 4, 0);
  win::internal::QueueFileCompletion(pipe_ends[0], &wanted_operation, 8, 0);

  // The first packet is the other handler's: held, not delivered.
  EXPECT_TRUE(loop.AwaitIoCompletion(win::kInfinite, &wanted));
  EXPECT_TRUE(wanted.completions.empty());
  EXPECT_TRUE(other.completions.empty());
  // The held item does not match the filter, so this wait goes to the port and gets the 8-byte
  // completion.
  EXPECT_TRUE(loop.AwaitIoCompletion(win::kInfinite, &wanted));
  ASSERT_EQ(wanted.completions.size(), 1u);
  EXPECT_EQ(wanted.completions[0].context, &wanted_operation);
  EXPECT_EQ(wanted.completions[0].bytes, 8u);
  // A later wait for anyone takes the held one first.
  EXPECT_TRUE(loop.AwaitIoCompletion(0, nullptr));
  ASSERT_EQ(other.completions.size(), 1u);
  EXPECT_EQ(other.completions[0].context, &other_operation);
  // By now nothing is held or queued; a timeout of 0 makes this a poll, where an infinite one
  // would hang.
  EXPECT_FALSE(loop.AwaitIoCompletion(0, nullptr));
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

TEST(IoMessagePumpTest, TheRunningLoopDeliversFailedOperationsWithTheirError) {
  TaskLoop loop(TaskLoop::kTypeIo);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  RecordingHandler handler;
  ASSERT_TRUE(loop.AttachIoHandler(pipe_ends[0], &handler));
  LoopRun run;
  // Set before the loop runs, because the handler's Quit is what makes Run return.
  handler.run_to_quit = &run;
  constexpr win::DWORD kBrokenPipe = 109;
  win::OVERLAPPED operation = {};
  // Queued with 5 bytes and error 109; the pump should pass on the error but turn the 5 into 0.
  win::internal::QueueFileCompletion(pipe_ends[0], &operation, 5, kBrokenPipe);
  run.Run();
  ASSERT_EQ(handler.completions.size(), 1u);
  EXPECT_EQ(handler.completions[0].error, kBrokenPipe);
  EXPECT_EQ(handler.completions[0].bytes, 0u);  // a failed operation reports no bytes
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

}  // namespace
}  // namespace base
