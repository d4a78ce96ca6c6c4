// NetworkTestThread: a network thread for tests (a LoopThread with the descriptor-watching pump)
// holding one RequestContext, and Fetch, which runs one request on it to its end.
//
//   NetworkTestThread net;
//   FetchResult result = net.Fetch("http://127.0.0.1:8080/a");
//   EXPECT_EQ(result.body, "...");
//
// RunOn and Fetch block the calling thread until the work on the network thread is done, through
// an event, never by sleeping.

#ifndef RUNTIME_BASE_LOADER_TEST_NETWORK_TEST_THREAD_H_
#define RUNTIME_BASE_LOADER_TEST_NETWORK_TEST_THREAD_H_

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/tasks/loop_thread.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/response_headers.h"
#include "runtime_base/loader/url_request.h"

namespace runtime_base {

struct FetchResult {
  int error = 0;
  std::string body;
  ResponseHeaders headers;
  std::vector<std::string> url_chain;
  std::string final_method;
  // The certificate an https server showed when it failed the check.
  base::RefPtr<X509Certificate> peer_certificate;
  // How many reads answered kNetIoPending.
  int pending_reads = 0;
  // The request's load timing when its response started.
  LoadTimingRecord timing;
};

struct FetchOptions {
  std::function<void(UrlRequest*)> setup;
  int read_size = 4096;
  // Called on the network thread after the first chunk of the body; true cancels there.
  std::function<bool(UrlRequest*)> cancel_after_first_read;
  // Called on the network thread each time a read answers kNetIoPending.
  std::function<void()> on_pending_read;
  // When set, takes each piece of the body on the network thread in place of FetchResult::body
  // (for a body too large to hold).
  std::function<void(const char*, size_t)> on_body;
};

// A one-way gate between threads: Open once, Wait until opened.
class TestGate {
 public:
  void Open();
  void Wait();

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// On the network thread: starts a request that reads to its end into `result`, then runs `done`
// there. The returned delegate owns the request; destroy it on the network thread.
std::unique_ptr<UrlRequest::Delegate> StartFetch(RequestContext* context, const std::string& url,
                                                 FetchOptions options, FetchResult* result,
                                                 std::function<void()> done);

class NetworkTestThread {
 public:
  NetworkTestThread();
  ~NetworkTestThread();

  // Runs `task` on the network thread and waits for it.
  void RunOn(std::function<void()> task);
  FetchResult Fetch(const std::string& url, FetchOptions options = {});
  RequestContext* context() { return context_; }
  base::LoopThread& thread() { return thread_; }

 private:
  base::LoopThread thread_{"KilnNetTest"};
  RequestContext* context_ = nullptr;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_TEST_NETWORK_TEST_THREAD_H_
