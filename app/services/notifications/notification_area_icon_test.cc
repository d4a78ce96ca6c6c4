#include "app/services/notifications/notification_area_icon.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/notifications/notification_area_icon_host.h"
#include "base/process/logging.h"
#include "base/test/log_capture.h"
#include "runtime_base/ui/menu_runner.h"
#include "runtime_base/ui/test/recording_menu_delegate.h"
#include "win/desktop/icons.h"
#include "win/desktop/input.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/monitors.h"
#include "win/desktop/notification_area_state.h"
#include "win/desktop/window_state.h"

namespace app {
namespace {

using runtime_base::UiPoint;
using runtime_base::UiRect;

// Every notice, as one line of text.
class RecordingObserver final : public NotificationAreaIconObserver {
 public:
  void OnIconClicked(const UiRect& bounds, const UiPoint& cursor, int32_t flags) override {
    seen.push_back("click " + Rect(bounds) + " at " + std::to_string(cursor.x) + "," +
                   std::to_string(cursor.y) + " flags " + std::to_string(flags));
  }
  void OnIconDoubleClicked(const UiRect& bounds, int32_t flags) override {
    seen.push_back("dblclick " + Rect(bounds) + " flags " + std::to_string(flags));
  }
  void OnBalloonShown() override { seen.push_back("balloon shown"); }
  void OnBalloonClicked() override { seen.push_back("balloon clicked"); }
  void OnBalloonClosed() override { seen.push_back("balloon closed"); }
  void OnIconRightClicked(const UiRect& bounds, int32_t flags) override {
    seen.push_back("right " + Rect(bounds) + " flags " + std::to_string(flags));
  }

  static std::string Rect(const UiRect& rect) {
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " +
           std::to_string(rect.width) + "x" + std::to_string(rect.height);
  }

  std::vector<std::string> seen;
};

std::u16string Units(std::size_t count) { return std::u16string(count, u'x'); }

std::string Utf8Units(std::size_t count) { return std::string(count, 'x'); }

class NotificationAreaIconTest : public testing::Test {
 protected:
  void SetUp() override {
    win::ResetNotificationAreaForTesting();
    runtime_base::ResetMenuPopups();
    ASSERT_TRUE(win::SetCursorPos(300, 200));
    host_ = std::make_unique<NotificationAreaIconHost>();
    icon_ = host_->CreateIcon();
    icon_->observers().Add(&observer_);
    std::vector<uint32_t> pixels(16 * 16, 0xFF00FF00);
    image_ = win::CreateIconFromPixels(16, 16, pixels.data());
  }
  void TearDown() override {
    icon_.reset();
    host_.reset();
    win::DestroyIcon(image_);
    win::ResetNotificationAreaForTesting();
    runtime_base::ResetMenuPopups();
  }

  // The host window's answer to the callback message.
  win::LRESULT Callback(uint32_t id, win::LPARAM message) {
    return win::SendMessageW(host_->window(), NotificationAreaIcon::kCallbackMessage, id, message);
  }
  // The desktop's record of the icon with `id`, or null.
  std::optional<win::NotificationAreaIconRecord> Record(uint32_t id) {
    for (const win::NotificationAreaIconRecord& icon : win::GetNotificationAreaIcons()) {
      if (icon.window == host_->window() && icon.id == id) return icon;
    }
    return std::nullopt;
  }
  // Runs the messages posted to this thread so far.
  static void DispatchPosted() {
    win::MSG message;
    while (win::PeekMessageW(&message, nullptr, 0, 0, win::kPmRemove)) {
      win::DispatchMessageW(&message);
    }
  }

