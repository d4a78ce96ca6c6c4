#include "runtime_base/threads/host_threads.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/threads/signal_event.h"
#include "runtime_base/threads/descriptor_watch_pump.h"

namespace runtime_base {
namespace {

// Where each posted task ran.
struct Ran {
  bool on_main = false;
  bool on_service = false;
  bool on_io = false;
  bool io_has_watch_pump = false;
};

TEST(HostThreadsTest, PostsReachTheirThreadsByIdAndStopWithThem) {
  Ran ran;
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    base::LoopRun run;
    // 0 -> 2 -> 6 -> 0: each task records where it is and hands on to the next thread.
    ASSERT_TRUE(PostTaskToThread(
        kHostThreadMain, KILN_FROM_HERE, base::BindOnce([&ran, &run] {
          ran.on_main = IsOnHostThread(kHostThreadMain) && !IsOnHostThread(kHostThreadIo);
          PostTaskToThread(kHostThreadService, KILN_FROM_HERE, base::BindOnce([&ran, &run] {
                             ran.on_service = IsOnHostThread(kHostThreadService);
                             PostTaskToThread(
                                 kHostThreadIo, KILN_FROM_HERE, base::BindOnce([&ran, &run] {
                                   ran.on_io = IsOnHostThread(kHostThreadIo);
                                   ran.io_has_watch_pump =
                                       DescriptorWatchPump::Current() != nullptr;
                                   PostTaskToThread(kHostThreadMain, KILN_FROM_HERE,
                                                    base::BindOnce([&run] { run.Quit(); }));
                                 }));
                           }));
        })));
    run.Run();
    EXPECT_TRUE(PostDelayedTaskToThread(kHostThreadService, KILN_FROM_HERE, base::BindOnce([] {}),
                                        base::Duration::FromMilliseconds(1)));
  }
  EXPECT_TRUE(ran.on_main);
  EXPECT_TRUE(ran.on_service);
  EXPECT_TRUE(ran.on_io);
  EXPECT_TRUE(ran.io_has_watch_pump);
  // Stopped: posts are refused, unknown ids always.
  for (int32_t id : {0, 2, 6, 5, -1, 8}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(PostTaskToThread(id, KILN_FROM_HERE, base::BindOnce([] {})));
    EXPECT_EQ(GetHostThreadRunner(id), nullptr);
  }
}

// A watcher that reads what arrives and stops watching at the end of the stream.
class Reader final : public DescriptorWatcher {
 public:
  explicit Reader(int descriptor) : descriptor_(descriptor) {}
  void OnDescriptorReady(int descriptor, uint32_t events) override {
    char buffer[64];
    ssize_t got = read(descriptor, buffer, sizeof(buffer));
    if (got > 0) {
      text.append(buffer, static_cast<size_t>(got));
      return;
    }
    DescriptorWatchPump::Current()->Unwatch(descriptor);
    ended.Raise();
  }
  void Start() {
    ASSERT_TRUE(DescriptorWatchPump::Current()->Watch(descriptor_, kWatchReadable, this));
  }

  std::string text;  // written on the I/O thread, read after `ended`
  base::SignalEvent ended{base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled};

 private:
  const int descriptor_;
};

TEST(DescriptorWatchPumpTest, WatchersReadOnTheIoThreadUntilTheEnd) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  HostThreads threads;
  ASSERT_TRUE(threads.Start());
  Reader reader(pair[0]);
  base::SignalEvent watching{base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled};
  PostTaskToThread(kHostThreadIo, KILN_FROM_HERE, base::BindOnce([&reader, &watching] {
                     reader.Start();
                     watching.Raise();
                   }));
  watching.WaitForever();
  ASSERT_EQ(write(pair[1], "over ", 5), 5);
  ASSERT_EQ(write(pair[1], "the pair", 8), 8);
  close(pair[1]);
  reader.ended.WaitForever();
  EXPECT_EQ(reader.text, "over the pair");
  close(pair[0]);
}

// Runs `task` on the I/O thread and returns when it has run.
void RunOnIo(base::Callback<void()> task) {
  base::SignalEvent ran{base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled};
  PostTaskToThread(kHostThreadIo, KILN_FROM_HERE,
                   base::BindOnce(
                       [](base::Callback<void()> task, base::SignalEvent* ran) {
                         std::move(task).Run();
                         ran->Raise();
                       },
                       std::move(task), &ran));
  ran.WaitForever();
}

// Counts the reports of a descriptor and reads one byte at each.
class ByteCounter final : public DescriptorWatcher {
 public:
  void OnDescriptorReady(int descriptor, uint32_t) override {
    char byte;
    if (read(descriptor, &byte, 1) == 1) ++reports;
    reported.Raise();
  }

  int reports = 0;  // the I/O thread's
  base::SignalEvent reported{base::SignalEvent::kAutomaticReset, base::SignalEvent::kNotSignaled};
};

// Another thread takes a watched descriptor out of the pump's watch and puts it back: what came
// meanwhile is reported once it is back, and a handle that outlives its pump harms nothing.
TEST(DescriptorWatchPumpTest, AnotherThreadChangesAWatchWithoutTheIoThread) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  DescriptorWatchPump::RemoteWatch handle;
  ByteCounter counter;
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    RunOnIo(base::BindOnce(
        [](int descriptor, ByteCounter* counter, DescriptorWatchPump::RemoteWatch* handle) {
          DescriptorWatchPump* pump = DescriptorWatchPump::Current();
          EXPECT_TRUE(pump->RemoteWatchOf(descriptor).empty());
          ASSERT_TRUE(pump->Watch(descriptor, kWatchReadable, counter));
          *handle = pump->RemoteWatchOf(descriptor);
        },
        pair[0], &counter, &handle));
    ASSERT_FALSE(handle.empty());
    ASSERT_TRUE(handle.SetEvents(0));
    ASSERT_EQ(write(pair[1], "a", 1), 1);
    // The byte is readable before this task is posted, so a report would run before it.
    int reports = -1;
    RunOnIo(base::BindOnce([](int* reports, ByteCounter* counter) { *reports = counter->reports; },
                           &reports, &counter));
    EXPECT_EQ(reports, 0);
    ASSERT_TRUE(handle.SetEvents(kWatchReadable));
    counter.reported.WaitForever();
    RunOnIo(base::BindOnce(
        [](int descriptor, int* reports, ByteCounter* counter) {
          *reports = counter->reports;
          DescriptorWatchPump::Current()->Unwatch(descriptor);
        },
        pair[0], &reports, &counter));
    EXPECT_EQ(reports, 1);
  }
  // Unwatched and its pump gone: the kept set no longer holds the descriptor.
  EXPECT_FALSE(handle.SetEvents(kWatchReadable));
  close(pair[0]);
  close(pair[1]);
}

}  // namespace
}  // namespace runtime_base
