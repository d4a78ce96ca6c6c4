#include "win/shell/notify_icon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/com/com_object.h"
#include "win/desktop/icons.h"
#include "win/desktop/input.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/monitors.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/notification_area_state.h"
#include "win/desktop/test/plain_window_procedure.h"
#include "win/desktop/window_attributes.h"
#include "win/desktop/window_surface.h"
#include "win/last_error.h"

namespace win {
namespace {

constexpr UINT kCallback = 0x8001;
constexpr char16_t kClassName[] = u"KilnNotifyIconTestClass";

NOTIFYICONDATAW Data(HWND window, UINT id, UINT flags) {
  NOTIFYICONDATAW data = {};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = id;
  data.uFlags = flags;
  data.uCallbackMessage = kCallback;
  return data;
}

class NotifyIconTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetNotificationAreaForTesting();
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &PlainProcedure;
    window_class.lpszClassName = kClassName;
    ASSERT_NE(RegisterClassExW(&window_class), 0);
    // Hidden, as a notification area's message window is.
    window_ = CreateWindowExW(0, kClassName, nullptr, kWsPopup, 0, 0, 0, 0, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    std::vector<std::uint32_t> pixels(16 * 16, 0xFFFF0000);
    icon_ = CreateIconFromPixels(16, 16, pixels.data());
  }
  void TearDown() override {
    ResetNotificationAreaForTesting();
    DestroyIcon(icon_);
    if (IsWindow(window_)) DestroyWindow(window_);
    UnregisterClassW(kClassName, nullptr);
    SetTaskbarAvailable(true);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, kPmRemove)) {
    }
  }
  // The callback messages' lparams queued for the window, in order.
  std::vector<LPARAM> TakeCallbacks(WPARAM id) {
    std::vector<LPARAM> seen;
    MSG message;
    while (PeekMessageW(&message, window_, 0, 0, kPmRemove)) {
      if (message.message != kCallback) continue;
      EXPECT_EQ(message.wParam, id);
      seen.push_back(message.lParam);
    }
    return seen;
  }

  HWND window_ = nullptr;
  HICON icon_ = nullptr;
};

// Add, modify and delete change the parts their flags name; icons are kept in the order added.
TEST_F(NotifyIconTest, RequestsChangeTheNamedParts) {
  NOTIFYICONDATAW data = Data(window_, 3, kNifMessage | kNifIcon);
  data.hIcon = icon_;
  ASSERT_TRUE(Shell_NotifyIconW(kNimAdd, &data));
  EXPECT_FALSE(Shell_NotifyIconW(kNimAdd, &data)) << "the key is taken";
  EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
  NOTIFYICONDATAW second = Data(window_, 4, kNifMessage);
  ASSERT_TRUE(Shell_NotifyIconW(kNimAdd, &second));

  NOTIFYICONDATAW tip = Data(window_, 3, kNifTip);
  CopyIntoNotifyText(u"Backups", tip.szTip, kNotifyTipUnits);
  tip.uCallbackMessage = 0x9999;  // not named by the flags: ignored
  ASSERT_TRUE(Shell_NotifyIconW(kNimModify, &tip));
  NOTIFYICONDATAW balloon = Data(window_, 3, kNifInfo);
  CopyIntoNotifyText(u"Done", balloon.szInfoTitle, kNotifyInfoTitleUnits);
  CopyIntoNotifyText(u"All files copied", balloon.szInfo, kNotifyInfoUnits);
  balloon.dwInfoFlags = kNiifUser | kNiifLargeIcon;
  balloon.hBalloonIcon = icon_;
  ASSERT_TRUE(Shell_NotifyIconW(kNimModify, &balloon));

  std::vector<NotificationAreaIconRecord> icons = GetNotificationAreaIcons();
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].id, 3u);
  EXPECT_EQ(icons[0].callback_message, kCallback);
  EXPECT_EQ(icons[0].tip, u"Backups");
  ASSERT_TRUE(icons[0].icon.has_value());
  EXPECT_EQ(icons[0].icon->width, 16);
  ASSERT_TRUE(icons[0].balloon.has_value());
  EXPECT_EQ(icons[0].balloon->title, u"Done");
  EXPECT_EQ(icons[0].balloon->text, u"All files copied");
  EXPECT_EQ(icons[0].balloon->flags, 0x24u);
  EXPECT_EQ(icons[0].balloon->icon, icons[0].icon);
  EXPECT_EQ(icons[1].id, 4u);
  EXPECT_FALSE(icons[1].icon.has_value());

  // The icon was copied: destroying the caller's handle changes nothing.
  DestroyIcon(icon_);
  icon_ = nullptr;
  EXPECT_TRUE(GetNotificationAreaIcons()[0].icon.has_value());

  NOTIFYICONDATAW gone = Data(window_, 3, 0);
  ASSERT_TRUE(Shell_NotifyIconW(kNimDelete, &gone));
  EXPECT_FALSE(Shell_NotifyIconW(kNimDelete, &gone));
  EXPECT_FALSE(Shell_NotifyIconW(kNimModify, &tip));
  ASSERT_EQ(GetNotificationAreaIcons().size(), 1u);
  EXPECT_EQ(GetNotificationAreaIcons()[0].id, 4u);
}

