#include "runtime_base/page/page_navigator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runtime_base {
namespace {

class RecordingLoader final : public PageNavigator::Loader {
 public:
  void StartLoad(const NavigationEntry& entry) override {
    calls.push_back("load " + entry.url.path());
  }
  void StopLoad() override { calls.push_back("stop"); }
  std::vector<std::string> calls;
};

ParsedUrl At(const std::string& path) { return ParsedUrl("http://a.test" + path); }

std::vector<std::string> Paths(const PageNavigator& navigator) {
  std::vector<std::string> paths;
  for (int i = 0; i < navigator.entry_count(); ++i) {
    paths.push_back(navigator.GetEntryAtIndex(i)->url.path());
  }
  return paths;
}

TEST(PageNavigatorTest, CommitsBuildTheHistoryAndHistoryNavigationsMoveThroughIt) {
  RecordingLoader loader;
  PageNavigator navigator(&loader);
  EXPECT_FALSE(navigator.Reload()) << "nothing to reload before the first commit";
  EXPECT_FALSE(navigator.GoBack());
  EXPECT_FALSE(navigator.LoadUrl(ParsedUrl("not a url"), {}));
  for (const char* path : {"/1", "/2", "/3"}) {
    ASSERT_TRUE(navigator.LoadUrl(At(path), {}));
    navigator.DidCommit(At(path));
  }
  EXPECT_EQ(Paths(navigator), (std::vector<std::string>{"/1", "/2", "/3"}));
  EXPECT_FALSE(navigator.CanGoToOffset(0));
  EXPECT_FALSE(navigator.CanGoToOffset(1));
  EXPECT_TRUE(navigator.CanGoToOffset(-2));
  EXPECT_FALSE(navigator.CanGoToOffset(-3));
  EXPECT_FALSE(navigator.CanGoToOffset(-2147483647 - 1)) << "no overflow for extreme offsets";

  ASSERT_TRUE(navigator.GoToOffset(-2));
  EXPECT_EQ(navigator.current_index(), 2) << "the index moves on commit, not on start";
  navigator.DidCommit(At("/1"));
  EXPECT_EQ(navigator.current_index(), 0);
  EXPECT_TRUE(navigator.CanGoForward());

  // A new URL from the middle of the history drops what was ahead; a redirect's end is kept.
  ASSERT_TRUE(navigator.LoadUrl(At("/4"), {}));
  navigator.DidCommit(At("/4b"));
  EXPECT_EQ(Paths(navigator), (std::vector<std::string>{"/1", "/4b"}));
  EXPECT_FALSE(navigator.CanGoForward());

  // A reload commits in place and keeps the title.
  navigator.SetTitle(u"Four");
  ASSERT_TRUE(navigator.Reload());
  navigator.DidCommit(At("/4b"));
  EXPECT_EQ(navigator.entry_count(), 2);
  EXPECT_EQ(navigator.GetCurrentEntry()->title, u"Four");
  EXPECT_EQ(loader.calls, (std::vector<std::string>{"load /1", "load /2", "load /3", "load /1",
                                                    "load /4", "load /4b"}));
}

TEST(PageNavigatorTest, FailuresStopsAndReplacedNavigationsLeaveTheHistoryAlone) {
  RecordingLoader loader;
  PageNavigator navigator(&loader);
  navigator.LoadUrl(At("/1"), {});
  navigator.DidCommit(At("/1"));

  navigator.LoadUrl(At("/2"), {});
  navigator.DidFail();
  EXPECT_FALSE(navigator.has_pending());
  EXPECT_EQ(navigator.entry_count(), 1);

  navigator.LoadUrl(At("/3"), {});
  navigator.LoadUrl(At("/4"), {});  // replaces the pending one: the loader stops first
  ASSERT_NE(navigator.GetPendingEntry(), nullptr);
  EXPECT_EQ(navigator.GetPendingEntry()->url.path(), "/4");
  navigator.Stop();
  navigator.Stop();               // nothing pending: no second stop
  navigator.DidCommit(At("/4"));  // too late: nothing is pending
  EXPECT_EQ(Paths(navigator), std::vector<std::string>{"/1"});
  EXPECT_EQ(loader.calls,
            (std::vector<std::string>{"load /1", "load /2", "load /3", "stop", "load /4", "stop"}));
}

TEST(PageNavigatorTest, APageOwnCommitJoinsTheHistoryWithoutALoad) {
  RecordingLoader loader;
  PageNavigator navigator(&loader);
  for (const char* path : {"/1", "/2", "/3"}) {
    ASSERT_TRUE(navigator.LoadUrl(At(path), {}));
    navigator.DidCommit(At(path));
  }
  ASSERT_TRUE(navigator.GoToOffset(-2));
  navigator.DidCommit(At("/1"));
  loader.calls.clear();

  // From the middle of the history, as a new URL loaded by the main side would.
  navigator.DidCommitInPage(At("/link"));
  EXPECT_TRUE(loader.calls.empty()) << "the page loaded the document itself";
  EXPECT_EQ(Paths(navigator), (std::vector<std::string>{"/1", "/link"}));
  EXPECT_EQ(navigator.current_index(), 1);
  EXPECT_TRUE(navigator.CanGoBack());
  EXPECT_FALSE(navigator.CanGoForward());
  ASSERT_TRUE(navigator.GoBack());
  EXPECT_EQ(loader.calls, (std::vector<std::string>{"load /1"}));

  // A move forward still pending when the page commits on its own: the entry it went to is
  // gone, so it commits as a new entry after the page's.
  navigator.DidCommit(At("/1"));
  ASSERT_TRUE(navigator.GoForward());
  navigator.DidCommitInPage(At("/other"));
  EXPECT_TRUE(navigator.has_pending());
  navigator.DidCommit(At("/link"));
  EXPECT_EQ(Paths(navigator), (std::vector<std::string>{"/1", "/other", "/link"}));
  EXPECT_EQ(navigator.current_index(), 2);
}

}  // namespace
}  // namespace runtime_base
