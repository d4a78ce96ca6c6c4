/*
 * Checks single CspSource objects built straight from their parts, with no directive text parsed:
 * URL matching, the results for scheme, host and port, and how two sources subsume, overlap and
 * intersect. Table rows hold SourceParts, which the fixture's Source helper turns into a filled
 * source bound to the fixture's policy. That policy supplies the scheme for sources without one
 * and records the features they count. The objects are garbage-collected and are finalized by the
 * collection after each test.
 */
#include "engine/html/csp/csp_source.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/heap/gc_collection.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/csp/test/recording_csp_policy.h"

namespace engine {
namespace {

// An aggregate whose defaults let a row stop early: {"https"} is a scheme-only source. Rows are
// positional, so the field order is part of their meaning; swapping the two wildcards would
// compile and change what rows test.
struct SourceParts {
  const char* scheme = "";
  const char* host = "";
  // 0 means that no port was given, so the scheme's default port applies.
  int32_t port = 0;
  const char* path = "";
  // With a host, 1 covers its subdomains but not the host itself; with an empty host it covers any
  // host.
  int32_t host_wildcard = 0;
  int32_t port_wildcard = 0;
};

class CspSourceTest : public ::testing::Test {
 protected:
  // What the test made dies with it: a collection finalizes it (no engine pointer is on the
  // stack between tests).
  void TearDown() override { (void)CollectGarbageNow(); }

  // A newly allocated source has no parts or policy of its own choosing, so Fill comes before any
  // question is put to it.
  CspSource* Source(const SourceParts& parts) {
    CspSource* source = AllocateCspSource();
    source->Fill(policy, Str(parts.scheme), Str(parts.host), parts.port, Str(parts.path),
                 parts.host_wildcard, parts.port_wildcard);
    return source;
  }
  // Builds a new source for each call; redirect_status decides whether the path counts.
  bool Matches(const SourceParts& parts, const char* url,
               int32_t redirect_status = kCspNotRedirected) {
    return Source(parts)->MatchesUrl(runtime_base::ParsedUrl(url), redirect_status);
  }

