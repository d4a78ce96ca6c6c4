#include "runtime_base/loader/base_network_delegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/loader/load_timing.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "runtime_base/url/url_host.h"

namespace runtime_base {
namespace {

// Records every hook as a line and answers the three holding hooks through functions a test sets.
class RecordingDelegate : public BaseNetworkDelegate {
 public:
  std::function<int(UrlRequest*, Completion, ParsedUrl*)> before_request;
  std::function<int(UrlRequest*, Completion, HeaderList*)> before_send_headers;
  std::function<int(UrlRequest*, Completion, std::shared_ptr<ResponseHeaders>*)> headers_received;
  std::vector<std::string> events;

  int OnBeforeRequest(UrlRequest* request, Completion completion, ParsedUrl* new_url) override {
    events.push_back("before-request " + request->url().path());
    if (before_request) return before_request(request, std::move(completion), new_url);
    return BaseNetworkDelegate::OnBeforeRequest(request, std::move(completion), new_url);
  }
  int OnBeforeSendHeaders(UrlRequest* request, Completion completion,
                          HeaderList* headers) override {
    events.push_back("before-send-headers");
    if (before_send_headers) return before_send_headers(request, std::move(completion), headers);
    return 0;
  }
  void OnSendHeaders(UrlRequest* request, const HeaderList& headers) override {
    events.push_back("send-headers " + std::to_string(headers.size()));
  }
  int OnHeadersReceived(UrlRequest* request, Completion completion, const ResponseHeaders& received,
                        std::shared_ptr<ResponseHeaders>* override_headers) override {
    events.push_back("headers-received " + std::to_string(received.status_code()));
    if (headers_received) return headers_received(request, std::move(completion), override_headers);
    return 0;
  }
  void OnBeforeRedirect(UrlRequest* request, const ParsedUrl& new_location) override {
    events.push_back("before-redirect " + new_location.path() + " after " +
                     std::to_string(request->response_headers().status_code()));
  }
  void OnResponseStarted(UrlRequest* request, int net_error) override {
    events.push_back("response-started " + std::to_string(net_error));
  }
  void OnCompleted(UrlRequest* request, bool started) override {
    events.push_back("completed " + std::to_string(request->net_error()) +
                     (started ? " started" : ""));
  }
  void OnRequestDestroyed(UrlRequest* request) override { events.push_back("destroyed"); }
};

class BaseNetworkDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Route("/echo", [](const TestHttpRequest& r, TestHttpConnection& c) {
      std::string body = r.method + ":" + r.Header("x-note");
      c.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
              body);
    });
    server_.Route("/moved", [](const TestHttpRequest&, TestHttpConnection& c) {
      c.Write("HTTP/1.1 302 Found\r\nLocation: /echo\r\nContent-Length: 0\r\n\r\n");
    });
    ASSERT_TRUE(server_.Start());
    net_.RunOn([this] { net_.context()->set_network_delegate(&delegate_); });
  }
  void TearDown() override {
    net_.RunOn([this] { net_.context()->set_network_delegate(nullptr); });
  }

  LoopbackHttpServer server_;
  NetworkTestThread net_;
  RecordingDelegate delegate_;
};

TEST_F(BaseNetworkDelegateTest, HooksRunInTheOrderOfTheRequestsLife) {
  FetchResult result = net_.Fetch(server_.Url("/moved"));
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.body, "GET:");
  std::vector<std::string> expected = {"before-request /moved",
                                       "before-send-headers",
                                       "send-headers 0",
                                       "headers-received 302",
                                       "before-redirect /echo after 302",
                                       "before-request /echo",
                                       "before-send-headers",
                                       "send-headers 0",
                                       "headers-received 200",
                                       "response-started 0",
                                       "completed 0 started",
                                       "destroyed"};
  EXPECT_EQ(delegate_.events, expected);

  // A failure before any response: no response headers, completed once with the error.
  delegate_.events.clear();
  result = net_.Fetch("nosuch://x/");
  EXPECT_EQ(result.error, kNetUnknownUrlScheme);
  expected = {"before-request /",      "before-send-headers", "send-headers 0",
              "response-started -302", "completed -302",      "destroyed"};
  EXPECT_EQ(delegate_.events, expected);
}

// Holds the request and runs the completion from a later task: first with `result`, then a second
// time with another error, which must change nothing.
int AnswerLater(BaseNetworkDelegate::Completion completion, int result) {
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE, base::BindOnce(
                          [](BaseNetworkDelegate::Completion completion, int result) {
                            completion.Run(result);
                            completion.Run(kNetFailed);
                          },
                          std::move(completion), result));
  return kNetIoPending;
}

