// The network stack against libcurl's easy interface alone, on the same loopback server: one
// 100 MB response, and 1,000 small responses one after the other.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>

#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"

namespace {

constexpr size_t kBigSize = 100u << 20;
constexpr int kSmallCount = 1000;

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
  for (auto _ : state) {
    runtime_base::FetchOptions options;
    options.read_size = 256 * 1024;
    runtime_base::FetchResult result = net.Fetch(url, options);
    if (result.body.size() != kBigSize) state.SkipWithError("short body");
  }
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
  for (auto _ : state) {
    for (int i = 0; i < kSmallCount; ++i) {
      if (net.Fetch(url).body.size() != 100) state.SkipWithError("short body");
    }
  }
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
