/*
 * Draws windows and monitors into images in memory and compares chosen pixels with values worked
 * out by hand from the frame, caption and taskbar sizes. The tests share one registered window
 * class; a test makes windows, presents pixels for them, renders, and reads the result back with
 * At. An image is a copy of one moment, so a test renders again after each change it wants to see.
 * Monitors, taskbar state, recorded drags and the change hook outlive a single test, so they are
 * put back or cleared around their use. The last tests use the same fixture for PNG files, file
 * drags and the desktop snapshot.
 */
#include "win/desktop/window_surface.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "win/desktop/desktop_snapshot.h"
#include "win/desktop/desktop_text.h"
#include "win/desktop/drag_drop.h"
#include "win/desktop/gdi.h"
#include "win/desktop/monitors.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/png_file.h"
#include "win/desktop/taskbar_state.h"
#include "win/desktop/test/plain_window_procedure.h"
#include "win/desktop/window_attributes.h"
#include "win/desktop/window_state.h"

namespace win {
namespace {

// Alpha is 0xFF, so the premultiplied value equals the plain colour and rendered pixels can be
// compared with it directly.
constexpr std::uint32_t kSurfaceRed = 0xFFFF0000;
// Gives a caption and a sizing frame and shows the window from creation, which also makes it the
// active one; the caption colour checks rely on that.
constexpr DWORD kSurfaceShown = kWsOverlappedWindow | kWsVisible;

// Owns the window class and the windows made through Make, and tears both down in the order the
// desktop accepts.
class WindowSurfaceTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &PlainProcedure;
    window_class.lpszClassName = u"KilnWindowSurfaceTestClass";
    atom_ = RegisterClassExW(&window_class);
    // A fatal failure here skips the test body, but gtest still runs TearDown.
    ASSERT_NE(atom_, 0);
  }
  void TearDown() override {
    // Windows go before their class, because a class with living windows cannot be unregistered. A
    // window that a test has already destroyed just makes this call fail, and the result is
    // ignored.
    for (HWND window : made_) DestroyWindow(window);
    UnregisterClassW(MakeIntAtom(atom_), nullptr);
    // The monitor layout is shared by the whole process; without this a test's small or scaled
    // monitors would change the frame sizes the next test expects.
    SetDesktopMonitors(DefaultMonitors());
  }

  // Takes screen corners, not a size: {100, 100, 500, 400} gives a window 400 wide and 300 high.
  // The window has no parent or owner, so it counts as top-level.
  HWND Make(DWORD style, RECT bounds, DWORD ex_style = 0) {
    HWND window =
        CreateWindowExW(ex_style, MakeIntAtom(atom_), u"surface", style, bounds.left, bounds.top,
                        RectWidth(bounds), RectHeight(bounds), nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(window, nullptr);
    // Remembered for TearDown. The order is kept, so a test that destroys its latest window can
    // take it off the end.
    made_.push_back(window);
    return window;
  }

  // Presents a client-sized surface of one colour.
  static void PresentFilled(HWND window, std::uint32_t color) {
    // A client rectangle starts at 0, 0, so right and bottom are its width and height. A failed
    // ASSERT in this helper leaves the helper, not the calling test.
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    // The cast makes the product a std::size_t rather than an int. Rows follow each other without
    // padding, which is why the stride below is right * 4.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(client.right) * client.bottom,
                                      color);
    ASSERT_TRUE(
        PresentWindowSurface(window, client.right, client.bottom, client.right * 4, pixels.data()));
  }

  // Stands in for the class name through MakeIntAtom; 0 until the class is registered.
  ATOM atom_ = 0;
  std::vector<HWND> made_;
};