TEST_F(BaseNetworkDelegateTest, HeldHooksGoOnWithTheirCompletion) {
  using Completion = BaseNetworkDelegate::Completion;
  using HeaderList = BaseNetworkDelegate::HeaderList;
  struct Case {
    std::string name;
    std::string path;
    std::function<void(RecordingDelegate*)> arrange;
    int error;
    std::string body;
    std::vector<std::string> chain;
    int status = 200;
  };
  const std::string echo = server_.Url("/echo");
  const std::string nowhere = server_.Url("/nowhere");
  std::vector<Case> cases = {
      {"blocked before the request",
       "/echo",
       [](RecordingDelegate* d) {
         d->before_request = [](UrlRequest*, Completion c, ParsedUrl*) {
           return AnswerLater(c, kNetBlockedByClient);
         };
       },
       kNetBlockedByClient,
       "",
       {echo}},
      {"blocked at once",
       "/echo",
       [](RecordingDelegate* d) {
         d->before_request = [](UrlRequest*, Completion, ParsedUrl*) { return -20; };
       },
       kNetBlockedByClient,
       "",
       {echo}},
      {"moved by the delegate, method kept",
       "/nowhere",
       [](RecordingDelegate* d) {
         d->before_request = [](UrlRequest* r, Completion c, ParsedUrl* new_url) {
           if (r->url().path() == "/nowhere") *new_url = r->url().Resolve("/echo");
           return AnswerLater(c, 0);
         };
       },
       0,
       "PUT:",
       {nowhere, echo}},
      {"moved to no URL",
       "/echo",
       [](RecordingDelegate* d) {
         d->before_request = [](UrlRequest*, Completion c, ParsedUrl* new_url) {
           *new_url = ParsedUrl("not a url");
           return AnswerLater(c, 0);
         };
       },
       kNetInvalidUrl,
       "",
       {echo}},
      {"headers edited before sending",
       "/echo",
       [](RecordingDelegate* d) {
         d->before_send_headers = [](UrlRequest*, Completion c, HeaderList* headers) {
           headers->emplace_back("X-Note", "added");
           return AnswerLater(c, 0);
         };
       },
       0,
       "PUT:added",
       {echo}},
      {"an unsafe header fails the request",
       "/echo",
       [](RecordingDelegate* d) {
         d->before_send_headers = [](UrlRequest*, Completion c, HeaderList* headers) {
           headers->emplace_back("X-Note", "a\r\nX-Other: b");
           return AnswerLater(c, 0);
         };
       },
       kNetInvalidHeader,
       "",
       {echo}},
      {"response headers replaced",
       "/echo",
       [](RecordingDelegate* d) {
         d->headers_received = [](UrlRequest*, Completion c,
                                  std::shared_ptr<ResponseHeaders>* slot) {
           *slot = std::make_shared<ResponseHeaders>(ResponseHeaders::FromStatus(203));
           return AnswerLater(c, 0);
         };
       },
       0,
       "PUT:",
       {echo},
       203},
      {"response turned into a redirect",
       "/nowhere",
       [](RecordingDelegate* d) {
         d->headers_received = [](UrlRequest* r, Completion c,
                                  std::shared_ptr<ResponseHeaders>* slot) {
           if (r->url().path() != "/nowhere") return 0;
           auto moved = std::make_shared<ResponseHeaders>(ResponseHeaders::FromStatus(307));
           moved->AddHeader("Location", "/echo");
           *slot = moved;
           return AnswerLater(c, 0);
         };
       },
       0,
       "PUT:",
       {nowhere, echo}},
      {"blocked after the response",
       "/echo",
       [](RecordingDelegate* d) {
         d->headers_received = [](UrlRequest*, Completion c, auto*) {
           return AnswerLater(c, kNetBlockedByClient);
         };
       },
       kNetBlockedByClient,
       "",
       {echo}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_.RunOn([&] {
      delegate_.before_request = nullptr;
      delegate_.before_send_headers = nullptr;
      delegate_.headers_received = nullptr;
      delegate_.events.clear();
      c.arrange(&delegate_);
    });
    FetchOptions options;
    options.setup = [](UrlRequest* r) { r->set_method("PUT"); };
    FetchResult result = net_.Fetch(server_.Url(c.path), options);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.body, c.body);
    EXPECT_EQ(result.url_chain, c.chain);
    if (c.error == 0) {
      EXPECT_EQ(result.headers.status_code(), c.status);
    }
    // Completed exactly once, whatever the path.
    EXPECT_EQ(std::count_if(delegate_.events.begin(), delegate_.events.end(),
                            [](const std::string& e) { return e.rfind("completed", 0) == 0; }),
              1);
  }
}

