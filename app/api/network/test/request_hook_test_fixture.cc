#include "app/api/network/test/request_hook_test_fixture.h"

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/threads/signal_event.h"

namespace app {

void RequestHookTest::SetUp() {
  ScriptEngineTest::SetUp();
  using runtime_base::TestHttpConnection;
  using runtime_base::TestHttpRequest;
  server_.Route("/echo", [](const TestHttpRequest& r, TestHttpConnection& c) {
    std::string body =
        r.method + ":" + r.Header("x-note") + ":" + r.Header("x-kiln-network-emulation-client");
    c.Write("HTTP/1.1 200 OK\r\nX-Served: yes\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n\r\n" + body);
  });
  server_.Route("/moved", [](const TestHttpRequest&, TestHttpConnection& c) {
    c.Write("HTTP/1.1 302 Found\r\nLocation: /echo\r\nContent-Length: 0\r\n\r\n");
  });
  server_.Route("/stay", [](const TestHttpRequest&, TestHttpConnection& c) {
    c.Write("HTTP/1.1 302 Found\r\nContent-Length: 4\r\n\r\nstay");
  });
  server_.Route("/reset", [](const TestHttpRequest&, TestHttpConnection& c) {
    c.Write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npartial");
    c.Reset();
  });
  ASSERT_TRUE(server_.Start());
  ASSERT_TRUE(threads_.Start());
  OnNetwork([this] {
    context_ = new runtime_base::RequestContext();
    delegate_ = std::make_unique<RequestHookDelegate>();
    context_->set_network_delegate(delegate_.get());
  });
}

void RequestHookTest::TearDown() {
  DestroyDelegate();
  OnNetwork([this] { delete context_; });
  // Script listeners released on the network thread are deleted by tasks on this one.
  base::LoopRun drain;
  drain.StopWhenIdle();
  drain.Run();
  ScriptEngineTest::TearDown();
}

void RequestHookTest::DestroyDelegate() {
  OnNetwork([this] {
    context_->set_network_delegate(nullptr);
    delegate_.reset();
  });
}

void RequestHookTest::OnNetwork(std::function<void()> task) {
  base::SignalEvent done(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
  runtime_base::PostTaskToThread(runtime_base::kHostThreadIo, KILN_FROM_HERE, base::BindOnce([&] {
                                   task();
                                   done.Raise();
                                 }));
  done.WaitForever();
}

std::unique_ptr<RequestHookTest::RunningFetch> RequestHookTest::Begin(
    const std::string& path, runtime_base::FetchOptions options) {
  auto fetch = std::make_unique<RunningFetch>();
  RunningFetch* raw = fetch.get();
  std::string url = path.find("://") == std::string::npos ? server_.Url(path) : path;
  OnNetwork([&] {
    raw->collector =
        runtime_base::StartFetch(context_, url, std::move(options), &raw->result, [this, raw] {
          runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                         base::BindOnce([this, raw] {
                                           raw->done = true;
                                           Wake();
                                         }));
        });
  });
  return fetch;
}

void RequestHookTest::RunMainLoopUntil(const std::function<bool()>& condition) {
  while (!condition()) {
    base::LoopRun run;
    current_run_ = &run;
    run.Run();
    current_run_ = nullptr;
  }
}

void RequestHookTest::Wake() {
  if (current_run_ != nullptr) current_run_->Quit();
}

runtime_base::FetchResult RequestHookTest::Fetch(const std::string& path,
                                                 runtime_base::FetchOptions options) {
  std::unique_ptr<RunningFetch> fetch = Begin(path, std::move(options));
  RunMainLoopUntil([&] { return fetch->done; });
  OnNetwork([&] { fetch->collector.reset(); });
  // Listener tasks posted before the end have run; later ones (none) would be dropped.
  return fetch->result;
}

}  // namespace app
