// A page's synchronous channel call to the main process and back, each way with 1 KiB (a real
// `kiln` page process running the page's script), against a plain Unix-socket ping-pong of the
// same 1 KiB between two threads, and against the same ping-pong making the thread hops that a
// page's call makes in the main process: there the I/O thread watches the page's socket, reads
// each message and hands it to the main thread, whose handler writes the answer; the page's
// thread writes its call and reads the answer itself. So the caller, the reader and the handler
// each wake once per call, where the plain ping-pong wakes two threads; once with the caller a
// thread beside the two and once with it in a child process, as a page is. One benchmark
// iteration is a batch of kBatch round trips; the items processed are the round trips.

#include <benchmark/benchmark.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/host/application_switches.h"
#include "app/host/request_context_provider.h"
#include "app/messages/host_message_kinds.h"
#include "base/files/path_keys.h"
#include "base/process/command_line.h"
#include "base/tasks/task_loop.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/page/hosted_page_contents.h"
#include "runtime_base/process/process_clients.h"
#include "runtime_base/threads/host_threads.h"

namespace {

constexpr int kBatch = 100;
constexpr size_t kPayloadSize = 1024;

class RuntimePages final : public runtime_base::MainProcessClientInterface {
 public:
  std::unique_ptr<runtime_base::MainProcessHost> CreateApplicationHost(
      const runtime_base::ApplicationMainParams&) override {
    return nullptr;
  }
  void AppendChildSwitches(base::CommandLine* line, int32_t) override {
    line->AddBareSwitch(app::kRuntimePageSwitch);
  }
};

// Answers every synchronous call with its first argument and ends the loop run on "ready" and
// "done".
class EchoMain final : public runtime_base::PageContentsDelegate {
 public:
  bool OnPageMessage(runtime_base::HostedPageContents* contents,
                     const runtime_base::HostMessage& message) override {
    if (message.type() == app::ChannelSyncMessage::kType) {
      app::ChannelSyncMessage::Params fields;
      std::u16string text;
      if (app::ChannelSyncMessage::Read(message, &fields) && !std::get<1>(fields).empty()) {
        const base::Value& first = *std::get<1>(fields).begin();
        first.AsString(&text);
      }
      auto reply = runtime_base::MakeReply(message);
      app::ChannelSyncMessage::WriteReply(reply.get(), text);
      contents->Send(std::move(reply));
      return true;
    }
    if (message.type() == app::ChannelMessage::kType && run_ != nullptr) run_->Quit();
    return true;
  }
  void Wait() {
    base::LoopRun run;
    run_ = &run;
    run.Run();
    run_ = nullptr;
  }

 private:
  base::LoopRun* run_ = nullptr;
};

void BM_PageChannelSyncCall(benchmark::State& state) {
  base::FilePath saved;
  base::GetPathForKey(base::kPathExecutableFile, &saved);
  base::OverridePathForKey(base::kPathExecutableFile,
                           base::FilePath(base::ConvertUtf8ToWide(KILN_EXECUTABLE)), true, false);
  RuntimePages pages;
  runtime_base::SetMainProcessClient(&pages);
  {
    runtime_base::HostThreads threads;
    if (!threads.Start()) {
      state.SkipWithError("the host threads did not start");
      return;
    }
    auto provider = base::MakeRefCounted<app::RequestContextProvider>();
    auto contents = std::make_unique<runtime_base::HostedPageContents>(provider->holder());
    EchoMain echo;
    contents->set_delegate(&echo);
    contents->navigator()->LoadUrl(
        runtime_base::ParsedUrl(
            "data:text/html,<script>const payload = 'x'.repeat(1024);"
            "pageChannel.on('run', (e, n) => { for (let i = 0; i < n; ++i) "
            "pageChannel.postSync('ping', payload); pageChannel.post('done'); });"
            "pageChannel.post('ready');</script>"),
        {});
    echo.Wait();  // ready
    for (auto _ : state) {
      base::ValueList arguments;
      arguments.AddInteger(kBatch);
      contents->Send(std::make_unique<app::ChannelDeliverMessage>(contents->routing_id(), false,
                                                                  u"run", arguments));
      echo.Wait();  // done
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    contents.reset();
  }
  runtime_base::SetMainProcessClient(nullptr);
  base::OverridePathForKey(base::kPathExecutableFile, saved, true, false);
}
BENCHMARK(BM_PageChannelSyncCall)->Unit(benchmark::kMillisecond)->UseRealTime();

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = read(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Times kBatch calls per iteration over `fd`: each writes one message and reads its answer.
void TimeCallsOverSocket(benchmark::State& state, int fd) {
  std::string payload(kPayloadSize, 'x');
  std::string answer(kPayloadSize, '\0');
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      WriteAll(fd, payload.data(), payload.size());
      ReadAll(fd, answer.data(), answer.size());
    }
    benchmark::DoNotOptimize(answer.data());
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_UnixSocketPingPong(benchmark::State& state) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
    state.SkipWithError("socketpair");
    return;
  }
  std::thread echo([fd = pair[1]] {
    std::string buffer(kPayloadSize, '\0');
    while (ReadAll(fd, buffer.data(), buffer.size()) &&
           WriteAll(fd, buffer.data(), buffer.size())) {
    }
  });
  TimeCallsOverSocket(state, pair[0]);
  close(pair[0]);
  echo.join();
  close(pair[1]);
}
BENCHMARK(BM_UnixSocketPingPong)->Unit(benchmark::kMillisecond)->UseRealTime();

// The answering end of the ping-pong split as the main process splits a page's channel: a reader
// thread waits for the socket in an epoll set, reads each 1 KiB message and queues it for the
// handler thread (a lock and a wake-up of a waiting thread, as a posted task is), which writes
// the answer to the socket itself.
class ReaderAndHandler {
 public:
  explicit ReaderAndHandler(int fd) : fd_(fd) {
    reader_ = std::thread([this] { Read(); });
    handler_ = std::thread([this] { Handle(); });
  }
  // After the other end closed its socket.
  void Join() {
    reader_.join();
    handler_.join();
  }