TEST_F(BaseNetworkDelegateTest, CancellingAHeldRequestDropsItsCompletion) {
  // The request is cancelled while the delegate holds it; the late completion finds it gone.
  BaseNetworkDelegate::Completion held;
  FetchResult result;
  std::unique_ptr<UrlRequest::Delegate> fetch;
  TestGate done;
  net_.RunOn([&] {
    delegate_.before_request = [&](UrlRequest*, BaseNetworkDelegate::Completion c, ParsedUrl*) {
      held = c;
      return kNetIoPending;
    };
    fetch = StartFetch(net_.context(), server_.Url("/echo"), {}, &result, [&] { done.Open(); });
  });
  net_.RunOn([&] {
    ASSERT_FALSE(held.is_empty());
    fetch.reset();  // destroys the waiting request
    held.Run(0);
  });
  net_.RunOn([] {});  // the completion's task has run by now
  EXPECT_EQ(delegate_.events,
            (std::vector<std::string>{"before-request /echo", "completed -3", "destroyed"}));
}

TEST_F(BaseNetworkDelegateTest, ARequestHeldByADelegateTakenOffItsContextGoesOnWithoutIt) {
  // Held at each stage that asks the delegate again afterwards; the delegate leaves the context
  // before it answers, and the request finishes without calling it.
  for (int stage = 0; stage < 2; ++stage) {
    SCOPED_TRACE(stage);
    delegate_.events.clear();
    BaseNetworkDelegate::Completion held;
    FetchResult result;
    std::unique_ptr<UrlRequest::Delegate> fetch;
    TestGate done;
    net_.RunOn([&] {
      auto hold = [&](BaseNetworkDelegate::Completion c) {
        held = c;
        return kNetIoPending;
      };
      delegate_.before_request = nullptr;
      delegate_.before_send_headers = nullptr;
      if (stage == 0) {
        delegate_.before_request = [&, hold](UrlRequest*, BaseNetworkDelegate::Completion c,
                                             ParsedUrl*) { return hold(std::move(c)); };
      } else {
        delegate_.before_send_headers = [&, hold](UrlRequest*, BaseNetworkDelegate::Completion c,
                                                  BaseNetworkDelegate::HeaderList*) {
          return hold(std::move(c));
        };
      }
      fetch = StartFetch(net_.context(), server_.Url("/echo"), {}, &result, [&] { done.Open(); });
    });
    net_.RunOn([&] {
      ASSERT_FALSE(held.is_empty());
      net_.context()->set_network_delegate(nullptr);
      held.Run(0);
    });
    done.Wait();
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.body, "GET:");
    net_.RunOn([&] {
      fetch.reset();
      net_.context()->set_network_delegate(&delegate_);
    });
    EXPECT_EQ(delegate_.events.back(), stage == 0 ? "before-request /echo" : "before-send-headers");
  }
}

TEST_F(BaseNetworkDelegateTest, UnlimitedDomainsRaiseTheirRequests) {
  struct Case {
    std::vector<std::string> domains;
    int32_t priority;
    int32_t load_flags;
  };
  const Case cases[] = {
      {{}, kDefaultPriority, 0},
      {{"example.test"}, kDefaultPriority, 0},
      {{"example.test", "127.0.0.1"}, kPriorityHighest, kLoadIgnoreLimits | 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.domains.size());
    delegate_.set_unlimited_connection_domains(c.domains);
    int32_t priority = -1;
    int32_t load_flags = -1;
    delegate_.headers_received = [&](UrlRequest* r, auto, auto*) {
      priority = r->priority();
      load_flags = r->load_flags();
      return 0;
    };
    FetchOptions options;
    options.setup = [](UrlRequest* r) { r->set_load_flags(1); };
    FetchResult result = net_.Fetch(server_.Url("/echo"), options);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(priority, c.priority);
    EXPECT_EQ(load_flags, c.load_flags == 0 ? 1 : c.load_flags);
  }
}

TEST(UrlHostTest, DomainsAndAddresses) {
  struct Case {
    std::string host;
    std::string domain;
    bool in_domain;
  };
  const Case cases[] = {
      {"example.test", "example.test", true},
      {"a.b.example.test", "example.test", true},
      {"badexample.test", "example.test", false},
      {"example.test.", "EXAMPLE.test", true},
      {"example.test", "", false},
      {"test", "example.test", false},
      {"a.example.test", ".example.test", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host + " in " + c.domain);
    EXPECT_EQ(HostIsInDomain(c.host, c.domain), c.in_domain);
  }
  for (std::string host : {"127.0.0.1", "[::1]", "255.255.255.255"}) {
    EXPECT_TRUE(IsIpAddressHost(host)) << host;
  }
  for (std::string host : {"256.1.1.1", "1.2.3", "1.2.3.4.5", "a.b.c.d", "1.2.3.4.", "example"}) {
    EXPECT_FALSE(IsIpAddressHost(host)) << host;
  }
}

}  // namespace
}  // namespace runtime_base