  RecordingCspPolicy* policy = RecordingCspPolicy::Create("https://self.example");
};

TEST_F(CspSourceTest, MatchesUrls) {
  struct Case {
    // A wildcard host matches at a dot: "*.a.com" takes c.b.a.com but not ba.com, although that
    // name also ends in "a.com".
    SourceParts source;
    const char* url;
    bool matches;
  } cases[] = {
      // Scheme and port upgrades, together only.
      {{"http", "a.com"}, "http://a.com/", true},
      {{"http", "a.com"}, "https://a.com/", true},
      {{"http", "a.com"}, "https://a.com:443/", true},
      {{"http", "a.com"}, "https://a.com:8443/", false},
      {{"http", "a.com", 80}, "https://a.com/", true},
      {{"http", "a.com", 80}, "http://a.com:443/", false},
      {{"https", "a.com"}, "http://a.com/", false},
      {{"ws", "a.com"}, "wss://a.com/", true},
      {{"wss", "a.com"}, "ws://a.com/", false},
      {{"http", "a.com"}, "https-isolated://a.com/", true},
      {{"https", "a.com"}, "https-isolated://a.com/", true},
      // Ports.
      {{"https", "a.com", 8080}, "https://a.com:8080/", true},
      {{"https", "a.com", 8080}, "https://a.com/", false},
      {{"https", "a.com", 0, "", 0, 1}, "https://a.com:8080/", true},
      {{"https", "a.com", 0, "", 0, 1}, "https://a.com/", true},
      {{"ftp", "a.com"}, "ftp://a.com:21/", true},
      // Hosts: wildcards cover subdomains only; case does not matter.
      {{"https", "a.com", 0, "", 1}, "https://b.a.com/", true},
      {{"https", "a.com", 0, "", 1}, "https://c.b.a.com/", true},
      {{"https", "a.com", 0, "", 1}, "https://a.com/", false},
      {{"https", "a.com", 0, "", 1}, "https://ba.com/", false},
      {{"https", "", 0, "", 1}, "https://anything.example/", true},
      {{"https", "EXAMPLE.com"}, "https://example.com/", true},
      {{"https", "Example.COM", 0, "", 1}, "https://www.example.com/", true},
      {{"https", "b.com"}, "https://a.com/", false},
      // Paths: a final slash makes a prefix, else the whole path; escapes are decoded.
      {{"https", "a.com", 0, "/p/"}, "https://a.com/p/q/r", true},
      {{"https", "a.com", 0, "/p/"}, "https://a.com/p", false},
      {{"https", "a.com", 0, "/p"}, "https://a.com/p", true},
      {{"https", "a.com", 0, "/p"}, "https://a.com/p/q", false},
      {{"https", "a.com", 0, "/p q/"}, "https://a.com/p%20q/r", true},
      {{"https", "a.com", 0, "/~u/"}, "https://a.com/%7Eu/x", true},
      {{"https", "a.com", 0, "/"}, "https://a.com/", true},
      // An empty scheme is the policy's self scheme.
      {{"", "a.com"}, "https://a.com/", true},
      {{"", "a.com"}, "http://a.com/", false},
      {{"", "a.com"}, "ftp://a.com/", false},
      // Scheme-only sources.
      {{"https"}, "https://any.example:8443/x", true},
      {{"data"}, "data:text/plain,hi", true},
      {{"https"}, "http://any.example/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source.scheme) + "://" + c.source.host + c.source.path + " " +
                 c.url);
    EXPECT_EQ(Matches(c.source, c.url), c.matches);
  }
}

TEST_F(CspSourceTest, SchemelessSourcesOfAnHttpPolicyUpgrade) {
  RecordingCspPolicy* http_policy = RecordingCspPolicy::Create("http://self.example");
  CspSource* source = AllocateCspSource();
  // Scheme and path are default RefStrings, so the scheme has to come from http_policy. As that is
  // http, https is an allowed upgrade, which the https policy of the fixture could not show.
  source->Fill(http_policy, RefString(), Str("a.com"), 0, RefString(), 0, 0);
  EXPECT_TRUE(source->MatchesUrl(runtime_base::ParsedUrl("http://a.com/"), kCspNotRedirected));
  EXPECT_TRUE(source->MatchesUrl(runtime_base::ParsedUrl("https://a.com/"), kCspNotRedirected));
  EXPECT_FALSE(
      source->MatchesUrl(runtime_base::ParsedUrl("https://a.com:8443/"), kCspNotRedirected));
}

TEST_F(CspSourceTest, PathIsIgnoredAfterARedirect) {
  // With no final slash the path must match as a whole, so /other fails until a redirect takes the
  // path out of the comparison.
  SourceParts exact{"https", "a.com", 0, "/only"};
  EXPECT_FALSE(Matches(exact, "https://a.com/other"));
  EXPECT_TRUE(Matches(exact, "https://a.com/other", kCspRedirected));
  // Everything else still counts.
  EXPECT_FALSE(Matches(exact, "https://b.com/other", kCspRedirected));
}

TEST_F(CspSourceTest, WildcardAskedAboutItsOwnHostCountsTheFeature) {
  CspSource* source = Source({"https", "a.com", 0, "", 1});
  EXPECT_TRUE(source->HostPartMatches("b.a.com"));
  // Checked between the two calls because features add up: it shows that a subdomain match counts
  // nothing and that the entry found later comes from the refused bare host.
  EXPECT_TRUE(policy->features.empty());
  EXPECT_FALSE(source->HostPartMatches("a.com"));
  EXPECT_EQ(policy->features, (std::vector<uint16_t>{kCspWildcardHostMatchedItselfFeature}));
}

// The parts tell an exact match from an upgrade, since a URL matches by upgrade only when scheme
// and port agree on it.
TEST_F(CspSourceTest, PartResults) {
  CspSource* http = Source({"http", "a.com"});
  EXPECT_EQ(http->SchemePartMatches("http"), kCspSchemeMatchedExactly);
  EXPECT_EQ(http->SchemePartMatches("https"), kCspSchemeMatchedUpgrade);
  // The "-isolated" form of a scheme is treated as the plain scheme, so this is exact and not an
  // upgrade.
  EXPECT_EQ(http->SchemePartMatches("http-isolated"), kCspSchemeMatchedExactly);
  EXPECT_EQ(http->SchemePartMatches("ftp"), kCspSchemeNoMatch);
  // Port 0 is a URL that names no port. The source names none either, and the result is then the
  // wildcard value, not the exact one.
  EXPECT_EQ(http->PortPartMatches(0, "http"), kCspPortMatchedWildcard);
  EXPECT_EQ(http->PortPartMatches(443, "https"), kCspPortMatchedUpgrade);
  EXPECT_EQ(http->PortPartMatches(80, "http"), kCspPortMatchedExactly);
  EXPECT_EQ(http->PortPartMatches(8080, "http"), kCspPortNoMatch);
  CspSource* port = Source({"https", "a.com", 443});
  // A missing URL port takes the default of the scheme passed in: 443 for https, which is exact
  // here, and 80 for http, which fails below.
  EXPECT_EQ(port->PortPartMatches(0, "https"), kCspPortMatchedExactly);
  EXPECT_EQ(port->PortPartMatches(0, "http"), kCspPortNoMatch);
}

// a subsumes b if whatever b allows is also allowed by a, so swapping the two can change the
// answer. "http:" subsumes "https:" through the upgrade, but not the reverse, and a wildcard port
// subsumes 8080 while 8080 does not subsume the wildcard.
TEST_F(CspSourceTest, Subsumption) {
  struct Case {
    SourceParts a;
    SourceParts b;
    bool a_subsumes_b;
  } cases[] = {
      {{"https"}, {"https", "a.com", 0, "/p"}, true},
      {{"https", "a.com"}, {"https"}, false},
      {{"http"}, {"https"}, true},
      {{"https"}, {"http"}, false},
      {{"https", "a.com"}, {"https", "a.com", 0, "/p"}, true},
      {{"https", "a.com", 0, "/p"}, {"https", "a.com"}, false},
      {{"https", "a.com", 0, "", 1}, {"https", "b.a.com"}, true},
      {{"https", "b.a.com"}, {"https", "a.com", 0, "", 1}, false},
      {{"https", "a.com", 0, "", 0, 1}, {"https", "a.com", 8080}, true},
      {{"https", "a.com", 8080}, {"https", "a.com", 0, "", 0, 1}, false},
      {{"https", "A.com"}, {"https", "a.COM"}, true},
      {{"https", "a.com"}, {"https", "b.com"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a.scheme) + "://" + c.a.host + c.a.path + " vs " + c.b.scheme +
                 "://" + c.b.host + c.b.path);
    EXPECT_EQ(Source(c.a)->Subsumes(*Source(c.b)), c.a_subsumes_b);
  }
}

TEST_F(CspSourceTest, OverlapsAndIntersections) {
  EXPECT_TRUE(Source({"https", "a.com"})->Overlaps(*Source({"https"})));
  EXPECT_FALSE(Source({"https", "a.com"})->Overlaps(*Source({"ftp"})));
  EXPECT_FALSE(Source({"https", "a.com"})->Overlaps(*Source({"https", "b.com"})));
  // Sources with nothing in common give null, so a caller has to test the result before using it.
  EXPECT_EQ(Source({"https", "a.com"})->IntersectWith(*Source({"https", "b.com"})), nullptr);

  // A wildcard port meets port 8080 of the same scheme and host: 8080, no wildcard, either way.
  CspSource* wildcard = Source({"https", "a.com", 0, "", 0, 1});
  CspSource* fixed = Source({"https", "a.com", 8080});
  // Both call orders are tried, because the result must not depend on which side holds the
  // wildcard.
  for (CspSource* result : {wildcard->IntersectWith(*fixed), fixed->IntersectWith(*wildcard)}) {
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->port(), 8080);
    EXPECT_EQ(result->port_wildcard(), 0);
    // The new source is bound to the same policy as the two it came from.
    EXPECT_EQ(result->policy(), policy);
  }

