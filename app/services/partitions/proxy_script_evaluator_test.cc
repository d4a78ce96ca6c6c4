// Auto-config scripts: the evaluator's helpers, what a script is shown, its failures, the parsed
// answers, and a partition whose auto-config switch names a script a loopback server serves.

#include "runtime_base/loader/proxy_script_evaluator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/services/partitions/request_context_builder.h"
#include "app/test/script_engine_fixture.h"
#include "base/callback/bind.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/request_thread_services.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/loopback_proxy.h"
#include "runtime_base/loader/test/network_test_thread.h"

namespace runtime_base {
namespace {

void StartEngine() { app::StartTestEngine(); }

// The 1 is only a starting value; the callback in Ask overwrites both fields before the test reads
// them.
struct Answer {
  int error = 1;
  std::string text;
};

class ProxyScriptEvaluatorTest : public ::testing::Test {
 protected:
  void SetUp() override { StartEngine(); }

  // Replaces any evaluator made before it, so one test can try several scripts in turn. The
  // evaluator is made on the network thread, where Ask uses it and TearDown destroys it. The
  // default limit of five seconds is generous; the test with an endless loop passes a much shorter
  // one.
  void Make(const std::string& script, base::Duration limit = base::Duration::FromSeconds(5)) {
    net_.RunOn([&] { evaluator_ = ProxyScriptEvaluator::Create(script, limit); });
    ASSERT_NE(evaluator_, nullptr);
  }
  // Turns the asynchronous answer into a return value. The callback holds raw pointers to `answer`
  // and `done` on this stack, so the function must not return before the gate opens.
  Answer Ask(const std::string& url) {
    Answer answer;
    TestGate done;
    net_.RunOn([&] {
      evaluator_->Evaluate(ParsedUrl(url),
                           base::BindOnce(
                               [](Answer* out, TestGate* gate, int error, std::string text) {
                                 out->error = error;
                                 out->text = std::move(text);
                                 // Opened last: the waiting thread reads the answer as soon as the
                                 // gate lets it through.
                                 gate->Open();
                               },
                               &answer, &done));
    });
    // Waits outside RunOn, which leaves the network thread free to deliver the answer.
    done.Wait();
    return answer;
  }
  void TearDown() override {
    // Done by hand because the member's own destructor would run on the test's thread.
    net_.RunOn([&] { evaluator_.reset(); });
  }