TEST_F(WindowSurfaceTest, AWindowImageHasTheFrameInTheDesktopColoursAndThePresentedClient) {
  // A caption with a sizing frame at 96 DPI: 8 pixels a side, the caption 23 high above the
  // client area, which starts at (8, 31).
  HWND window = Make(kSurfaceShown, {100, 100, 500, 400});
  PresentFilled(window, kSurfaceRed);
  SurfaceImage image;
  ASSERT_TRUE(RenderWindowImage(window, &image));
  ASSERT_EQ(image.width, 400);
  ASSERT_EQ(image.height, 300);
  struct Case {
    int x, y;
    std::uint32_t color;
  };
  // The points sit on both sides of the edges. The image is 400 x 300, so the right border starts
  // at 400 - 8 = 392 and the bottom one at 300 - 8 = 292: (391, 291) is the last client pixel and
  // (392, 291) is frame. Likewise (391, 30) ends the caption and (8, 31) starts the client area.
  const Case cases[] = {{0, 0, kFrameColor},         {3, 150, kFrameColor},
                        {399, 299, kFrameColor},     {200, 7, kFrameColor},
                        {8, 8, kActiveCaptionColor}, {391, 30, kActiveCaptionColor},
                        {8, 31, kSurfaceRed},        {200, 150, kSurfaceRed},
                        {391, 291, kSurfaceRed},     {392, 291, kFrameColor}};
  for (const Case& c : cases) {
    // Names the point in a failure message, since the loop reports the same source line for every
    // case.
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(image.At(c.x, c.y), c.color);
  }
  // Another window takes activation: the caption turns inactive.
  Make(kSurfaceShown, {600, 100, 800, 300});
  // The earlier image does not follow the window, so the new caption colour needs a fresh render.
  ASSERT_TRUE(RenderWindowImage(window, &image));
  EXPECT_EQ(image.At(8, 8), kInactiveCaptionColor);
  EXPECT_EQ(image.At(200, 150), kSurfaceRed);
}

// The pixels of the rectangle that differ from `color`.
int CountOtherPixels(const SurfaceImage& image, const RECT& rect, std::uint32_t color) {
  int count = 0;
  // Right and bottom are exclusive, as in any RECT. At does no range check, so the rectangle has
  // to lie inside the image.
  for (int y = rect.top; y < rect.bottom; ++y) {
    // The comparison adds 1 for a differing pixel and 0 for an equal one.
    for (int x = rect.left; x < rect.right; ++x) count += image.At(x, y) != color;
  }
  return count;
}

TEST_F(WindowSurfaceTest, TheCaptionShowsTheTitleInTheDesktopsFace) {
  HWND window = Make(kSurfaceShown, {100, 100, 500, 400});
  ASSERT_TRUE(SetWindowTextW(window, u"Kiln window sample"));
  SurfaceImage image;
  ASSERT_TRUE(RenderWindowImage(window, &image));
  // The caption spans x 8..392 and y 8..31; the text starts 8 pixels in.
  const int text_width = MeasureDesktopText(u"Kiln window sample", DesktopTextSize(96));
  // Guards the checks below: with a width near 0 the text rectangle would be almost empty and the
  // pixel counts would say little.
  ASSERT_GT(text_width, 40);
  // One spare column follows the measured width, and the check for clear caption starts one column
  // later still, so a glyph edge that spills slightly is not counted as a stray pixel.
  const RECT text = {16, 8, 16 + text_width + 1, 31};
  // The counts are lower bounds, so they show that text was drawn without fixing the exact glyph
  // shapes.
  EXPECT_GT(CountOtherPixels(image, text, kActiveCaptionColor), 100);
  EXPECT_EQ(CountOtherPixels(image, {8, 8, 16, 31}, kActiveCaptionColor), 0);
  EXPECT_EQ(CountOtherPixels(image, {text.right + 1, 8, 392, 31}, kActiveCaptionColor), 0);
  bool white = false;
  for (int y = 8; y < 31; ++y) {
    // One pixel of the full text colour is enough; pixels on glyph edges may be blends with the
    // caption.
    for (int x = text.left; x < text.right; ++x) white = white || image.At(x, y) == 0xFFFFFFFF;
  }
  EXPECT_TRUE(white);
  // The text is drawn the same way every time, and in the inactive colours once another window
  // is active.
  SurfaceImage again;
  ASSERT_TRUE(RenderWindowImage(window, &again));
  EXPECT_EQ(again.pixels, image.pixels);
  Make(kSurfaceShown, {600, 100, 800, 300});
  ASSERT_TRUE(RenderWindowImage(window, &again));
  EXPECT_GT(CountOtherPixels(again, text, kInactiveCaptionColor), 100);
  bool dark = false;
  for (int y = 8; y < 31; ++y) {
    for (int x = text.left; x < text.right; ++x) {
      dark = dark || again.At(x, y) == kInactiveCaptionTextColor;
    }
  }
  EXPECT_TRUE(dark);
}

