/*
 * Drives session contexts with the host threads running and checks identity and lifetime, cache
 * choice, user agent, protocol handlers, request hooks, cookieable schemes and child switches. A
 * session is found or made by its name and in-memory flag and lives while a use of it is held, so
 * the tests end one by resetting its uses. Requests start and are torn down on the network thread
 * while the main thread spins its loop, because hook listeners answer there. The last fixture adds
 * a script engine, so that listeners written in script meet the same path.
 */
#include "app/api/session/session_context.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>

#include "app/api/network/registered_names.h"
#include "app/api/network/request_details.h"
#include "app/host/application_object.h"
#include "app/test/host_threads_fixture.h"
#include "app/test/script_engine_fixture.h"
#include "base/callback/bind.h"
#include "base/values/json_reader.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"

namespace app {
namespace {

// A text that does not parse is reported but does not stop the test, and callers dereference the
// result at once, so pass only valid JSON.
std::unique_ptr<base::Value> Json(const char* text) {
  std::unique_ptr<base::Value> value = base::ReadJson(text);
  EXPECT_NE(value, nullptr) << text;
  return value;
}

// Runs one fetch through a session's request context on the network thread, spinning the main
// loop (where hook listeners run) until it ends.
runtime_base::FetchResult FetchThrough(runtime_base::LazyRequestContextGetter* getter,
                                       const std::string& url) {
  // The result, the flag and the collector live on this stack frame and are captured by reference,
  // so the function may return only after the fetch has ended and the collector is gone.
  runtime_base::FetchResult result;
  // Atomic because the network thread sets it while the main thread polls it.
  std::atomic<bool> done{false};
  std::unique_ptr<runtime_base::UrlRequest::Delegate> collector;
  HostThreadHops::OnNetwork([&] {
    // GetContext is called inside the hop, so the request context is reached on the network
    // thread. The completion callback sets the flag before it wakes the main loop; the other way
    // round, the loop could look too early and go back to waiting.
    collector = runtime_base::StartFetch(getter->GetContext(), url, {}, &result, [&] {
      done = true;
      HostThreadHops::WakeMain();
    });
  });
  HostThreadHops::RunMainUntil([&] { return done.load(); });
  // The collector was made on the network thread and is destroyed there too, before the result it
  // fills is returned.
  HostThreadHops::OnNetwork([&] { collector.reset(); });
  return result;
}

class SessionContextTest : public HostThreadsTest {};

TEST_F(SessionContextTest, SamePairGivesTheLiveContextAndANewOneAfter) {
  base::Value none;
  // The name and the in-memory flag together form the key: the same pair shares one context, while
  // "s" with the flag set is a separate one.
  BrowsingContextUse<SessionContext> first = GetOrCreateSessionContext("s", false, none);
  BrowsingContextUse<SessionContext> second = GetOrCreateSessionContext("s", false, none);
  BrowsingContextUse<SessionContext> memory = GetOrCreateSessionContext("s", true, none);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_NE(first.get(), memory.get());
  EXPECT_TRUE(memory->in_memory());
  // Lazy services are made once.
  EXPECT_EQ(first->GetPermissionManager(), second->GetPermissionManager());
  EXPECT_EQ(first->GetBlobReadContexts().storage.get(),
            second->GetBlobReadContexts().storage.get());
  // Both uses must go. After the first reset the second still holds the context, and only then can
  // the lookup below come back empty.
  first.reset();
  second.reset();
  EXPECT_FALSE(FindLiveBrowsingContext<SessionContext>("s", false));
  BrowsingContextUse<SessionContext> fresh = GetOrCreateSessionContext("s", false, none);
  // A count of 1 shows that this use is the sole holder, with nothing carried over from the
  // context that went.
  EXPECT_EQ(fresh->use_count(), 1);
}

TEST_F(SessionContextTest, CacheOption) {
  struct Case {
    const char* options;
    bool use_cache;
    CacheBackendFactory::Kind kind;
  };
  // Only the boolean false turns the cache off. A missing key, a null options value, the string
  // "no" and the number 0 all leave it on. The sessions are in-memory ones, hence kMemory wherever
  // the cache is on.
  const Case cases[] = {
      {"null", true, CacheBackendFactory::Kind::kMemory},
      {"{}", true, CacheBackendFactory::Kind::kMemory},
      {R"({"cache": true})", true, CacheBackendFactory::Kind::kMemory},
      {R"({"cache": "no"})", true, CacheBackendFactory::Kind::kMemory},
      {R"({"cache": 0})", true, CacheBackendFactory::Kind::kMemory},
      {R"({"cache": false})", false, CacheBackendFactory::Kind::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // The options text is part of the name, so each case has a session of its own and cannot be
    // handed one made with other options.
    BrowsingContextUse<SessionContext> session =
        GetOrCreateSessionContext(std::string("cache ") + c.options, true, *Json(c.options));
    EXPECT_EQ(session->use_cache(), c.use_cache);
    EXPECT_EQ(session->CreateCacheBackendFactory(base::FilePath())->kind(), c.kind);
  }
  // The process switch turns the cache off for every session (only sessions read it).
  base::CommandLine::InitProcessInstance();
  base::CommandLine* line = base::CommandLine::MutableProcessInstance();
  ASSERT_NE(line, nullptr);
  // Added only after the table has run, because the switch would override the cases that expect a
  // cache.
  line->AddBareSwitch(SessionContext::kDisableCacheSwitch);
  BrowsingContextUse<SessionContext> session =
      GetOrCreateSessionContext("switched", true, *Json("{}"));
  // The options are "{}", which gave kMemory in the table above, so kNone here can come only from
  // the switch.
  EXPECT_EQ(session->CreateCacheBackendFactory(base::FilePath())->kind(),
            CacheBackendFactory::Kind::kNone);
}

TEST_F(SessionContextTest, UserAgentFromTheApplicationsNameAndVersion) {
  ApplicationObject application;
  struct Case {
    const char* name;
    const char* version;
    const char* product;
  };
  // Spaces are dropped from the name, so "My Notes" with 2.5.1 becomes "MyNotes/2.5.1" ahead of
  // the core's own product. The name "Kiln Core" is a special case: its version 9.9 appears
  // nowhere and a fixed product list is used.
  const Case cases[] = {
      {"My Notes", "2.5.1", "MyNotes/2.5.1 KilnCore/1.0"},
      {"Notes", "1.0", "Notes/1.0 KilnCore/1.0"},
      {"Kiln Core", "9.9", "KilnCore/1.0 Engine/1.0 Runtime/1.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Name and version are set before the session is made, so the agent string sees this case's
    // values whether it is built at creation or on request.
    application.SetName(c.name);
    application.SetVersion(c.version);
    BrowsingContextUse<SessionContext> session =
        GetOrCreateSessionContext(std::string("agent ") + c.name, true, base::Value());
    EXPECT_EQ(session->GetUserAgent(), std::string("Mozilla/5.0 (X11; Linux x86_64) ") + c.product);
  }
  // With no second argument the character removed is the space, and every occurrence goes: the
  // single one and both of the double.
  EXPECT_EQ(SessionContext::RemoveCharacter("a b  c"), "abc");
  EXPECT_EQ(SessionContext::RemoveCharacter("abc"), "abc");
}

// A handler that answers every request with one fixed text.
class FixedTextHandler : public SchemeHandler {
 public:
  class Job : public runtime_base::RequestJob {
   public:
    using RequestJob::RequestJob;
    void Start() override { NotifyHeadersComplete(runtime_base::ResponseHeaders::FromStatus(200)); }
    // The first read hands over all five bytes and the second returns 0, which ends the body.
    // Without the flag the body would never end.
    int ReadRawData(char* buffer, int size) override {
      if (done_) return 0;
      done_ = true;
      memcpy(buffer, "given", 5);
      return 5;
    }

   private:
    bool done_ = false;
  };
  std::unique_ptr<runtime_base::RequestJob> CreateJob(runtime_base::UrlRequest* request) override {
    return std::make_unique<Job>(request);
  }
};

TEST_F(SessionContextTest, GivenHandlersBeatTheBuiltInOnes) {
  runtime_base::NetworkTestThread net;
  std::string plain;
  std::string file;
  net.RunOn([&] {
    std::map<std::string, std::unique_ptr<SchemeHandler>> handlers;
    handlers["file"] = std::make_unique<FixedTextHandler>();
    // The factory takes the handlers out of the map it is pointed to, which is why the map is
    // empty afterwards. It is built and installed on the network thread, where the context is
    // used.
    net.context()->set_job_factory(
        SessionContext::CreateProtocolJobFactory(net.context(), &handlers, net.thread().Runner()));
    EXPECT_TRUE(handlers.empty());
  });
  // The body "given" instead of the contents of a real file shows that the built-in file handler
  // was not asked.
  runtime_base::FetchResult given = net.Fetch("file:///etc/hostname");
  EXPECT_EQ(given.error, 0);
  EXPECT_EQ(given.body, "given");
  struct Case {
    const char* url;
    int error;
    const char* mime;
  };
  // No handler was given for these schemes, so the built-in ones answer. Of the about URLs tried,
  // about:blank loads and about:other fails as an invalid URL.
  const Case cases[] = {
      {"kiln-extension://x/y", 0, "text/html"},
      {"about:blank", 0, "text/html"},
      {"about:other", runtime_base::kNetInvalidUrl, ""},
      {"data:text/plain,x", 0, "text/plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    runtime_base::FetchResult result = net.Fetch(c.url);
    EXPECT_EQ(result.error, c.error);
    // A failed fetch has no type worth comparing, so the MIME type is checked for successes only.
    if (c.error == 0) {
      EXPECT_EQ(result.headers.MimeType(), c.mime);
    }
  }
  // The factory is taken out on the thread that installed it, while the context still exists.
  net.RunOn([&] { net.context()->set_job_factory(nullptr); });
}

TEST_F(SessionContextTest, RequestsOfTheSessionGoThroughItsHooks) {
  runtime_base::LoopbackHttpServer server;
  server.Route("/hello", [](const runtime_base::TestHttpRequest&,
                            runtime_base::TestHttpConnection& connection) {
    connection.Write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
  });
  ASSERT_TRUE(server.Start());
  BrowsingContextUse<SessionContext> session =
      GetOrCreateSessionContext("hooked", true, base::Value());
  // The listener is bound to a pointer to this local, so it must not run after the test body ends.
  std::atomic<int> asked{0};
  RequestHookDelegate* hooks = session->GetRequestHooks();
  OnNetwork([&] {
    // The empty pattern set does not limit the URLs: /hello reaches the listener although no
    // pattern names it.
    hooks->SetResponseListener(
        ResponseEventKind::kBeforeRequest, UrlPatternSet(),
        base::BindRepeating(
            [](std::atomic<int>* asked, std::unique_ptr<base::ValueDictionary>,
               HookResponseCallback answer) {
              ++*asked;
              // The answer is a dictionary, and a true value under the cancel key makes the fetch
              // below end with kNetBlockedByClient.
              auto response = std::make_unique<base::ValueDictionary>();
              response->StoreBooleanForKey(kAnswerCancelKey, true);
              answer.Run(std::move(response));
            },
            &asked));
  });
  runtime_base::FetchResult cancelled =
      FetchThrough(session->request_context_getter().get(), server.Url("/hello"));
  EXPECT_EQ(cancelled.error, runtime_base::kNetBlockedByClient);
  EXPECT_EQ(asked, 1);

  // The session goes while its request context lives on: the hooks stay with the context but
  // are silent, so later requests pass.
  base::RefPtr<runtime_base::LazyRequestContextGetter> getter = session->request_context_getter();
  session.reset();
  runtime_base::FetchResult result = FetchThrough(getter.get(), server.Url("/hello"));
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.body, "hello");
  // Still 1: the second fetch got through because the listener was not asked, not because it
  // answered differently.
  EXPECT_EQ(asked, 1);
}

TEST_F(SessionContextTest, CookieableSchemesAndChildSwitches) {
  // The list is shared beyond this test, so it is emptied again below to keep these names from
  // reaching others.
  SetRegisteredNameList({"app", "kiln-asset"});
  BrowsingContextUse<SessionContext> session =
      GetOrCreateSessionContext("schemes", true, base::Value());
  std::vector<std::string> schemes;
  session->GetCookieableSchemes(&schemes);
  // The order matters to this comparison: the four fixed schemes first, then the registered names
  // in the order given.
  EXPECT_EQ(schemes, (std::vector<std::string>{"http", "https", "ws", "wss", "app", "kiln-asset"}));
  SetRegisteredNameList({});

  base::CommandLine line(base::SwitchRules::kPosix);
  SessionContext::AddChildSwitches(&line);
  EXPECT_TRUE(line.HasNamedSwitch(SessionContext::kSessionPartitionsSwitch));
  EXPECT_TRUE(line.HasNamedSwitch(SessionContext::kDownloadsFolderSwitch));
  EXPECT_TRUE(line.HasNamedSwitch(SessionContext::kSessionSandboxSwitch));
  // The sandbox switch is a bare one: it is present, as checked above, but carries no value.
  EXPECT_TRUE(line.SwitchValue(SessionContext::kSessionSandboxSwitch).empty());
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// The fixture base is already ScriptEngineTest, so the thread helpers come from HostThreadHops and
// SetUp has to start the threads itself.
class SessionHooksObjectTest : public ScriptEngineTest, public HostThreadHops {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    // A failed ASSERT in SetUp makes the framework skip the test body, so the test can rely on
    // running threads and a listening server.
    ASSERT_TRUE(threads_.Start());
    server_.Route("/hello", [](const runtime_base::TestHttpRequest&,
                               runtime_base::TestHttpConnection& connection) {
      connection.Write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    });
    ASSERT_TRUE(server_.Start());
  }

  // Members are destroyed in reverse order, so the server goes before the threads.
  runtime_base::HostThreads threads_;
  runtime_base::LoopbackHttpServer server_;
};

TEST_F(SessionHooksObjectTest, ScriptListenersOfAHooksObjectSeeTheSessionsRequests) {
  BrowsingContextUse<SessionContext> session =
      GetOrCreateSessionContext("scripted", true, base::Value());
  auto [wrapper, hooks] = RequestHooksObject::Create(isolate(), session.get());
  ASSERT_NE(hooks, nullptr);
  // One use is the local variable above and the other belongs to the hooks object.
  EXPECT_EQ(session->use_count(), 2);
  SetGlobal("hooks", wrapper);
  ASSERT_FALSE(Run("var seen = [];"
                   "hooks.onBeforeRequest({urls: ['http://127.0.0.1/blocked*']}, (d, answer) => {"
                   "  seen.push(d.url); answer({cancel: true}); });")
                   .IsEmpty());
  // The listener change travels to the network thread before the next task there.
  OnNetwork([] {});
  base::RefPtr<runtime_base::LazyRequestContextGetter> getter = session->request_context_getter();
  // The server has no route for /blocked and needs none, as the listener cancels the request
  // first. /hello does not match the pattern and passes.
  EXPECT_EQ(FetchThrough(getter.get(), server_.Url("/blocked")).error,
            runtime_base::kNetBlockedByClient);
  runtime_base::FetchResult passed = FetchThrough(getter.get(), server_.Url("/hello"));
  EXPECT_EQ(passed.error, 0);
  EXPECT_EQ(passed.body, "hello");
  v8::String::Utf8Value seen(isolate(), Run("seen.join('|')"));
  // All URLs seen are joined, so the comparison also fails if /hello was reported or /blocked was
  // reported twice.
  EXPECT_EQ(std::string(*seen), server_.Url("/blocked"));

  // The hooks object keeps the session alive; when both go, the session goes.
  session.reset();
  EXPECT_TRUE(FindLiveBrowsingContext<SessionContext>("scripted", true));
  // Deleting the object gives up the last use, which ends the session at once, as the next lookup
  // shows.
  delete hooks;
  EXPECT_FALSE(FindLiveBrowsingContext<SessionContext>("scripted", true));
  // The silenced listeners are released on the main thread.
  Settle();
}

}  // namespace
}  // namespace app
