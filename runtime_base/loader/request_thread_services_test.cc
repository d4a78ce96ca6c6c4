#include "runtime_base/loader/request_thread_services.h"

#include <gtest/gtest.h>

#include <limits>

#include "runtime_base/loader/net_errors.h"

namespace runtime_base {
namespace {

TEST(ParseDecimalPrefixTest, ReadsTheLeadingNumberAndSaturates) {
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {
      {" +123abc", 123},
      {"-99999999999", -2147483647 - 1},
      {"99999999999", 2147483647},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", 2147483647},
      {"letters", 0},
      {"", 0},
      {"   ", 0},
      {"-", 0},
      {"+-5", 0},
      {"\t\n42 7", 42},
      {"007", 7},
      {"-0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDecimalPrefix(c.text), c.expected);
  }
}

std::string Lookup(LookupService* service, const std::string& url) {
  LookupResult result;
  void* pending = &result;
  int rv = service->ResolveForUrl(ParsedUrl(url), "GET", &result, {}, &pending);
  EXPECT_EQ(pending, nullptr);
  return rv == kNetOk ? result.ToText() : "error " + std::to_string(rv);
}

TEST(LookupServiceTest, AnswersWhatTheRulesSay) {
  struct Case {
    const char* rules;
    const char* exceptions;
    const char* url;
    const char* expected;
  } cases[] = {
      {"", "", "http://a.test/", "DIRECT"},
      {"127.0.0.1:3128", "", "http://a.test/", "PROXY 127.0.0.1:3128"},
      {"127.0.0.1:3128", "", "https://a.test/", "PROXY 127.0.0.1:3128"},
      {"http=p.test:81;https=https://s.test", "", "https://a.test/", "HTTPS s.test:443"},
      {"http=p.test:81;https=https://s.test", "", "http://a.test/", "PROXY p.test:81"},
      {"http=p.test:81", "", "https://a.test/", "DIRECT"},
      {"socks5://k.test", "", "http://a.test/", "SOCKS5 k.test:1080"},
      {"p.test:81,direct://", "", "http://a.test/", "PROXY p.test:81;DIRECT"},
      {"p.test:81", "*.a.test", "http://x.a.test/", "DIRECT"},
      {"p.test:81", ".a.test", "http://a.test/", "PROXY p.test:81"},
      {"p.test:81", "a.test:8080", "http://a.test:8080/", "DIRECT"},
      {"p.test:81", "a.test:8080", "http://a.test/", "PROXY p.test:81"},
      {"p.test:81", "<local>", "http://intranet/", "DIRECT"},
      {"p.test:81", "<local>,b.test", "http://B.test/", "DIRECT"},
      {"bogus://p.test; p.test:99999; :80", "", "http://a.test/", "DIRECT"},
      {"p.test:81", "", "not a url", "error -300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rules) + " | " + c.exceptions + " | " + c.url);
    LookupService service;
    LookupConfig config = LookupConfig::Create();
    config.SetRules(c.rules);
    config.SetExceptions(c.exceptions);
    EXPECT_EQ(service.SetConfigSource(NewConfigSource(config)), nullptr);
    service.ReapplyConfig();
    EXPECT_EQ(Lookup(&service, c.url), c.expected);
  }
}

TEST(LookupServiceTest, NewSourceTakesEffectOnReapplyAndScriptConfigsFail) {
  LookupService service;
  LookupConfig first = LookupConfig::Create();
  first.SetRules("p.test:81");
  service.SetConfigSource(NewConfigSource(first));
  EXPECT_EQ(Lookup(&service, "http://a.test/"), "DIRECT");  // not applied yet
  service.ReapplyConfig();
  EXPECT_EQ(Lookup(&service, "http://a.test/"), "PROXY p.test:81");

  LookupConfig script = LookupConfig::Create();
  script.SetUrl(ParsedUrl("http://127.0.0.1/proxy.pac"));
  script.SetRules("ignored.test:1");
  std::unique_ptr<ConfigSource> displaced = service.SetConfigSource(NewConfigSource(script));
  ASSERT_NE(displaced, nullptr);
  EXPECT_FALSE(displaced->uses_script());
  service.ReapplyConfig();
  EXPECT_EQ(Lookup(&service, "http://a.test/"), "error " + std::to_string(kNetNotImplemented));
}

TEST(CredentialCacheTest, RemovesByKeyAndCredentialOrByTime) {
  CredentialCache cache;
  ParsedUrl origin("https://a.test/path");
  cache.Add(origin, "realm", 0, NewCredential(u"user", u"secret"), 10);
  cache.Add(origin, "other", 0, NewCredential(u"user", u"secret"), 20);
  cache.Add(ParsedUrl("https://b.test"), "realm", 1, NewCredential(u"u", u"s"), 30);
  ASSERT_EQ(cache.size(), 3u);
  // The same origin spelled differently finds the entry; a different secret does not remove it.
  EXPECT_NE(cache.Find(ParsedUrl("HTTPS://A.test:443/x"), "realm", 0), nullptr);
  EXPECT_FALSE(cache.RemoveEntry(origin, "realm", 0, NewCredential(u"user", u"wrong")));
  EXPECT_FALSE(cache.RemoveEntry(origin, "realm", 2, NewCredential(u"user", u"secret")));
  EXPECT_TRUE(cache.RemoveEntry(origin, "realm", 0, NewCredential(u"user", u"secret")));
  EXPECT_EQ(cache.size(), 2u);
  cache.RemoveEntriesBefore(25);
  EXPECT_EQ(cache.size(), 1u);
  cache.RemoveEntriesBefore(std::numeric_limits<int64_t>::max());
  EXPECT_EQ(cache.size(), 0u);
}

TEST(TransformLanguageTextTest, AddsBareLanguagesWithFallingWeights) {
  EXPECT_EQ(TransformLanguageText("en-US,fr"), "en-US,en;q=0.9,fr;q=0.8");
  EXPECT_EQ(TransformLanguageText(" de , de-AT "), "de,de-AT;q=0.9");
  EXPECT_EQ(TransformLanguageText(""), "");
}

TEST(RequestThreadServicesTest, PassThroughCacheHasNoStoreAndReplacesOwnedSlots) {
  RequestThreadServices services;
  EXPECT_EQ(services.store_owner(), nullptr);
  services.set_client_settings(NewClientSettings("fr", "A/1"));
  services.set_client_settings(NewClientSettings("de", "B/2"));  // the old one is freed
  EXPECT_EQ(services.client_settings()->user_agent, "B/2");
  services.cache_owner()->GetCache()->Put("A.test", {"127.0.0.1"});
  EXPECT_NE(services.cache_owner()->GetCache()->Find("a.test"), nullptr);
  services.cache_owner()->GetCache()->Clear();
  EXPECT_EQ(services.cache_owner()->GetCache()->size(), 0u);
}

TEST(HostCacheTest, EntriesLiveForTheirLifetime) {
  HostCache cache;
  const base::MonotonicTime put_at = base::MonotonicTime::Now();
  const base::Duration second = base::Duration::FromSeconds(1);
  cache.Put("a.test", {"127.0.0.1"}, put_at);
  cache.Put("empty.test", {}, put_at);
  struct Case {
    const char* host;
    base::Duration after;
    bool found;
  };
  const Case kCases[] = {
      {"a.test", base::Duration(), true},
      {"A.TEST", HostCache::kEntryLifetime - second, true},
      {"a.test", HostCache::kEntryLifetime, false},
      {"empty.test", base::Duration(), false},
      {"b.test", base::Duration(), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(cache.Find(c.host, put_at + c.after) != nullptr, c.found);
  }
  // Putting again starts a new lifetime.
  cache.Put("a.test", {"127.0.0.2"}, put_at + HostCache::kEntryLifetime);
  const std::vector<std::string>* again = cache.Find("a.test", put_at + HostCache::kEntryLifetime);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(*again, std::vector<std::string>{"127.0.0.2"});
}

}  // namespace
}  // namespace runtime_base
