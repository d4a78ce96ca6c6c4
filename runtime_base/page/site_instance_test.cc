/*
 * Checks how a URL is cut down to its site, and which URLs count as belonging to a given site.
 */
#include "runtime_base/page/site_instance.h"

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

TEST(SiteInstanceTest, TheSiteIsTheSchemeAndHost) {
  // The cases cover a dropped port, path, query and fragment, capitals folded to lower case, URLs
  // without a host, and an invalid URL.
  struct Case {
    const char* url;
    const char* site;
  } cases[] = {
      {"http://a.test:81/x?y#z", "http://a.test/"},
      {"HTTPS://A.Test/", "https://a.test/"},
      {"data:text/html,hi", "data:"},
      {"about:srcdoc", "about:"},
      {"not a url", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(SiteInstance::GetSiteForUrl(ParsedUrl(c.url)).text(), c.site);
  }
}

TEST(SiteInstanceTest, SameSiteIgnoresPortsAndPathsButNotSchemesOrHosts) {
  base::RefPtr<SiteInstance> site = SiteInstance::ForUrl(ParsedUrl("http://a.test/one"));
  EXPECT_TRUE(site->IsSameSite(ParsedUrl("http://a.test:8080/two")));
  EXPECT_FALSE(site->IsSameSite(ParsedUrl("https://a.test/")));
  EXPECT_FALSE(site->IsSameSite(ParsedUrl("http://b.test/")));
  EXPECT_FALSE(site->IsSameSite(ParsedUrl("not a url")));
  // Both sides have an empty site here, so this pins down that two empty sites do not match.
  base::RefPtr<SiteInstance> none = SiteInstance::ForUrl(ParsedUrl("not a url"));
  EXPECT_FALSE(none->IsSameSite(ParsedUrl("not a url"))) << "an empty site matches nothing";
}

}  // namespace
}  // namespace runtime_base