TEST_F(WindowSurfaceTest, ATitleLongerThanTheCaptionEndsWithAnEllipsisInsideIt) {
  HWND window = Make(kSurfaceShown, {0, 0, 120, 100});
  ASSERT_TRUE(SetWindowTextW(window, u"A title far too long for so narrow a window"));
  SurfaceImage image;
  ASSERT_TRUE(RenderWindowImage(window, &image));
  // The caption spans x 8..112; its last 8 pixels stay clear.
  EXPECT_GT(CountOtherPixels(image, {16, 8, 104, 31}, kActiveCaptionColor), 50);
  // The window is 120 wide, so the caption ends at 120 - 8 = 112 and the text has to stop a margin
  // of 8 earlier, at 104.
  EXPECT_EQ(CountOtherPixels(image, {104, 8, 112, 31}, kActiveCaptionColor), 0);
  // Without a title, or without a caption, nothing is drawn there.
  ASSERT_TRUE(SetWindowTextW(window, u""));
  // Same window and same size as before, so a count of 0 shows that the earlier pixels came from
  // the title.
  ASSERT_TRUE(RenderWindowImage(window, &image));
  EXPECT_EQ(CountOtherPixels(image, {8, 8, 112, 31}, kActiveCaptionColor), 0);
}

TEST_F(WindowSurfaceTest, TheTaskbarShowsAButtonForEachTaskbarWindowInTheOrderMade) {
  // Each work area ends 40 pixels above its monitor's bottom. The second monitor has such a band
  // too, so a missing taskbar there comes from its not being the primary and not from a lack of
  // room.
  SetDesktopMonitors({MonitorDescription{{0, 0, 800, 600}, {0, 0, 800, 560}},
                      MonitorDescription{{800, 0, 1200, 300}, {800, 0, 1200, 260}}});
  HWND first = Make(kSurfaceShown, {10, 10, 200, 200});
  ASSERT_TRUE(SetWindowTextW(first, u"First"));
  // The tool window and the hidden window are made between the two that get buttons; if either
  // were listed, the second button would belong to the wrong window.
  HWND tool = Make(kSurfaceShown, {10, 10, 200, 200}, kWsExToolWindow);
  ASSERT_TRUE(SetWindowTextW(tool, u"Tool"));
  HWND hidden = Make(kWsOverlappedWindow, {10, 10, 200, 200});
  ASSERT_TRUE(SetWindowTextW(hidden, u"Hidden"));
  HWND second = Make(kSurfaceShown, {300, 10, 500, 200});
  ASSERT_TRUE(SetWindowTextW(second, u"Second"));
  ShowWindow(second, kSwMinimize);  // still on the taskbar
  // Done after all windows exist, because creating a shown window moves activation. This fixes
  // which button gets the active colour.
  ASSERT_TRUE(SetForegroundWindow(first));
  HMONITOR monitor = MonitorFromPoint({5, 5}, kMonitorDefaultToNull);

  SurfaceImage image;
  ASSERT_TRUE(RenderMonitorImage(monitor, &image));
  // The band is y 560..600: buttons 160 wide from x 4, 4 apart, 4 in from the band's edges.
  EXPECT_EQ(image.At(1, 580), kTaskbarColor);
  EXPECT_EQ(image.At(2, 590), kTaskbarColor);
  // The first button covers x 4..164 and y 564..596. (6, 566) is 2 pixels inside its corner, clear
  // of the title.
  const std::uint32_t first_color = image.At(6, 566);
  EXPECT_EQ(first_color, kTaskbarActiveButtonColor);                   // the active window's button
  EXPECT_GT(CountOtherPixels(image, {12, 564, 160, 596}, first_color), 30);  // "First"
  // The first button ends at 4 + 160 = 164 and the next starts at 168, so x 166 lies between them.
  EXPECT_EQ(image.At(166, 566), kTaskbarColor);                        // the gap
  EXPECT_EQ(image.At(170, 566), kTaskbarButtonColor);                  // the minimized second
  // The second button covers x 168..328; this rectangle keeps to its inside, where the remaining
  // differences are the title's pixels.
  EXPECT_GT(CountOtherPixels(image, {176, 564, 324, 596}, kTaskbarButtonColor), 30);
  // A third button would start at 328 + 4 = 332 and would cover this point.
  EXPECT_EQ(image.At(340, 580), kTaskbarColor);  // no third button: tool and hidden have none
  EXPECT_EQ(image.At(5, 555), kDesktopBackgroundColor);
  // The other monitor has no taskbar; nor has the primary while the taskbar is unavailable.
  SurfaceImage other;
  ASSERT_TRUE(RenderMonitorImage(MonitorFromPoint({805, 5}, kMonitorDefaultToNull), &other));
  // Image coordinates start at the monitor's own corner: (5, 280) is (805, 280) on the desktop,
  // inside the band below that monitor's work area at 260.
  EXPECT_EQ(other.At(5, 280), kDesktopBackgroundColor);
  SetTaskbarAvailable(false);
  ASSERT_TRUE(RenderMonitorImage(monitor, &image));
  SetTaskbarAvailable(true);
  // The image was rendered while the taskbar was unavailable, so it still shows that state after
  // the switch back.
  EXPECT_EQ(image.At(1, 580), kDesktopBackgroundColor);
}

