// The partition's request context as its builder makes it: where cookies go, which proxy
// choice wins, the order interceptors are met in, and a made-up host mapped to the loopback.

#include "app/services/partitions/request_context_builder.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/files/file_operations.h"
#include "base/files/file_system_queries.h"
#include "base/process/command_line.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/loader/cookie_store.h"
#include "runtime_base/loader/request_thread_services.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"

namespace app {
namespace {

// Counts names directly inside the folder, without "." and "..", which readdir also reports. A
// folder that cannot be opened counts as 0, the same as an empty one.
size_t EntriesIn(const base::FilePath& folder) {
  DIR* dir = opendir(folder.ToUtf8Text().c_str());
  if (dir == nullptr) return 0;
  size_t count = 0;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") ++count;
  }
  closedir(dir);
  return count;
}

// No folder means an in-memory partition. With no proxy switch set, the environment's proxy
// variables still apply.
RequestContextBuilder::Settings PlainSettings() {
  RequestContextBuilder::Settings settings;
  return settings;
}

// Records its name when asked and answers nothing.
class NamedInterceptor final : public RequestInterceptor {
 public:
  NamedInterceptor(std::string name, std::vector<std::string>* met)
      : name_(std::move(name)), met_(met) {}
  std::unique_ptr<runtime_base::RequestJob> MaybeIntercept(const std::string&,
                                                           runtime_base::UrlRequest*) override {
    // The null below sends the request on to the next interceptor, so one request leaves the names
    // in the order of asking.
    met_->push_back(name_);
    return nullptr;
  }

 private:
  std::string name_;
  // Borrowed from the test; the vector must outlive the context that ends up owning this
  // interceptor.
  std::vector<std::string>* met_;
};

class RequestContextBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(base::MakeTempDirectory(u"builder", &scratch_)); }
  void TearDown() override { (void)base::DeletePath(scratch_, true); }

  // The context is built on the network thread, and the test's thread merely holds the pointer.
  // Its users go back through net_.RunOn to touch it.
  std::unique_ptr<runtime_base::RequestContext> BuildOnNetwork(RequestContextBuilder* builder) {
    std::unique_ptr<runtime_base::RequestContext> context;
    net_.RunOn([&] { context = builder->Build(); });
    return context;
  }
  // Takes the pointer by value and resets it inside the lambda; otherwise the parameter's
  // destructor would end the context on the test's thread.
  void DestroyOnNetwork(std::unique_ptr<runtime_base::RequestContext> context) {
    net_.RunOn([&] { context.reset(); });
  }

  base::FilePath scratch_;
  runtime_base::NetworkTestThread net_;
};

TEST_F(RequestContextBuilderTest, AnInMemoryPartitionWritesNoCookieFile) {
  RequestContextBuilder builder(PlainSettings());
  std::unique_ptr<runtime_base::RequestContext> context = BuildOnNetwork(&builder);
  net_.RunOn([&] {
    ASSERT_NE(context->cookie_store(), nullptr);
    // Max-Age makes this a lasting cookie, the kind that a store with a file would save, and not
    // one that ends with the session.
    EXPECT_TRUE(context->cookie_store()->SetCookieFromLine(
        runtime_base::ParsedUrl("http://a.test/"), "kept=1; Max-Age=3600"));
  });
  DestroyOnNetwork(std::move(context));
  EXPECT_EQ(EntriesIn(scratch_), 0u);
  // A second build makes nothing.
  net_.RunOn([&] { EXPECT_EQ(builder.Build(), nullptr); });
}

// The builder keeps what it built: the context, its network delegate and the core's parameters.
TEST_F(RequestContextBuilderTest, TheContextIsBuiltOnceAndKept) {
  // Held by pointer so that the builder, which keeps the context, can be destroyed on the network
  // thread in the middle of the test.
  auto builder = std::make_unique<RequestContextBuilder>(PlainSettings());
  EXPECT_EQ(builder->network_delegate(), nullptr);
  net_.RunOn([&] {
    runtime_base::RequestContext* first = builder->GetRequestContext();
    ASSERT_NE(first, nullptr);
    // A second call must give the same object, not an equal one built again.
    EXPECT_EQ(builder->GetRequestContext(), first);
    EXPECT_EQ(builder->network_core_parameters().context, first);
    ASSERT_NE(builder->network_delegate(), nullptr);
    EXPECT_EQ(builder->network_delegate()->RequirementForHost("a.test"),
              PartitionNetworkDelegate::kDefault);
    // The context it keeps is not handed over a second time.
    EXPECT_EQ(builder->Build(), nullptr);
    // The kept context lives on the network thread and goes there.
    builder.reset();
  });
}

