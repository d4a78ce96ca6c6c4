#include "win/desktop/window_subclass.h"

#include <gtest/gtest.h>

#include <string>

namespace win {
namespace {

std::string* trail = nullptr;

LRESULT Original(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kWmUser) {
    *trail += "original;";
    return 1;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Tagging(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                DWORD_PTR data) {
  if (message == kWmUser) {
    *trail += "sub" + std::to_string(id) + "(" + std::to_string(data) + ");";
    if (data == 0) return 100;  // swallowed
    return DefSubclassProc(window, message, wparam, lparam) + 10;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

TEST(WindowSubclassTest, TheNewestRunsFirstAndPassesMessagesDown) {
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &Original;
  window_class.lpszClassName = u"KilnSubclassTestClass";
  ASSERT_NE(RegisterClassExW(&window_class), 0);
  HWND window = CreateWindowExW(0, u"KilnSubclassTestClass", nullptr, 0, 0, 0, 0, 0, kHwndMessage,
                                nullptr, nullptr, nullptr);
  std::string seen;
  trail = &seen;

  ASSERT_TRUE(SetWindowSubclass(window, &Tagging, 1, 5));
  ASSERT_TRUE(SetWindowSubclass(window, &Tagging, 2, 7));
  EXPECT_EQ(SendMessageW(window, kWmUser, 0, 0), 21);
  EXPECT_EQ(seen, "sub2(7);sub1(5);original;");

  // Setting a pair again replaces its data: now the newest swallows.
  seen.clear();
  ASSERT_TRUE(SetWindowSubclass(window, &Tagging, 2, 0));
  EXPECT_EQ(SendMessageW(window, kWmUser, 0, 0), 100);
  EXPECT_EQ(seen, "sub2(0);");
  DWORD_PTR data = 9;
  ASSERT_TRUE(GetWindowSubclass(window, &Tagging, 2, &data));
  EXPECT_EQ(data, 0u);

  seen.clear();
  EXPECT_TRUE(RemoveWindowSubclass(window, &Tagging, 2));
  EXPECT_FALSE(RemoveWindowSubclass(window, &Tagging, 2));
  EXPECT_EQ(SendMessageW(window, kWmUser, 0, 0), 11);
  EXPECT_EQ(seen, "sub1(5);original;");
  // Outside a subclass procedure there is nothing to pass on to.
  EXPECT_EQ(DefSubclassProc(window, kWmUser, 0, 0), 0);

  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(GetWindowSubclass(window, &Tagging, 1, &data));
  EXPECT_FALSE(SetWindowSubclass(window, &Tagging, 1, 0));
  trail = nullptr;
  UnregisterClassW(u"KilnSubclassTestClass", nullptr);
}

}  // namespace
}  // namespace win