TEST_F(WindowSurfaceTest, TheFrameFollowsTheWindowsDpi) {
  // At scale 2.0 the sizing frame is 16 pixels a side and the caption 46 high.
  SetDesktopMonitors({MonitorDescription{{0, 0, 1000, 1000}, {0, 0, 1000, 1000}, 2.0}});
  // Made after the monitors are set, so it lies on the scaled one. The frame is 2 x 8 = 16 and the
  // caption 2 x 23 = 46, which puts the client area at (16, 62).
  HWND window = Make(kSurfaceShown, {0, 0, 400, 300});
  SurfaceImage image;
  ASSERT_TRUE(RenderWindowImage(window, &image));
  EXPECT_EQ(image.At(15, 100), kFrameColor);
  EXPECT_EQ(image.At(16, 15), kFrameColor);
  EXPECT_EQ(image.At(16, 16), kActiveCaptionColor);
  EXPECT_EQ(image.At(16, 61), kActiveCaptionColor);
  // Nothing was presented and the fixture's class has no brush, so the client area shows the
  // default background.
  EXPECT_EQ(image.At(16, 62), kClientBackgroundColor);
  EXPECT_EQ(image.At(383, 283), kClientBackgroundColor);
  // The client area ends at 400 - 16 = 384, which makes x 383 its last column and 384 the first of
  // the right border.
  EXPECT_EQ(image.At(384, 283), kFrameColor);
}

TEST_F(WindowSurfaceTest, ASmallSurfaceLeavesTheBackgroundAndALargeOneIsCut) {
  // A popup without border or caption is all client area, so surface and image coordinates are the
  // same.
  HWND window = Make(kWsPopup | kWsVisible, {0, 0, 20, 10});
  const std::vector<std::uint32_t> small(4 * 2, kSurfaceRed);
  ASSERT_TRUE(PresentWindowSurface(window, 4, 2, 16, small.data()));
  SurfaceImage image;
  ASSERT_TRUE(RenderWindowImage(window, &image));
  // (3, 1) is the last pixel of the 4 x 2 surface; the next two checks are its neighbours to the
  // right and below.
  EXPECT_EQ(image.At(3, 1), kSurfaceRed);
  EXPECT_EQ(image.At(4, 1), kClientBackgroundColor);
  EXPECT_EQ(image.At(3, 2), kClientBackgroundColor);
  // Rows further apart than their width (a stride with padding) are read by the stride.
  std::vector<std::uint32_t> padded(40 * 20, 0xFF00FF00);
  // Takes 30 pixels from each 40-pixel row: the stride of 160 bytes steps over the 10 left at the
  // end.
  ASSERT_TRUE(PresentWindowSurface(window, 30, 20, 40 * 4, padded.data()));
  ASSERT_TRUE(RenderWindowImage(window, &image));
  EXPECT_EQ(image.At(19, 9), 0xFF00FF00u);
  SurfaceImage surface;
  ASSERT_TRUE(GetWindowSurface(window, &surface));
  // The surface is kept at its presented size of 30 x 20. It is cut to the 20 x 10 client area
  // when drawn, not when stored.
  EXPECT_EQ(surface.width, 30);
  EXPECT_EQ(surface.height, 20);
}

