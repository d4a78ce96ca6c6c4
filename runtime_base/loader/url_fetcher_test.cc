/*
 * Drives the fetcher against a loopback HTTP server from a caller thread that owns the fetchers,
 * while the test's own thread waits and a third one does the network work. Fetch posts
 * construction and start to the caller thread, blocks until the callback raises an event, then
 * destroys the fetcher back on the caller thread. The cases cover a redirected success, an upload,
 * failures, cancelling by destruction and the lifetime of a standalone context. The last one
 * checks the flags and priorities of a request that is not started.
 */
#include "runtime_base/loader/url_fetcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/loop_thread.h"
#include "base/threads/signal_event.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"

namespace runtime_base {
namespace {

// Runs fetchers on a thread of their own (the "caller's thread"), so that the callback's thread
// can be told from the network thread.
class UrlFetcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Route("/echo", [](const TestHttpRequest& r, TestHttpConnection& c) {
      WriteTestAnswer(
          c, 200,
          r.method + ":" + r.body + ":" + r.Header("content-type") + ":" + r.Header("x-note"));
    });
    // Sends the client on to /echo, so a fetch of /moved shows what survives a redirect.
    server_.Route("/moved", [](const TestHttpRequest&, TestHttpConnection& c) {
      WriteTestAnswer(c, 302, "", "Location: /echo\r\n");
    });
    server_.Route("/big", [](const TestHttpRequest&, TestHttpConnection& c) {
      WriteTestAnswer(c, 200, std::string(300000, 'b'));
    });
    // Promises 100000000 bytes, sends 65536 and then waits for the client to close, so the fetch
    // cannot finish by itself.
    server_.Route("/endless", [this](const TestHttpRequest&, TestHttpConnection& c) {
      c.Write("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n");
      c.Write(std::string(65536, 'z'));
      endless_started_.Open();
      c.WaitForPeerClose();
      c.Close();
    });
    ASSERT_TRUE(server_.Start());
    ASSERT_TRUE(caller_.Launch());
    getter_ = MakeBorrowingRequestContextGetter(net_.thread().Runner(), net_.context());
  }
  void TearDown() override {
    getter_ = nullptr;
    caller_.Shutdown();
  }

