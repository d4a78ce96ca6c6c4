#include "runtime_base/loader/test/network_test_thread.h"

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/threads/signal_event.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/threads/descriptor_watch_pump.h"

namespace runtime_base {
namespace {

class Collector : public UrlRequest::Delegate {
 public:
  Collector(FetchOptions options, FetchResult* result, std::function<void()> done)
      : options_(std::move(options)), result_(result), done_(std::move(done)) {}

  void Start(RequestContext* context, const std::string& url) {
    request_ = std::make_unique<UrlRequest>(context, ParsedUrl(url), this);
    if (options_.setup) options_.setup(request_.get());
    buffer_.resize(static_cast<size_t>(options_.read_size));
    request_->Start();
  }

  void OnReceivedRedirect(UrlRequest*, const ParsedUrl&) override {}

  void OnResponseStarted(UrlRequest* request, int error) override {
    if (error != 0) return Finish(error);
    result_->headers = request->response_headers();
    request->GetLoadTimingRecord(&result_->timing);
    ReadMore();
  }

  void OnReadCompleted(UrlRequest*, int result) override {
    if (!Take(result)) return;
    ReadMore();
  }

 private:
  // False when the request is over.
  bool Take(int result) {
    if (result <= 0) {
      Finish(result);
      return false;
    }
    if (options_.on_body) {
      options_.on_body(buffer_.data(), static_cast<size_t>(result));
    } else {
      result_->body.append(buffer_.data(), static_cast<size_t>(result));
    }
    if (options_.cancel_after_first_read && !cancel_checked_) {
      cancel_checked_ = true;
      if (options_.cancel_after_first_read(request_.get())) {
        request_->Cancel();
        Finish(kNetAborted);
        return false;
      }
    }
    return true;
  }

  void ReadMore() {
    while (true) {
      int result = request_->Read(buffer_.data(), options_.read_size);
      if (result == kNetIoPending) {
        ++result_->pending_reads;
        if (options_.on_pending_read) options_.on_pending_read();
        return;
      }
      if (!Take(result)) return;
    }
  }

  void Finish(int error) {
    result_->error = error;
    for (const ParsedUrl& url : request_->url_chain()) result_->url_chain.push_back(url.text());
    result_->final_method = request_->method();
    result_->peer_certificate = request_->peer_certificate();
    request_.reset();
    done_();
  }

  FetchOptions options_;
  FetchResult* result_;
  std::function<void()> done_;
  std::unique_ptr<UrlRequest> request_;
  std::vector<char> buffer_;
  bool cancel_checked_ = false;
};

}  // namespace

void TestGate::Open() {
  // Told under the lock: the waiter may destroy the gate as soon as it sees it open, so the
  // notice must be over before the lock lets the waiter go.
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = true;
  opened_.notify_all();
}

void TestGate::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  opened_.wait(lock, [this] { return open_; });
}

NetworkTestThread::NetworkTestThread() {
  base::LoopThreadOptions options;
  options.pump_factory = base::BindRepeating(&MakeDescriptorWatchPump);
  thread_.LaunchWith(options);
  RunOn([this] { context_ = new RequestContext(); });
}

NetworkTestThread::~NetworkTestThread() {
  RunOn([this] { delete context_; });
  thread_.Shutdown();
}

void NetworkTestThread::RunOn(std::function<void()> task) {
  base::SignalEvent done(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
  thread_.Runner()->PostTask(KILN_FROM_HERE, base::BindOnce([&task, &done] {
                               task();
                               done.Raise();
                             }));
  done.WaitForever();
}

FetchResult NetworkTestThread::Fetch(const std::string& url, FetchOptions options) {
  FetchResult result;
  base::SignalEvent done(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
  std::unique_ptr<UrlRequest::Delegate> collector;
  RunOn([&] {
    collector = StartFetch(context_, url, std::move(options), &result, [&done] { done.Raise(); });
  });
  done.WaitForever();
  RunOn([&] { collector.reset(); });
  return result;
}

std::unique_ptr<UrlRequest::Delegate> StartFetch(RequestContext* context, const std::string& url,
                                                 FetchOptions options, FetchResult* result,
                                                 std::function<void()> done) {
  auto collector = std::make_unique<Collector>(std::move(options), result, std::move(done));
  collector->Start(context, url);
  return collector;
}

}  // namespace runtime_base
