/*
 * Runs fetches from a loop thread of their own against a separate network thread, since Start
 * needs a current task runner to answer on. The first test uses a protocol handler whose job never
 * answers, drops the last handle and checks where the job is destroyed. The second sends requests
 * to a loopback server that echoes what it received, with and without redirects. Signal events
 * carry the end of each step back to the test thread, which may read the shared locals only after
 * waiting.
 */
#include "runtime_base/page/document_fetch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/loop_thread.h"
#include "base/threads/signal_event.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/request_context_getter.h"
#include "runtime_base/loader/request_job.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "runtime_base/loader/upload_data.h"

namespace runtime_base {
namespace {

// A job that starts and never answers; it notes the thread it ends on.
struct HeldJobProbe {
  // Manual reset, so a wait that begins after the job has started still returns.
  base::SignalEvent started{base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled};
  std::atomic<int> ended{0};
  // Written on the thread that destroys the job and read on the test thread, hence atomic.
  std::atomic<bool> ended_on_network{false};
};

// Start only raises the event and reports no response, so the fetch stays in flight until
// something drops it; the destructor then records the thread.
class HeldJob final : public RequestJob {
 public:
  HeldJob(UrlRequest* request, HeldJobProbe* probe, base::LoopThread* net)
      : RequestJob(request), probe_(probe), net_(net) {}
  ~HeldJob() override {
    // Noted before the count goes up, so whoever sees the count also finds the thread's answer.
    probe_->ended_on_network = net_->Runner()->IsCurrentSequence();
    ++probe_->ended;
  }
  void Start() override { probe_->started.Raise(); }
  int ReadRawData(char*, int) override { return 0; }

 private:
  HeldJobProbe* probe_;
  base::LoopThread* net_;
};

class HeldHandler final : public ProtocolHandler {
 public:
  HeldHandler(HeldJobProbe* probe, base::LoopThread* net) : probe_(probe), net_(net) {}
  std::unique_ptr<RequestJob> CreateJob(UrlRequest* request) override {
    return std::make_unique<HeldJob>(request, probe_, net_);
  }