  NetworkTestThread net_;
  std::unique_ptr<ProxyScriptEvaluator> evaluator_;
};

// Each helper the script may call, with the cases where implementations tend to slip.
TEST_F(ProxyScriptEvaluatorTest, TheHelpersAnswerAsScriptsExpect) {
  // All results travel back as one JSON array, so each helper is checked by its position. In the
  // third isInNet, 200 masked with 128 leaves 128, which matches the network's last byte. The
  // 'a.*.test' pattern needs two dots and 'a.test' has one, and the dot in 'a.test' stands for
  // itself, so 'axtest' fails. The date and time ranges that expect true span a whole week, day,
  // month or year, so the result does not depend on when the test runs.
  Make(R"JS(
    function FindProxyForURL(url, host) {
      return JSON.stringify([
        isPlainHostName('intranet'), isPlainHostName('a.test'),
        dnsDomainIs('www.a.test', '.a.test'), dnsDomainIs('www.b.test', '.a.test'),
        localHostOrDomainIs('www', 'www.a.test'), localHostOrDomainIs('www.b.test', 'www.a.test'),
        isInNet('10.1.2.3', '10.0.0.0', '255.0.0.0'), isInNet('11.1.2.3', '10.0.0.0', '255.0.0.0'),
        isInNet('192.168.1.200', '192.168.1.128', '255.255.255.128'),
        isInNet('localhost', '127.0.0.0', '255.0.0.0'), isInNet('10.1.2.3', 'junk', '255.0.0.0'),
        dnsResolve('127.0.0.1'), dnsResolve('no-such-host.invalid'), isResolvable('localhost'),
        /^\d+\.\d+\.\d+\.\d+$/.test(myIpAddress()),
        dnsDomainLevels('www.a.test'), dnsDomainLevels('intranet'),
        shExpMatch('http://a.test/x/y', '*/x/*'), shExpMatch('a.test', 'a?test'),
        shExpMatch('a.test', 'a.*.test'), shExpMatch('axtest', 'a.test'),
        weekdayRange('SUN', 'SAT'), weekdayRange('NOPE'), timeRange(0, 24),
        dateRange(1, 31), dateRange('JAN', 'DEC'), dateRange(1900, 3000), dateRange(40, 'GMT'),
        typeof alert('x')]);
    })JS");
  Answer answer = Ask("http://a.test/");
  EXPECT_EQ(answer.error, kNetOk);
  // JSON writes the failed dnsResolve as null, while alert gives undefined, which typeof turns
  // into a string.
  EXPECT_EQ(answer.text,
            "[true,false,true,false,true,false,true,false,true,true,false,\"127.0.0.1\",null,"
            "true,true,2,0,true,true,false,false,true,false,true,true,true,true,false,"
            "\"undefined\"]");
}

TEST_F(ProxyScriptEvaluatorTest, TheScriptSeesNoCredentialsAndOnlyTheOriginOfHttps) {
  // The script returns its own arguments, so the answer text is exactly what it was shown.
  Make("function FindProxyForURL(url, host) { return url + ' ' + host; }");
  // Over http the user, password and fragment go, while port, path and query stay. Over https the
  // path and query are cut down to "/" as well, so the token never reaches the script. The host
  // argument carries no port in either case.
  struct Case {
    const char* url;
    const char* seen;
  } cases[] = {
      {"http://user:pw@a.test:8080/p?q=1#f", "http://a.test:8080/p?q=1 a.test"},
      {"https://user:pw@b.test/secret/path?token=1", "https://b.test/ b.test"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Answer answer = Ask(c.url);
    EXPECT_EQ(answer.error, kNetOk);
    EXPECT_EQ(answer.text, c.seen);
  }
}

// A script that fails any way answers a failure, and a call past the limit is stopped without
// spoiling the next one.
TEST_F(ProxyScriptEvaluatorTest, FailuresAndRunawayCallsAnswerErrors) {
  // Three ways to be unusable: source that does not parse, source without FindProxyForURL, and
  // source that throws while loading.
  for (const char* broken :
       {"function FindProxyForURL(", "var nothing = 1;", "throw new Error('at load')"}) {
    SCOPED_TRACE(broken);
    // Make still gets an evaluator for a broken script; the failure shows in the answer to Ask.
    Make(broken);
    EXPECT_EQ(Ask("http://a.test/").error, kNetFailed);
  }
  // The host chooses the behaviour, so a single evaluator goes through every case. The loop has no
  // end of its own and stops only through the 200 millisecond limit.
  Make(R"JS(
    function FindProxyForURL(url, host) {
      if (host === 'loop.test') for (;;) {}
      if (host === 'throws.test') throw new Error('no');
      if (host === 'number.test') return 5;
      return 'PROXY p.test:1';
    })JS",
       base::Duration::FromMilliseconds(200));
  EXPECT_EQ(Ask("http://loop.test/").error, kNetFailed);
  EXPECT_EQ(Ask("http://throws.test/").error, kNetFailed);
  EXPECT_EQ(Ask("http://number.test/").error, kNetFailed);
  // Asked of the same evaluator after a stopped call, an exception and a result that is not a
  // string, to show that none of them left it unusable.
  Answer after = Ask("http://fine.test/");
  EXPECT_EQ(after.error, kNetOk);
  EXPECT_EQ(after.text, "PROXY p.test:1");
}

TEST(ProxyScriptAnswerTest, EntriesBecomeServersInOrder) {
  // An entry without a port gets its kind's default: 80 for PROXY, 443 for HTTPS, 1080 for SOCKS.
  // Keywords match in any case. Entries without a host, with port 0 or a port above 65535, with
  // extra words, with an unknown keyword or with a user name are dropped one by one, and the rest
  // keep their order. When nothing is left, the answer is DIRECT.
  struct Case {
    const char* answer;
    const char* servers;  // LookupResult's text of the parsed list
  } cases[] = {
      {"DIRECT", "DIRECT"},
      {"", "DIRECT"},
      {"PROXY p.test:8080; DIRECT", "PROXY p.test:8080;DIRECT"},
      {"proxy p.test", "PROXY p.test:80"},
      {"HTTPS s.test; SOCKS k.test; SOCKS5 f.test:9",
       "HTTPS s.test:443;SOCKS k.test:1080;SOCKS5 f.test:9"},
      {"PROXY; PROXY a.test:0; PROXY a.test:99999; PROXY a b; WHAT x.test:1; PROXY ok.test:3",
       "PROXY ok.test:3"},
      {"PROXY user@evil.test:1", "DIRECT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    LookupResult result;
    result.Set(ParseProxyScriptAnswer(c.answer));
    EXPECT_EQ(result.ToText(), c.servers);
  }
}

// A partition whose auto-config switch names a script on a loopback server: requests go the way
// the script answers, and a script that cannot be fetched leaves them direct.
class ProxyScriptLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    target_.Route("/hello", [](const TestHttpRequest&, TestHttpConnection& c) {
      WriteTestAnswer(c, 200, "hello");
    });
    target_.Route("/other", [](const TestHttpRequest&, TestHttpConnection& c) {
      WriteTestAnswer(c, 200, "other");
    });
    ASSERT_TRUE(target_.Start());
    ASSERT_TRUE(proxy_.Start());
    // Built after proxy_ has started, because its port is written into the script's text. Only
    // addresses ending in "/hello" go to the proxy, so one script covers both ways.
    const std::string script =
        "function FindProxyForURL(url, host) {\n"
        "  if (shExpMatch(url, '*/hello')) return 'PROXY 127.0.0.1:" +
        std::to_string(proxy_.port()) + "; DIRECT';\n  return 'DIRECT';\n}\n";
    scripts_.Route("/proxy.pac", [this, script](const TestHttpRequest&, TestHttpConnection& c) {
      // Counted in an atomic because the handler and the test body may run on different threads.
      ++script_fetches_;
      WriteTestAnswer(c, 200, script);
    });
    scripts_.Route("/slow.pac", [](const TestHttpRequest&, TestHttpConnection& c) {
      // Sends no answer and holds the connection until the other side closes it, which keeps a
      // lookup waiting for as long as a test needs.
      c.WaitForPeerClose();
    });
    ASSERT_TRUE(scripts_.Start());
  }
  void TearDown() override {
    net_.RunOn([&] { context_.reset(); });
  }
  // Sets just the script switch, so ApplyProxies takes the script's branch and does not read the
  // environment's variables. Build hands the context over, so it outlives the local builder.
  void UseScript(const std::string& url) {
    app::RequestContextBuilder::Settings settings;
    settings.switches.proxy_script = url;
    app::RequestContextBuilder builder(std::move(settings));
    net_.RunOn([&] { context_ = builder.Build(); });
  }
  // Runs one request to its end. The fetch writes into the local `result` and is destroyed on the
  // network thread before the function returns.
  FetchResult Fetch(const std::string& url) {
    FetchResult result;
    TestGate done;
    std::unique_ptr<UrlRequest::Delegate> fetch;
    net_.RunOn([&] { fetch = StartFetch(context_.get(), url, {}, &result, [&] { done.Open(); }); });
    done.Wait();
    net_.RunOn([&] { fetch.reset(); });
    return result;
  }

