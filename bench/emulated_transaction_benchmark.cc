// Bytes per second through a partition's emulated transactions while its client has conditions
// that do not throttle (online, no latency, no rates), against the context's bare transactions,
// on one 100 MB loopback transfer each. The request carries the client id either way; only the
// emulated side looks it up, and passes every read through the interceptor. Both count the body
// into one fixed buffer.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/services/partitions/emulated_network_transaction.h"
#include "app/services/partitions/emulated_transaction_factory.h"
#include "base/threads/signal_event.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"

namespace {

constexpr size_t kSize = 100u << 20;

runtime_base::LoopbackHttpServer* Server() {
  static runtime_base::LoopbackHttpServer* server = [] {
    auto* s = new runtime_base::LoopbackHttpServer();
    static const std::string piece(1 << 20, 'x');
    s->Route("/big", [](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
      c.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kSize) + "\r\n\r\n");
      for (size_t sent = 0; sent < kSize; sent += piece.size()) c.Write(piece);
    });
    s->Start();
    return s;
  }();
  return server;
}

// Reads one request to its end on the network thread, counting its bytes.
class Counter final : public runtime_base::UrlRequest::Delegate {
 public:
  Counter(runtime_base::RequestContext* context, const std::string& url, base::SignalEvent* done)
      : buffer_(256 * 1024), done_(done) {
    request_ =
        std::make_unique<runtime_base::UrlRequest>(context, runtime_base::ParsedUrl(url), this);
    request_->Start();
  }
  size_t total() const { return total_; }

 private:
  void OnResponseStarted(runtime_base::UrlRequest*, int error) override {
    if (error != 0) return done_->Raise();
    ReadMore();
  }
  void OnReadCompleted(runtime_base::UrlRequest*, int result) override {
    if (result <= 0) return done_->Raise();
    total_ += static_cast<size_t>(result);
    ReadMore();
  }
  void ReadMore() {
    while (true) {
      int result = request_->Read(buffer_.data(), static_cast<int>(buffer_.size()));
      if (result == runtime_base::kNetIoPending) return;
      if (result <= 0) return done_->Raise();
      total_ += static_cast<size_t>(result);
    }
  }

  std::vector<char> buffer_;
  size_t total_ = 0;
  base::SignalEvent* done_;
  std::unique_ptr<runtime_base::UrlRequest> request_;
};

void Transfer(benchmark::State& state, bool emulated) {
  runtime_base::NetworkTestThread net;
  base::RefPtr<app::NetworkConditionsHolder> holder =
      base::MakeRefCounted<app::NetworkConditionsHolder>();
  net.RunOn([&] {
    runtime_base::RequestContext* context = net.context();
    if (emulated) {
      context->set_http_exchange_factory(
          std::make_unique<app::EmulatedTransactionFactory>(holder, context));
      // Conditions that throttle nothing: every transaction still goes through the interceptor.
      app::ApplyNetworkConditions(holder.get(), "client",
                                  std::make_unique<app::NetworkConditions>());
    } else {
      // The same header on the bare side, taken off by the transport.
      context->RegisterClientIdHeaders({app::kClientIdHeaderName});
      context->set_emulation_client("client");
    }
  });
  const std::string url = Server()->Url("/big");
  for (auto _ : state) {
    base::SignalEvent done(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
    std::unique_ptr<Counter> counter;
    net.RunOn([&] { counter = std::make_unique<Counter>(net.context(), url, &done); });
    done.WaitForever();
    size_t total = 0;
    net.RunOn([&] {
      total = counter->total();
      counter.reset();
    });
    if (total != kSize) state.SkipWithError("short body");
  }
  net.RunOn([&] {
    net.context()->set_http_exchange_factory(nullptr);
    holder = nullptr;
  });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_BareTransaction(benchmark::State& state) { Transfer(state, false); }
BENCHMARK(BM_BareTransaction)->Iterations(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_EmulatedTransactionUnthrottled(benchmark::State& state) { Transfer(state, true); }
BENCHMARK(BM_EmulatedTransactionUnthrottled)
    ->Iterations(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
