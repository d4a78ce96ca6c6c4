/*
 * Checks the conversion on live and destroyed windows, taking the expected frame from the same
 * metrics call the conversion uses, and then the edge rules of rectangles.
 */
#include "win/desktop/client_coordinates.h"

#include <gtest/gtest.h>

#include "win/desktop/non_client_metrics.h"
#include "win/desktop/window_state.h"

namespace win {
namespace {

TEST(ClientCoordinatesTest, ScreenPointsRelativeToTheClientArea) {
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &DefWindowProcW;
  window_class.lpszClassName = u"KilnClientCoordinatesTestClass";
  ASSERT_NE(RegisterClassExW(&window_class), 0);
  for (DWORD style : {kWsPopup, kWsOverlappedWindow}) {
    SCOPED_TRACE(style);
    HWND window = CreateWindowExW(0, u"KilnClientCoordinatesTestClass", u"", style, 100, 50, 400,
                                  300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectExForDpi(&frame, style, 0, 0, GetDpiForWindow(window));
    POINT point = {130, 90};
    ASSERT_TRUE(ScreenToClient(window, &point));
    // The point lies 130 - 100 = 30 and 90 - 50 = 40 pixels from the window's corner; adding the
    // frame's offsets moves that to the client origin.
    EXPECT_EQ(point.x, 30 + frame.left);
    EXPECT_EQ(point.y, 40 + frame.top);
    DestroyWindow(window);
    // A destroyed window must fail the call and leave the caller's point as it was.
    point = {1, 2};
    EXPECT_FALSE(ScreenToClient(window, &point));
    EXPECT_EQ(point.x, 1);
    EXPECT_EQ(point.y, 2);
  }
}

TEST(ClientCoordinatesTest, PointsInRectanglesIncludeOnlyTheTopLeftEdges) {
  const RECT rect = {10, 20, 30, 40};
  struct Case {
    POINT point;
    BOOL inside;
  };
  // Inside are the top-left corner and the last pixel before the far corner; outside are x on the
  // right edge, y on the bottom edge, one pixel too far left and one too high.
  const Case kCases[] = {{{10, 20}, 1}, {{29, 39}, 1}, {{30, 25}, 0},
                         {{15, 40}, 0}, {{9, 25}, 0},  {{15, 19}, 0}};
  for (const Case& test : kCases) {
    EXPECT_EQ(PtInRect(&rect, test.point), test.inside) << test.point.x << "," << test.point.y;
  }
  // Left equals right, so no x can satisfy 10 <= x < 10, although y 15 is in range.
  const RECT empty = {10, 10, 10, 20};
  EXPECT_FALSE(PtInRect(&empty, {10, 15}));
  EXPECT_FALSE(PtInRect(nullptr, {0, 0}));
}

}  // namespace
}  // namespace win