TEST_F(WindowSurfaceTest, TheClassBrushPaintsWhereNoSurfaceCovers) {
  HWND window = Make(kWsPopup | kWsVisible, {0, 0, 20, 10});
  HWND sibling = Make(kWsPopup | kWsVisible, {0, 0, 4, 4});
  SurfaceImage image;
  ASSERT_TRUE(RenderWindowImage(window, &image));
  EXPECT_EQ(image.At(5, 5), kClientBackgroundColor);

  HBRUSH blue = CreateSolidBrush(0x00FF0000);  // 0x00BBGGRR
  // The call returns the previous value, 0 because the class was registered without a brush. Since
  // 0 is also the answer to a refused call, the reads below confirm that the brush was stored.
  EXPECT_EQ(SetClassLongPtrW(window, kGclpHbrBackground, reinterpret_cast<LONG_PTR>(blue)), 0);
  EXPECT_EQ(GetClassLongPtrW(window, kGclpHbrBackground), reinterpret_cast<LONG_PTR>(blue));
  // The brush is the class's: every window of it paints it.
  EXPECT_EQ(GetClassLongPtrW(sibling, kGclpHbrBackground), reinterpret_cast<LONG_PTR>(blue));
  ASSERT_TRUE(RenderWindowImage(window, &image));
  // The brush value 0x00FF0000 has blue in its high byte; in the image's 0xAARRGGBB order, with
  // full alpha, that is 0xFF0000FF.
  EXPECT_EQ(image.At(0, 0), 0xFF0000FFu);
  EXPECT_EQ(image.At(19, 9), 0xFF0000FFu);
  const std::vector<std::uint32_t> small(4 * 2, kSurfaceRed);
  ASSERT_TRUE(PresentWindowSurface(window, 4, 2, 16, small.data()));
  ASSERT_TRUE(RenderWindowImage(window, &image));
  EXPECT_EQ(image.At(3, 1), kSurfaceRed);
  EXPECT_EQ(image.At(4, 1), 0xFF0000FFu);

  // A deleted brush paints nothing of its own; the class still names it.
  ASSERT_TRUE(DeleteObject(blue));
  ASSERT_TRUE(RenderWindowImage(window, &image));
  EXPECT_EQ(image.At(4, 1), kClientBackgroundColor);
  // The old handle comes back although the brush is gone. Storing 0 leaves the class without a
  // brush again.
  EXPECT_EQ(SetClassLongPtrW(window, kGclpHbrBackground, 0), reinterpret_cast<LONG_PTR>(blue));

  // Other indexes and dead windows are refused.
  EXPECT_EQ(SetClassLongPtrW(window, -12, 5), 0);
  EXPECT_EQ(GetLastError(), kErrorInvalidIndex);
  // The handle stays in made_; TearDown's second attempt to destroy it fails without effect.
  DestroyWindow(sibling);
  EXPECT_EQ(GetClassLongPtrW(sibling, kGclpHbrBackground), 0);
  EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
}