  LoopbackHttpServer target_;
  LoopbackHttpServer scripts_;
  LoopbackProxy proxy_;
  std::atomic<int> script_fetches_{0};
  // Declared after the servers and the proxy, so it is destroyed before them.
  NetworkTestThread net_;
  std::unique_ptr<RequestContext> context_;
};

TEST_F(ProxyScriptLookupTest, RequestsGoWhereTheServedScriptSays) {
  UseScript(scripts_.Url("/proxy.pac"));
  FetchResult through = Fetch(target_.Url("/hello"));
  EXPECT_EQ(through.error, kNetOk);
  EXPECT_EQ(through.body, "hello");
  FetchResult direct = Fetch(target_.Url("/other"));
  EXPECT_EQ(direct.body, "other");
  // The exact list shows that neither the request for /other nor the fetch of the script itself
  // passed through the proxy.
  EXPECT_EQ(proxy_.forwarded(),
            std::vector<std::string>{"GET http://127.0.0.1:" + std::to_string(target_.port()) +
                                     "/hello"});
  EXPECT_EQ(script_fetches_, 1) << "the script is fetched once";

  // A lookup of the services' other callers answers the same text later.
  std::string text;
  TestGate answered;
  LookupResult result;
  // `result`, `text` and `answered` are lent to the callback by address, so the test waits on the
  // gate before it ends.
  net_.RunOn([&] {
    void* pending = nullptr;
    int rv = context_->services()->lookup()->ResolveForUrl(
        ParsedUrl(target_.Url("/hello")), "GET", &result,
        base::BindRepeating(
            [](LookupResult* result, std::string* text, TestGate* gate, int rv) {
              *text = rv == kNetOk ? result->ToText() : "error";
              gate->Open();
            },
            &result, &text, &answered),
        &pending);
    // The lookup stays asynchronous even though the script has already been fetched: the callback
    // brings the outcome, and `pending` receives a handle for the waiting lookup.
    EXPECT_EQ(rv, kNetIoPending);
    EXPECT_NE(pending, nullptr);
  });
  answered.Wait();
  EXPECT_EQ(text, "PROXY 127.0.0.1:" + std::to_string(proxy_.port()) + ";DIRECT");
}

TEST_F(ProxyScriptLookupTest, AScriptThatCannotBeFetchedLeavesRequestsDirect) {
  // No route serves this path, so the script's fetch brings no script. The request then goes
  // direct instead of failing.
  UseScript(scripts_.Url("/missing.pac"));
  FetchResult result = Fetch(target_.Url("/hello"));
  EXPECT_EQ(result.error, kNetOk);
  EXPECT_EQ(result.body, "hello");
  EXPECT_TRUE(proxy_.forwarded().empty());
}

// A lookup still waiting for its script when the partition's context goes hears that it ended,
// and the fetch ends with the context whole.
TEST_F(ProxyScriptLookupTest, ALookupWaitingWhenTheContextGoesEnds) {
  UseScript(scripts_.Url("/slow.pac"));
  // A starting value that differs from the expected code, so the last check passes only if the
  // callback ran.
  int answer = 1;
  LookupResult result;
  net_.RunOn([&] {
    int rv = context_->services()->lookup()->ResolveForUrl(
        ParsedUrl(target_.Url("/hello")), "GET", &result,
        base::BindRepeating([](int* out, int rv) { *out = rv; }, &answer), nullptr);
    EXPECT_EQ(rv, kNetIoPending);
  });
  // No gate is needed: the waiting lookup's callback runs while the context is being destroyed,
  // before RunOn returns.
  net_.RunOn([&] { context_.reset(); });
  EXPECT_EQ(answer, kNetAborted);
}

}  // namespace
}  // namespace runtime_base