  std::unique_ptr<NotificationAreaIconHost> host_;
  std::unique_ptr<NotificationAreaIcon> icon_;
  RecordingObserver observer_;
  win::HICON image_ = nullptr;
};

TEST_F(NotificationAreaIconTest, IdsStartAtThreeAndOnlyGrow) {
  EXPECT_EQ(icon_->id(), 3u);
  ASSERT_TRUE(Record(3).has_value()) << "the icon is in the area from its construction";
  EXPECT_EQ(Record(3)->callback_message, NotificationAreaIcon::kCallbackMessage);
  std::unique_ptr<NotificationAreaIcon> second = host_->CreateIcon();
  EXPECT_EQ(second->id(), 4u);
  second.reset();
  EXPECT_FALSE(Record(4).has_value()) << "a deleted icon leaves the area";
  EXPECT_EQ(host_->CreateIcon()->id(), 5u);
  EXPECT_EQ(host_->icons().size(), 1u);
}

// The callback table: what each lparam does, and what reaches default processing (answer 0).
TEST_F(NotificationAreaIconTest, CallbacksActOnTheirTable) {
  // The default monitor's first slot of one icon, in DIP at scale 1.
  const std::string bounds = "1896,1052 16x16";
  struct Case {
    win::LPARAM message;
    win::LRESULT answer;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {513, 1, {"click " + bounds + " at 300,200 flags 0"}},
      {515, 1, {"dblclick " + bounds + " flags 0"}},
      {516, 1, {"right " + bounds + " flags 0"}},
      {123, 1, {"right " + bounds + " flags 0"}},
      {518, 1, {}},
      {1026, 1, {"balloon shown"}},
      {1028, 1, {"balloon closed"}},
      {1029, 1, {"balloon clicked"}},
      {512, 0, {}},
      {514, 0, {}},
      {517, 0, {}},
      {1027, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    observer_.seen.clear();
    EXPECT_EQ(Callback(3, c.message), c.answer);
    EXPECT_EQ(observer_.seen, c.seen);
  }
  observer_.seen.clear();
  EXPECT_EQ(Callback(9, 513), 1) << "a callback for an id that does not exist is swallowed";
  EXPECT_EQ(win::SendMessageW(host_->window(), 0x8002, 3, 513), 0);
  EXPECT_TRUE(observer_.seen.empty());
}

TEST_F(NotificationAreaIconTest, ClicksCarryTheModifierKeys) {
  const win::UINT keys[] = {win::kVkShift, win::kVkControl, win::kVkMenu, win::kVkRWin};
  for (win::UINT key : keys) win::InjectInput({.kind = win::InjectedInput::kKey, .key = key});
  // Key messages a focus window of this thread was sent are taken first, as a loop would.
  DispatchPosted();
  EXPECT_EQ(Callback(3, 513), 1);
  for (win::UINT key : keys) {
    win::InjectInput({.kind = win::InjectedInput::kKey, .key = key, .down = false});
  }
  DispatchPosted();
  ASSERT_EQ(observer_.seen.size(), 1u);
  EXPECT_NE(observer_.seen[0].find("flags 30"), std::string::npos) << observer_.seen[0];
}

// A right click with a menu opens it at the cursor and tells no observer; ShowMenu keeps a
// position other than (0, 0) and does nothing without any menu.
TEST_F(NotificationAreaIconTest, MenusOpenAtTheCursorOrTheGivenPoint) {
  runtime_base::test::RecordingMenuDelegate delegate;
  runtime_base::MenuItemsModel model(&delegate);
  ASSERT_TRUE(model.InsertItemAt(0, 7, u"Quit"));
  icon_->ShowMenu({0, 0}, nullptr);
  EXPECT_TRUE(runtime_base::GetMenuPopupRecords().empty());

  icon_->SetMenu(&model);
  runtime_base::AddMenuAnswer({.command_id = 7});
  EXPECT_EQ(Callback(3, 516), 1);
  EXPECT_TRUE(observer_.seen.empty());
  std::vector<runtime_base::MenuPopupRecord> popups = runtime_base::GetMenuPopupRecords();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].point.x, 300);
  EXPECT_EQ(popups[0].point.y, 200);
  EXPECT_EQ(popups[0].run_flags, NotificationAreaIcon::kMenuRunFlags);
  ASSERT_EQ(delegate.executed.size(), 1u);
  EXPECT_EQ(delegate.executed[0].first, 7);
  EXPECT_NE(win::GetActiveWindow(), host_->window()) << "the hidden window is not activated";

  icon_->ShowMenu({0, 5}, nullptr);
  icon_->ShowMenu({0, 0}, &model);
  popups = runtime_base::GetMenuPopupRecords();
  ASSERT_EQ(popups.size(), 3u);
  EXPECT_EQ(popups[1].point.x, 0);
  EXPECT_EQ(popups[1].point.y, 5);
  EXPECT_EQ(popups[2].point.x, 300);
  EXPECT_EQ(popups[2].point.y, 200);