  // A scheme-only source meets a full one: the narrower scheme and the full one's host, port
  // and path.
  CspSource* scheme_only = Source({"http"});
  CspSource* full = Source({"https", "a.com", 0, "/p/"});
  // http: also accepts https, so https is the part both allow. Host and path come from the full
  // source, as the other sets no limit on them.
  CspSource* both = scheme_only->IntersectWith(*full);
  ASSERT_NE(both, nullptr);
  EXPECT_TRUE(both->scheme().EqualsCString("https"));
  EXPECT_TRUE(both->host().EqualsCString("a.com"));
  EXPECT_TRUE(both->path().EqualsCString("/p/"));

  // Wildcard host and longer path.
  CspSource* a = Source({"https", "a.com", 0, "/x/", 1});
  CspSource* b = Source({"https", "b.a.com", 0, "/x/y"});
  // "*.a.com" covers b.a.com and the prefix /x/ covers /x/y, so b lies wholly within a and the
  // result has b's host and path, with the wildcard gone.
  CspSource* narrow = a->IntersectWith(*b);
  ASSERT_NE(narrow, nullptr);
  EXPECT_TRUE(narrow->host().EqualsCString("b.a.com"));
  EXPECT_EQ(narrow->host_wildcard(), 0);
  EXPECT_TRUE(narrow->path().EqualsCString("/x/y"));
}

}  // namespace
}  // namespace engine
