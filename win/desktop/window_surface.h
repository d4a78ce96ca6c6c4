// What the windows of our headless desktop show: each window's client surface, presented by the
// widget layer, and the images the desktop paints from them (a window with its frame, a monitor
// with its windows).
//
//   std::vector<std::uint32_t> red(800 * 600, 0xFFFF0000);
//   win::PresentWindowSurface(window, 800, 600, 800 * 4, red.data());
//   win::SurfaceImage image;
//   win::RenderWindowImage(window, &image);   // frame in the desktop's colours, red client area
//   win::WritePngFile("/tmp/window.png", image, &error);   // win/desktop/png_file.h
//
// Pixels are premultiplied 32-bit values 0xAARRGGBB (in memory B, G, R, A on this machine), rows
// top to bottom. A presented surface is copied; it is drawn at the client area's origin and cut to
// the client area, and client pixels it does not cover show the colour of the window class's
// solid background brush (win/desktop/window.h, win/desktop/gdi.h), or kClientBackgroundColor when the class has
// no live brush. The desktop
// paints frames itself in fixed colours: the border kFrameColor, the caption
// kActiveCaptionColor for the active window and kInactiveCaptionColor for the others, at the
// sizes of win/desktop/non_client_metrics.h for the window's DPI, with the window's title in the
// caption (win/desktop/desktop_text.h: kActiveCaptionTextColor or kInactiveCaptionTextColor, from
// kCaptionTextMargin pixels at 96 DPI inside the caption's left end, vertically centred, cut with
// an ellipsis where the caption ends). A layered window's constant alpha scales the whole window
// image.
//
// Any thread may call; presenting and rendering take the desktop's lock only to copy what they
// need.

#ifndef WIN_DESKTOP_WINDOW_SURFACE_H_
#define WIN_DESKTOP_WINDOW_SURFACE_H_

#include <cstdint>
#include <vector>

#include "win/last_error.h"
#include "win/desktop/monitors.h"
#include "win/desktop/window.h"

namespace win {

// A premultiplied 32-bit image; `pixels` holds width * height values.
struct SurfaceImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

inline constexpr std::uint32_t kFrameColor = 0xFF5A5A5A;
inline constexpr std::uint32_t kActiveCaptionColor = 0xFF2B579A;
inline constexpr std::uint32_t kInactiveCaptionColor = 0xFFC8C8C8;
inline constexpr std::uint32_t kActiveCaptionTextColor = 0xFFFFFFFF;
inline constexpr std::uint32_t kInactiveCaptionTextColor = 0xFF3C3C3C;
inline constexpr int kCaptionTextMargin = 8;
inline constexpr std::uint32_t kClientBackgroundColor = 0xFFFFFFFF;
// What a monitor shows where no window is.
inline constexpr std::uint32_t kDesktopBackgroundColor = 0xFF1E3246;
inline constexpr std::uint32_t kTaskbarColor = 0xFF202020;
inline constexpr std::uint32_t kTaskbarButtonColor = 0xFF3A3A3A;
inline constexpr std::uint32_t kTaskbarActiveButtonColor = 0xFF4A6A9A;
inline constexpr std::uint32_t kTaskbarTextColor = 0xFFFFFFFF;
inline constexpr int kTaskbarButtonWidth = 160;
inline constexpr int kTaskbarButtonGap = 4;

// The largest width or height of a surface or of a rendered image.
inline constexpr int kMaxSurfaceSide = 16384;

// Fills the part of `rect` inside the image with `color`.
void FillSurfaceRect(SurfaceImage* image, const RECT& rect, std::uint32_t color);

// Copies `height` rows of `width` pixels, `stride` bytes apart, as the window's client surface.
// False for a dead window (kErrorInvalidWindowHandle), a negative or too large size, a stride
// below width * 4 or missing pixels (kErrorInvalidParameter). A 0 x 0 surface clears it.
BOOL PresentWindowSurface(HWND window, int width, int height, int stride,
                          const std::uint32_t* pixels);
// The last presented surface; false for a dead window or none presented.
BOOL GetWindowSurface(HWND window, SurfaceImage* surface);

// The window as the desktop shows it: its bounds' size, frame and client area, alpha applied.
// A window of 0 width or height gives an empty image. False for a dead window and for bounds
// larger than kMaxSurfaceSide (kErrorInvalidParameter).
BOOL RenderWindowImage(HWND window, SurfaceImage* image);

// A monitor's bounds filled with kDesktopBackgroundColor, with the visible top-level windows that
// are not minimized drawn over it from the bottom of the z-order up. On the primary monitor, while
// the taskbar is available (win/desktop/taskbar_state.h), the band below the work area is the taskbar,
// drawn over the windows in kTaskbarColor: from the left, a button of kTaskbarButtonWidth pixels
// (at 96 DPI, kTaskbarButtonGap apart and from the band's edges) for each shown or minimized
// top-level window without an owner that is no tool window and whose tab was not deleted, in the
// order the windows were made, with the window's title in kTaskbarTextColor, the active window's
// button in kTaskbarActiveButtonColor; buttons that do not fit are left out. At the band's right
// end the notification area's icons are drawn in their slots (win/desktop/notification_area_state.h),
// each image scaled to its slot. False for a stale
// monitor handle or a monitor larger than kMaxSurfaceSide.
BOOL RenderMonitorImage(HMONITOR monitor, SurfaceImage* image);

}  // namespace win

#endif  // WIN_DESKTOP_WINDOW_SURFACE_H_
