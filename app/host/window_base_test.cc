#include "app/host/window_base.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/host/application_object.h"
#include "app/host/exit_code_slot.h"
#include "app/host/modal_dialog_count.h"
#include "app/host/test/test_windows.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "runtime_base/page/view_host.h"

namespace app {
namespace {

using test::Describe;
using test::RecordingWindow;
using test::TestPageContents;
using test::TestPageHost;

class WindowRecorder : public WindowObserver {
 public:
  void OnCloseRequested(bool* prevent) override {
    log += "close-requested ";
    if (prevent_close) *prevent = true;
  }
  void OnContentsDestroyed() override { log += "contents-destroyed "; }
  void OnClosed() override { log += "closed "; }
  void OnShown() override { log += "shown "; }
  void OnHidden() override { log += "hidden "; }
  void OnContentsRevealed() override { log += "revealed "; }
  void OnUnresponsive() override { log += "unresponsive "; }
  void OnResponsive() override { log += "responsive "; }
  void OnResize() override { log += "resize "; }
  void OnWindowMessage(uint32_t message, uint64_t first, uint64_t second) override {
    log += "message " + std::to_string(message) + " " + std::to_string(first) + " " +
           std::to_string(second) + " ";
  }
  void OnAppCommand(const std::string& name) override { log += "command " + name + " "; }