TEST_F(RequestContextBuilderTest, TheCoresHostRulesComeBeforeTheResolversRules) {
  RequestContextBuilder::Settings settings;
  // a.test fits both rules, so its result shows which list is read first. b.test fits only the
  // wildcard, which shows that the resolver's rules still count.
  settings.switches.core_host_rules = "MAP a.test core.test";
  settings.switches.host_rules = "MAP *.test resolver.test";
  auto builder = std::make_unique<RequestContextBuilder>(std::move(settings));
  net_.RunOn([&] {
    // Refers into the context that the builder keeps, so it must not be used after builder.reset()
    // below.
    const runtime_base::HostMappingRules& rules =
        builder->GetRequestContext()->host_mapping_rules();
    struct Case {
      const char* host;
      const char* mapped;
    } cases[] = {{"a.test", "core.test"}, {"b.test", "resolver.test"}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.host);
      std::string host;
      // Rewrite takes the port by pointer along with the host; this test checks only the host.
      int port = 80;
      EXPECT_TRUE(rules.Rewrite(c.host, &host, &port));
      EXPECT_EQ(host, c.mapped);
    }
    builder.reset();
  });
}

// Counts the caches it makes, and makes them in memory.
class CountingCacheFactory final : public CacheBackendFactory {
 public:
  explicit CountingCacheFactory(int* made) : made_(made) {}
  Kind kind() const override { return Kind::kMemory; }
  std::unique_ptr<runtime_base::HttpCacheStore> CreateBackend() const override {
    // The method is const, but the counter lies outside the object, so it can still be raised.
    ++*made_;
    return runtime_base::HttpCacheStore::CreateInMemory(0);
  }

 private:
  int* made_;
};

TEST_F(RequestContextBuilderTest, APersistentPartitionUsesTheCacheFactoryItIsGiven) {
  int made = 0;
  RequestContextBuilder::Settings settings;
  // Needed for the given factory to be used at all: without a folder, BuildContext picks the
  // in-memory factory.
  settings.folder = scratch_;
  settings.cache_backend_factory = std::make_unique<CountingCacheFactory>(&made);
  RequestContextBuilder builder(std::move(settings));
  std::unique_ptr<runtime_base::RequestContext> context = BuildOnNetwork(&builder);
  // One build asks for exactly one store.
  EXPECT_EQ(made, 1);
  DestroyOnNetwork(std::move(context));
  // The given factory works in memory, so a cache file here would mean that the default disk
  // factory had run.
  EXPECT_FALSE(
      base::IsExistingPath(scratch_.AddAsciiComponent(RequestContextBuilder::kCacheFileName)));
}

TEST_F(RequestContextBuilderTest, APersistentPartitionKeepsItsCookiesInItsFolder) {
  RequestContextBuilder::Settings settings;
  // With a folder set, the cookie store gets a database file there. The response cache opens its
  // own file in the same place, so more than one entry is normal.
  settings.folder = scratch_;
  RequestContextBuilder builder(std::move(settings));
  std::unique_ptr<runtime_base::RequestContext> context = BuildOnNetwork(&builder);
  net_.RunOn([&] {
    EXPECT_TRUE(context->cookie_store()->SetCookieFromLine(
        runtime_base::ParsedUrl("http://a.test/"), "kept=1; Max-Age=3600"));
  });
  // The context goes first, so the entries are counted after its stores have closed.
  DestroyOnNetwork(std::move(context));
  EXPECT_GE(EntriesIn(scratch_), 1u);
}

