/*
 * Checks origins from both factories and from parsed URLs in two tests. The first covers text form
 * and tuple equality, including how port 0 lines up with a default port; the second covers script
 * access once domains have been set. Both work mainly from tables of cases, with the special
 * behaviour of unique origins checked separately at the end.
 */
#include "runtime_base/url/security_origin.h"

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

TEST(SecurityOriginTest, TuplesCompareByEveryPartAndUniqueOriginsOnlyWithThemselves) {
  // Made with port 0 on purpose: the table below compares this origin with ones that spell the
  // port out.
  base::RefPtr<SecurityOrigin> origin = SecurityOrigin::Create("https", "example.org", 0);
  EXPECT_EQ(origin->ToString(), "https://example.org");
  EXPECT_EQ(SecurityOrigin::Create("http", "localhost", 8080)->ToString(), "http://localhost:8080");
  // An origin made from a URL carries the scheme's default port, which its text leaves out.
  EXPECT_EQ(SecurityOrigin::ForUrl(ParsedUrl("https://a.example/x"))->ToString(),
            "https://a.example");
  // 443 is the default of https, not of http, so here it has to stay in the text.
  EXPECT_EQ(SecurityOrigin::ForUrl(ParsedUrl("http://a.example:443/"))->ToString(),
            "http://a.example:443");

  struct Case {
    const char* scheme;
    const char* host;
    uint16_t port;
    bool same;
  } cases[] = {
      {"https", "example.org", 0, true},
      {"http", "example.org", 0, false},
      {"https", "example.com", 0, false},
      {"https", "example.org", 8443, false},
      // Port 0 is the scheme's default port, which an origin made from a URL carries itself.
      {"https", "example.org", 443, true},
      {"http", "example.org", 443, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scheme << "://" << c.host << ":" << c.port);
    // The temporary counted pointer lives until the end of the full expression, so the reference
    // passed to the comparison stays valid throughout the call.
    EXPECT_EQ(origin->IsSameSchemeHostPort(*SecurityOrigin::Create(c.scheme, c.host, c.port)),
              c.same);
  }

  // The URL names no port, so its origin carries 443 while `origin` carries 0; both resolve to 443
  // when compared.
  EXPECT_TRUE(origin->IsSameSchemeHostPort(
      *SecurityOrigin::ForUrl(ParsedUrl("https://example.org/page"))));
  EXPECT_TRUE(SecurityOrigin::Create("foo", "example.org", 0)
                  ->IsSameSchemeHostPort(*SecurityOrigin::Create("foo", "example.org", 0)));

  base::RefPtr<SecurityOrigin> unique = SecurityOrigin::CreateUnique();
  EXPECT_TRUE(unique->IsUnique());
  EXPECT_EQ(unique->ToString(), "null");
  EXPECT_TRUE(unique->IsSameSchemeHostPort(*unique));
  // Two unique origins hold identical empty fields, so only object identity can tell them apart.
  EXPECT_FALSE(unique->IsSameSchemeHostPort(*SecurityOrigin::CreateUnique()));
  EXPECT_FALSE(origin->IsSameSchemeHostPort(*unique));
}

TEST(SecurityOriginTest, ASetDomainReachesOnlyOriginsThatSetTheSameDomain) {
  // A null domain skips SetDomainFromDom altogether, leaving the origin in the "never set" state
  // that CanAccess treats differently from any set value.
  auto make = [](const char* scheme, const char* host, uint16_t port, const char* domain) {
    base::RefPtr<SecurityOrigin> origin = SecurityOrigin::Create(scheme, host, port);
    if (domain != nullptr) origin->SetDomainFromDom(domain);
    return origin;
  };
  // Hosts differ in the rows where both sides set a domain, so access there can come only from the
  // domain, not from the tuple.
  struct Case {
    const char* label;
    base::RefPtr<SecurityOrigin> a;
    base::RefPtr<SecurityOrigin> b;
    bool access;
  } cases[] = {
      {"both set the same domain", make("https", "a.site.example", 0, "site.example"),
       make("https", "b.site.example", 0, "site.example"), true},
      {"ports do not count once set", make("https", "a.site.example", 0, "site.example"),
       make("https", "b.site.example", 8443, "site.example"), true},
      {"schemes still do", make("https", "a.site.example", 0, "site.example"),
       make("http", "b.site.example", 0, "site.example"), false},
      {"different domains", make("https", "a.site.example", 0, "site.example"),
       make("https", "b.site.example", 0, "b.site.example"), false},
      {"only one set it", make("https", "a.site.example", 0, "site.example"),
       make("https", "site.example", 0, nullptr), false},
      {"one set its own host, the other nothing", make("https", "a.example", 0, "a.example"),
       make("https", "a.example", 0, nullptr), false},
      {"neither set one: the tuple decides", make("https", "a.example", 0, nullptr),
       make("https", "a.example", 0, nullptr), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.a->CanAccess(*c.b), c.access);
    // Access has to be symmetric, so each pair is also tried the other way round.
    EXPECT_EQ(c.b->CanAccess(*c.a), c.access);
  }
  base::RefPtr<SecurityOrigin> relaxed = make("https", "a.site.example", 0, "site.example");
  EXPECT_TRUE(relaxed->domain_was_set());
  EXPECT_EQ(relaxed->domain(), "site.example");
  // Relaxing the domain leaves the host alone; the tuple comparison still sees a.site.example.
  EXPECT_EQ(relaxed->host(), "a.site.example");
  // With no domain set, domain() falls back to the host.
  EXPECT_EQ(SecurityOrigin::Create("https", "a.example", 0)->domain(), "a.example");
  base::RefPtr<SecurityOrigin> unique = SecurityOrigin::CreateUnique();
  // The identity test answers first, so a unique origin reaches itself even though it is refused
  // every other origin.
  EXPECT_TRUE(unique->CanAccess(*unique));
  EXPECT_FALSE(unique->CanAccess(*SecurityOrigin::CreateUnique()));
}

}  // namespace
}  // namespace runtime_base
