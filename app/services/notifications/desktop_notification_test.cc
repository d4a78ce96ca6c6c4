/*
 * Checks how long notifications live and what they report, first with a minimal host and then with
 * the toast host running on a simulated toast system. The toast tests show a notification, raise
 * an event through the win:: test functions, run the loop, and compare the words the sink
 * collected with the expected order. The fixture resets the simulated toasts around each test, so
 * record indexes start at 0. The last tests cover the choice of host, the icon files and the page
 * service built on top.
 */
#include "app/services/notifications/desktop_notification.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/services/notifications/notification_host_factory.h"
#include "app/services/notifications/page_notification_service.h"
#include "app/services/notifications/popup_notification_host.h"
#include "app/services/notifications/toast_notification.h"
#include "app/services/notifications/toast_notification_host.h"
#include "app/services/service_registry.h"
#include "base/files/directory_walker.h"
#include "base/files/file_system_queries.h"
#include "base/os/os_description.h"
#include "base/tasks/task_loop.h"
#include "win/services/toast_runtime.h"

namespace app {
namespace {

// Runs what is already posted and returns when nothing is left. Toast events reach the sink only
// through such tasks, so a test calls this between raising an event and checking its report.
void RunUntilIdle() {
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
}

// Every report, as a word; "destroyed" when the sink is told its notification went.
class RecordingSink final : public NotificationEventSink {
 public:
  void Displayed() override { seen.push_back("displayed"); }
  void Closed() override { seen.push_back("closed"); }
  void Clicked() override { seen.push_back("clicked"); }
  void Destroyed() override { seen.push_back("destroyed"); }
  void Failed() override { seen.push_back("failed"); }
  std::vector<std::string> seen;
};

// The smallest concrete notification. Close ends it at once through NotifyClosed, so the object is
// already deleted when Close returns, unlike a toast, which waits for its dismissal event.
class PlainNotification final : public DesktopNotification {
 public:
  using DesktopNotification::DesktopNotification;
  void Show(const NotificationPresentationRecord& record) override { shown = record.title; }
  void Close() override { NotifyClosed(); }
  std::u16string shown;
};

class PlainHost final : public NotificationHost {
 protected:
  std::unique_ptr<DesktopNotification> MakeNotification(NotificationEventSink* sink) override {
    return std::make_unique<PlainNotification>(sink, this);
  }
};

TEST(NotificationHostTest, OwnsEachNotificationUntilItEndsOrTheHostGoes) {
  RecordingSink sink;
  auto host = std::make_unique<PlainHost>();
  base::WeakLink<DesktopNotification> first = host->CreateNotification(&sink);
  base::WeakLink<DesktopNotification> second = host->CreateNotification(&sink);
  ASSERT_TRUE(first && second);
  // Both links are still live here, so the two addresses belong to objects that exist together and
  // must differ.
  EXPECT_NE(first.get(), second.get()) << "one sink, two independent notifications";
  EXPECT_EQ(host->live_notifications().size(), 2u);

  // An ending report reaches the sink first, then the notification is gone.
  first->NotifyClicked();
  EXPECT_FALSE(first);
  EXPECT_EQ(sink.seen, (std::vector<std::string>{"clicked", "destroyed"}));
  EXPECT_EQ(host->live_notifications().size(), 1u);

  host.reset();
  EXPECT_FALSE(second) << "the host's going deletes what is left";
  // The sink is shared, so by now it holds clicked, destroyed, destroyed. The last word is the
  // second notification's, sent from its destructor while the host was going.
  EXPECT_EQ(sink.seen.back(), "destroyed");
}

TEST(NotificationHostTest, AnOwnedSinkGoesWithItsNotification) {
  struct Watched final : NotificationEventSink {
    explicit Watched(bool* gone) : gone(gone) {}
    ~Watched() override { *gone = true; }
    bool* gone;
  };
  bool gone = false;
  PlainHost host;
  // Made with no sink, so the one handed over next is the only one involved. Destroy then runs the
  // destructor, which deletes the owned sink, and that sink's own destructor sets the flag.
  base::WeakLink<DesktopNotification> link = host.CreateNotification(nullptr);
  link->TakeSink(std::make_unique<Watched>(&gone));
  link->Destroy();
  EXPECT_TRUE(gone);
  EXPECT_TRUE(host.live_notifications().empty());
}

// The toast system of the headless desktop, with a loop for the events' tasks.
class ToastTest : public testing::Test {
 protected:
  // The reset comes before the notifier starts, because the case loop below likewise has to start
  // the notifier again after each reset. ASSERT_TRUE in SetUp keeps the test body from running
  // without a working host.
  void SetUp() override {
    win::ResetToastsForTesting();
    ASSERT_TRUE(InitializeToastNotifier());
    host_ = std::make_unique<ToastNotificationHost>();
    ASSERT_TRUE(host_->Init());
  }
  // The host goes first, while the notifier is still up, because deleting a live notification
  // hides its toast. The version class is put back last, so one forced by a test does not carry
  // over into the next.
  void TearDown() override {
    host_.reset();
    ShutdownToastNotifier();
    win::ResetToastsForTesting();
    base::OverrideOsVersionClass(-1);
  }

