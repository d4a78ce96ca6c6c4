/*
 * Checks that attributes set on a window are read back, that bad arguments are refused, and that a
 * destroyed window refuses calls. The fixture registers a class and creates a layered window for
 * each test; the tests then call the public functions on it, or send it icon messages that reach
 * the default handling through its procedure.
 */
#include "win/desktop/window_attributes.h"

#include <gtest/gtest.h>

#include "win/desktop/message_queue.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/test/plain_window_procedure.h"

namespace win {
namespace {

class WindowAttributesTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &PlainProcedure;
    window_class.lpszClassName = u"KilnWindowAttributesTestClass";
    ASSERT_NE(RegisterClassExW(&window_class), 0);
    // The alpha test needs kWsExLayered: SetLayeredWindowAttributes refuses a window without it.
    window_ =
        CreateWindowExW(kWsExLayered, u"KilnWindowAttributesTestClass", u"a", kWsOverlappedWindow,
                        0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    // The window goes first, since a class that still has windows cannot be unregistered.
    DestroyWindow(window_);
    UnregisterClassW(u"KilnWindowAttributesTestClass", nullptr);
  }
  HWND window_ = nullptr;
};

TEST_F(WindowAttributesTest, IconsAndTheCloseItemAreKeptPerWindow) {
  // Their addresses serve as two distinct icon values; nothing here reads through them.
  int big = 0, small = 0;
  EXPECT_EQ(SendMessageW(window_, kWmSetIcon, kIconBig, reinterpret_cast<LPARAM>(&big)), 0);
  EXPECT_EQ(SendMessageW(window_, kWmSetIcon, kIconSmall, reinterpret_cast<LPARAM>(&small)), 0);
  EXPECT_EQ(SendMessageW(window_, kWmGetIcon, kIconBig, 0), reinterpret_cast<LRESULT>(&big));
  // Setting a null icon answers the one it replaces.
  EXPECT_EQ(SendMessageW(window_, kWmSetIcon, kIconSmall, 0), reinterpret_cast<LRESULT>(&small));

  HMENU menu = GetSystemMenu(window_, 0);
  ASSERT_NE(menu, nullptr);
  MENUITEMINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = kMiimState;
  ASSERT_TRUE(GetMenuItemInfoW(menu, kScClose, 0, &info));
  EXPECT_EQ(info.fState, 0u);
  EXPECT_EQ(EnableMenuItem(menu, kScClose, kMfByCommand | kMfGrayed | kMfDisabled), 0);
  ASSERT_TRUE(GetMenuItemInfoW(menu, kScClose, 0, &info));
  EXPECT_EQ(info.fState, kMfsGrayedDisabled);
  // 3 is the state left by the earlier call, grayed (1) plus disabled (2).
  EXPECT_EQ(EnableMenuItem(menu, kScClose, kMfByCommand | kMfEnabled), 3);
  EXPECT_EQ(EnableMenuItem(menu, 0xF020, kMfEnabled), -1);
  // Any size other than sizeof(MENUITEMINFOW), which is 80, is refused.
  info.cbSize = 48;
  EXPECT_FALSE(GetMenuItemInfoW(menu, kScClose, 0, &info));
}

TEST_F(WindowAttributesTest, AlphaAffinityFlashingAndRegisteredMessages) {
  ASSERT_TRUE(SetLayeredWindowAttributes(window_, 0, 128, kLwaAlpha));
  std::uint8_t alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(window_, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 128);
  EXPECT_EQ(flags, kLwaAlpha);

  EXPECT_FALSE(SetWindowDisplayAffinity(window_, 7));
  ASSERT_TRUE(SetWindowDisplayAffinity(window_, kWdaExcludeFromCapture));
  DWORD affinity = 0;
  ASSERT_TRUE(GetWindowDisplayAffinity(window_, &affinity));
  EXPECT_EQ(affinity, kWdaExcludeFromCapture);

  FLASHWINFO flash = {sizeof(FLASHWINFO), window_, kFlashwAll, 3, 0};
  // The answer describes the state before the call, so starting to flash gives false and stopping
  // gives true.
  EXPECT_FALSE(FlashWindowEx(&flash));
  EXPECT_EQ(GetWindowFlashing(window_), kFlashwAll);
  flash.dwFlags = kFlashwStop;
  EXPECT_TRUE(FlashWindowEx(&flash));
  EXPECT_EQ(GetWindowFlashing(window_), kFlashwStop);

  const UINT message = RegisterWindowMessageW(u"KilnAttributesTestMessage");
  EXPECT_GE(message, 0xC000u);
  // This differs from the first name only in ASCII case, so it must find the same entry.
  EXPECT_EQ(RegisterWindowMessageW(u"kilnattributestestmessage"), message);
  EXPECT_NE(RegisterWindowMessageW(u"KilnAttributesOther"), message);
  EXPECT_EQ(RegisterWindowMessageW(u""), 0u);

  // A destroyed window refuses every call.
  DestroyWindow(window_);
  EXPECT_EQ(GetSystemMenu(window_, 0), nullptr);
  EXPECT_FALSE(SetWindowDisplayAffinity(window_, kWdaNone));
  EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
  // Leaves TearDown a null handle instead of the destroyed one.
  window_ = nullptr;
}

}  // namespace
}  // namespace win
