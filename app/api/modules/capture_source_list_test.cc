#include "app/api/modules/capture_source_list.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/tasks/loop_thread.h"
#include "base/tasks/task_loop.h"
#include "win/desktop/monitors.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/test/plain_window_procedure.h"
#include "win/desktop/window.h"
#include "win/desktop/window_surface.h"

namespace app {
namespace {

using win::PlainProcedure;

class RecordingObserver final : public CaptureSourceListObserver {
 public:
  void SourceAdded(int32_t index) override { Add("added " + std::to_string(index)); }
  void SourceRemoved(int32_t index) override { Add("removed " + std::to_string(index)); }
  void SourceMoved(int32_t from, int32_t to) override {
    Add("moved " + std::to_string(from) + " " + std::to_string(to));
  }
  void SourceRenamed(int32_t index) override { Add("renamed " + std::to_string(index)); }
  void ThumbnailChanged(int32_t index) override { Add("thumbnail " + std::to_string(index)); }
  bool RefreshDone() override {
    Add("done");
    ++refreshes;
    if (run != nullptr && refreshes >= wanted) run->Quit();
    return refreshes < wanted;
  }
  void Add(std::string event) { events.push_back(std::move(event)); }

  std::vector<std::string> events;
  int refreshes = 0;
  int wanted = 1;
  base::LoopRun* run = nullptr;
};

DesktopSourceDescription Window(int64_t id, const std::u16string& name) {
  DesktopSourceDescription description;
  description.id.kind = kDesktopSourceWindow;
  description.id.id = id;
  description.name = name;
  return description;
}

class CaptureSourceListTest : public testing::Test {
 protected:
  void TearDown() override {
    for (win::HWND window : windows_) win::DestroyWindow(window);
    win::SetDesktopMonitors(win::DefaultMonitors());
    capture_thread_.Shutdown();
  }
  void SetUp() override { ASSERT_TRUE(capture_thread_.Launch()); }

  win::HWND MakeWindow(const std::u16string& title, int x) {
    static const win::ATOM atom = [] {
      win::WNDCLASSEXW window_class = {};
      window_class.cbSize = sizeof(window_class);
      window_class.lpfnWndProc = &PlainProcedure;
      window_class.lpszClassName = u"CaptureSourceListTest";
      return win::RegisterClassExW(&window_class);
    }();
    win::HWND window =
        win::CreateWindowExW(0, win::MakeIntAtom(atom), title.c_str(), win::kWsVisible, x, 10, 200,
                             100, nullptr, nullptr, nullptr, nullptr);
    windows_.push_back(window);
    return window;
  }
  // Runs refreshes until the observer has seen `count` of them.
  void RunRefreshes(CaptureSourceList* list, RecordingObserver* observer, int count) {
    base::LoopRun run;
    observer->run = &run;
    observer->wanted = count;
    list->SetUpdatePeriod(base::Duration::FromMicroseconds(0));
    list->StartUpdating(observer);
    run.Run();
    observer->run = nullptr;
  }
  static std::vector<std::u16string> Names(const CaptureSourceList& list) {
    std::vector<std::u16string> names;
    for (const CaptureSource& source : list.GetSources()) names.push_back(source.name);
    return names;
  }

  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  base::LoopThread capture_thread_{"capture thread"};
  std::vector<win::HWND> windows_;
};

TEST_F(CaptureSourceListTest, ScreensAreNamedByTheirNumber) {
  std::vector<win::MonitorDescription> two = win::DefaultMonitors();
  win::MonitorDescription second = two[0];
  second.bounds = {1920, 0, 3200, 1024};
  second.work_area = second.bounds;
  two.push_back(second);
  for (const auto& [monitors, names] :
       {std::pair{win::DefaultMonitors(), std::vector<std::u16string>{u"Entire screen"}},
        std::pair{two, std::vector<std::u16string>{u"Screen 1", u"Screen 2"}}}) {
    ASSERT_TRUE(win::SetDesktopMonitors(monitors));
    CaptureSourceList list(MakeHeadlessScreenCapturer(), nullptr, capture_thread_.Runner());
    RecordingObserver observer;
    RunRefreshes(&list, &observer, 1);
    EXPECT_EQ(Names(list), names);
    EXPECT_EQ(std::u16string(u"Entire screen").size(), 13u);
    for (const CaptureSource& source : list.GetSources()) {
      ASSERT_FALSE(source.thumbnail.IsNull());
      EXPECT_LE(source.thumbnail.width(), 100);
      EXPECT_LE(source.thumbnail.height(), 100);
      EXPECT_EQ(source.thumbnail.GetRow32(0)[0] >> 24, 0xFFu);  // opaque
    }
  }
}

// Windows are listed by title without the excluded one; later refreshes keep every source and
// post no thumbnail for an unchanged frame.
TEST_F(CaptureSourceListTest, RefreshesKeepTheSourcesAndSkipUnchangedFrames) {
  win::HWND alpha = MakeWindow(u"Alpha source", 10);
  MakeWindow(u"Beta source", 300);
  CaptureSourceList list(nullptr, MakeHeadlessWindowCapturer(), capture_thread_.Runner());
  list.SetExcludedWindowId(static_cast<int64_t>(reinterpret_cast<intptr_t>(alpha)));
  RecordingObserver observer;
  RunRefreshes(&list, &observer, 3);
  std::vector<std::u16string> names = Names(list);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"Alpha source"), 0);
  ASSERT_EQ(std::count(names.begin(), names.end(), u"Beta source"), 1);
  // The first refresh adds and draws every source; the later ones change nothing.
  const size_t count = names.size();
  std::vector<std::string> expected;
  for (size_t i = 0; i < count; ++i) expected.push_back("added " + std::to_string(i));
  for (size_t i = 0; i < count; ++i) expected.push_back("thumbnail " + std::to_string(i));
  expected.insert(expected.end(), {"done", "done", "done"});
  EXPECT_EQ(observer.events, expected);
  for (const CaptureSource& source : list.GetSources()) EXPECT_FALSE(source.thumbnail.IsNull());
}

