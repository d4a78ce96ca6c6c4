/*
 * Checks the site rules of a process group and the child ids it carries, both those passed in and
 * those reserved for a navigation.
 */
#include "runtime_base/page/site_process_group.h"

#include <gtest/gtest.h>

#include "runtime_base/process/child_process_host.h"

namespace runtime_base {
namespace {

TEST(SiteProcessGroupTest, TheSiteIsTheSchemeAndHost) {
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
    EXPECT_EQ(SiteProcessGroup::GetSiteForUrl(ParsedUrl(c.url)).text(), c.site);
  }
}

TEST(SiteProcessGroupTest, SameSiteIgnoresPortsAndPathsButNotSchemesOrHosts) {
  // No child id is passed here, as the same-site test compares sites only.
  base::RefPtr<SiteProcessGroup> site = SiteProcessGroup::ForUrl(ParsedUrl("http://a.test/one"));
  EXPECT_TRUE(site->IsSameSite(ParsedUrl("http://a.test:8080/two")));
  EXPECT_FALSE(site->IsSameSite(ParsedUrl("https://a.test/")));
  EXPECT_FALSE(site->IsSameSite(ParsedUrl("http://b.test/")));
  EXPECT_FALSE(site->IsSameSite(ParsedUrl("not a url")));
  base::RefPtr<SiteProcessGroup> none = SiteProcessGroup::ForUrl(ParsedUrl("not a url"));
  EXPECT_FALSE(none->IsSameSite(ParsedUrl("not a url"))) << "an empty site matches nothing";
}

// An instance for a navigation names a child no host has: not one made before it, nor the next
// one made after it, and a host made for it answers it.
TEST(SiteProcessGroupTest, ANavigationsInstanceNamesAChildOfItsOwn) {
  // Hosts made before and after the reservation show that it neither repeats an id already given
  // out nor leaves its own to the next host.
  ChildProcessHost before("page", nullptr);
  base::RefPtr<SiteProcessGroup> next =
      SiteProcessGroup::CreateForNavigation(nullptr, ParsedUrl("https://b.test:8/x"));
  ChildProcessHost after("page", nullptr);
  EXPECT_EQ(next->site_url().text(), "https://b.test/");
  EXPECT_NE(next->child_id(), before.child_id());
  EXPECT_NE(next->child_id(), after.child_id());
  // Zero means that no process is named, so a reserved id has to be above it.
  EXPECT_GT(next->child_id(), 0);
  // A host takes up the reserved id only when it is passed in, as here; the two hosts above got
  // ids of their own.
  ChildProcessHost host("page", nullptr, next->child_id());
  EXPECT_EQ(host.child_id(), next->child_id());
  // ForUrl keeps the id it is given.
  EXPECT_EQ(SiteProcessGroup::ForUrl(ParsedUrl("https://b.test/"), 12)->child_id(), 12);
}

}  // namespace
}  // namespace runtime_base