TEST_F(RequestContextBuilderTest, TheProxyChoiceFollowsTheSwitchesInOrder) {
  // Every row sets either no_proxy or the rules, so the outcome does not depend on the environment
  // of the machine running the test. The first row sets both, and no_proxy wins; the last names
  // the requested host in the bypass list and gets a direct answer.
  struct Case {
    const char* name;
    bool no_proxy;
    std::optional<std::string> rules;
    std::string bypass;
    const char* url;
    std::string expected_host;  // empty: direct
  } cases[] = {
      {"direct beats the rules", true, "127.0.0.1:3128", "", "http://a.test/", ""},
      {"fixed rules", false, "127.0.0.1:3128", "", "http://a.test/", "127.0.0.1"},
      {"bypassed host", false, "127.0.0.1:3128", "a.test", "http://a.test/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestContextBuilder::Settings settings;
    settings.switches.no_proxy = c.no_proxy;
    settings.switches.proxy_rules = c.rules;
    settings.switches.proxy_bypass = c.bypass;
    RequestContextBuilder builder(std::move(settings));
    std::unique_ptr<runtime_base::RequestContext> context = BuildOnNetwork(&builder);
    net_.RunOn([&] {
      runtime_base::LookupResult result;
      // Fixed rules and direct connections are answered at once with 0, so an empty callback and a
      // null handle are enough. A script's lookup would be pending here.
      ASSERT_EQ(context->services()->lookup()->ResolveForUrl(runtime_base::ParsedUrl(c.url), "GET",
                                                             &result, {}, nullptr),
                0);
      // A direct answer shows up as an empty server list, which is turned into the empty host that
      // the table expects.
      std::string host = result.servers().empty() ? "" : result.servers().front().host;
      EXPECT_EQ(host, c.expected_host);
    });
    DestroyOnNetwork(std::move(context));
  }
}

TEST_F(RequestContextBuilderTest, InterceptorsAreMetInTheOrderTheyWereAdded) {
  // Declared before the builder and the context, so it outlives the interceptors that write to it.
  std::vector<std::string> met;
  RequestContextBuilder builder(PlainSettings());
  builder.AddInterceptor(std::make_unique<NamedInterceptor>("A", &met));
  builder.AddInterceptor(std::make_unique<NamedInterceptor>("B", &met));
  std::unique_ptr<runtime_base::RequestContext> context = BuildOnNetwork(&builder);
  net_.RunOn([&] {
    ASSERT_NE(context->job_factory(), nullptr);
    // A null request works because these interceptors never look at it. Both decline, and as the
    // settings name no job factory, the innermost step answers null as well.
    EXPECT_EQ(context->job_factory()->CreateJobForRequest("http", nullptr), nullptr);
  });
  EXPECT_EQ(met, (std::vector<std::string>{"A", "B"}));
  DestroyOnNetwork(std::move(context));
}

TEST_F(RequestContextBuilderTest, MappingRulesSendAMadeUpHostToTheLoopback) {
  runtime_base::LoopbackHttpServer server;
  server.Route("/hello", [](const runtime_base::TestHttpRequest& request,
                            runtime_base::TestHttpConnection& c) {
    // Echoes the Host header, so the test can see which name the request carried after the
    // mapping.
    runtime_base::WriteTestAnswer(c, 200, "host " + request.Header("host"));
  });
  ASSERT_TRUE(server.Start());
  RequestContextBuilder::Settings settings;
  settings.switches.host_rules = "MAP *.made-up.test 127.0.0.1, EXCLUDE other.made-up.test";
  RequestContextBuilder builder(std::move(settings));
  std::unique_ptr<runtime_base::RequestContext> context = BuildOnNetwork(&builder);
  std::string url = "http://www.made-up.test:" + std::to_string(server.port()) + "/hello";
  runtime_base::FetchResult result;
  runtime_base::TestGate done;
  std::unique_ptr<runtime_base::UrlRequest::Delegate> fetch;
  net_.RunOn([&] {
    fetch = runtime_base::StartFetch(context.get(), url, {}, &result, [&] { done.Open(); });
  });
  done.Wait();
  EXPECT_EQ(result.error, 0);
  // The mapping changes where the connection goes, not what the request says: the header still has
  // the made-up name.
  EXPECT_EQ(result.body, "host www.made-up.test:" + std::to_string(server.port()));
  // The fetch runs on the context, so it goes first and on the same thread.
  net_.RunOn([&] { fetch.reset(); });
  DestroyOnNetwork(std::move(context));
}

// A persistent partition's responses are kept in its folder and come from there while fresh; an
// in-memory partition keeps them too, in memory only.
TEST_F(RequestContextBuilderTest, FreshResponsesComeFromThePartitionsCache) {
  runtime_base::LoopbackHttpServer server;
  std::atomic<int> hits{0};
  server.Route(
      "/kept", [&hits](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
        // Counts the requests that reached the server; an answer taken from the cache leaves the
        // number alone.
        ++hits;
        // max-age=600 keeps the response fresh for ten minutes, far longer than the two rounds
        // take. The length 4 is that of "kept".
        c.Write("HTTP/1.1 200 OK\r\nCache-Control: max-age=600\r\nContent-Length: 4\r\n\r\nkept");
      });
  ASSERT_TRUE(server.Start());
  // In-memory comes first on purpose: its check that the folder is empty would fail once the
  // persistent round had written there.
  for (bool in_memory : {true, false}) {
    SCOPED_TRACE(in_memory);
    // Both partitions use the same server, so the count starts over for each.
    hits = 0;
    RequestContextBuilder::Settings settings;
    if (!in_memory) settings.folder = scratch_;
    RequestContextBuilder builder(std::move(settings));
    std::unique_ptr<runtime_base::RequestContext> context = BuildOnNetwork(&builder);
    // The first round fills the cache and the second is answered from it. They run one after the
    // other, so the response is stored before it is asked for again.
    for (int round = 0; round < 2; ++round) {
      runtime_base::FetchResult result;
      runtime_base::TestGate done;
      std::unique_ptr<runtime_base::UrlRequest::Delegate> fetch;
      net_.RunOn([&] {
        fetch = runtime_base::StartFetch(context.get(), server.Url("/kept"), {}, &result,
                                         [&] { done.Open(); });
      });
      done.Wait();
      EXPECT_EQ(result.body, "kept");
      net_.RunOn([&] { fetch.reset(); });
    }
    // One hit for two fetches: only the first went to the server.
    EXPECT_EQ(hits, 1);
    DestroyOnNetwork(std::move(context));
    if (in_memory) {
      EXPECT_EQ(EntriesIn(scratch_), 0u);
    }
  }
  // Looked for after the loop, when the persistent partition's context has already gone: the cache
  // file outlives it.
  EXPECT_TRUE(
      base::IsExistingPath(scratch_.AddAsciiComponent(RequestContextBuilder::kCacheFileName)));
}

TEST(RequestContextSwitchesTest, TheCacheSizeIsTheLeadingNumberOrZero) {
  // `whole` is the return value and `size` the number written either way. "12kb" gives 12 but is
  // not whole, and " 7" gives 7 yet fails for its leading space. "99999999999" does not fit in 32
  // bits and stops at 2147483647. A negative number passes unchanged.
  struct Case {
    const char* text;
    bool whole;
    int32_t size;
  } cases[] = {{"", false, 0},      {"lots", false, 0}, {"1048576", true, 1048576},
               {"12kb", false, 12}, {" 7", false, 7},   {"99999999999", false, 2147483647},
               {"-5", true, -5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts at -1, so the rows that expect 0 prove that the value was written and not left alone.
    int32_t size = -1;
    EXPECT_EQ(ParseDecimalInt(c.text, &size), c.whole);
    EXPECT_EQ(size, c.size);
    // The same text given as a switch must end in the same number, although FromCommandLine drops
    // the return value.
    base::CommandLine line;
    line.LoadFromArgumentList({u"kiln", u"--disk-cache-size=" + base::ConvertUtf8ToWide(c.text)});
    EXPECT_EQ(RequestContextSwitches::FromCommandLine(&line).cache_size, c.size);
  }
}

TEST(RequestContextSwitchesTest, TheNetworkCoreFollowsItsSwitches) {
  base::CommandLine line;
  line.LoadFromArgumentList({u"kiln", u"--disable-http2", u"--host-rules=MAP a.test b.test"});
  RequestContextSwitches switches = RequestContextSwitches::FromCommandLine(&line);
  // FromContext only stores the pointer, so the test needs no real context.
  NetworkCoreParameters core = NetworkCoreParameters::FromContext(nullptr, switches);
  EXPECT_FALSE(core.enable_http2);
  std::string host;
  int port = 80;
  EXPECT_TRUE(core.host_mapping_rules.Rewrite("a.test", &host, &port));
  EXPECT_EQ(host, "b.test");

  // No command line at all: HTTP/2 stays on and the rule list stays empty, which are the defaults
  // of the two fields.
  NetworkCoreParameters plain =
      NetworkCoreParameters::FromContext(nullptr, RequestContextSwitches::FromCommandLine(nullptr));
  EXPECT_TRUE(plain.enable_http2);
  EXPECT_TRUE(plain.host_mapping_rules.empty());
}

TEST(PartitionNetworkDelegateTest, OnlyListedHostsAreExempt) {
  PartitionNetworkDelegate delegate;
  EXPECT_EQ(delegate.RequirementForHost("a.test"), PartitionNetworkDelegate::kDefault);
  // An empty name is looked up like any other and is not on the list.
  EXPECT_EQ(delegate.RequirementForHost(""), PartitionNetworkDelegate::kDefault);
  delegate.AddHost("a.test");
  EXPECT_EQ(delegate.RequirementForHost("a.test"), PartitionNetworkDelegate::kNotRequired);
  // Hosts are compared whole, so listing a.test does not cover its subdomains.
  EXPECT_EQ(delegate.RequirementForHost("b.a.test"), PartitionNetworkDelegate::kDefault);
}

TEST(RequestContextSwitchesTest, ThePriorityDomainsAreTheSwitchsTrimmedPieces) {
  // The second value splits at its commas into " a.test ", " ", "b.test" and "". Trimming leaves
  // two names, and the empty pieces are dropped. In the third, one non-ASCII letter discards the
  // whole value, including the plain a.test.
  struct Case {
    const char16_t* argument;
    std::vector<std::string> domains;
  } cases[] = {
      {u"--other", {}},
      {u"--priority-request-domains= a.test , ,b.test,", {"a.test", "b.test"}},
      {u"--priority-request-domains=caf\u00e9.test,a.test", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(base::ConvertWideToUtf8(c.argument));
    base::CommandLine line;
    line.LoadFromArgumentList({u"kiln", c.argument});
    EXPECT_EQ(RequestContextSwitches::FromCommandLine(&line).priority_domains, c.domains);
  }
}

}  // namespace
}  // namespace app