  // Shows a notification of `record`; the link (dead when it failed).
  base::WeakLink<DesktopNotification> Show(const NotificationPresentationRecord& record) {
    base::WeakLink<DesktopNotification> link = host_->CreateNotification(&sink_);
    link->Show(record);
    return link;
  }

  static gfx2d::Bitmap Square(uint32_t color) {
    gfx2d::Bitmap bitmap;
    // ASSERT_TRUE can be used only in functions returning void, so this helper, which returns a
    // bitmap, has to make do with EXPECT_TRUE.
    EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(4, 4)));
    bitmap.EraseColor(color);
    return bitmap;
  }

  // Members are destroyed in reverse order, so the loop outlives the sink and the host, and the
  // sink outlives a host that still has notifications to report on.
  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  RecordingSink sink_;
  std::unique_ptr<ToastNotificationHost> host_;
};

TEST_F(ToastTest, TheTemplateFollowsTheTextsAndTheImage) {
  struct Case {
    const char16_t* title;
    const char16_t* body;
    bool image;
    bool silent;
    // The whole document for cases without an image. With an image only the template name is
    // given, because the path of the saved icon file differs from run to run.
    std::string xml;
  };
  // One text picks a template ending in 01 and two texts pick 02, with or without an image. A body
  // without a title moves up into text 1, as "Body only" shows. The last case checks escaping: the
  // title <b>&" has to come out as &lt;b&gt;&amp;&quot;.
  const std::vector<Case> cases = {
      {u"Title", u"", false, false,
       R"(<toast><visual><binding template="ToastText01"><text id="1">Title</text></binding>)"
       R"(</visual></toast>)"},
      {u"", u"Body only", false, false,
       R"(<toast><visual><binding template="ToastText01"><text id="1">Body only</text>)"
       R"(</binding></visual></toast>)"},
      {u"T", u"B", false, true,
       R"(<toast><visual><binding template="ToastText02"><text id="1">T</text>)"
       R"(<text id="2">B</text></binding></visual><audio silent="true"/></toast>)"},
      {u"T", u"", true, false, "ToastImageAndText01"},
      {u"T", u"B", true, false, "ToastImageAndText02"},
      {u"<b>&\"", u"", false, false,
       R"(<toast><visual><binding template="ToastText01"><text id="1">&lt;b&gt;&amp;&quot;)"
       R"(</text></binding></visual></toast>)"},
  };
  for (const Case& c : cases) {
    // Clearing the records each time leaves just this case's toast, which is why the count is 1
    // and index 0 is the right one.
    win::ResetToastsForTesting();
    ASSERT_TRUE(InitializeToastNotifier());
    NotificationPresentationRecord record;
    record.title = c.title;
    record.body = c.body;
    record.silent = c.silent;
    if (c.image) record.icon = Square(0xFF336699);
    // The returned link is dropped on purpose: the host owns the notification, so it stays up
    // without one.
    Show(record);
    std::vector<win::ToastRecord> toasts = win::GetToastRecords();
    ASSERT_EQ(toasts.size(), 1u);
    if (c.image) {
      EXPECT_NE(toasts[0].xml.find(c.xml), std::string::npos) << toasts[0].xml;
      const size_t src = toasts[0].xml.find("src=\"");
      ASSERT_NE(src, std::string::npos);
      // The search starts at the src attribute, so the folder's path counts only when it follows
      // it.
      EXPECT_NE(toasts[0].xml.find(host_->icon_folder().ToUtf8Text(), src), std::string::npos)
          << "the image is the saved icon file: " << toasts[0].xml;
    } else {
      EXPECT_EQ(toasts[0].xml, c.xml);
    }
    EXPECT_FALSE(toasts[0].application_id.empty());
  }
}

