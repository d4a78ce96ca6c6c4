/*
 * Checks UrlPattern from the outside: it parses pattern texts, matches URLs against the result and
 * prints the pattern back. The bulk of the cases sits in one table whose rows run through the same
 * loop, so a new rule about hosts, ports or paths usually needs just a new row. Two smaller tests
 * cover basic usage and the scheme mask together with the ordering of UrlPatternSet. The tests
 * share no state, as each builds its own patterns.
 */
#include "app/api/network/url_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

using runtime_base::ParsedUrl;

TEST(UrlPatternTest, UsageExample) {
  UrlPattern pattern(UrlPattern::kAllSchemes);
  // ASSERT ends the test on a parse error, since the match and the printed text below mean nothing
  // for a pattern that did not parse.
  ASSERT_EQ(pattern.ParseText("*://*.example.test/*"), UrlPattern::kParseSuccess);
  // The wildcard scheme stands for https here, and the leading "*." lets example.test cover its
  // sub-domain img.
  EXPECT_TRUE(pattern.MatchUrl(ParsedUrl("https://img.example.test/a.png")));
  EXPECT_EQ(pattern.CanonicalText(), "*://*.example.test/*");
}

// One row per pattern: its parse result, then (when it parses) its canonical text and the URLs
// it must and must not match.
struct PatternCase {
  std::string text;
  UrlPattern::ParseResult result;
  // This member and the two lists default to empty, so a row that expects a parse error is just
  // its text and the result.
  std::string canonical = {};
  std::vector<std::string> matches = {};
  std::vector<std::string> misses = {};
};