TEST_F(WindowSurfaceTest, AClassRegisteredWithABrushPaintsIt) {
  HBRUSH green = CreateSolidBrush(0x0000FF00);
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &PlainProcedure;
  // Needs a class of its own, because here the brush has to be present at registration and the
  // fixture's class is already registered without one.
  window_class.lpszClassName = u"KilnWindowSurfaceBrushClass";
  window_class.hbrBackground = green;
  ASSERT_NE(RegisterClassExW(&window_class), 0);
  HWND window = CreateWindowExW(0, u"KilnWindowSurfaceBrushClass", u"", kWsPopup | kWsVisible, 0, 0,
                                8, 8, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  SurfaceImage image;
  ASSERT_TRUE(RenderWindowImage(window, &image));
  EXPECT_EQ(image.At(7, 7), 0xFF00FF00u);
  // This window is not in made_, so the test cleans up itself: the window first, then its class,
  // then the brush the class names.
  DestroyWindow(window);
  UnregisterClassW(u"KilnWindowSurfaceBrushClass", nullptr);
  DeleteObject(green);
}

TEST_F(WindowSurfaceTest, PresentingRefusesBadSurfaces) {
  // Not visible: presenting a surface does not depend on the window being shown.
  HWND window = Make(kWsPopup, {0, 0, 10, 10});
  const std::vector<std::uint32_t> pixels(100, kSurfaceRed);
  struct Case {
    const char* name;
    HWND window;
    int width, height, stride;
    const std::uint32_t* pixels;
    DWORD error;
  };
  // Each row breaks one rule. A width of 10 needs a stride of 40, so 36 is too short; a stride of
  // 10 is enough for 2 pixels (8 bytes) but is no whole number of 4-byte pixels. The oversized row
  // hands over just 100 pixels, so it has to be refused before any are read.
  const Case cases[] = {
      {"negative width", window, -1, 10, 40, pixels.data(), kErrorInvalidParameter},
      {"too large", window, kMaxSurfaceSide + 1, 1, (kMaxSurfaceSide + 1) * 4, pixels.data(),
       kErrorInvalidParameter},
      {"short stride", window, 10, 10, 36, pixels.data(), kErrorInvalidParameter},
      {"odd stride", window, 2, 2, 10, pixels.data(), kErrorInvalidParameter},
      {"no pixels", window, 10, 10, 40, nullptr, kErrorInvalidParameter},
      {"dead window", reinterpret_cast<HWND>(0x7FFFFFF0), 10, 10, 40, pixels.data(),
       kErrorInvalidWindowHandle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the value left by the row before, which could otherwise satisfy the check for this
    // one.
    SetLastError(0);
    EXPECT_FALSE(PresentWindowSurface(c.window, c.width, c.height, c.stride, c.pixels));
    EXPECT_EQ(GetLastError(), c.error);
  }
  SurfaceImage surface;
  // The refused calls stored nothing, so the window still has no surface.
  EXPECT_FALSE(GetWindowSurface(window, &surface));
  // A 0 x 0 surface clears a presented one.
  ASSERT_TRUE(PresentWindowSurface(window, 10, 10, 40, pixels.data()));
  // With a size of 0 x 0 a null pointer and a stride of 0 are accepted, unlike the null pointer
  // with a real size above.
  ASSERT_TRUE(PresentWindowSurface(window, 0, 0, 0, nullptr));
  EXPECT_FALSE(GetWindowSurface(window, &surface));
}

TEST_F(WindowSurfaceTest, LayeredAlphaScalesTheWholeWindow) {
  HWND window = Make(kWsPopup | kWsVisible, {0, 0, 4, 4}, kWsExLayered);
  PresentFilled(window, kSurfaceRed);
  ASSERT_TRUE(SetLayeredWindowAttributes(window, 0, 128, kLwaAlpha));
  SurfaceImage image;
  ASSERT_TRUE(RenderWindowImage(window, &image));
  // Alpha 128 of 255 turns 0xFF into 0x80. The pixel is premultiplied, so red is scaled along with
  // alpha: 0xFFFF0000 becomes 0x80800000.
  EXPECT_EQ(image.At(1, 1), 0x80800000u);
}

TEST_F(WindowSurfaceTest, AMonitorImageComposesTheVisibleWindowsInZOrder) {
  // Two monitors side by side whose work areas fill them, so no taskbar band covers the windows.
  SetDesktopMonitors({MonitorDescription{{0, 0, 100, 100}, {0, 0, 100, 100}},
                      MonitorDescription{{100, 0, 200, 100}, {100, 0, 200, 100}}});
  HWND below = Make(kWsPopup | kWsVisible, {10, 10, 60, 60});
  PresentFilled(below, kSurfaceRed);
  // Reaches from x 40 to 120 and so crosses the edge between the monitors at x 100.
  HWND above = Make(kWsPopup | kWsVisible, {40, 40, 120, 80}, kWsExLayered);
  PresentFilled(above, 0xFF0000FF);
  ASSERT_TRUE(SetLayeredWindowAttributes(above, 0, 0, kLwaAlpha));  // fully see-through
  // The hidden and the minimized window both cover the whole first monitor in green; if either
  // were drawn, the background check at (5, 5) would fail.
  HWND hidden = Make(kWsPopup, {0, 0, 100, 100});
  PresentFilled(hidden, 0xFF00FF00);
  HWND minimized = Make(kWsPopup | kWsVisible, {0, 0, 100, 100});
  PresentFilled(minimized, 0xFF00FF00);
  ShowWindow(minimized, kSwMinimize);

  SurfaceImage first;
  ASSERT_TRUE(RenderMonitorImage(MonitorFromPoint({5, 5}, kMonitorDefaultToNull), &first));
  ASSERT_EQ(first.width, 100);
  EXPECT_EQ(first.At(5, 5), kDesktopBackgroundColor);
  EXPECT_EQ(first.At(20, 20), kSurfaceRed);
  EXPECT_EQ(first.At(50, 50), kSurfaceRed);  // under the see-through window
  ASSERT_TRUE(SetLayeredWindowAttributes(above, 0, 255, kLwaAlpha));
  ASSERT_TRUE(RenderMonitorImage(MonitorFromPoint({5, 5}, kMonitorDefaultToNull), &first));
  // (50, 50) lies in both windows, so the upper one wins once it is opaque, while (20, 20) is in
  // the lower one alone and stays red.
  EXPECT_EQ(first.At(50, 50), 0xFF0000FFu);
  EXPECT_EQ(first.At(20, 20), kSurfaceRed);
  // The second monitor shows the part of the upper window beyond x = 100, at its own origin.
  SurfaceImage second;
  ASSERT_TRUE(RenderMonitorImage(MonitorFromPoint({150, 5}, kMonitorDefaultToNull), &second));
  // The window ends at desktop x 120, which is x 20 on this monitor: column 19 is its last and
  // column 20 is background.
  EXPECT_EQ(second.At(19, 50), 0xFF0000FFu);
  EXPECT_EQ(second.At(20, 50), kDesktopBackgroundColor);
  EXPECT_FALSE(RenderMonitorImage(nullptr, &second));
}

TEST_F(WindowSurfaceTest, PngFilesKeepThePixels) {
  SurfaceImage image;
  image.width = 3;
  image.height = 2;
  // Opaque colours, a half-transparent red (premultiplied) and a transparent pixel.
  image.pixels = {kSurfaceRed, 0xFF00FF00, 0xFF0000FF, 0x80800000, 0x00000000, 0xFF123456};
  // mkdtemp writes the folder's real name over the X characters, so this has to be a writable
  // array and not a pointer to a literal.
  char folder[] = "/tmp/kiln-png-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/image.png";
  std::string error;
  ASSERT_TRUE(WritePngFile(path, image, &error)) << error;
  SurfaceImage read;
  ASSERT_TRUE(ReadPngFile(path, &read, &error)) << error;
  EXPECT_EQ(read.width, 3);
  EXPECT_EQ(read.height, 2);
  EXPECT_EQ(read.pixels, image.pixels);

  EXPECT_FALSE(WritePngFile(path, SurfaceImage{}, &error));
  EXPECT_FALSE(WritePngFile(std::string(folder) + "/missing/x.png", image, &error));
  EXPECT_NE(error.find("missing/x.png"), std::string::npos);
  // Opening with "w" replaces the contents, so the read below meets a file that exists but holds
  // no PNG data.
  FILE* not_png = fopen(path.c_str(), "w");
  ASSERT_NE(not_png, nullptr);
  fputs("not a png", not_png);
  fclose(not_png);
  EXPECT_FALSE(ReadPngFile(path, &read, &error));
  EXPECT_NE(error.find(path), std::string::npos);
  // The file goes first, because rmdir removes empty folders only.
  unlink(path.c_str());
  rmdir(folder);
}

TEST_F(WindowSurfaceTest, ADragIsRecordedAndEndsAtOnce) {
  // The list of recorded drags is shared by the process, so it is emptied before the count and
  // again at the end.
  ClearRecordedDrags();
  // The drag itself carries no start point here; the recorded one is expected to take the cursor's
  // position.
  ASSERT_TRUE(SetCursorPos(300, 200));
  DesktopDrag drag;
  drag.paths = {u"/tmp/a.txt", u"/tmp/b.txt"};
  drag.image_width = 32;
  drag.image_height = 24;
  drag.allowed_effects = kDropEffectCopy | kDropEffectLink;
  // The call returns at once with no effect, even though copy and link are allowed.
  EXPECT_EQ(StartDesktopDrag(drag), kDropEffectNone);
  const std::vector<DesktopDrag> drags = GetRecordedDrags();
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0].paths, drag.paths);
  EXPECT_EQ(drags[0].image_width, 32);
  EXPECT_EQ(drags[0].image_height, 24);
  EXPECT_EQ(drags[0].allowed_effects, kDropEffectCopy | kDropEffectLink);
  EXPECT_EQ(drags[0].start.x, 300);
  EXPECT_EQ(drags[0].start.y, 200);
  ClearRecordedDrags();
}

