#include "app/host/window_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/host/test/test_windows.h"

namespace app {
namespace {

using test::RecordingWindow;

class Recorder : public WindowListObserver {
 public:
  explicit Recorder(std::string* log) : log_(log) { WindowList::Observers().Add(this); }
  ~Recorder() override { WindowList::Observers().Remove(this); }

  void OnWindowAdded(WindowBase*) override { *log_ += "added "; }
  void OnWindowRemoved(WindowBase*) override {
    *log_ += "removed ";
    if (leave_on_removed) WindowList::Observers().Remove(this);
  }
  void OnWindowCloseCancelled(WindowBase*) override { *log_ += "cancelled "; }
  void OnAllWindowsClosed() override { *log_ += "all-closed "; }

  bool leave_on_removed = false;

 private:
  std::string* log_;
};

TEST(WindowListTest, WindowsComeAndGoAndTheLastOneClosesAll) {
  std::string log;
  Recorder recorder(&log);
  auto first = std::make_unique<RecordingWindow>(nullptr, ScriptDictionary());
  auto second = std::make_unique<RecordingWindow>(nullptr, ScriptDictionary());
  EXPECT_EQ(WindowList::GetWindows(), (std::vector<WindowBase*>{first.get(), second.get()}));
  WindowList::NotifyCloseCancelled(first.get());
  first.reset();
  EXPECT_EQ(WindowList::GetWindows(), std::vector<WindowBase*>{second.get()});
  second.reset();
  EXPECT_EQ(log, "added added cancelled removed removed all-closed ");
  EXPECT_TRUE(WindowList::IsEmpty());

  // A window that is not in the list is still reported, and the empty list closes all again.
  log.clear();
  RecordingWindow stray(nullptr, ScriptDictionary());
  WindowList::RemoveWindow(&stray);
  WindowList::RemoveWindow(&stray);
  EXPECT_EQ(log, "added removed all-closed removed all-closed ");
}

TEST(WindowListTest, RemovalTakesEveryOccurrenceAndKeepsTheOthersInOrder) {
  std::string log;
  RecordingWindow a(nullptr, ScriptDictionary()), b(nullptr, ScriptDictionary()),
      c(nullptr, ScriptDictionary());
  Recorder recorder(&log);
  WindowList::AddWindow(&b);
  EXPECT_EQ(WindowList::GetWindows(), (std::vector<WindowBase*>{&a, &b, &c, &b}));
  WindowList::RemoveWindow(&b);
  EXPECT_EQ(WindowList::GetWindows(), (std::vector<WindowBase*>{&a, &c}));
  EXPECT_EQ(log, "added removed ");
  WindowList::RemoveWindow(&a);
  EXPECT_EQ(WindowList::GetWindows(), std::vector<WindowBase*>{&c});
  EXPECT_EQ(log, "added removed removed ");
}

TEST(WindowListTest, AnObserverLeavingOnRemovalDoesNotHearAllClosed) {
  std::string leaving_log, staying_log;
  Recorder leaving(&leaving_log), staying(&staying_log);
  leaving.leave_on_removed = true;
  { RecordingWindow window(nullptr, ScriptDictionary()); }
  EXPECT_EQ(leaving_log, "added removed ");
  EXPECT_EQ(staying_log, "added removed all-closed ");
}

TEST(WindowListTest, BulkOperationsWorkOnACopyAndCloseSkipsClosedWindows) {
  RecordingWindow open(nullptr, ScriptDictionary()), closed(nullptr, ScriptDictionary()),
      last(nullptr, ScriptDictionary());
  for (RecordingWindow* window : {&open, &closed, &last}) window->close_at_once = true;
  closed.NotifyClosed();
  WindowList::AddWindow(&closed);  // still listed, but its closing test says closed
  WindowList::CloseAllWindows();
  EXPECT_EQ(open.calls, std::vector<std::string>{"Close"});
  EXPECT_TRUE(closed.calls.empty());
  EXPECT_EQ(last.calls, std::vector<std::string>{"Close"});
  WindowList::RemoveWindow(&closed);
  EXPECT_TRUE(WindowList::IsEmpty());

  RecordingWindow a(nullptr, ScriptDictionary()), b(nullptr, ScriptDictionary());
  WindowList::DestroyAllWindows();
  EXPECT_EQ(a.calls, std::vector<std::string>{"ForceClose false"});
  EXPECT_EQ(b.calls, std::vector<std::string>{"ForceClose false"});
  EXPECT_TRUE(WindowList::IsEmpty());
}

}  // namespace
}  // namespace app
