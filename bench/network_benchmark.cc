// The network stack against libcurl's easy interface alone, on the same loopback server: one
// 100 MB response, and 1,000 small responses one after the other. Both sides only count the
// body's bytes (ours reads them into one fixed buffer), so neither pays for keeping them, and our
// requests follow each other on the network thread, as libcurl's do on the benchmark's thread.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include "base/threads/signal_event.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"

namespace {

constexpr size_t kBigSize = 100u << 20;
constexpr int kSmallCount = 1000;

// Runs `count` requests for one URL one after the other on the network thread, each read to its
// end into one fixed buffer, counting the bytes; raises `done` after the last.
class SequentialCounter final : public runtime_base::UrlRequest::Delegate {
 public:
  SequentialCounter(runtime_base::RequestContext* context, std::string url, int count,
                    int read_size, base::SignalEvent* done)
      : context_(context),
        url_(std::move(url)),
        left_(count),
        buffer_(static_cast<size_t>(read_size)),
        done_(done) {}
  void StartNext() {
    if (left_-- == 0) return done_->Raise();
    request_ =
        std::make_unique<runtime_base::UrlRequest>(context_, runtime_base::ParsedUrl(url_), this);
    request_->Start();
  }
  size_t total() const { return total_; }

 private:
  void OnResponseStarted(runtime_base::UrlRequest*, int error) override {
    if (error != 0) return done_->Raise();
    ReadMore();
  }
  void OnReadCompleted(runtime_base::UrlRequest*, int result) override {
    if (result < 0) return done_->Raise();
    if (result == 0) return StartNext();
    total_ += static_cast<size_t>(result);
    ReadMore();
  }
  void ReadMore() {
    while (true) {
      int result = request_->Read(buffer_.data(), static_cast<int>(buffer_.size()));
      if (result == runtime_base::kNetIoPending) return;
      if (result < 0) return done_->Raise();
      if (result == 0) return StartNext();
      total_ += static_cast<size_t>(result);
    }
  }

  runtime_base::RequestContext* context_;
  std::string url_;
  int left_;
  std::vector<char> buffer_;
  size_t total_ = 0;
  base::SignalEvent* done_;
  std::unique_ptr<runtime_base::UrlRequest> request_;
};

double ThreadCpuMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// `count` requests through our stack, started and ended on the network thread; their byte count.
// The network thread's processor time is added to `*cpu_ms` (libcurl's side shows its own as the
// benchmark's CPU time, since it runs on the benchmark's thread).
size_t CountThroughOurStack(runtime_base::NetworkTestThread& net, const std::string& url, int count,
                            int read_size, double* cpu_ms) {
  base::SignalEvent done(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
  std::unique_ptr<SequentialCounter> counter;
  double cpu_start = 0;
  net.RunOn([&] {
    cpu_start = ThreadCpuMilliseconds();
    counter = std::make_unique<SequentialCounter>(net.context(), url, count, read_size, &done);
    counter->StartNext();
  });
  done.WaitForever();
  size_t total = 0;
  net.RunOn([&] {
    *cpu_ms += ThreadCpuMilliseconds() - cpu_start;
    total = counter->total();
    counter.reset();
  });
  return total;
}

runtime_base::LoopbackHttpServer* Server() {
  static runtime_base::LoopbackHttpServer* server = [] {
    auto* s = new runtime_base::LoopbackHttpServer();
    static const std::string piece(1 << 20, 'x');
    s->Route("/big", [](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
      c.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBigSize) + "\r\n\r\n");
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

size_t CountBytes(char*, size_t size, size_t count, void* total) {
  *static_cast<size_t*>(total) += size * count;
  return size * count;
}

void BM_OurStackBig(benchmark::State& state) {
  runtime_base::NetworkTestThread net;
  std::string url = Server()->Url("/big");
  double cpu_ms = 0;
  for (auto _ : state) {
    if (CountThroughOurStack(net, url, 1, 256 * 1024, &cpu_ms) != kBigSize) {
      state.SkipWithError("short body");
    }
  }
  state.counters["network_thread_cpu_ms"] = cpu_ms / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigSize));
}
BENCHMARK(BM_OurStackBig)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CurlEasyBig(benchmark::State& state) {
  std::string url = Server()->Url("/big");
  CURL* easy = curl_easy_init();
  for (auto _ : state) {
    size_t total = 0;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CountBytes);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &total);
    curl_easy_perform(easy);
    if (total != kBigSize) state.SkipWithError("short body");
  }
  curl_easy_cleanup(easy);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigSize));
}
BENCHMARK(BM_CurlEasyBig)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_OurStackSmall(benchmark::State& state) {
  runtime_base::NetworkTestThread net;
  std::string url = Server()->Url("/small");
  double cpu_ms = 0;
  for (auto _ : state) {
    if (CountThroughOurStack(net, url, kSmallCount, 4096, &cpu_ms) != 100u * kSmallCount) {
      state.SkipWithError("short body");
    }
  }
  state.counters["network_thread_cpu_ms"] = cpu_ms / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kSmallCount);
}
BENCHMARK(BM_OurStackSmall)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CurlEasySmall(benchmark::State& state) {
  std::string url = Server()->Url("/small");
  CURL* easy = curl_easy_init();
  for (auto _ : state) {
    for (int i = 0; i < kSmallCount; ++i) {
      size_t total = 0;
      curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CountBytes);
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, &total);
      curl_easy_perform(easy);
      if (total != 100) state.SkipWithError("short body");
    }
  }
  curl_easy_cleanup(easy);
  state.SetItemsProcessed(state.iterations() * kSmallCount);
}
BENCHMARK(BM_CurlEasySmall)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