TEST_F(ToastTest, AnActivationThenADismissalReportsClickedOnce) {
  NotificationPresentationRecord record;
  record.title = u"Hello";
  base::WeakLink<DesktopNotification> link = Show(record);
  EXPECT_EQ(sink_.seen, (std::vector<std::string>{"displayed"}));
  // Read while the toast is up. The id still works for raising events after the notification
  // object has gone.
  const int id = win::GetToastRecords().at(0).id;

  // The event comes on another thread and is only posted: nothing is reported yet.
  ASSERT_TRUE(win::ActivateToast(id));
  EXPECT_TRUE(link);
  RunUntilIdle();
  // The posted activation has now run and ended the notification. The dismissal tried next is
  // refused, so no second ending report can follow clicked.
  EXPECT_FALSE(link);
  EXPECT_FALSE(win::DismissToast(id)) << "an activated toast is no longer shown";
  RunUntilIdle();
  EXPECT_EQ(sink_.seen, (std::vector<std::string>{"displayed", "clicked", "destroyed"}));
  EXPECT_EQ(win::GetToastRecords().at(0).state, win::ToastState::kActivated);
}

TEST_F(ToastTest, EventsForANotificationDeletedMeanwhileReportNothing) {
  NotificationPresentationRecord record;
  record.title = u"Hello";
  base::WeakLink<DesktopNotification> link = Show(record);
  const int id = win::GetToastRecords().at(0).id;
  // The user's dismissal is on its way when the notification goes.
  ASSERT_TRUE(win::DismissToast(id));
  // Deletes the notification before the loop has run the posted dismissal. That task then finds
  // nobody to report to, so the sink hears destroyed without closed.
  link->Destroy();
  RunUntilIdle();
  EXPECT_EQ(sink_.seen, (std::vector<std::string>{"displayed", "destroyed"}));

  // A notification deleted while its toast is up hides the toast and hears no event.
  RecordingSink second_sink;
  base::WeakLink<DesktopNotification> second = host_->CreateNotification(&second_sink);
  second->Show(record);
  // The first toast's record stays in the list after its dismissal, so the second one is at index
  // 1.
  const int second_id = win::GetToastRecords().at(1).id;
  second->Destroy();
  EXPECT_EQ(win::GetToastRecords().at(1).state, win::ToastState::kHidden);
  EXPECT_FALSE(win::ActivateToast(second_id));
  RunUntilIdle();
  EXPECT_EQ(second_sink.seen, (std::vector<std::string>{"displayed", "destroyed"}));
}

TEST_F(ToastTest, CloseHidesTheToastReportingItClosedAndAFailedToastReportsFailed) {
  NotificationPresentationRecord record;
  record.title = u"Hello";
  base::WeakLink<DesktopNotification> link = Show(record);
  // The toast is hidden at once, but the notification lives on until the loop delivers the
  // dismissal. That is why closed is checked only after RunUntilIdle.
  link->Close();
  EXPECT_EQ(win::GetToastRecords().at(0).state, win::ToastState::kHidden);
  // Hiding dismisses the toast: its dismissal reports the close.
  RunUntilIdle();
  EXPECT_EQ(sink_.seen, (std::vector<std::string>{"displayed", "closed", "destroyed"}));

  RecordingSink failing_sink;
  base::WeakLink<DesktopNotification> failing = host_->CreateNotification(&failing_sink);
  failing->Show(record);
  // The failure comes after the toast was shown, so the sink hears displayed before failed.
  ASSERT_TRUE(win::FailToast(win::GetToastRecords().at(1).id));
  RunUntilIdle();
  EXPECT_EQ(failing_sink.seen, (std::vector<std::string>{"displayed", "failed", "destroyed"}));
}

TEST_F(ToastTest, TheFactoryChoosesByVersionClassAndNeverFallsBackToPopups) {
  base::OverrideOsVersionClass(base::kOsClassWin7);
  std::unique_ptr<NotificationHost> popups = CreateNotificationHost();
  // dynamic_cast of a null pointer gives null, so this also fails if the factory returned no host
  // at all.
  EXPECT_NE(dynamic_cast<PopupNotificationHost*>(popups.get()), nullptr);
  popups.reset();

  base::OverrideOsVersionClass(base::kOsClassWin8);
  std::unique_ptr<NotificationHost> toasts = CreateNotificationHost();
  EXPECT_NE(dynamic_cast<ToastNotificationHost*>(toasts.get()), nullptr);
  toasts.reset();

  // The version class is still the Windows 8 one, so the factory takes the toast path, and the
  // failure armed here must make it return null.
  win::FailNextToastNotifier();
  EXPECT_EQ(CreateNotificationHost(), nullptr) << "a toast system that cannot start gives none";
}

