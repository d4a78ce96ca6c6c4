// A page's synchronous channel call to the main process and back, each way with 1 KiB (a real
// `kiln` page process running the page's script), against a plain Unix-socket ping-pong of the
// same 1 KiB between two threads. One benchmark iteration is a batch of kBatch round trips; the
// items processed are the round trips.

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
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
  std::string payload(kPayloadSize, 'x');
  std::string answer(kPayloadSize, '\0');
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      WriteAll(pair[0], payload.data(), payload.size());
      ReadAll(pair[0], answer.data(), answer.size());
    }
    benchmark::DoNotOptimize(answer.data());
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  close(pair[0]);
  echo.join();
  close(pair[1]);
}
BENCHMARK(BM_UnixSocketPingPong)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