TEST_F(NotifyIconTest, BadRequestsFail) {
  struct Case {
    const char* what;
    DWORD message;
    NOTIFYICONDATAW data;
    DWORD error;
  };
  NOTIFYICONDATAW small = Data(window_, 3, kNifMessage);
  small.cbSize = 956;
  Case cases[] = {
      {"a record of another size", kNimAdd, small, kErrorInvalidParameter},
      {"a window that does not exist", kNimAdd,
       Data(reinterpret_cast<HWND>(std::uintptr_t{0x7FFF0001}), 3, kNifMessage),
       kErrorInvalidParameter},
      {"an unknown message", 9, Data(window_, 3, kNifMessage), kErrorInvalidParameter},
      {"a version for an unknown icon", kNimSetVersion, Data(window_, 3, 0),
       kErrorInvalidParameter},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_FALSE(Shell_NotifyIconW(c.message, &c.data));
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_FALSE(Shell_NotifyIconW(kNimAdd, nullptr));
  EXPECT_TRUE(GetNotificationAreaIcons().empty());

  SetTaskbarAvailable(false);
  NOTIFYICONDATAW data = Data(window_, 3, kNifMessage);
  EXPECT_FALSE(Shell_NotifyIconW(kNimAdd, &data));
  EXPECT_EQ(GetLastError(), kErrorTimeout);
}

TEST_F(NotifyIconTest, AFailedAddFailsOnlyOnce) {
  FailNextNotificationAreaAdd();
  NOTIFYICONDATAW data = Data(window_, 3, kNifMessage);
  EXPECT_FALSE(Shell_NotifyIconW(kNimAdd, &data));
  EXPECT_EQ(GetLastError(), kErrorTimeout);
  EXPECT_TRUE(GetNotificationAreaIcons().empty());
  EXPECT_TRUE(Shell_NotifyIconW(kNimAdd, &data));
}

// Slots sit at the right end of the taskbar band, in the order added, and the monitor image
// shows each icon in its slot.
TEST_F(NotifyIconTest, IconsHaveSlotsAtTheRightEndOfTheTaskbar) {
  NOTIFYICONDATAW first = Data(window_, 3, kNifMessage | kNifIcon);
  first.hIcon = icon_;
  NOTIFYICONDATAW second = Data(window_, 4, kNifMessage);
  ASSERT_TRUE(Shell_NotifyIconW(kNimAdd, &first));
  ASSERT_TRUE(Shell_NotifyIconW(kNimAdd, &second));
  // The default monitor: 1920x1080 with the band from 1040; slots of 16, 4 apart, 8 from the edge.
  NOTIFYICONIDENTIFIER which = {sizeof(which), window_, 3, {}};
  RECT rect = {};
  ASSERT_EQ(Shell_NotifyIconGetRect(&which, &rect), kSOk);
  EXPECT_EQ(rect.left, 1876);
  EXPECT_EQ(rect.top, 1052);
  EXPECT_EQ(rect.right, 1892);
  EXPECT_EQ(rect.bottom, 1068);
  which.uID = 4;
  ASSERT_EQ(Shell_NotifyIconGetRect(&which, &rect), kSOk);
  EXPECT_EQ(rect.left, 1896);
  EXPECT_EQ(rect.right, 1912);
  which.uID = 5;
  EXPECT_EQ(Shell_NotifyIconGetRect(&which, &rect), kEFail);
  EXPECT_EQ(rect.left, 1896) << "a failure leaves the rectangle alone";

  SurfaceImage image;
  ASSERT_TRUE(RenderMonitorImage(MonitorFromWindow(window_, kMonitorDefaultToPrimary), &image));
  EXPECT_EQ(image.At(1880, 1060), 0xFFFF0000u) << "the first icon's pixels";
  EXPECT_EQ(image.At(1900, 1060), kTaskbarColor) << "the second icon has no image";
}

TEST_F(NotifyIconTest, UserEventsPostTheCallbackMessage) {
  NOTIFYICONDATAW data = Data(window_, 3, kNifMessage | kNifInfo);
  ASSERT_TRUE(Shell_NotifyIconW(kNimAdd, &data));
  struct Case {
    NotificationAreaEvent event;
    std::vector<LPARAM> messages;
    const char* balloon;
  };
  const Case cases[] = {
      {NotificationAreaEvent::kClick, {513, 514}, "set"},
      {NotificationAreaEvent::kDoubleClick, {513, 514, 515, 514}, "set"},
      {NotificationAreaEvent::kRightClick, {516, 517}, "set"},
      {NotificationAreaEvent::kContextMenu, {123}, "set"},
      {NotificationAreaEvent::kBalloonShown, {1026}, "shown"},
      {NotificationAreaEvent::kBalloonClicked, {1029}, "clicked"},
      {NotificationAreaEvent::kBalloonTimedOut, {1028}, "timedOut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.event));
    ASSERT_TRUE(PlayNotificationAreaEvent(window_, 3, c.event));
    EXPECT_EQ(TakeCallbacks(3), c.messages);
    EXPECT_EQ(GetNotificationAreaIcons()[0].balloon->state, c.balloon);
  }
  EXPECT_FALSE(PlayNotificationAreaEvent(window_, 9, NotificationAreaEvent::kClick));
  NOTIFYICONDATAW silent = Data(window_, 5, 0);
  ASSERT_TRUE(Shell_NotifyIconW(kNimAdd, &silent));
  EXPECT_FALSE(PlayNotificationAreaEvent(window_, 5, NotificationAreaEvent::kClick))
      << "an icon without a callback message hears nothing";
  HWND found = nullptr;
  EXPECT_TRUE(FindNotificationAreaIcon(5, &found));
  EXPECT_EQ(found, window_);
  EXPECT_FALSE(FindNotificationAreaIcon(6, &found));
}

TEST_F(NotifyIconTest, ARestartEmptiesTheAreaAndTellsHiddenWindows) {
  NOTIFYICONDATAW data = Data(window_, 3, kNifMessage);
  ASSERT_TRUE(Shell_NotifyIconW(kNimAdd, &data));
  ASSERT_TRUE(SetNotificationAreaIconNotes(window_, 3, u"Title", 2, icon_));
  EXPECT_EQ(GetNotificationAreaIcons()[0].indicator_mode, 2);
  EXPECT_TRUE(GetNotificationAreaIcons()[0].alternate_icon.has_value());
  RestartTaskbar();
  EXPECT_TRUE(GetNotificationAreaIcons().empty());
  EXPECT_FALSE(SetNotificationAreaIconNotes(window_, 3, u"Title", 2, nullptr));
  const UINT created = RegisterWindowMessageW(kTaskbarCreatedMessageName);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, window_, 0, 0, kPmRemove));
  EXPECT_EQ(message.message, created);
}

TEST(CopyIntoNotifyTextTest, CutsBeforeASplitPair) {
  const std::u16string pair = u"\U0001F600";
  struct Case {
    const char* what;
    std::u16string text;
    std::size_t units;
    std::size_t copied;
  };
  const Case cases[] = {
      {"short text", u"abc", 8, 3},
      {"cut to the buffer", std::u16string(200, u'a'), 128, 127},
      {"a pair at the cut", std::u16string(126, u'a') + pair, 128, 126},
      {"a pair just inside", std::u16string(125, u'a') + pair + u"b", 128, 127},
      {"a lone high half at the end stays", std::u16string(126, u'a') + u"\xD800" + u"b", 128, 127},
      {"empty buffer", u"abc", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char16_t> buffer(c.units + 1, u'#');
    EXPECT_EQ(CopyIntoNotifyText(c.text, buffer.data(), c.units), c.copied);
    if (c.units > 0) {
      EXPECT_EQ(std::u16string(buffer.data()), c.text.substr(0, c.copied));
    }
  }
}

}  // namespace
}  // namespace win
