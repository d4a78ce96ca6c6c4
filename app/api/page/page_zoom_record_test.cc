#include "app/api/page/page_zoom_record.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace app {
namespace {

using runtime_base::ParsedUrl;
using runtime_base::ZoomService;

class FakeView final : public ZoomedView {
 public:
  FakeView(ZoomService* service, int32_t view_id, std::string url)
      : service_(service), view_id_(view_id), url_(url) {}
  bool IsPageLive() override { return live; }
  int32_t GetZoomProcessId() override { return 4; }
  int32_t GetZoomViewId() override { return view_id_; }
  ParsedUrl GetCommittedUrl() override { return url_; }
  ZoomService* GetZoomService() override { return service_; }
  void Navigate(const std::string& url) { url_ = ParsedUrl(url); }

  bool live = true;

 private:
  ZoomService* service_;
  int32_t view_id_;
  ParsedUrl url_;
};

struct Report {
  ZoomedView* view;
  double level;
  bool temporary;
};

class RecordingObserver final : public PageScaleObserver {
 public:
  void OnScaleChanged(ZoomedView* view, double level, bool temporary) override {
    reports.push_back({view, level, temporary});
    if (during) during();
  }
  std::vector<Report> reports;
  std::function<void()> during;
};

FinishedNavigation NewDocument(const std::string& url) {
  FinishedNavigation navigation;
  navigation.url = ParsedUrl(url);
  navigation.committed = true;
  navigation.main_frame = true;
  return navigation;
}

TEST(PageZoomRecordTest, SetLevelFollowsTheMode) {
  enum class Start { kPerSite, kPerSiteWithViewLevel, kPerView, kHeld, kFixed, kNotLive };
  struct Case {
    const char* name;
    Start start;
    double level;
    size_t reports;   // what SetLevel reported
    bool temporary;   // of the report
    bool host_level;  // the host got the level
    bool view_level;  // the view's temporary level is the new level
  };
  const Case cases[] = {
      {"per-site writes the host", Start::kPerSite, 2, 1, false, true, false},
      {"the level already shown notifies nobody", Start::kPerSite, 0, 0, false, false, false},
      {"a view level takes over the host's", Start::kPerSiteWithViewLevel, 2, 1, true, false, true},
      {"per-view writes the view", Start::kPerView, 2, 1, true, false, true},
      {"held writes no map", Start::kHeld, 2, 1, true, false, false},
      {"fixed refuses", Start::kFixed, 2, 0, false, false, false},
      {"a page that is not live is left alone", Start::kNotLive, 2, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoomService service;
    FakeView view(&service, 9, "https://a.test/page");
    PageZoomRecord zoom(&view);
    RecordingObserver observer;
    switch (c.start) {
      case Start::kPerSite:
        break;
      case Start::kPerSiteWithViewLevel:
        zoom.SetViewLevel(1);
        break;
      case Start::kPerView:
        zoom.set_mode(PageZoomMode::kPerView);
        break;
      case Start::kHeld:
        zoom.EnterHeldMode();
        break;
      case Start::kFixed:
        zoom.set_mode(PageZoomMode::kFixed);
        break;
      case Start::kNotLive:
        view.live = false;
        break;
    }
    const bool had_view_level = zoom.HasViewLevel();
    zoom.AddObserver(&observer);
    zoom.SetLevel(c.level);
    ASSERT_EQ(observer.reports.size(), c.reports);
    if (c.reports != 0) {
      EXPECT_EQ(observer.reports[0].view, &view);
      EXPECT_EQ(observer.reports[0].level, c.level);
      EXPECT_EQ(observer.reports[0].temporary, c.temporary);
      EXPECT_DOUBLE_EQ(zoom.CurrentLevel(), c.level);
    }
    EXPECT_EQ(service.HasHostLevel("a.test"), c.host_level);
    EXPECT_EQ(zoom.HasViewLevel(), c.view_level || had_view_level);
    if (c.view_level) {
      EXPECT_EQ(service.GetViewLevel(4, 9, view.GetCommittedUrl()), c.level);
    }
  }
}

TEST(PageZoomRecordTest, HeldModeShowsTheDefaultAndKeepsTheLevelUntilANewDocument) {
  ZoomService service;
  service.SetHostLevel("a.test", 3);
  FakeView view(&service, 9, "https://a.test/");
  PageZoomRecord zoom(&view);
  zoom.EnterHeldMode();
  EXPECT_EQ(zoom.mode(), PageZoomMode::kHeld);
  EXPECT_EQ(zoom.CurrentLevel(), 3);
  EXPECT_EQ(service.GetViewLevel(4, 9, view.GetCommittedUrl()), 0);  // the view itself

  RecordingObserver observer;
  zoom.AddObserver(&observer);
  view.Navigate("https://b.test/");
  service.SetHostLevel("b.test", -1);
  zoom.OnNavigationFinished(NewDocument("https://b.test/"));
  EXPECT_EQ(zoom.mode(), PageZoomMode::kPerSite);
  EXPECT_FALSE(zoom.HasViewLevel());
  ASSERT_EQ(observer.reports.size(), 1u);
  EXPECT_EQ(observer.reports[0].level, -1);
  EXPECT_FALSE(observer.reports[0].temporary);
  EXPECT_EQ(zoom.CurrentLevel(), -1);
}

TEST(PageZoomRecordTest, AFixedLevelStaysShownWhenTheRecordHoldsIt) {
  ZoomService service;
  service.SetHostLevel("a.test", 2);
  FakeView view(&service, 9, "https://a.test/");
  PageZoomRecord zoom(&view);
  zoom.set_mode(PageZoomMode::kFixed);
  RecordingObserver observer;
  zoom.AddObserver(&observer);
  zoom.EnterHeldMode();
  ASSERT_EQ(observer.reports.size(), 1u);
  EXPECT_EQ(observer.reports[0].level, 2);
  EXPECT_EQ(zoom.CurrentLevel(), 2);
}

TEST(PageZoomRecordTest, NavigationsThatAreNotNewMainDocumentsChangeNothing) {
  ZoomService service;
  FakeView view(&service, 9, "https://a.test/");
  PageZoomRecord zoom(&view);
  zoom.set_mode(PageZoomMode::kPerView);
  zoom.SetLevel(2);
  FinishedNavigation uncommitted = NewDocument("https://b.test/");
  uncommitted.committed = false;
  FinishedNavigation subframe = NewDocument("https://b.test/");
  subframe.main_frame = false;
  FinishedNavigation same_document = NewDocument("https://a.test/#part");
  same_document.same_document = true;
  for (const FinishedNavigation& navigation : {uncommitted, subframe, same_document}) {
    zoom.OnNavigationFinished(navigation);
    EXPECT_EQ(zoom.mode(), PageZoomMode::kPerView);
    EXPECT_EQ(zoom.CurrentLevel(), 2);
  }
}

TEST(PageZoomRecordTest, TheBuiltInDefaultFactorKeepsTheViewLevelAcrossNavigations) {
  ZoomService service;
  FakeView view(&service, 9, "https://a.test/");
  PageZoomRecord zoom(&view);
  zoom.SetViewLevel(1.5);
  view.Navigate("https://b.test/");
  zoom.OnNavigationFinished(NewDocument("https://b.test/"));
  EXPECT_TRUE(zoom.HasViewLevel());
  EXPECT_EQ(zoom.CurrentLevel(), 1.5);
}

TEST(PageZoomRecordTest, AFollowerTakesTheFollowedViewLevelAfterEachNavigation) {
  ZoomService service;
  FakeView embedder_view(&service, 1, "https://a.test/");
  FakeView inner_view(&service, 2, "https://inner.test/");
  PageZoomRecord embedder(&embedder_view);
  PageZoomRecord inner(&inner_view);
  inner.set_followed(&embedder);
  inner.set_default_factor(runtime_base::ZoomFactorFromLevel(1));

  // Without a level of the followed view's own, the follower's factor decides.
  inner.OnNavigationFinished(NewDocument("https://inner.test/"));
  EXPECT_NEAR(inner.CurrentLevel(), 1, 1e-9);

  embedder.SetViewLevel(-2);
  for (const char* url : {"https://inner.test/next", "https://other.test/"}) {
    SCOPED_TRACE(url);
    inner_view.Navigate(url);
    inner.OnNavigationFinished(NewDocument(url));
    EXPECT_TRUE(inner.HasViewLevel());
    EXPECT_EQ(inner.CurrentLevel(), -2);
  }
}

TEST(PageZoomRecordTest, ObserversAddedDuringANotificationAreSkippedAndDetachForgetsAll) {
  ZoomService service;
  FakeView view(&service, 9, "https://a.test/");
  PageZoomRecord zoom(&view);
  RecordingObserver first, late, removed;
  first.during = [&] {
    zoom.AddObserver(&late);
    zoom.RemoveObserver(&removed);
  };
  zoom.AddObserver(&first);
  zoom.AddObserver(&removed);
  zoom.SetLevel(1);
  EXPECT_EQ(first.reports.size(), 1u);
  EXPECT_TRUE(late.reports.empty());
  EXPECT_TRUE(removed.reports.empty());
  first.during = nullptr;
  zoom.SetLevel(2);
  EXPECT_EQ(late.reports.size(), 1u);

  PageZoomRecord other(&view);
  zoom.set_followed(&other);
  zoom.Detach();
  EXPECT_EQ(zoom.followed(), nullptr);
  zoom.SetLevel(3);
  EXPECT_EQ(first.reports.size(), 2u);
  EXPECT_EQ(late.reports.size(), 1u);
}

TEST(ZoomServiceTest, LevelsConversionsAndSubscriptions) {
  ZoomService service;
  EXPECT_NEAR(runtime_base::ZoomFactorFromLevel(1), 1.2, 1e-12);
  EXPECT_NEAR(runtime_base::ZoomLevelFromFactor(1.44), 2, 1e-12);
  EXPECT_EQ(runtime_base::ZoomLevelFromFactor(0), 0);
  EXPECT_TRUE(runtime_base::ZoomLevelsEqual(1, 1.0005));
  EXPECT_FALSE(runtime_base::ZoomLevelsEqual(1, 1.01));

  std::vector<runtime_base::ZoomChange> seen;
  std::unique_ptr<ZoomService::Subscription> second;
  auto first = service.AddChangeCallback([&](const runtime_base::ZoomChange& change) {
    seen.push_back(change);
    second.reset();  // dropped from inside a notification: not called from then on
  });
  second = service.AddChangeCallback([&](const runtime_base::ZoomChange&) { ADD_FAILURE(); });
  service.SetHostLevel("a.test", 2);
  EXPECT_EQ(service.subscription_count(), 1u);
  EXPECT_EQ(service.GetSiteLevel(ParsedUrl("http://a.test:8080/x")), 2);
  // Back to the default: the host's entry goes.
  service.SetHostLevel("a.test", 0);
  EXPECT_FALSE(service.HasHostLevel("a.test"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].mode, runtime_base::ZoomChange::kHost);
  EXPECT_EQ(seen[1].host, "a.test");
  first.reset();
  EXPECT_EQ(service.subscription_count(), 0u);
  // A URL without a host is kept under its scheme.
  service.SetHostLevel(ZoomService::SiteKey(ParsedUrl("file:///tmp/a.html")), 1);
  EXPECT_EQ(service.GetSiteLevel(ParsedUrl("file:///etc/b.html")), 1);

  // Clearing a view's temporary level is announced (the view shows its site's level again), once.
  seen.clear();
  auto third = service.AddChangeCallback(
      [&](const runtime_base::ZoomChange& change) { seen.push_back(change); });
  service.SetTemporaryLevel(4, 7, 3);
  service.ClearTemporaryLevel(4, 7);
  service.ClearTemporaryLevel(4, 7);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].mode, runtime_base::ZoomChange::kTemporaryCleared);
  EXPECT_EQ(seen[1].process_id, 4);
  EXPECT_EQ(seen[1].view_id, 7);
  EXPECT_EQ(seen[1].level, 3);
}

}  // namespace
}  // namespace app