  bool prevent_close = false;
  std::string log;
};

class WindowBaseTest : public ::testing::Test {
 protected:
  WindowBaseTest() {
    handle_.Install(runner_);
    window_ = std::make_unique<RecordingWindow>(&host_, ScriptDictionary());
    window_->AddObserver(&recorder_);
  }
  ~WindowBaseTest() override {
    window_.reset();
    runner_->RunUntilIdle();
    handle_.Remove();
  }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  TestPageContents contents_;
  TestPageHost host_{&contents_};
  WindowRecorder recorder_;
  std::unique_ptr<RecordingWindow> window_;
};

TEST_F(WindowBaseTest, APreventedCloseRunsNoUnloadArmsNoTimerAndCancelsAPendingQuit) {
  ApplicationObject application;
  int32_t exit_code = 0;
  SetExitCodeSlot(&exit_code);
  contents_.has_unload_handlers = true;
  contents_.unload_keeps_page = true;
  application.Quit();  // asks the window to close; its page keeps itself
  ASSERT_TRUE(application.quit_requested());
  EXPECT_EQ(contents_.log, "unload ");
  EXPECT_TRUE(window_->IsUnresponsiveTimerArmed());
  window_->OnCloseCancelled();
  EXPECT_FALSE(application.quit_requested());
  EXPECT_FALSE(window_->IsUnresponsiveTimerArmed());
  runner_->AdvanceBy(base::Duration::FromSeconds(10));

  recorder_.prevent_close = true;
  contents_.log.clear();
  recorder_.log.clear();
  application.Quit();  // the window's observer prevents its close
  EXPECT_EQ(recorder_.log, "close-requested ");
  EXPECT_EQ(contents_.log, "");
  EXPECT_FALSE(window_->IsUnresponsiveTimerArmed());
  EXPECT_FALSE(application.quit_requested());
  EXPECT_EQ(runner_->PendingCount(), 0u);
  SetExitCodeSlot(nullptr);
}

TEST_F(WindowBaseTest, APageWithoutUnloadHandlersClosesAndTheWindowFollows) {
  window_->RequestClose();
  EXPECT_EQ(contents_.log, "close ");
  EXPECT_TRUE(host_.detached);
  EXPECT_EQ(window_->contents(), nullptr);
  EXPECT_EQ(window_->calls, std::vector<std::string>{"CloseWithoutAsking"});
  EXPECT_EQ(recorder_.log, "close-requested contents-destroyed closed ");
  EXPECT_FALSE(window_->IsUnresponsiveTimerArmed()) << "the close disarmed it";
  EXPECT_TRUE(window_->IsClosed());
  // The page's destruction is handled once.
  window_->OnContentsDestroyed();
  EXPECT_EQ(window_->calls.size(), 1u);
}

TEST_F(WindowBaseTest, APageThatNeverAnswersIsReportedAfterFiveSecondsWhenTheWindowWantsIt) {
  struct Case {
    const char* name;
    bool wants_report;
    bool modal_dialog_open;
    const char* heard;
  };
  const Case cases[] = {
      {"reported", true, false, "close-requested unresponsive "},
      {"the window's check says no", false, false, "close-requested "},
      {"a modal dialog is open", true, true, "close-requested "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPageContents contents;
    contents.has_unload_handlers = true;
    contents.unload_keeps_page = true;  // the unload handlers never finish
    TestPageHost host(&contents);
    WindowRecorder recorder;
    RecordingWindow window(&host, ScriptDictionary());
    window.AddObserver(&recorder);
    window.wants_unresponsive_report = c.wants_report;
    window.RequestClose();
    EXPECT_TRUE(window.IsUnresponsiveTimerArmed());
    runner_->AdvanceBy(base::Duration::FromMilliseconds(4999));
    EXPECT_EQ(recorder.log, "close-requested ");
    std::unique_ptr<ScopedOpenModalDialog> dialog;
    if (c.modal_dialog_open) dialog = std::make_unique<ScopedOpenModalDialog>();
    runner_->AdvanceBy(base::Duration::FromMilliseconds(1));
    EXPECT_EQ(recorder.log, c.heard);
    EXPECT_FALSE(window.IsUnresponsiveTimerArmed());
  }
  EXPECT_EQ(OpenModalDialogCount(), 0);
}

TEST_F(WindowBaseTest, AnswersBeforeTheTimerGiveOnlyResponsive) {
  contents_.ReportUnresponsive();
  EXPECT_TRUE(window_->IsUnresponsiveTimerArmed());
  EXPECT_EQ(runner_->NextDelay(), base::Duration::FromMilliseconds(50));
  contents_.ReportUnresponsive();  // already armed: ignored
  contents_.ReportResponsive();
  runner_->AdvanceBy(base::Duration::FromSeconds(1));
  EXPECT_EQ(recorder_.log, "responsive ");

  contents_.ReportUnresponsive();
  runner_->AdvanceBy(base::Duration::FromMilliseconds(50));
  EXPECT_EQ(recorder_.log, "responsive unresponsive ");
  // A closed window reports nothing.
  contents_.ReportUnresponsive();
  window_->NotifyClosed();
  runner_->AdvanceBy(base::Duration::FromMilliseconds(50));
  EXPECT_EQ(recorder_.log, "responsive unresponsive closed ");
}

TEST_F(WindowBaseTest, ClosingIsNotifiedOnceAndLeavesTheWindowList) {
  EXPECT_EQ(WindowList::GetWindows(), std::vector<WindowBase*>{window_.get()});
  EXPECT_EQ(WindowBase::FindByContents(&contents_), window_.get());
  window_->NotifyClosed();
  window_->NotifyClosed();
  EXPECT_EQ(recorder_.log, "closed ");
  EXPECT_TRUE(WindowList::IsEmpty());
  EXPECT_EQ(WindowBase::FindByContents(&contents_), nullptr);
  window_.reset();  // the destructor's own NotifyClosed finds it done
  EXPECT_EQ(recorder_.log, "closed ");
}

TEST_F(WindowBaseTest, PostedNotificationsRaiseNothingOnceTheWindowIsGone) {
  window_->RevealContents();
  EXPECT_EQ(contents_.view.shown_with, std::vector<uint32_t>{0xFF123456});
  EXPECT_EQ(recorder_.log, "") << "posted, not raised at once";
  runner_->RunUntilIdle();
  EXPECT_EQ(recorder_.log, "revealed ");

  window_->reveal_vetoed = true;
  window_->RevealContents();
  runner_->RunUntilIdle();
  EXPECT_EQ(contents_.view.shown_with.size(), 1u);
  EXPECT_EQ(recorder_.log, "revealed ");

  window_->reveal_vetoed = false;
  window_->RevealContents();
  window_->PostShownNotification();
  window_->PostHiddenNotification();
  window_->RemoveObserver(&recorder_);
  WindowRecorder late;
  window_->AddObserver(&late);
  window_.reset();
  late.log.clear();
  runner_->RunUntilIdle();
  EXPECT_EQ(late.log, "");
}

TEST_F(WindowBaseTest, PlainNotificationsCarryTheirArguments) {
  window_->NotifyResize();
  window_->NotifyWindowMessage(0x16, 1, 2);
  window_->NotifyAppCommand("browser-backward");
  window_->PostShownNotification();
  window_->PostHiddenNotification();
  runner_->RunUntilIdle();
  EXPECT_EQ(recorder_.log, "resize message 22 1 2 command browser-backward shown hidden ");
}

TEST_F(WindowBaseTest, CreationCopiesTheDisplayParametersIntoThePage) {
  EXPECT_EQ(contents_.preferences.display, runtime_base::GetDisplayParameters());
  EXPECT_FALSE(contents_.preferences.transparent_background);
  EXPECT_TRUE(window_->framed());
  EXPECT_FALSE(window_->translucent());
  EXPECT_EQ(window_->parent(), nullptr);
  EXPECT_EQ(window_->GetLinkedText(), "");
  EXPECT_EQ(contents_.observers.size(), 1u);
  window_.reset();
  EXPECT_TRUE(contents_.observers.empty()) << "the window stopped watching the page";
}

TEST_F(WindowBaseTest, OnlyTranslucentWindowsTellNewViewHostsToDropTheirBackground) {
  struct Host : runtime_base::ViewHost {
    void SetBackgroundOpaque(bool opaque) override { calls.push_back(opaque); }
    std::vector<bool> calls;
  } view_host;
  runtime_base::RegisterViewHost(40, 7, &view_host);
  window_->OnViewHostCreated(40, 7);
  EXPECT_TRUE(view_host.calls.empty());
  runtime_base::UnregisterViewHost(40, 7);
  EXPECT_EQ(runtime_base::FindViewHost(40, 7), nullptr);
}

TEST_F(WindowBaseTest, DragRegionMessagesAreReadIntoTheRegionOfFramelessWindowsOnly) {
  const std::vector<DraggableRegion> regions{{true, {0, 0, 800, 30}}, {false, {760, 0, 40, 30}}};
  // A framed window handles the message but builds no region.
  DraggableRegionsMessage framed_message(1, regions);
  EXPECT_TRUE(window_->OnMessageReceived(framed_message));
  EXPECT_FALSE(framed_message.dispatch_error());
  EXPECT_EQ(window_->drag_region(), nullptr);

  runtime_base::HostMessage other(1, 0x2b0036);
  EXPECT_FALSE(window_->OnMessageReceived(other));

  // A count that the bytes left cannot hold is flagged, and the message is still handled.
  runtime_base::HostMessage short_message(1, DraggableRegionsMessage::kType);
  short_message.WriteInt32(1000);
  short_message.WriteInt32(1);
  EXPECT_TRUE(window_->OnMessageReceived(short_message));
  EXPECT_TRUE(short_message.dispatch_error());
  runtime_base::HostMessage negative(1, DraggableRegionsMessage::kType);
  negative.WriteInt32(-1);
  EXPECT_TRUE(window_->OnMessageReceived(negative));
  EXPECT_TRUE(negative.dispatch_error());
}

// Far positions and sizes are kept in the window coordinate range; a far position keeps the size.
TEST_F(WindowBaseTest, GeometryIsKeptInTheWindowCoordinateRange) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kLimit = kWindowCoordinateLimit;
  window_->SetBounds({0, 0, 1000, 500}, false);
  window_->SetPosition({kMax - 647, 10}, false);
  EXPECT_EQ(window_->GetBounds(), (WindowRect{kLimit - 1000, 10, 1000, 500}));
  window_->SetPosition({kMin, kMax}, false);
  EXPECT_EQ(window_->GetBounds(), (WindowRect{-kLimit, kLimit - 500, 1000, 500}));
  window_->SetBounds({5, 6, 100, 100}, false);
  window_->SetSize({300, -20}, false);
  EXPECT_EQ(window_->GetBounds(), (WindowRect{5, 6, 300, 0}));
  window_->SetBounds({-50, -60, 100, 100}, false);
  window_->SetSize({kMax, kMax}, false);
  EXPECT_EQ(window_->GetBounds(), (WindowRect{-50, -60, kLimit, kLimit}));

  window_->frame = 8;
  window_->SetBounds({100, 100, 400, 300}, false);
  EXPECT_EQ(window_->GetContentBounds(), (WindowRect{108, 108, 384, 284}));
  EXPECT_EQ(window_->GetContentSize(), (WindowSize{384, 284}));
  window_->SetContentSize({200, 100}, false);
  EXPECT_EQ(window_->GetBounds(), (WindowRect{100, 100, 216, 116}));
  window_->SetContentBounds({0, 0, 50, 60}, false);
  EXPECT_EQ(window_->GetBounds(), (WindowRect{-8, -8, 66, 76}));
}

TEST_F(WindowBaseTest, SizeConstraintsAreKeptAsContentConstraints) {
  window_->frame = 10;
  window_->SetSizeConstraints({120, 70, 520, 0});
  EXPECT_EQ(Describe(window_->GetContentSizeConstraints()), "min 100 50 max 500 0");
  EXPECT_EQ(Describe(window_->GetSizeConstraints()), "min 120 70 max 520 20")
      << "an unbounded dimension converts like any other";

  // A record without minimum (or maximum) leaves the stored one in place.
  window_->frame = 0;
  window_->SetContentSizeConstraints({300, 200, 800, 600});
  window_->SetMinimumSize({0, 0});
  EXPECT_EQ(window_->GetMinimumSize(), (WindowSize{300, 200}));
  window_->SetMaximumSize({0, 0});
  EXPECT_EQ(window_->GetMaximumSize(), (WindowSize{800, 600}));
  window_->SetMinimumSize({500, 0});
  window_->SetMaximumSize({300, 0});
  EXPECT_EQ(Describe(window_->GetContentSizeConstraints()), "min 500 0 max 300 0");
  EXPECT_EQ(window_->GetMaximumSize(), (WindowSize{500, 0}))
      << "a maximum under its minimum is effectively the minimum";

  WindowSizeConstraints tall{0, 700, 0, 600};
  EXPECT_TRUE(tall.HasMaximum());
  EXPECT_TRUE(tall.HasMinimum());
  EXPECT_EQ(tall.EffectiveMaximum(), (WindowSize{0, 700}));
  EXPECT_FALSE((WindowSizeConstraints{}).HasMaximum());
  EXPECT_FALSE((WindowSizeConstraints{}).HasMinimum());
}

#if !defined(KILN_SANITIZER_BUILD)
// With 256 MiB of address space to spare, reads a drag-region message whose count of 107,374,181
// records (about 2 GiB) the bytes left cannot hold; exits with 0 when it was refused and flagged.
// Reading would fail if the reader allocated for the count before checking the bytes left.
[[noreturn]] void ReadAHugeRegionCountUnderALimit() {
  RecordingWindow window(nullptr, ScriptDictionary());
  runtime_base::HostMessage message(1, DraggableRegionsMessage::kType);
  message.WriteInt32(107374181);
  message.WriteInt32(1);
  long pages = 0;
  FILE* statm = fopen("/proc/self/statm", "r");
  if (statm == nullptr || fscanf(statm, "%ld", &pages) != 1) exit(2);
  fclose(statm);
  rlimit limit;
  limit.rlim_cur = static_cast<rlim_t>(pages) * 4096 + (rlim_t{256} << 20);
  limit.rlim_max = limit.rlim_cur;
  if (setrlimit(RLIMIT_AS, &limit) != 0) exit(3);
  const bool handled = window.OnMessageReceived(message);
  exit(handled && message.dispatch_error() ? 0 : 4);
}
#endif

TEST(WindowMessageLimitTest, ARegionCountTheBytesCannotHoldIsRefusedBeforeAllocating) {
#if defined(KILN_SANITIZER_BUILD)
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#else
  EXPECT_EXIT(ReadAHugeRegionCountUnderALimit(), testing::ExitedWithCode(0), "");
#endif
}

TEST(DragRegionTest, DraggableRectanglesAddAndOthersCutInOrder) {
  DragRegion region;
  EXPECT_TRUE(region.IsEmpty());
  region.Combine({0, 0, 800, 30}, DragRegion::kUnion);
  region.Combine({760, 0, 40, 30}, DragRegion::kDifference);
  region.Combine({770, 5, 10, 10}, DragRegion::kUnion);
  EXPECT_FALSE(region.IsEmpty());
  EXPECT_TRUE(region.Contains(0, 0));
  EXPECT_TRUE(region.Contains(759, 29));
  EXPECT_FALSE(region.Contains(760, 0));
  EXPECT_TRUE(region.Contains(775, 10));
  EXPECT_FALSE(region.Contains(800, 0)) << "the right edge is outside";
  EXPECT_FALSE(region.Contains(10, 30));

  DragRegion cut_away;
  cut_away.Combine({10, 10, 20, 20}, DragRegion::kUnion);
  cut_away.Combine({0, 0, 100, 100}, DragRegion::kDifference);
  cut_away.Combine({5, 5, 0, 50}, DragRegion::kUnion);  // no width: covers nothing
  EXPECT_TRUE(cut_away.IsEmpty());

  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  DragRegion far;
  far.Combine({kMax - 1, kMax - 1, kMax, kMax}, DragRegion::kUnion);
  EXPECT_TRUE(far.Contains(kMax, kMax)) << "edges past the 32-bit range do not wrap";
  EXPECT_FALSE(far.IsEmpty());
}

}  // namespace
}  // namespace app
