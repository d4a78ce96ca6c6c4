#include "runtime_base/page/page_messages.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "runtime_base/page/page_contents_requests.h"

namespace runtime_base {
namespace {

TEST(HostWindowRectRulesTest, ASizeBelowZeroOrAnEdgePastTheRangeIsRefused) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* name;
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
    SCOPED_TRACE(testing::Message() << c.url << (c.fetched_for_page ? " (fetched)" : ""));
    EXPECT_EQ(MayPageCommitUrl(ParsedUrl(c.url), c.fetched_for_page), c.taken);
  }
}

TEST(NewWindowRulesTest, AKnownNewPageDispositionAURLToLoadAndANameWithinItsLimit) {
  const std::string long_url = "https://a.test/?" + std::string(kMaxNewWindowUrl, 'x');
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

}  // namespace
}  // namespace runtime_base
