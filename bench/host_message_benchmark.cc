// The round trip of a request that waits for its reply between two channel ends (the main side's
// and the page side's transport: framing, reading, delivery on the answering thread, the
// hand-over of the reply to the waiting sender), against a plain Unix-socket ping-pong of the
// same payload between two threads. Small payloads and 64 KiB. The answering side runs on a
// thread with a window-message loop, as a page process's main thread does, and its end is read
// either by the I/O thread (second argument 0) or by that thread itself (1, as a page process
// reads its channel). Each run also counts the process's context switches per round trip, the
// thread hand-offs that a loaded machine makes expensive.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "base/callback/bind.h"
#include "base/tasks/loop_thread.h"
#include "base/tasks/task_loop.h"

#include "base/values/message_reader.h"
#include "runtime_base/ipc/channel.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/threads/host_threads.h"

namespace {

constexpr uint32_t kEchoType = runtime_base::MakeMessageType(0x53, 1);

class BytesReader final : public runtime_base::ReplyReader {
 public:
  explicit BytesReader(std::string* out) : out_(out) {}
  bool ReadReply(const runtime_base::HostMessage& reply) override {
    base::MessageReader reader(reply);
    return reader.NextString8(out_);
  }

 private:
  std::string* out_;
};

// Answers every request with its own payload.
class Echo final : public runtime_base::Channel::Listener {
 public:
  void set_channel(runtime_base::Channel* channel) { channel_ = channel; }
  void OnChannelMessage(std::unique_ptr<runtime_base::HostMessage> message) override {
    base::MessageReader reader(*message);
    std::string bytes;
    reader.NextString8(&bytes);
    channel_->Send(runtime_base::MakeBytesReply(*message, bytes));
  }
  void OnChannelClosed() override {}

 private:
  runtime_base::Channel* channel_ = nullptr;
};

int64_t ContextSwitches() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw + usage.ru_nivcsw;
}

void CountSwitches(benchmark::State& state, int64_t before) {
  state.counters["switches"] = benchmark::Counter(static_cast<double>(ContextSwitches() - before),
                                                  benchmark::Counter::kAvgIterations);
}

class Quiet final : public runtime_base::Channel::Listener {
  void OnChannelMessage(std::unique_ptr<runtime_base::HostMessage>) override {}
  void OnChannelClosed() override {}
};

void BM_ChannelRoundTrip(benchmark::State& state) {
  runtime_base::HostThreads threads;
  if (!threads.Start()) {
    state.SkipWithError("host threads");
    return;
  }
  int ends[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
  base::LoopThread page_thread("PageMain");
  if (!page_thread.LaunchWith(base::LoopThreadOptions(base::TaskLoop::kTypeUi, 0))) {
    state.SkipWithError("page thread");
    return;
  }
  Quiet quiet;
  Echo echo;
  auto service = runtime_base::GetHostThreadRunner(runtime_base::kHostThreadService);
  auto main_end = runtime_base::Channel::Create(ends[0], &quiet, service, "page");
  const auto reading = state.range(1) == 0 ? runtime_base::Channel::ReadingThread::kIo
                                           : runtime_base::Channel::ReadingThread::kListener;
  auto page_end =
      runtime_base::Channel::Create(ends[1], &echo, page_thread.Runner(), "main", nullptr, reading);
  echo.set_channel(page_end.get());
  main_end->Start();
  page_end->Start();
  const std::string payload(static_cast<size_t>(state.range(0)), 'p');
  std::string answer;
  const int64_t switches = ContextSwitches();
  for (auto _ : state) {
    auto request = std::make_unique<runtime_base::SyncHostMessage>(
        runtime_base::kControlRoutingId, kEchoType, std::make_unique<BytesReader>(&answer));
    request->WriteString8(payload);
    if (!main_end->Send(std::move(request)) || answer.size() != payload.size()) {
      state.SkipWithError("no answer");
      break;
    }
  }
  CountSwitches(state, switches);
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
  main_end->Close();
  // Closed on its listener's thread; the thread stops after that task.
  page_thread.Runner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce([](runtime_base::Channel* end) { end->Close(); }, page_end.get()));
  page_thread.Shutdown();
}

bool ReadFully(int socket, char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t got = read(socket, bytes, size);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteFully(int socket, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t put = write(socket, bytes, size);
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

void BM_PlainSocketPingPong(benchmark::State& state) {
  int ends[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
  const size_t size = static_cast<size_t>(state.range(0)) + 4;  // with a length word
  std::thread echo([&] {
    std::string buffer(size, '\0');
    while (ReadFully(ends[1], buffer.data(), size) && WriteFully(ends[1], buffer.data(), size)) {
    }
  });
  std::string payload(size, 'p');
  std::string answer(size, '\0');
  const int64_t switches = ContextSwitches();
  for (auto _ : state) {
    if (!WriteFully(ends[0], payload.data(), size) || !ReadFully(ends[0], answer.data(), size)) {
      state.SkipWithError("no answer");
      break;
    }
  }
  CountSwitches(state, switches);
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
  shutdown(ends[0], SHUT_RDWR);
  close(ends[0]);
  echo.join();
  close(ends[1]);
}

BENCHMARK(BM_ChannelRoundTrip)->ArgsProduct({{16, 64 * 1024}, {0, 1}})->UseRealTime();
BENCHMARK(BM_PlainSocketPingPong)->Arg(16)->Arg(64 * 1024)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
