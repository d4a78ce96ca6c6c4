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

}  // namespace
}  // namespace runtime_base