  icon_->SetMenu(nullptr);
  EXPECT_EQ(Callback(3, 123), 1);
  EXPECT_EQ(observer_.seen.size(), 1u) << "without a menu the observers hear the right click";
  EXPECT_EQ(runtime_base::GetMenuPopupRecords().size(), 3u);
}

// Texts are cut to the shell's buffers, and a surrogate pair at a cut is left out whole.
TEST_F(NotificationAreaIconTest, TextsAreCutToTheirBuffers) {
  icon_->SetHoverText(Utf8Units(200));
  icon_->ShowBalloon(image_, Units(100), Units(300));
  std::optional<win::NotificationAreaIconRecord> record = Record(3);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->tip, Units(127));
  ASSERT_TRUE(record->balloon.has_value());
  EXPECT_EQ(record->balloon->title, Units(63));
  EXPECT_EQ(record->balloon->text, Units(255));
  EXPECT_EQ(record->balloon->flags, 0x24u);
  EXPECT_TRUE(record->balloon->icon.has_value());

  // "x" * 126 then U+1F600: the pair would take units 127 and 128, so the tip ends before it.
  icon_->SetHoverText(Utf8Units(126) + "\xF0\x9F\x98\x80");
  icon_->ShowBalloon(nullptr, Units(62) + u"\U0001F600", Units(254) + u"\U0001F600");
  record = Record(3);
  EXPECT_EQ(record->tip, Units(126));
  EXPECT_EQ(record->balloon->title, Units(62));
  EXPECT_EQ(record->balloon->text, Units(254));
  EXPECT_FALSE(record->balloon->icon.has_value());
}

// The icon is added again after the taskbar restarts, with its image and without its hover text;
// the title text, indicator mode and alternate image are the desktop's notes only.
TEST_F(NotificationAreaIconTest, TheTaskbarsRestartBringsTheIconBack) {
  icon_->SetIcon(image_);
  icon_->SetHoverText("Backups");
  icon_->SetTitleText("Backup service");
  icon_->SetIndicatorMode(2);
  icon_->SetAlternateIcon(image_);
  std::unique_ptr<NotificationAreaIcon> second = host_->CreateIcon();
  std::optional<win::NotificationAreaIconRecord> record = Record(3);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->tip, u"Backups");
  EXPECT_EQ(record->title_text, u"Backup service");
  EXPECT_EQ(record->indicator_mode, 2);
  EXPECT_TRUE(record->alternate_icon.has_value());

  win::RestartTaskbar();
  EXPECT_TRUE(win::GetNotificationAreaIcons().empty());
  DispatchPosted();
  std::vector<win::NotificationAreaIconRecord> icons = win::GetNotificationAreaIcons();
  std::erase_if(icons, [&](const auto& icon) { return icon.window != host_->window(); });
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].id, 3u);
  EXPECT_EQ(icons[1].id, 4u);
  EXPECT_TRUE(icons[0].icon.has_value());
  EXPECT_EQ(icons[0].icon, record->icon);
  EXPECT_EQ(icons[0].tip, u"");
  EXPECT_EQ(icons[0].callback_message, NotificationAreaIcon::kCallbackMessage);
  EXPECT_FALSE(icons[1].icon.has_value());
  EXPECT_EQ(icons[0].indicator_mode, 2);
}

TEST_F(NotificationAreaIconTest, AFailedAddIsLoggedAndLaterRequestsWork) {
  base::test::LogCapture capture;
  win::FailNextNotificationAreaAdd();
  std::unique_ptr<NotificationAreaIcon> failed = host_->CreateIcon();
  EXPECT_TRUE(capture.Contains(base::kLogWarning, "could not be added (error 1460)"));
  EXPECT_FALSE(Record(4).has_value());
  failed->SetHoverText("lost");
  EXPECT_TRUE(capture.Contains(base::kLogWarning, "could not be given its hover text"));
  EXPECT_EQ(failed->GetScreenBounds(), UiRect{}) << "the shell does not know the icon";

  std::unique_ptr<NotificationAreaIcon> next = host_->CreateIcon();
  EXPECT_TRUE(Record(5).has_value());
  win::RestartTaskbar();
  DispatchPosted();
  EXPECT_TRUE(Record(4).has_value()) << "the restart adds the failed icon too";
}

// The host deletes the icons still alive when it goes first.
TEST_F(NotificationAreaIconTest, TheHostDeletesIconsLeftAlive) {
  NotificationAreaIcon* left = host_->CreateIcon().release();
  base::WeakLink<NotificationAreaIcon> link = left->GetWeakLink();
  icon_.reset();
  host_.reset();
  EXPECT_EQ(link.get(), nullptr);
  EXPECT_TRUE(win::GetNotificationAreaIcons().empty());
}

}  // namespace
}  // namespace app
