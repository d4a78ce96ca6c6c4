#include "app/api/page/session_zoom.h"

#include <gtest/gtest.h>

#include <string>

#include "app/test/host_threads_fixture.h"
#include "base/files/file_operations.h"
#include "base/files/path_keys.h"

namespace app {
namespace {

class SessionZoomTest : public HostThreadsTest {
 protected:
  void SetUp() override {
    HostThreadsTest::SetUp();
    ASSERT_TRUE(base::MakeTempDirectory(u"kiln-zoom", &root_));
    ASSERT_TRUE(base::OverridePathForKey(11000, root_, true, false));
  }
  void TearDown() override {
    base::ClearPathKeyOverridesForTesting();
    base::DeletePath(root_, true);
  }
  // Lets the preference file's writes on the service thread finish.
  void WaitForWrites() {
    RunOnThread(runtime_base::kHostThreadService, [] {});
  }

  base::FilePath root_;
};

// A host's level lives in the partition's preference file: a session made again over the same
// folder (the application started again) shows it, another partition and an in-memory one do
// not, and a host set back to the default loses its entry.
TEST_F(SessionZoomTest, HostLevelsAreKeptAcrossRestartsPerPartition) {
  const base::Value none;
  {
    BrowsingContextUse<SessionContext> session = GetOrCreateSessionContext("zoomed", false, none);
    runtime_base::ZoomService* zoom = GetSessionZoomService(session.get());
    EXPECT_EQ(GetSessionZoomService(session.get()), zoom) << "made once";
    zoom->SetHostLevel("a.test", 2.0);
    zoom->SetHostLevel("b.test", -1.5);
    zoom->SetHostLevel("b.test", zoom->default_level());
  }
  WaitForWrites();
  {
    BrowsingContextUse<SessionContext> again = GetOrCreateSessionContext("zoomed", false, none);
    runtime_base::ZoomService* zoom = GetSessionZoomService(again.get());
    EXPECT_DOUBLE_EQ(zoom->GetHostLevel("a.test"), 2.0);
    EXPECT_FALSE(zoom->HasHostLevel("b.test"));
    BrowsingContextUse<SessionContext> other = GetOrCreateSessionContext("other", false, none);
    EXPECT_FALSE(GetSessionZoomService(other.get())->HasHostLevel("a.test"));
    BrowsingContextUse<SessionContext> memory = GetOrCreateSessionContext("zoomed", true, none);
    EXPECT_FALSE(GetSessionZoomService(memory.get())->HasHostLevel("a.test"));
  }
  WaitForWrites();
}

// A view whose page is always live, with fixed ids and URL.
class FixedView final : public ZoomedView {
 public:
  bool IsPageLive() override { return true; }
  int32_t GetZoomProcessId() override { return 4; }
  int32_t GetZoomViewId() override { return 9; }
  runtime_base::ParsedUrl GetCommittedUrl() override {
    return runtime_base::ParsedUrl("http://a.test/");
  }
  runtime_base::ZoomService* GetZoomService() override { return &zoom; }

  runtime_base::ZoomService zoom;
};

// A page's zoom requests are answered with the level in force: the requested one, or in the held
// mode the record's own level, which a request does not move.
TEST(ZoomRequestTest, RepliesCarryTheLevelInForce) {
  struct Case {
    const char* name;
    bool held;
    double host_level;
    bool setting;
    double requested;
    double answer;
  };
  const Case kCases[] = {
      {"asking shows the host's level", false, 1.5, false, 0, 1.5},
      {"setting shows the requested level", false, 1.5, true, 3.0, 3.0},
      {"held: asking shows the held level", true, 1.5, false, 0, 1.5},
      {"held: setting keeps the held level", true, 1.5, true, -2.0, 1.5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FixedView view;
    view.zoom.SetHostLevel("a.test", c.host_level);
    PageZoomRecord record(&view);
    if (c.held) record.EnterHeldMode();
    const double answer = AnswerZoomRequest(&record, c.setting ? &c.requested : nullptr);
    EXPECT_DOUBLE_EQ(answer, c.answer);
    // Setting keeps the level as the view's own (the held mode keeps one already).
    if (!c.held) {
      EXPECT_EQ(view.zoom.HasTemporaryLevel(4, 9), c.setting);
    }
    EXPECT_DOUBLE_EQ(view.zoom.GetHostLevel("a.test"), c.host_level) << "the host keeps its level";
  }
}

}  // namespace
}  // namespace app
