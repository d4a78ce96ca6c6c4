/*
 * Table-driven checks of the rules that decide which requests, rectangles, screen records and
 * reports about a page are acceptable. Each test builds its own table of rows, loops over it and
 * calls one rule function per row, so no state passes between tests and their order is free. The
 * trace set in each pass labels a failure with its row, and because the checks are EXPECT rather
 * than ASSERT, the remaining rows still run. Seven tests compare a yes or no; the last compares
 * generated header text and a referrer written through a pointer.
 */
#include "runtime_base/page/page_messages.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "runtime_base/page/page_contents_requests.h"

namespace runtime_base {
namespace {

// Both sides of the limit are pinned by one unit: x = kMax - 800 with width 800 ends exactly at
// kMax and passes, while kMax - 799 ends at kMax + 1 and fails. An int32_t sum would overflow
// there, so the rule has to detect this without relying on the wrapped result. Negative origins
// are fine: kMin + kMax is -1, which is in range.
TEST(HostWindowRectRulesTest, ASizeBelowZeroOrAnEdgePastTheRangeIsRefused) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* name;
    // Filled by position as x, y, width, height.
    HostRect rect;
    bool acceptable;
  };
  const Case kCases[] = {
      {"empty at the origin", {0, 0, 0, 0}, true},
      {"a window", {40, -30, 800, 600}, true},
      {"far left and up", {kMin, kMin, kMax, kMax}, true},
      {"right edge at the last coordinate", {kMax - 800, 0, 800, 600}, true},
      {"right edge past it", {kMax - 799, 0, 800, 600}, false},
      {"bottom edge past it", {0, kMax, 10, 1}, false},
      {"negative width", {0, 0, -1, 600}, false},
      {"negative height", {0, 0, 800, kMin}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsAcceptableHostWindowRect(c.rect), c.acceptable);
  }
}

// The fetched flag is what lets the file URL through, since the same URL appears with both values
// and only the fetched one is taken. A data URL and about:blank need no fetch, but about:srcdoc
// without one is refused. The flag does not rescue text that fails to parse, nor an empty URL.
TEST(PageCommitRulesTest, OnlyADocumentThePageWasGivenOrMakesItselfIsTaken) {
  struct Case {
    const char* url;
    bool fetched_for_page;
    bool taken;
  };
  const Case kCases[] = {
      {"file:///app/b.html", true, true},
      {"file:///app/b.html", false, false},
      {"https://elsewhere.example/", false, false},
      {"kiln-internal://settings/", false, false},
      {"data:text/html,<p>made", false, true},
      {"about:blank", false, true},
      {"about:srcdoc", false, false},
      {"not a url", true, false},
      {"", true, false},
  };
  for (const Case& c : kCases) {
    // The file URL occurs twice in the table, so the URL alone would not tell which row failed.
    SCOPED_TRACE(testing::Message() << c.url << (c.fetched_for_page ? " (fetched)" : ""));
    EXPECT_EQ(MayPageCommitUrl(ParsedUrl(c.url), c.fetched_for_page), c.taken);
  }
}

TEST(NewWindowRulesTest, AKnownNewPageDispositionAURLToLoadAndANameWithinItsLimit) {
  // The 16-character prefix is added to a full limit's worth of x, so the URL stays too long
  // whatever value the constant takes.
  const std::string long_url = "https://a.test/?" + std::string(kMaxNewWindowUrl, 'x');
  // One character over the limit; the table drops the first with substr(1) to get a name exactly
  // at the limit.
  const std::u16string long_name(kMaxNewWindowName + 1, u'n');
  struct Case {
    const char* name;
    std::string url;
    std::u16string window_name;
    int32_t disposition;
    bool acceptable;
  };
  const Case kCases[] = {
      {"a link to a new page", "https://a.test/b", u"", kOpenInNewActivePage, true},
      {"a script's window, named", "file:///app/c.html", u"help", kOpenInNewWindow, true},
      {"behind and as a popup", "https://a.test/", u"", kOpenInNewBackgroundPage, true},
      {"popup", "https://a.test/", u"", kOpenInPopup, true},
      {"an empty page", "", u"", kOpenInNewWindow, true},
      {"the current page", "https://a.test/", u"", kOpenInCurrentPage, false},
      {"to a file", "https://a.test/", u"", kOpenToFile, false},
      {"an unknown disposition", "https://a.test/", u"", 99, false},
      {"a script URL", "javascript:alert(1)", u"", kOpenInNewWindow, false},
      {"a URL that does not parse", "http://", u"", kOpenInNewWindow, false},
      {"a URL past the limit", long_url, u"", kOpenInNewWindow, false},
      {"a name at the limit", "https://a.test/", long_name.substr(1), kOpenInNewWindow, true},
      {"a name past it", "https://a.test/", long_name, kOpenInNewWindow, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsAcceptableNewWindowRequest(c.url, c.window_name, c.disposition), c.acceptable);
  }
}

