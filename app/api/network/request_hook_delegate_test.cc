#include "app/api/network/request_hook_delegate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "app/api/network/request_details.h"
#include "app/api/network/test/request_hook_test_fixture.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/values/value_list.h"
#include "runtime_base/loader/load_timing.h"
#include "runtime_base/loader/net_errors.h"

namespace app {
namespace {

using runtime_base::FetchOptions;
using runtime_base::FetchResult;

UrlPatternSet Patterns(std::initializer_list<const char*> texts) {
  UrlPatternSet set;
  for (const char* text : texts) {
    UrlPattern pattern(UrlPattern::kAllSchemes);
    EXPECT_EQ(pattern.ParseText(text), UrlPattern::kParseSuccess) << text;
    set.insert(pattern);
  }
  return set;
}

std::string Text(const base::ValueDictionary& details, const char* key) {
  std::string text;
  details.LookupStringForKey(key, &text);
  return text;
}

// Records "<kind> <path>" for every simple event heard (main thread).
struct Heard {
  std::vector<std::string> events;
  std::vector<std::unique_ptr<base::ValueDictionary>> details;
  SimpleHookListener Listener(std::string kind) {
    return base::BindRepeating(
        [](Heard* heard, std::string kind, std::unique_ptr<base::ValueDictionary> details) {
          EXPECT_TRUE(runtime_base::IsOnHostThread(runtime_base::kHostThreadMain));
          heard->events.push_back(kind + " " +
                                  runtime_base::ParsedUrl(Text(*details, "url")).path());
          heard->details.push_back(std::move(details));
        },
        this, std::move(kind));
  }
};

// A response listener that answers at once with `answer` (JSON-like entries set by `fill`).
ResponseHookListener Answering(std::function<void(base::ValueDictionary*)> fill,
                               std::vector<std::string>* seen = nullptr) {
  return base::BindRepeating(
      [](std::function<void(base::ValueDictionary*)> fill, std::vector<std::string>* seen,
         std::unique_ptr<base::ValueDictionary> details, HookResponseCallback answer) {
        if (seen != nullptr) seen->push_back(Text(*details, "url"));
        auto response = std::make_unique<base::ValueDictionary>();
        fill(response.get());
        answer.Run(std::move(response));
      },
      std::move(fill), seen);
}

class RequestHookDelegateTest : public RequestHookTest {};

TEST_F(RequestHookDelegateTest, PatternsChooseTheReportedRequests) {
  struct Case {
    std::string name;
    UrlPatternSet patterns;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"no patterns", {}, {"completed /echo", "completed /nowhere"}},
      {"one pattern", Patterns({"http://127.0.0.1/echo"}), {"completed /echo"}},
      {"none match", Patterns({"https://*/*", "http://example.test/*"}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Heard heard;
    OnNetwork([&] {
      delegate()->SetSimpleListener(SimpleEventKind::kCompleted, c.patterns,
                                    heard.Listener("completed"));
    });
    EXPECT_EQ(Fetch("/echo").error, 0);
    EXPECT_EQ(Fetch("/nowhere").error, 0);  // a 404 completes too
    EXPECT_EQ(heard.events, c.expected);
    OnNetwork([&] { delegate()->SetSimpleListener(SimpleEventKind::kCompleted, {}, nullptr); });
  }
}

TEST_F(RequestHookDelegateTest, EveryKindHearsItsPointOfTheRequest) {
  Heard heard;
  OnNetwork([&] {
    delegate()->SetSimpleListener(SimpleEventKind::kSendHeaders, {}, heard.Listener("send"));
    delegate()->SetSimpleListener(SimpleEventKind::kBeforeRedirect, {}, heard.Listener("redirect"));
    delegate()->SetSimpleListener(SimpleEventKind::kResponseStarted, {}, heard.Listener("started"));
    delegate()->SetSimpleListener(SimpleEventKind::kCompleted, {}, heard.Listener("completed"));
    delegate()->SetSimpleListener(SimpleEventKind::kError, {}, heard.Listener("error"));
  });
  FetchOptions note;
  note.setup = [](runtime_base::UrlRequest* r) { r->SetExtraHeader("X-Note", "n"); };
  FetchResult result = Fetch("/moved", note);
  EXPECT_EQ(result.body, "GET:n:");
  EXPECT_EQ(heard.events, (std::vector<std::string>{"send /moved", "redirect /moved", "send /echo",
                                                    "started /echo", "completed /echo"}));
  std::string text;
  const base::ValueDictionary* headers = nullptr;
  ASSERT_TRUE(heard.details[0]->LookupDictionaryForKey(kDetailsRequestHeadersKey, &headers));
  EXPECT_TRUE(headers->LookupStringForKey("X-Note", &text));
  EXPECT_EQ(Text(*heard.details[1], kDetailsRedirectUrlKey), Url("/echo"));
  int32_t code = 0;
  EXPECT_TRUE(heard.details[1]->LookupIntegerForKey(kDetailsStatusCodeKey, &code));
  EXPECT_EQ(code, 302);
  EXPECT_EQ(Text(*heard.details[4], kDetailsStatusLineKey), "HTTP/1.1 200 OK");
  bool cached = true;
  EXPECT_TRUE(heard.details[4]->LookupBooleanForKey(kDetailsFromCacheKey, &cached));
  EXPECT_FALSE(cached);

  // A failure reports only its error; a redirect answer that is not followed is no completion.
  heard.events.clear();
  heard.details.clear();
  EXPECT_NE(Fetch("/reset").error, 0);
  EXPECT_EQ(Fetch("/stay").body, "stay");
  EXPECT_EQ(heard.events, (std::vector<std::string>{"send /reset", "started /reset", "error /reset",
                                                    "send /stay", "started /stay"}));
  EXPECT_EQ(Text(*heard.details[2], kDetailsErrorKey),
            runtime_base::NetErrorText(runtime_base::kNetConnectionReset));
}

TEST_F(RequestHookDelegateTest, AnswersRedirectRewriteAndCancel) {
  struct Case {
    std::string name;
    ResponseEventKind kind;
    std::function<void(base::ValueDictionary*)> fill;
    std::string path;
    int error;
    std::string body;
    int status = 200;
  };
  const std::string echo = Url("/echo");
  std::vector<Case> cases = {
      {"cancel before the request", ResponseEventKind::kBeforeRequest,
       [](base::ValueDictionary* a) { a->StoreBooleanForKey(kAnswerCancelKey, true); }, "/echo",
       runtime_base::kNetBlockedByClient, ""},
      {"a cancel that is no boolean", ResponseEventKind::kBeforeRequest,
       [](base::ValueDictionary* a) { a->StoreIntegerForKey(kAnswerCancelKey, 1); }, "/echo", 0,
       "GET::"},
      {"redirected before the request", ResponseEventKind::kBeforeRequest,
       [echo](base::ValueDictionary* a) { a->StoreStringForKey(kDetailsRedirectUrlKey, echo); },
       "/nowhere", 0, "GET::"},
      {"request headers replaced", ResponseEventKind::kBeforeSendHeaders,
       [](base::ValueDictionary* a) {
         auto headers = std::make_unique<base::ValueDictionary>();
         headers->StoreStringForKey("X-Note", "from the listener");
         a->StoreForKey(kDetailsRequestHeadersKey, std::move(headers));
       },
       "/echo", 0, "GET:from the listener:"},
      {"an unsafe request header", ResponseEventKind::kBeforeSendHeaders,
       [](base::ValueDictionary* a) {
         auto headers = std::make_unique<base::ValueDictionary>();
         headers->StoreStringForKey("X-Note", "a\r\nX-Injected: 1");
         a->StoreForKey(kDetailsRequestHeadersKey, std::move(headers));
       },
       "/echo", runtime_base::kNetInvalidHeader, ""},
      {"response headers and status replaced", ResponseEventKind::kHeadersReceived,
       [](base::ValueDictionary* a) {
         auto headers = std::make_unique<base::ValueDictionary>();
         headers->StoreForKey("Content-Length", std::make_unique<base::ValueList>());
         a->StoreForKey(kDetailsResponseHeadersKey, std::move(headers));
         a->StoreStringForKey(kDetailsStatusLineKey, "HTTP/1.1 299 Rewritten");
       },
       "/echo", 0, "GET::", 299},
      {"cancel after the headers", ResponseEventKind::kHeadersReceived,
       [](base::ValueDictionary* a) { a->StoreBooleanForKey(kAnswerCancelKey, true); }, "/echo",
       runtime_base::kNetBlockedByClient, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnNetwork([&] { delegate()->SetResponseListener(c.kind, {}, Answering(c.fill)); });
    FetchResult result = Fetch(c.path);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.body, c.body);
    if (c.error == 0) {
      EXPECT_EQ(result.headers.status_code(), c.status);
    }
    OnNetwork([&] {
      EXPECT_EQ(delegate()->pending_count(), 0u);
      delegate()->SetResponseListener(c.kind, {}, nullptr);
    });
  }
}

TEST_F(RequestHookDelegateTest, TheBaseDomainsApplyOnlyWithoutABeforeRequestListener) {
  std::vector<std::string> seen;
  for (bool with_listener : {false, true}) {
    SCOPED_TRACE(with_listener);
    OnNetwork([&] {
      delegate()->set_unlimited_connection_domains({"127.0.0.1"});
      delegate()->SetResponseListener(
          ResponseEventKind::kBeforeRequest, {},
          with_listener ? Answering([](base::ValueDictionary*) {}, &seen) : nullptr);
    });
    int32_t priority = -1;
    FetchOptions options;
    options.cancel_after_first_read = [&](runtime_base::UrlRequest* r) {
      priority = r->priority();
      return false;
    };
    EXPECT_EQ(Fetch("/echo", options).error, 0);
    EXPECT_EQ(priority,
              with_listener ? runtime_base::kDefaultPriority : runtime_base::kPriorityHighest);
  }
  EXPECT_EQ(seen, std::vector<std::string>{Url("/echo")});
}

TEST_F(RequestHookDelegateTest, TheEmulationClientIdIsSentWhileSet) {
  delegate()->SetEmulationClientId("client-7");
  EXPECT_EQ(Fetch("/echo").body, "GET::client-7");
  delegate()->SetEmulationClientId("");
  EXPECT_EQ(Fetch("/echo").body, "GET::");
}

TEST_F(RequestHookDelegateTest, AnswersForRequestsOrDelegatesThatAreGoneAreDropped) {
  // The listener keeps its answer function; the test answers after the request went away.
  std::vector<HookResponseCallback> answers;
  auto keep = base::BindRepeating(
      [](std::vector<HookResponseCallback>* answers, RequestHookTest* test,
         std::unique_ptr<base::ValueDictionary>, HookResponseCallback answer) {
        answers->push_back(std::move(answer));
        test->Wake();
      },
      &answers, static_cast<RequestHookTest*>(this));
  OnNetwork([&] { delegate()->SetResponseListener(ResponseEventKind::kBeforeRequest, {}, keep); });
  auto cancel = [] {
    auto response = std::make_unique<base::ValueDictionary>();
    response->StoreBooleanForKey(kAnswerCancelKey, true);
    return response;
  };

  // The request is destroyed while its listener decides.
  std::unique_ptr<RunningFetch> first = Begin("/echo");
  RunMainLoopUntil([&] { return answers.size() == 1; });
  OnNetwork([&] {
    EXPECT_EQ(delegate()->pending_count(), 1u);
    first->collector.reset();
    EXPECT_EQ(delegate()->pending_count(), 0u);
  });
  answers[0].Run(cancel());
  OnNetwork([] {});  // the late answer's task has run on the network thread

  // The same for a delegate destroyed meanwhile: the answer's task finds its weak link dead.
  std::unique_ptr<RunningFetch> second = Begin("/echo");
  RunMainLoopUntil([&] { return answers.size() == 2; });
  OnNetwork([&] { second->collector.reset(); });
  DestroyDelegate();
  answers[1].Run(cancel());
  OnNetwork([] {});
  EXPECT_FALSE(first->done);
  EXPECT_FALSE(second->done);
}

TEST_F(RequestHookDelegateTest, OnlyTheFirstAnswerRunsTheCompletion) {
  // The listener answers twice; the held completion must run once.
  OnNetwork([&] {
    delegate()->SetResponseListener(ResponseEventKind::kBeforeRequest, {},
                                    base::BindRepeating([](std::unique_ptr<base::ValueDictionary>,
                                                           HookResponseCallback answer) {
                                      answer.Run(std::make_unique<base::ValueDictionary>());
                                      auto cancel = std::make_unique<base::ValueDictionary>();
                                      cancel->StoreBooleanForKey(kAnswerCancelKey, true);
                                      answer.Run(std::move(cancel));
                                    }));
  });
  // Driven directly, with a completion that counts its runs and wakes the main loop.
  std::atomic<int> runs{0};
  std::atomic<int> last{1};
  runtime_base::UrlRequest* request = nullptr;
  runtime_base::ParsedUrl new_url;
  OnNetwork([&] {
    request =
        new runtime_base::UrlRequest(context(), runtime_base::ParsedUrl(Url("/echo")), nullptr);
    auto completion = base::BindRepeating(
        [](std::atomic<int>* runs, std::atomic<int>* last, RequestHookTest* test, int result) {
          ++*runs;
          *last = result;
          runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                         base::BindOnce(&RequestHookTest::Wake, test));
        },
        &runs, &last, static_cast<RequestHookTest*>(this));
    EXPECT_EQ(delegate()->OnBeforeRequest(request, completion, &new_url),
              runtime_base::kNetIoPending);
  });
  // The listener runs here and posts both answers to the network thread, in order.
  RunMainLoopUntil([&] { return runs.load() > 0; });
  OnNetwork([&] {
    // Both answers have been handled by now.
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(last.load(), 0);
    delete request;
  });
}

}  // namespace
}  // namespace app