 private:
  void Read() {
    const int epoll = epoll_create1(EPOLL_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    bool open = epoll >= 0 && epoll_ctl(epoll, EPOLL_CTL_ADD, fd_, &event) == 0;
    while (open) {
      epoll_event ready{};
      const int count = epoll_wait(epoll, &ready, 1, -1);
      if (count < 0 && errno == EINTR) continue;
      std::string message(kPayloadSize, '\0');
      open = count > 0 && ReadAll(fd_, message.data(), message.size());
      if (open) {
        std::lock_guard<std::mutex> hold(lock_);
        queue_.push_back(std::move(message));
        arrived_.notify_one();
      }
    }
    if (epoll >= 0) close(epoll);
    std::lock_guard<std::mutex> hold(lock_);
    ended_ = true;
    arrived_.notify_one();
  }
  void Handle() {
    for (;;) {
      std::string message;
      {
        std::unique_lock<std::mutex> hold(lock_);
        arrived_.wait(hold, [this] { return ended_ || !queue_.empty(); });
        if (queue_.empty()) return;
        message = std::move(queue_.front());
        queue_.pop_front();
      }
      if (!WriteAll(fd_, message.data(), message.size())) return;
    }
  }

  const int fd_;
  std::mutex lock_;
  std::condition_variable arrived_;
  std::deque<std::string> queue_;
  bool ended_ = false;
  std::thread reader_;
  std::thread handler_;
};

void BM_UnixSocketPingPongThroughReaderThread(benchmark::State& state) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
    state.SkipWithError("socketpair");
    return;
  }
  ReaderAndHandler answering(pair[1]);
  TimeCallsOverSocket(state, pair[0]);
  close(pair[0]);
  answering.Join();
  close(pair[1]);
}
BENCHMARK(BM_UnixSocketPingPongThroughReaderThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same hops with the caller in a child process, as a page process is: the child makes kBatch
// calls over the socket each time the benchmark asks it to through a pipe, and says when they are
// done. The child only reads and writes buffers made before it was forked.
void BM_ChildProcessCallThroughReaderThread(benchmark::State& state) {
  int pair[2];
  int ask[2];
  int told[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    state.SkipWithError("socketpair");
    return;
  }
  if (pipe2(ask, O_CLOEXEC) != 0 || pipe2(told, O_CLOEXEC) != 0) {
    state.SkipWithError("pipe");
    return;
  }
  std::string payload(kPayloadSize, 'x');
  std::string answer(kPayloadSize, '\0');
  const pid_t child = fork();
  if (child < 0) {
    state.SkipWithError("fork");
    return;
  }
  if (child == 0) {
    close(pair[1]);
    close(ask[1]);
    close(told[0]);
    int32_t calls = 0;
    while (ReadAll(ask[0], reinterpret_cast<char*>(&calls), sizeof(calls)) && calls > 0) {
      for (int32_t i = 0; i < calls; ++i) {
        if (!WriteAll(pair[0], payload.data(), payload.size()) ||
            !ReadAll(pair[0], answer.data(), answer.size())) {
          _exit(1);
        }
      }
      if (!WriteAll(told[1], "d", 1)) _exit(1);
    }
    _exit(0);
  }
  close(pair[0]);
  close(ask[0]);
  close(told[1]);
  {
    ReaderAndHandler answering(pair[1]);
    const int32_t calls = kBatch;
    char done = 0;
    for (auto _ : state) {
      if (!WriteAll(ask[1], reinterpret_cast<const char*>(&calls), sizeof(calls)) ||
          !ReadAll(told[0], &done, 1)) {
        state.SkipWithError("the calling child stopped");
        break;
      }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    close(ask[1]);  // the child ends, and with it its end of the socket
    int status = 0;
    waitpid(child, &status, 0);
    answering.Join();
  }
  close(told[0]);
  close(pair[1]);
}
BENCHMARK(BM_ChildProcessCallThroughReaderThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