  // Runs `task` on the caller's thread and waits for it.
  void OnCaller(std::function<void()> task) {
    // The posted lambda refers to `task` and `done` on this stack, and the wait keeps them valid
    // until it is through. Called from the caller's thread itself, this would block for good.
    base::SignalEvent done(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
    caller_.Runner()->PostTask(KILN_FROM_HERE, base::BindOnce([&task, &done] {
                                 task();
                                 done.Raise();
                               }));
    done.WaitForever();
  }

  struct Outcome {
    UrlFetcher::Response response;
    bool on_caller_thread = false;
  };

  // Fetches on the caller's thread and waits for the callback.
  Outcome Fetch(const std::string& url, const std::string& method,
                std::function<void(UrlFetcher*)> setup = nullptr) {
    Outcome outcome;
    base::SignalEvent done(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
    std::unique_ptr<UrlFetcher> fetcher;
    OnCaller([&] {
      fetcher = std::make_unique<UrlFetcher>(ParsedUrl(url), method, getter_);
      if (setup) setup(fetcher.get());
      // Start has to run on the caller's thread because the core takes the current task runner as
      // the place to deliver. The three bound pointers lead into this frame or the fixture, which
      // last until the callback has run.
      fetcher->Start(base::BindOnce(
          [](Outcome* out, base::LoopThread* caller, base::SignalEvent* done,
             UrlFetcher::Response response) {
            out->response = std::move(response);
            out->on_caller_thread = caller->Runner()->IsCurrentSequence();
            done->Raise();
          },
          &outcome, &caller_, &done));
    });
    done.WaitForever();
    // The fetcher is destroyed where it was made, since its destructor resets the callback there
    // without a lock.
    OnCaller([&] { fetcher.reset(); });
    return outcome;
  }

  // Declared before the server so that it outlives the server, whose /endless handler opens it:
  // members are destroyed in reverse order.
  TestGate endless_started_;
  LoopbackHttpServer server_;
  NetworkTestThread net_;
  base::LoopThread caller_{"KilnFetchCaller"};
  base::RefPtr<RequestContextGetter> getter_;
};

TEST_F(UrlFetcherTest, HandsTheWholeResponseToTheCallersThread) {
  Outcome get = Fetch(server_.Url("/moved"), "GET", [](UrlFetcher* f) {
    EXPECT_TRUE(f->SetExtraHeader("X-Note", "n"));
    // A value with a line break would start a header of its own, so it is refused and the fetch
    // goes on without it.
    EXPECT_FALSE(f->SetExtraHeader("X-Bad", "a\r\nb: c"));
  });
  EXPECT_TRUE(get.on_caller_thread);
  EXPECT_EQ(get.response.error, 0);
  EXPECT_EQ(get.response.headers.status_code(), 200);
  // Method, body, content type and note, joined by colons: the two in the middle are empty, and
  // the note shows that the extra header was sent again after the redirect.
  EXPECT_EQ(get.response.body, "GET:::n");
  EXPECT_EQ(get.response.final_url.text(), server_.Url("/echo"));

  const LoadTimingRecord& t = get.response.timing;
  EXPECT_FALSE(t.request_start.IsNull());
  // The order holds across the redirect as well: request_start is taken once, at Start, and the
  // other times come from the last job.
  EXPECT_LE(t.request_start, t.send_start);
  EXPECT_LE(t.send_start, t.send_end);
  EXPECT_LE(t.send_end, t.receive_headers_end);

  Outcome post = Fetch(server_.Url("/echo"), "POST", [](UrlFetcher* f) {
    EXPECT_FALSE(f->SetUploadData("text/plain\nX-Evil: 1", "x"));
    EXPECT_TRUE(f->SetUploadData("text/plain", "sent"));
  });
  EXPECT_EQ(post.response.error, 0);
  EXPECT_EQ(post.response.body, "POST:sent:text/plain:");
}

TEST_F(UrlFetcherTest, FailuresReachTheCallbackWithoutABody) {
  // The 300000-byte body fails a limit of 100000 and passes one of exactly 300000. The space in
  // "GE T" makes it no token, so the request fails before it is started.
  struct Case {
    std::string url;
    std::string method;
    size_t max_body_size;
    int error;
  } cases[] = {
      {server_.Url("/big"), "GET", 100000, kNetFileTooBig},
      {server_.Url("/big"), "GET", 300000, kNetOk},
      {server_.Url("/echo"), "GE T", UrlFetcher::kDefaultMaxBodySize, kNetInvalidArgument},
      {"nothing://x/", "GET", UrlFetcher::kDefaultMaxBodySize, kNetUnknownUrlScheme},
      // A port nothing listens on (the server's own, after it is stopped, is not at hand).
      {"http://127.0.0.1:1/", "GET", UrlFetcher::kDefaultMaxBodySize, kNetConnectionRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " " + c.method);
    Outcome outcome =
        Fetch(c.url, c.method, [&](UrlFetcher* f) { f->set_max_body_size(c.max_body_size); });
    EXPECT_EQ(outcome.response.error, c.error);
    // Just the second case succeeds, hence the fixed 300000. The first one already held bytes when
    // it failed, and they must not reach the callback.
    EXPECT_EQ(outcome.response.body.size(), c.error == kNetOk ? 300000u : 0u);
    EXPECT_TRUE(outcome.on_caller_thread);
  }
}

TEST_F(UrlFetcherTest, DestroyingTheFetcherCancelsItAndTheCallbackNeverRuns) {
  // Atomic because the test's thread reads what a wrongly run callback would write on the caller's
  // thread.
  std::atomic<bool> called{false};
  std::unique_ptr<UrlFetcher> fetcher;
  OnCaller([&] {
    fetcher = std::make_unique<UrlFetcher>(ParsedUrl(server_.Url("/endless")), "GET", getter_);
    fetcher->Start(
        base::BindOnce([](std::atomic<bool>* c, UrlFetcher::Response) { *c = true; }, &called));
  });
  // The server sends the first bytes and waits for the client to go.
  endless_started_.Wait();
  OnCaller([&] { fetcher.reset(); });
  // The connection closes because the request went away on the network thread.
  server_.WaitForClosedConnections(1);
  // Empty tasks queue up behind earlier ones: first on the network thread, then on the caller's
  // thread, where a delivery would have been posted. After both, an unset flag shows that the
  // callback stayed away.
  net_.RunOn([] {});
  OnCaller([] {});
  EXPECT_FALSE(called);
}

TEST_F(UrlFetcherTest, AStandaloneContextIsMadeOnceOnTheNetworkThreadAndDiesThere) {
  struct Probe {
    std::atomic<int> setups{0};
    std::atomic<bool> made_on_network{false};
    std::atomic<bool> destroyed_on_network{false};
  } probe;
  class Handler : public ProtocolHandler {
   public:
    Handler(Probe* probe, base::LoopThread* net) : probe_(probe), net_(net) {}
    ~Handler() override { probe_->destroyed_on_network = net_->Runner()->IsCurrentSequence(); }
    // A handler that makes no job leaves the request without one, which it reports as an unknown
    // scheme although the scheme is registered.
    std::unique_ptr<RequestJob> CreateJob(UrlRequest*) override { return nullptr; }

   private:
    Probe* probe_;
    base::LoopThread* net_;
  };
  base::LoopThread* net_thread = &net_.thread();
  getter_ = MakeStandaloneRequestContextGetter(net_.thread().Runner(), [&](RequestContext* c) {
    ++probe.setups;
    probe.made_on_network = net_thread->Runner()->IsCurrentSequence();
    c->SetProtocolHandler("probe", std::make_unique<Handler>(&probe, net_thread));
  });
  for (int i = 0; i < 2; ++i) {
    Outcome outcome = Fetch(server_.Url("/echo"), "GET");
    EXPECT_EQ(outcome.response.error, 0);
    EXPECT_EQ(Fetch("probe://x/", "GET").response.error, kNetUnknownUrlScheme);
  }
  // Four fetches, two rounds of two, must have shared one context.
  EXPECT_EQ(probe.setups, 1);
  EXPECT_TRUE(probe.made_on_network);
  // The last handle goes on this thread; the context goes on the network thread.
  getter_ = nullptr;
  net_.RunOn([] {});
  EXPECT_TRUE(probe.destroyed_on_network);
}

TEST(UrlRequestStateTest, LoadFlagsAddUpAndPrioritiesStayInRange) {
  NetworkTestThread net;
  net.RunOn([&] {
    // With no delegate to report to, this request must not be started; it serves for its setters
    // and getters.
    UrlRequest request(net.context(), ParsedUrl("data:,x"), nullptr);
    EXPECT_EQ(request.priority(), kDefaultPriority);
    EXPECT_EQ(request.load_flags(), kLoadNormal);
    request.AddLoadFlags(kLoadDoNotSendCookies);
    request.AddLoadFlags(kLoadIgnoreLimits);
    EXPECT_EQ(request.load_flags(), kLoadDoNotSendCookies | kLoadIgnoreLimits);
    // Values outside the range move to its nearer end, -4 to kPriorityThrottled and 9 to
    // kPriorityHighest; 0, 3 and 5 stay as given.
    struct {
      int32_t given, kept;
    } priorities[] = {{-4, kPriorityThrottled}, {0, 0}, {3, 3}, {5, 5}, {9, kPriorityHighest}};
    for (const auto& p : priorities) {
      request.set_priority(p.given);
      EXPECT_EQ(request.priority(), p.kept) << p.given;
    }
    LoadTimingRecord timing;
    // Timing is refused until Start has set the request's start time.
    EXPECT_FALSE(request.GetLoadTimingRecord(&timing));
  });
}

}  // namespace
}  // namespace runtime_base