TEST(UrlPatternTest, ParseMatchAndPrint) {
  using P = UrlPattern;
  const PatternCase cases[] = {
      // Every URL.
      {"<all_urls>",
       P::kParseSuccess,
       "<all_urls>",
       {"http://a.test/", "file:///x", "data:text/plain,hi", "app://x/y"},
       {"not a url"}},
      // Parse errors.
      {"", P::kMissingSchemeSeparator},
      {"http", P::kMissingSchemeSeparator},
      {"app://x/*", P::kWrongSchemeSeparator},
      {"http:/x/*", P::kWrongSchemeSeparator},
      {"http://", P::kEmptyHost},
      {"http:///a", P::kEmptyHost},
      {"http:// /a", P::kEmptyHost},
      {"http://a.test", P::kEmptyPath},
      {"http://a.*.test/*", P::kInvalidHostWildcard},
      {"http://*a.test/*", P::kInvalidHostWildcard},
      {"http://a.test:65536/*", P::kInvalidPort},
      {"http://a.test:-1/*", P::kInvalidPort},
      {"http://a.test: 80/*", P::kInvalidPort},
      {"http://a.test:8x/*", P::kInvalidPort},
      {"*://a.test:80/*", P::kInvalidPort},  // no default port for the wildcard scheme
      {std::string("http://a\0b.test/*", 17), P::kInvalidHost},
      // Hosts and sub-domains.
      {"http://a.test/*",
       P::kParseSuccess,
       "http://a.test/*",
       {"http://a.test/", "http://a.test:8080/x", "http://a.test./x"},
       {"https://a.test/", "http://b.a.test/", "http://xa.test/"}},
      {"https://*.a.test/*",
       P::kParseSuccess,
       "https://*.a.test/*",
       {"https://a.test/", "https://b.a.test/x", "https://c.b.a.test/"},
       {"https://xa.test/", "https://b.xa.test/", "http://b.a.test/"}},
      {"*://*/*",
       P::kParseSuccess,
       "*://*/*",
       {"http://a.test/", "https://127.0.0.1/x"},
       {"file:///x", "ws://a.test/"}},
      {"http://*.0.0.1/*", P::kParseSuccess, "http://*.0.0.1/*", {}, {"http://127.0.0.1/"}},
      {"http:// a . test /*", P::kParseSuccess, "http://a.test/*", {"http://a.test/b"}, {}},
      // Ports.
      {"http://a.test:8080/*",
       P::kParseSuccess,
       "http://a.test:8080/*",
       {"http://a.test:8080/x"},
       {"http://a.test/x", "http://a.test:8081/x"}},
      {"https://a.test:443/*", P::kParseSuccess, "https://a.test:443/*", {"https://a.test/x"}, {}},
      {"http://a.test:*/*", P::kParseSuccess, "http://a.test/*", {"http://a.test:1/"}, {}},
      // Paths.
      {"http://a.test/dir/*",
       P::kParseSuccess,
       "http://a.test/dir/*",
       {"http://a.test/dir", "http://a.test/dir/", "http://a.test/dir/x?q=1"},
       {"http://a.test/dirx", "http://a.test/"}},
      {"http://a.test/a?b",
       P::kParseSuccess,
       "http://a.test/a?b",
       {"http://a.test/a?b"},
       {"http://a.test/a", "http://a.test/ab", "http://a.test/aXb"}},
      {"http://a.test/*.png",
       P::kParseSuccess,
       "http://a.test/*.png",
       {"http://a.test/x/y.png"},
       {"http://a.test/x.jpg"}},
      // The host-less scheme and other schemes.
      {"file:///home/*",
       P::kParseSuccess,
       "file:///home/*",
       {"file:///home/a/b"},
       {"file:///etc/x"}},
      {"file://ignored/x", P::kParseSuccess, "file:///x", {"file:///x"}, {}},
      {"data:*", P::kParseSuccess, "data:*", {"data:text/plain,hi"}, {"http://a.test/"}},
      // The nested scheme's inner URL is matched.
      {"https://a.test/tmp/*",
       P::kParseSuccess,
       "https://a.test/tmp/*",
       {"filesystem:https://a.test/tmp/f.txt"},
       {"filesystem:https://b.test/tmp/f.txt"}},
  };
  for (const PatternCase& c : cases) {
    // The rows share the checks below, so the trace tells which pattern a failure belongs to.
    SCOPED_TRACE("pattern: " + c.text);
    UrlPattern pattern(UrlPattern::kAllSchemes);
    EXPECT_EQ(pattern.ParseText(c.text), c.result);
    // An error row ends here: it has no canonical text or URLs to compare.
    if (c.result != P::kParseSuccess) continue;
    EXPECT_EQ(pattern.CanonicalText(), c.canonical);
    for (const std::string& url : c.matches) EXPECT_TRUE(pattern.MatchUrl(ParsedUrl(url))) << url;
    for (const std::string& url : c.misses) EXPECT_FALSE(pattern.MatchUrl(ParsedUrl(url))) << url;
    // The canonical text parses back to the same pattern.
    UrlPattern again(UrlPattern::kAllSchemes);
    EXPECT_EQ(again.ParseText(pattern.CanonicalText()), P::kParseSuccess);
    EXPECT_EQ(again, pattern);
  }
}

TEST(UrlPatternTest, TheSchemeMaskLimitsPatternsAndUrls) {
  UrlPattern none;
  EXPECT_EQ(none.path(), "/");
  EXPECT_EQ(none.ParseText("http://a.test/*"), UrlPattern::kInvalidScheme);

  UrlPattern web(1 | 2);  // http and https
  EXPECT_EQ(web.ParseText("file:///x"), UrlPattern::kInvalidScheme);
  // The all-URLs text names no scheme, so the mask does not refuse it in ParseText. The mask still
  // counts in MatchUrl, where https passes and file does not.
  EXPECT_EQ(web.ParseText("<all_urls>"), UrlPattern::kParseSuccess);
  EXPECT_TRUE(web.MatchUrl(ParsedUrl("https://a.test/")));
  EXPECT_FALSE(web.MatchUrl(ParsedUrl("file:///x")));

  // A set keeps one of each canonical text, in order.
  UrlPatternSet set;
  // Three texts go in and two stay: a.test with port * prints without the port, so it equals the
  // a.test pattern already in the set. The b.test pattern is inserted first to show that the order
  // comes from the text and not from the inserts.
  for (const char* text : {"http://b.test/*", "http://a.test/*", "http://a.test:*/*"}) {
    UrlPattern pattern(UrlPattern::kAllSchemes);
    ASSERT_EQ(pattern.ParseText(text), UrlPattern::kParseSuccess);
    set.insert(pattern);
  }
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set.begin()->CanonicalText(), "http://a.test/*");
}

}  // namespace
}  // namespace app