TEST(ScreenRecordRulesTest, AUsableScaleSizesWithinRangeAKnownDepthAndAQuarterTurn) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const HostRect screen{0, 0, 1920, 1080};
  const HostRect work{0, 0, 1920, 1040};
  struct Case {
    const char* name;
    double scale;
    HostRect screen;
    HostRect available;
    // Depth and angle are neighbours of the same type, so swapping them in a row still compiles.
    int32_t depth;
    int32_t angle;
    bool acceptable;
  };
  // Each refused row spoils one value of an otherwise plain screen. NaN needs its own row because
  // every ordered comparison with it is false, so a test written as "refuse if scale <= 0 or scale
  // > max" would let it through. The work area at kMax with width 1 ends one past the range,
  // showing that the second rectangle is checked as well as the first. Turns of 0, 90 and 270
  // pass, but 360 does not count as another 0.
  const Case kCases[] = {
      {"a plain screen", 1, screen, work, 24, 0, true},
      {"a second screen to the left, turned",
       2,
       {-960, 0, 640, 480},
       {-960, 0, 640, 440},
       30,
       270,
       true},
      {"the largest scale", kMaxScreenScale, screen, work, 24, 90, true},
      {"a scale of zero", 0, screen, work, 24, 0, false},
      {"a negative scale", -1, screen, work, 24, 0, false},
      {"a scale past the largest", kMaxScreenScale * 2, screen, work, 24, 0, false},
      {"no scale", std::numeric_limits<double>::quiet_NaN(), screen, work, 24, 0, false},
      {"an endless scale", std::numeric_limits<double>::infinity(), screen, work, 24, 0, false},
      {"a negative width", 1, {0, 0, -1, 1080}, work, 24, 0, false},
      {"a work area past the range", 1, screen, {kMax, 0, 1, 1}, 24, 0, false},
      {"no colour depth", 1, screen, work, 0, 0, false},
      {"a depth past 48 bits", 1, screen, work, 49, 0, false},
      {"a turn that is no quarter", 1, screen, work, 24, 45, false},
      {"a full turn", 1, screen, work, 24, 360, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsAcceptableScreenRecord(c.scale, c.screen, c.available, c.depth, c.angle),
              c.acceptable);
  }
}

TEST(PageDownloadRulesTest, AFetchableSchemeWithinTheLimitsAndABoundedName) {
  const std::string long_url = "https://a.test/?" + std::string(kMaxPageRequestUrl, 'x');
  struct Case {
    const char* name;
    // An owning string, because one row holds a URL built at run time.
    std::string url;
    std::u16string file_name;
    bool acceptable;
  };
  // The name with a NUL is built with an explicit length of 3; without it the constructor would
  // stop at the NUL and yield the acceptable name "a". The two names around the limit differ by a
  // single character.
  const Case kCases[] = {
      {"http, named", "http://127.0.0.1:8080/file", u"x.txt", true},
      {"https, unnamed", "https://a.test/report.pdf", u"", true},
      {"data", "data:text/plain,hello", u"hello.txt", true},
      // A blob's bytes are held by the page process, out of the main process's reach.
      {"blob", "blob:https://a.test/0b8c6c2e-1d7a-4a8e-9a3e-2f6d1c9e7b10", u"", false},
      {"a file of the machine", "file:///etc/passwd", u"", false},
      {"script", "javascript:alert(1)", u"", false},
      {"an internal page", "kiln-internal://settings/", u"", false},
      {"a URL that does not parse", "http://", u"", false},
      {"a URL past the limit", long_url, u"", false},
      {"a name at the limit", "https://a.test/f", std::u16string(kMaxDownloadName, u'n'), true},
      {"a name past it", "https://a.test/f", std::u16string(kMaxDownloadName + 1, u'n'), false},
      {"a name with a NUL", "https://a.test/f", std::u16string(u"a\0b", 3), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsAcceptablePageDownload(ParsedUrl(c.url), c.file_name), c.acceptable);
  }
}