TEST_F(WindowSurfaceTest, DraggingFilesOutOfAWindowRecordsEveryFileInOrder) {
  ClearRecordedDrags();
  HWND window = Make(kSurfaceShown, {0, 0, 200, 100});
  ASSERT_TRUE(SetCursorPos(40, 50));
  EXPECT_TRUE(DragFileItems({u"/tmp/a.txt", u"/tmp/b b.txt"}, 16, 16, window));
  std::vector<DesktopDrag> drags = GetRecordedDrags();
  ASSERT_EQ(drags.size(), 1u);
  // The second path contains a space and still arrives as one path.
  EXPECT_EQ(drags[0].paths, (std::vector<std::u16string>{u"/tmp/a.txt", u"/tmp/b b.txt"}));
  ASSERT_EQ(drags[0].items.size(), 2u);
  for (const DesktopDragItem& item : drags[0].items) {
    EXPECT_EQ(item.storage, kDragItemFileName);
    EXPECT_EQ(item.display_name, u"");
  }
  EXPECT_EQ(drags[0].items[1].path, u"/tmp/b b.txt");
  // The test passes no effects; copy and link are what DragFileItems allows by itself.
  EXPECT_EQ(drags[0].allowed_effects, kDropEffectCopy | kDropEffectLink);
  EXPECT_EQ(drags[0].start.x, 40);
  EXPECT_EQ(drags[0].start.y, 50);

  // An empty list has no first path to make the image from, and a view outside any window has
  // nowhere to drag from: neither starts a drag.
  HWND gone = Make(kSurfaceShown, {0, 0, 10, 10});
  ASSERT_TRUE(DestroyWindow(gone));
  // Drops the destroyed window from the list. This works because gone was the last one made.
  made_.pop_back();
  // Removes the successful drag from above, so the final check covers just the three refused
  // calls.
  ClearRecordedDrags();
  EXPECT_FALSE(DragFileItems({}, 16, 16, window));
  EXPECT_FALSE(DragFileItems({u"/tmp/a.txt"}, 16, 16, nullptr));
  EXPECT_FALSE(DragFileItems({u"/tmp/a.txt"}, 16, 16, gone));
  EXPECT_TRUE(GetRecordedDrags().empty());
}