 private:
  HeldJobProbe* probe_;
  base::LoopThread* net_;
};

// The last handle on a fetch still in flight is dropped on the caller's thread (a page's contents
// going away with a report still being sent): its request ends on the network thread.
TEST(DocumentFetchTest, AFetchDroppedInFlightEndsItsRequestOnTheNetworkThread) {
  NetworkTestThread net;
  HeldJobProbe probe;
  net.RunOn([&] {
    net.context()->SetProtocolHandler("held", std::make_unique<HeldHandler>(&probe, &net.thread()));
  });
  base::LoopThread caller("KilnFetchCaller");
  ASSERT_TRUE(caller.Launch());
  base::RefPtr<RequestContextGetter> getter =
      MakeBorrowingRequestContextGetter(net.thread().Runner(), net.context());
  base::RefPtr<DocumentFetch> fetch;
  // Runs a task on the caller thread and waits for it, which is why the references it captures
  // stay valid.
  auto on_caller = [&caller](std::function<void()> task) {
    base::SignalEvent done(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
    caller.Runner()->PostTask(KILN_FROM_HERE, base::BindOnce([&task, &done] {
                                task();
                                done.Raise();
                              }));
    done.WaitForever();
  };
  on_caller([&] {
    fetch = DocumentFetch::Start(getter, ParsedUrl("held://x/"), LoadOptions(),
                                 UrlRequest::ResourceRecord(),
                                 base::BindOnce([](DocumentFetchResult) {}));
  });
  probe.started.WaitForever();
  // The start's task is over (its handle gone): the caller holds the last one.
  net.RunOn([] {});
  // The count reaches zero on the caller thread, so the fetch has to post its own deletion to the
  // network thread.
  on_caller([&] { fetch = nullptr; });
  // An empty task queued behind that deletion; once it has run, the job has been destroyed and the
  // probe can be read.
  net.RunOn([] {});
  EXPECT_EQ(probe.ended.load(), 1);
  EXPECT_TRUE(probe.ended_on_network.load());
  getter = nullptr;
  caller.Shutdown();
}

// A script's request goes with its method, fields and body; one that may not leave its origin
// fails at a redirect to another origin (127.0.0.1 and localhost are two) and follows one that
// stays.
TEST(DocumentFetchTest, AMethodFieldsAndBodyGoAndAForeignRedirectStopsThem) {
  LoopbackHttpServer server;
  server.Route("/echo", [](const TestHttpRequest& request, TestHttpConnection& c) {
    // The three parts are joined by single spaces, so an empty body leaves two in a row, as in
    // "DELETE  v".
    WriteTestAnswer(c, 200, request.method + " " + request.body + " " + request.Header("x-k"));
  });
  int port = 0;
  server.Route("/near", [](const TestHttpRequest&, TestHttpConnection& c) {
    // Status 307 makes the client repeat the method and body at the new address, so the echo can
    // show that both survived the redirect.
    c.Write("HTTP/1.1 307 Temporary Redirect\r\nLocation: /echo\r\nContent-Length: 0\r\n\r\n");
  });
  // Captured by reference because the port is known only once the server has started; it is set
  // before the first request.
  server.Route("/away", [&port](const TestHttpRequest&, TestHttpConnection& c) {
    c.Write("HTTP/1.1 307 Temporary Redirect\r\nLocation: http://localhost:" +
            std::to_string(port) + "/echo\r\nContent-Length: 0\r\n\r\n");
  });
  ASSERT_TRUE(server.Start());
  port = server.port();
  NetworkTestThread net;
  base::LoopThread caller("KilnFetchCaller");
  ASSERT_TRUE(caller.Launch());
  base::RefPtr<RequestContextGetter> getter =
      MakeBorrowingRequestContextGetter(net.thread().Runner(), net.context());
  struct Case {
    const char* path;
    const char* method;
    const char* body;  // null: none
    bool stay_at_origin;
    int net_error;
    const char* answer;
  } cases[] = {
      {"/echo", "PUT", "b", false, kNetOk, "PUT b v"},
      {"/echo", "DELETE", nullptr, false, kNetOk, "DELETE  v"},
      {"/echo", "POST", "", false, kNetOk, "POST  v"},
      {"/near", "PUT", "b", true, kNetOk, "PUT b v"},
      {"/away", "PUT", "b", true, kNetUnsafeRedirect, ""},
      {"/away", "PUT", "b", false, kNetOk, "PUT b v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    LoadOptions options;
    options.method = c.method;
    options.extra_headers = "X-K: v";
    // Null makes no upload at all, while "" makes an upload of no bytes; both must arrive as an
    // empty body.
    if (c.body != nullptr) {
      auto upload = std::make_shared<UploadData>();
      upload->AppendBytes(c.body);
      options.upload = std::move(upload);
    }
    const ParsedUrl url(server.Url(c.path));
    // Left unset, the origin is not valid and the fetch follows the redirect to the other host.
    if (c.stay_at_origin) options.redirect_origin = url;
    DocumentFetchResult result;
    base::RefPtr<DocumentFetch> fetch;
    base::SignalEvent done(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
    caller.Runner()->PostTask(KILN_FROM_HERE, base::BindOnce([&] {
                                // The assignment is over before the callback can run: the result
                                // arrives as a later task on this same thread.
                                fetch = DocumentFetch::Start(
                                    getter, url, options, UrlRequest::ResourceRecord(),
                                    base::BindOnce([&](DocumentFetchResult r) {
                                      result = std::move(r);
                                      // Released on the caller thread, before the event lets the
                                      // test thread go on and leave the scope that holds these
                                      // locals.
                                      fetch = nullptr;
                                      done.Raise();
                                    }));
                              }));
    done.WaitForever();
    EXPECT_EQ(result.net_error, c.net_error);
    EXPECT_EQ(result.bytes, c.answer);
  }
  // The foreign redirect that was refused never reached the other origin.
  int echoes = 0;
  for (const TestHttpRequest& request : server.requests()) echoes += request.target == "/echo";
  // Three direct requests, the one redirected from /near and the unrestricted one from /away make
  // five; the refused redirect would have been a sixth.
  EXPECT_EQ(echoes, 5);
  getter = nullptr;
  caller.Shutdown();
}

}  // namespace
}  // namespace runtime_base
