// Requests made the way scripts make them (NativeNetworkRequest: created on the main thread, run
// on the network thread, every 4096-byte read reported back to the main thread as a copy) against
// libcurl's easy interface alone, on the same loopback server: one 100 MB response, then 1,000
// small responses one after the other.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>

#include "app/api/network/native_network_request.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/threads/host_threads.h"

namespace {

// Downloads the same bodies from an in-process server through NativeNetworkRequest and through
// libcurl. On the request side, SequentialClient runs the calling thread's loop and starts each
// request from the completion of the one before, quitting once its count is used up. The curl side
// makes the same number of blocking transfers on one handle. Both add up body bytes, and a total
// other than the expected one is reported as an error. The server and the host threads are made on
// first use and then shared.
constexpr size_t kBigSize = 100u << 20;
constexpr int kSmallCount = 1000;

runtime_base::LoopbackHttpServer* Server() {
  static runtime_base::LoopbackHttpServer* server = [] {
    auto* s = new runtime_base::LoopbackHttpServer();
    // Static storage lets the handler lambda use the string without capturing it.
    static const std::string piece(1 << 20, 'x');
    s->Route("/big", [](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
      c.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBigSize) + "\r\n\r\n");
      // Only whole pieces are sent, so kBigSize must stay a multiple of the piece size: 100 pieces
      // of 1 MiB match the announced Content-Length.
      for (size_t sent = 0; sent < kBigSize; sent += piece.size()) c.Write(piece);
    });
    s->Route("/small",
             [](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
               c.Write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(100, 's'));
             });
    s->Start();
    return s;
  }();
  return server;
}

// Runs `count` requests one after the other from the main thread, counting the body bytes.
class SequentialClient final : public app::NativeNetworkRequest::Client {
 public:
  SequentialClient(base::RefPtr<runtime_base::LazyRequestContextGetter> getter, std::string url,
                   int count)
      : getter_(std::move(getter)), url_(std::move(url)), left_(count) {}

  // Runs the main thread's loop until the last request ended; false after an error.
  bool Run() {
    base::LoopRun run;
    // StartNext and the callbacks quit the loop through this pointer, so it is set before the
    // first request starts. It points at a local and is valid only while Run is on the stack.
    run_ = &run;
    StartNext();
    run.Run();
    return ok_;
  }
  size_t total() const { return total_; }

  // Both routes answer 200 directly, so redirects and authentication need no handling here.
  void OnRedirectReceived(int32_t, const std::string&, const std::string&,
                          const base::RefPtr<app::NetworkResponseHead>&) override {}
  void OnAuthenticationRequired(const base::RefPtr<runtime_base::AuthChallengeRecord>&) override {}
  void OnResponseStarted(const base::RefPtr<app::NetworkResponseHead>&) override {}
  void OnResponseData(const base::RefPtr<runtime_base::ByteBlock>& data) override {
    // Only the size is kept; the bytes themselves are not stored.
    total_ += data->size();
  }
  void OnResponseCompleted() override { StartNext(); }
  // Ends the whole sequence: the remaining requests are not started and Run returns false.
  void OnRequestError(const std::string&, bool) override {
    ok_ = false;
    run_->Quit();
  }

 private:
  void StartNext() {
    if (request_) request_->Terminate();
    // The old value is tested, so a count of 2 sees 2, 1 and 0 in turn: two calls start a request
    // and the third, made by the last completion, quits the loop.
    if (left_-- == 0) {
      request_ = nullptr;
      return run_->Quit();
    }
    request_ = app::NativeNetworkRequest::Create(getter_, "GET", url_, "", this);
    // A request that cannot be created or written to takes the same path as a network error.
    if (!request_ || !request_->Write(nullptr, true)) OnRequestError("not started", true);
  }

  base::RefPtr<runtime_base::LazyRequestContextGetter> getter_;
  std::string url_;
  int left_;
  size_t total_ = 0;
  bool ok_ = true;
  base::LoopRun* run_ = nullptr;
  base::RefPtr<app::NativeNetworkRequest> request_;
};

struct Threads {
  Threads() {
    // The host threads start first because the getter is built with the runner of one of them.
    threads.Start();
    getter = base::MakeRefCounted<runtime_base::LazyRequestContextGetter>(
        runtime_base::GetHostThreadRunner(runtime_base::kHostThreadIo),
        runtime_base::LazyRequestContextGetter::Builder());
  }
  runtime_base::HostThreads threads;
  base::RefPtr<runtime_base::LazyRequestContextGetter> getter;
};

Threads& SharedThreads() {
  static Threads* threads = new Threads();  // one set of host threads for the process
  return *threads;
}

void RunOurs(benchmark::State& state, const char* path, int count, size_t expected) {
  std::string url = Server()->Url(path);
  for (auto _ : state) {
    SequentialClient client(SharedThreads().getter, url, count);
    // The byte total catches a truncated body even when every request reported completion.
    if (!client.Run() || client.total() != expected) state.SkipWithError("short body");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * expected));
}

size_t CountBytes(char*, size_t size, size_t count, void* total) {
  *static_cast<size_t*>(total) += size * count;
  // libcurl treats any other return value as a write error and aborts the transfer.
  return size * count;
}

void RunCurl(benchmark::State& state, const char* path, int count, size_t expected) {
  std::string url = Server()->Url(path);
  // One handle serves every transfer, so libcurl can reuse a connection that the server leaves
  // open.
  CURL* easy = curl_easy_init();
  for (auto _ : state) {
    size_t total = 0;
    for (int i = 0; i < count; ++i) {
      curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CountBytes);
      // Options persist on the handle, but total is a new local in each iteration, so its address
      // has to be set again.
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, &total);
      curl_easy_perform(easy);
    }
    if (total != expected) state.SkipWithError("short body");
  }
  curl_easy_cleanup(easy);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * expected));
}

void BM_ScriptRequestBig(benchmark::State& state) { RunOurs(state, "/big", 1, kBigSize); }
void BM_CurlEasyBig(benchmark::State& state) { RunCurl(state, "/big", 1, kBigSize); }
void BM_ScriptRequestSmall(benchmark::State& state) {
  // 1,000 bodies of 100 bytes make 100,000 expected bytes.
  RunOurs(state, "/small", kSmallCount, kSmallCount * 100u);
}
void BM_CurlEasySmall(benchmark::State& state) {
  RunCurl(state, "/small", kSmallCount, kSmallCount * 100u);
}

// Real time is measured because much of the work happens on other threads, which the main thread's
// CPU time would leave out.
BENCHMARK(BM_ScriptRequestBig)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlEasyBig)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptRequestSmall)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlEasySmall)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