// The two URLs are judged differently: the ping must be http or https, while the destination may
// be a data URL but not an empty one.
TEST(HyperlinkPingRulesTest, PingsGoToHttpOrHttpsOnly) {
  struct Case {
    const char* ping;
    const char* destination;
    bool acceptable;
  };
  const Case kCases[] = {
      {"http://127.0.0.1:8080/p", "http://127.0.0.1:8080/file", true},
      {"https://track.test/p", "data:text/html,x", true},
      {"ftp://track.test/p", "https://a.test/", false},
      {"data:text/plain,p", "https://a.test/", false},
      {"file:///tmp/p", "https://a.test/", false},
      {"javascript:void(0)", "https://a.test/", false},
      {"http://", "https://a.test/", false},
      {"https://track.test/p", "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.ping << " about " << c.destination);
    EXPECT_EQ(IsAcceptableHyperlinkPing(ParsedUrl(c.ping), ParsedUrl(c.destination)), c.acceptable);
  }
}

TEST(PolicyReportRulesTest, OnlyBoundedReportsToHttpOrHttpsAreTaken) {
  struct Case {
    std::string url;
    size_t body_size;
    bool acceptable;
  };
  // The body limit is inclusive: kMaxPolicyReportBody bytes pass and one more fails. The last row
  // has a small body, so its URL length alone causes the refusal.
  const Case kCases[] = {
      {"https://a.test/report", 100, true},
      {"http://a.test/report", kMaxPolicyReportBody, true},
      {"http://a.test/report", kMaxPolicyReportBody + 1, false},
      {"file:///etc/report", 10, false},
      {"data:text/plain,x", 10, false},
      {"not a url", 10, false},
      {"https://a.test/" + std::string(kMaxPageRequestUrl, 'x'), 10, false},
  };
  for (const Case& c : kCases) {
    // Cut to 40 characters so that the overlong URL does not flood the failure message.
    SCOPED_TRACE(testing::Message() << c.url.substr(0, 40) << " with " << c.body_size);
    // The body is just a repeated brace, which is not valid JSON, so the accepted rows also show
    // that only its size matters here.
    EXPECT_EQ(IsAcceptablePolicyReport(ParsedUrl(c.url), std::string(c.body_size, '{')),
              c.acceptable);
  }
}

TEST(HyperlinkPingRulesTest, ThePingsFieldsNameTheDocumentByHowFarThePingGoes) {
  struct Case {
    const char* name;
    const char* document;
    const char* ping;
    const char* fields;
    const char* referrer;
  };
  const Case kCases[] = {
      {"its own origin", "https://a.test/page", "https://a.test/p",
       "Content-Type: text/ping\r\nPing-From: https://a.test/page\r\nPing-To: https://b.test/", ""},
      {"another origin from http", "http://a.test/page", "http://t.test/p",
       "Content-Type: text/ping\r\nPing-From: http://a.test/page\r\nPing-To: https://b.test/",
       "http://a.test/page"},
      {"another origin from https", "https://a.test/page", "https://t.test/p",
       "Content-Type: text/ping\r\nPing-To: https://b.test/", ""},
      {"another port is another origin", "https://a.test/page", "https://a.test:8443/p",
       "Content-Type: text/ping\r\nPing-To: https://b.test/", ""},
      {"a fragment and a password are never sent", "http://ann:pw@a.test/page?q#part",
       "http://t.test/p",
       "Content-Type: text/ping\r\nPing-From: http://a.test/page?q\r\nPing-To: https://b.test/",
       "http://a.test/page?q"},
      {"a data document is named nowhere", "data:text/html,x", "https://t.test/p",
       "Content-Type: text/ping\r\nPing-To: https://b.test/", ""},
      {"nor is a file", "file:///app/index.html", "http://t.test/p",
       "Content-Type: text/ping\r\nPing-To: https://b.test/", ""},
      {"from no document", "", "https://t.test/p",
       "Content-Type: text/ping\r\nPing-To: https://b.test/", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Starts non-empty so that rows expecting no referrer prove the call clears the string rather
    // than leaving it untouched.
    std::string referrer = "left over";
    EXPECT_EQ(HyperlinkPingFields(ParsedUrl(c.document), ParsedUrl(c.ping),
                                  ParsedUrl("https://b.test/"), &referrer),
              c.fields);
    // Must follow the call above, which is what fills the string.
    EXPECT_EQ(referrer, c.referrer);
  }
}

}  // namespace
}  // namespace runtime_base