TEST_F(ToastTest, IconFilesAreSharedPerOriginAndImageAndGoWithTheHost) {
  const gfx2d::Bitmap red = Square(0xFFFF0000);
  const std::u16string first = host_->SaveIconToFile(red, "https://a.test/");
  EXPECT_EQ(host_->SaveIconToFile(red, "https://a.test/"), first) << "equal icons share a file";
  // An origin whose icon changed gets a new file, not the stale one.
  const std::u16string changed = host_->SaveIconToFile(Square(0xFF00FF00), "https://a.test/");
  EXPECT_NE(changed, first);
  // The same red image under another origin gets its own file, so both the origin and the image
  // decide which file is shared.
  EXPECT_NE(host_->SaveIconToFile(red, "https://b.test/"), first);

  // An origin that does not parse gets a name from the clock: digits, then the suffix.
  const base::FilePath timed =
      base::FilePath::FromUtf16(host_->SaveIconToFile(red, "not a url")).LastComponent();
  const std::u16string name = timed.Text();
  // Guarantees at least one character before the four of ".png". It also keeps the size() - 4
  // below from wrapping around, since the size is unsigned.
  ASSERT_GT(name.size(), 4u);
  EXPECT_EQ(name.substr(name.size() - 4), u".png");
  for (char16_t c : name.substr(0, name.size() - 4))
    EXPECT_TRUE(c >= u'0' && c <= u'9') << timed.ToUtf8Text();

  // No image: the origin's text stands in for the path.
  EXPECT_EQ(host_->SaveIconToFile(gfx2d::Bitmap(), "https://a.test/"), u"https://a.test/");

  // Copied out because the host is about to be deleted. The file is checked to exist first, so
  // that the missing folder afterwards proves a removal.
  const base::FilePath folder = host_->icon_folder();
  EXPECT_TRUE(base::IsExistingPath(base::FilePath::FromUtf16(first)));
  host_.reset();
  EXPECT_FALSE(base::IsExistingDirectory(folder));
}

class PageDelegate final : public PageNotificationDelegate {
 public:
  // Writes to a vector the test owns, because the delegate itself is handed over to the service
  // and may be gone when the test looks.
  explicit PageDelegate(std::vector<std::string>* seen) : seen_(seen) {}
  void OnClick() override { seen_->push_back("page click"); }
  void OnClose() override { seen_->push_back("page close"); }

 private:
  std::vector<std::string>* seen_;
};

class ToastRegistry final : public ServiceRegistry {};

TEST_F(ToastTest, PageNotificationsAskTheApplicationFirst) {
  base::OverrideOsVersionClass(base::kOsClassLater);
  ToastRegistry registry;
  PageNotificationService service(&registry);
  // With no question set yet the answer is 0. The call also matters later: DisplayNotification is
  // given no process id, so the 42 the question receives can only come from here.
  EXPECT_EQ(service.CheckPermission("default", "https://a.test", 42), 0);
  std::vector<int32_t> asked;
  bool muted = true;
  bool allowed = false;
  // The lambda captures muted and allowed by reference, so changing allowed further down changes
  // the next answer without setting a new question. The answer takes muted first, then allowed.
  service.SetQuestion(
      [&](int32_t process_id, const std::string&, base::Callback<void(bool, bool)> answer) {
        asked.push_back(process_id);
        answer.RunOnce(muted, allowed);
      });
  std::vector<std::string> seen;
  PageNotificationData data;
  data.title = u"From the page";
  base::Callback<void()> cancel;

  // Refused: destroyed unshown.
  service.DisplayNotification("default", "n1", "https://a.test", data, {},
                              std::make_unique<PageDelegate>(&seen), &cancel);
  EXPECT_EQ(asked, std::vector<int32_t>{42});
  EXPECT_TRUE(win::GetToastRecords().empty());
  ASSERT_NE(registry.GetNotificationHost(), nullptr);
  EXPECT_TRUE(registry.GetNotificationHost()->live_notifications().empty());

  // Allowed but muted: shown silent although the page did not ask for it.
  allowed = true;
  service.DisplayNotification("default", "n2", "https://a.test", data, {},
                              std::make_unique<PageDelegate>(&seen), &cancel);
  std::vector<win::ToastRecord> toasts = win::GetToastRecords();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_NE(toasts[0].xml.find(R"(<audio silent="true"/>)"), std::string::npos) << toasts[0].xml;

  // The page's delegate hears the click; the cancel callback then finds nothing.
  ASSERT_TRUE(win::ActivateToast(toasts[0].id));
  RunUntilIdle();
  // The vector is shared by both delegates, so this also shows that the refused notification
  // reported neither a click nor a close to its page.
  EXPECT_EQ(seen, std::vector<std::string>{"page click"});
  cancel.Run();
  // Had the cancel callback still reached the toast, the state would no longer be the activated
  // one.
  EXPECT_EQ(win::GetToastRecords().at(0).state, win::ToastState::kActivated);
}

}  // namespace
}  // namespace app