// A global counter, because the hook is a plain function pointer with no argument to carry state.
int changes = 0;
void CountChange() { ++changes; }

TEST_F(WindowSurfaceTest, TheSnapshotListsTheWindowsAndTheHookHearsShowsAndTitles) {
  changes = 0;
  SetWindowChangeHook(&CountChange);
  HWND window = Make(kSurfaceShown, {10, 20, 310, 220});
  // Creating a window that is visible at once counts as one change.
  EXPECT_EQ(changes, 1);
  ASSERT_TRUE(SetWindowTextW(window, u"Main"));
  EXPECT_EQ(changes, 2);
  ShowWindow(window, kSwHide);
  EXPECT_EQ(changes, 3);
  ShowWindow(window, kSwHide);  // no change, no call
  EXPECT_EQ(changes, 3);
  // From here on changes go uncounted: the next ShowWindow does show the window, yet the count
  // stays at 3.
  SetWindowChangeHook(nullptr);
  ShowWindow(window, kSwShow);
  EXPECT_EQ(changes, 3);

  PresentFilled(window, kSurfaceRed);
  const DesktopSnapshot snapshot = GetDesktopSnapshot();
  EXPECT_EQ(snapshot.active, window);
  ASSERT_FALSE(snapshot.windows.empty());
  // The snapshot lists the topmost window first, and showing the window again brought it there.
  const WindowSnapshot& top = snapshot.windows.front();
  EXPECT_EQ(top.window, window);
  EXPECT_EQ(top.class_name, u"KilnWindowSurfaceTestClass");
  EXPECT_EQ(top.title, u"Main");
  EXPECT_EQ(top.bounds, (RECT{10, 20, 310, 220}));
  EXPECT_TRUE(top.style & kWsVisible);
  EXPECT_TRUE(top.has_surface);
  // The client size follows from the 300 x 200 window: 300 - 2 x 8 = 284 wide and 200 - 31 - 8 =
  // 161 high.
  EXPECT_EQ(top.surface_width, 284);
  EXPECT_EQ(top.surface_height, 161);
}

}  // namespace
}  // namespace win