TEST_F(CaptureSourceListTest, ReorderingMovesSourcesWithTheirThumbnails) {
  CaptureSourceList list(nullptr, nullptr, capture_thread_.Runner());
  RecordingObserver observer;
  list.StartUpdating(&observer);
  list.UpdateSourcesList({Window(1, u"a"), Window(2, u"b"), Window(3, u"c")});
  gfx2d::Bitmap mark;
  ASSERT_TRUE(mark.Allocate(gfx2d::ImageInfo::MakeN32Premul(2, 2)));
  list.UpdateSourceThumbnail(0, mark);
  list.UpdateSourceThumbnail(7, mark);  // no such source: ignored
  observer.events.clear();

  list.UpdateSourcesList({Window(3, u"c"), Window(1, u"A"), Window(4, u"d")});
  EXPECT_EQ(observer.events,
            (std::vector<std::string>{"removed 1", "added 2", "moved 1 0", "renamed 1"}));
  std::vector<CaptureSource> sources = list.GetSources();
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(sources[0].id.id, 3);
  EXPECT_EQ(sources[1].id.id, 1);
  EXPECT_EQ(sources[2].id.id, 4);
  EXPECT_FALSE(sources[1].thumbnail.IsNull());  // moved with its source
  EXPECT_TRUE(sources[0].thumbnail.IsNull());
}

TEST(CaptureSourceThumbnailTest, FitsTheBoxKeepingTheAspect) {
  CapturedFrame frame;
  frame.width = 400;
  frame.height = 100;
  frame.stride = 1600;
  frame.pixels.assign(1600 * 100, 0x40);
  gfx2d::Bitmap thumbnail = CreateSourceThumbnail(frame, 100, 100);
  ASSERT_FALSE(thumbnail.IsNull());
  EXPECT_EQ(thumbnail.width(), 100);
  EXPECT_EQ(thumbnail.height(), 25);
  EXPECT_EQ(thumbnail.GetRow32(10)[50], 0xFF404040u);
  EXPECT_TRUE(CreateSourceThumbnail(frame, -5, 100).IsNull());
}

}  // namespace
}  // namespace app
