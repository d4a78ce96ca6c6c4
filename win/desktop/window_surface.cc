#include "win/desktop/window_surface.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>

#include "win/desktop/desktop_snapshot.h"
#include "win/desktop/desktop_text.h"
#include "win/desktop/gdi.h"
#include "win/desktop/internal/window_table.h"
#include "win/desktop/monitors.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/notification_area_state.h"
#include "win/desktop/taskbar_state.h"
#include "win/desktop/window_state.h"

namespace win {

using internal::Desktop;
using internal::WindowRecord;

namespace {

// What rendering needs of a window, copied under the lock.
struct WindowLook {
  RECT bounds;
  DWORD style;
  DWORD ex_style;
  std::u16string title;
  bool active;
  std::uint8_t alpha;
  std::shared_ptr<const SurfaceImage> surface;
  // The class's brush, and the colour it paints (kClientBackgroundColor without a live one).
  HBRUSH background;
  std::uint32_t background_color = kClientBackgroundColor;
};

bool LookOf(HWND window, WindowLook* look) {
  return internal::WithWindowRecord(window, [&](WindowRecord& record, Desktop& desktop) {
    look->bounds = record.bounds;
    look->style = record.style;
    look->ex_style = record.ex_style;
    look->title = record.title;
    look->active = desktop.active == window;
    look->alpha = (record.ex_style & kWsExLayered) && record.alpha_set ? record.alpha : 255;
    look->surface = record.surface;
    auto window_class = desktop.classes.find(record.class_atom);
    look->background =
        window_class != desktop.classes.end() ? window_class->second.background : nullptr;
    return true;
  });
}

// The brush's colour is read without the desktop's lock: the graphics table has its own.
void ReadBackground(WindowLook* look) {
  COLORREF color = 0;
  if (look->background != nullptr && GetSolidBrushColor(look->background, &color)) {
    look->background_color = ColorRefToPixel(color);
  }
}

void Fill(SurfaceImage* image, int left, int top, int right, int bottom, std::uint32_t color) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, image->width);
  bottom = std::min(bottom, image->height);
  if (left >= right) return;
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* row = image->pixels.data() + static_cast<std::size_t>(y) * image->width;
    std::fill(row + left, row + right, color);
  }
}

// Each premultiplied channel times alpha / 255, rounded.
std::uint32_t ScalePixel(std::uint32_t pixel, std::uint32_t alpha) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t channel = (pixel >> shift) & 0xFF;
    out |= ((channel * alpha + 127) / 255) << shift;
  }
  return out;
}

// Source over destination, both premultiplied; each channel saturates, so a source whose colour
// exceeds its alpha cannot spill into the next channel.
std::uint32_t Over(std::uint32_t source, std::uint32_t destination) {
  const std::uint32_t remaining = 255 - (source >> 24);
  if (remaining == 0) return source;
  const std::uint32_t below = ScalePixel(destination, remaining);
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t sum = ((source >> shift) & 0xFF) + ((below >> shift) & 0xFF);
    out |= std::min<std::uint32_t>(sum, 255) << shift;
  }
  return out;
}

// The title, from the caption's left end less a margin, centred on the caption's height and cut
// with an ellipsis where the caption ends.
void PaintCaptionText(const WindowLook& look, UINT dpi, const RECT& bar, SurfaceImage* image) {
  if (look.title.empty()) return;
  const int size = DesktopTextSize(dpi);
  const int margin = static_cast<int>((kCaptionTextMargin * dpi + 48) / 96);
  const RECT clip = {bar.left + margin, bar.top, bar.right - margin, bar.bottom};
  const std::u16string shown = FitDesktopText(look.title, size, RectWidth(clip));
  const int ascent = DesktopTextAscent(size);
  const int baseline = bar.top + (RectHeight(bar) + ascent - DesktopTextDescent(size) + 1) / 2;
  DrawDesktopText(image, shown, clip.left, baseline, size,
                  look.active ? kActiveCaptionTextColor : kInactiveCaptionTextColor, clip);
}

void PaintWindow(const WindowLook& look, UINT dpi, SurfaceImage* image) {
  const int width = RectWidth(look.bounds);
  const int height = RectHeight(look.bounds);
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRectExForDpi(&frame, look.style, 0, look.ex_style, dpi);
  const int client_left = -frame.left;
  const int client_top = -frame.top;
  const int client_right = width - frame.right;
  const int client_bottom = height - frame.bottom;
  Fill(image, 0, 0, width, height, kFrameColor);
  if ((look.style & kWsCaption) == kWsCaption) {
    const int caption = GetSystemMetricsForDpi(
        (look.ex_style & kWsExToolWindow) ? kSmCySmCaption : kSmCyCaption, dpi);
    const RECT bar = {client_left, client_top - caption, client_right, client_top};
    Fill(image, bar.left, bar.top, bar.right, bar.bottom,
         look.active ? kActiveCaptionColor : kInactiveCaptionColor);
    PaintCaptionText(look, dpi, bar, image);
  }
  Fill(image, client_left, client_top, client_right, client_bottom, look.background_color);
  if (look.surface != nullptr) {
    const SurfaceImage& surface = *look.surface;
    const int right = std::min(client_right, client_left + surface.width);
    const int bottom = std::min(client_bottom, client_top + surface.height);
    for (int y = std::max(client_top, 0); y < std::min(bottom, height); ++y) {
      for (int x = std::max(client_left, 0); x < std::min(right, width); ++x) {
        image->pixels[static_cast<std::size_t>(y) * width + x] =
            surface.At(x - client_left, y - client_top);
      }
    }
  }
  if (look.alpha != 255) {
    for (std::uint32_t& pixel : image->pixels) pixel = ScalePixel(pixel, look.alpha);
  }
}

// Whether the taskbar shows a button for the window: a shown (or minimized) top-level window
// without an owner that is no tool window and whose tab was not deleted.
bool HasTaskbarButton(const WindowSnapshot& window) {
  return (window.style & kWsVisible) != 0 && window.owner == nullptr &&
         (window.ex_style & kWsExToolWindow) == 0 &&
         (!window.taskbar.has_value() || window.taskbar->tab_present);
}

// The taskbar in the band below the work area of the primary monitor: one button per window that
// has one, in the order the windows were made, each with the window's title; the active
// window's button is lit. Buttons that do not fit are left out.
void PaintTaskbar(const MonitorDescription& description, SurfaceImage* image) {
  const RECT& area = description.bounds;
  const RECT band = {0, description.work_area.bottom - area.top, RectWidth(area), RectHeight(area)};
  if (RectHeight(band) <= 0) return;
  Fill(image, band.left, band.top, band.right, band.bottom, kTaskbarColor);
  const UINT dpi = static_cast<UINT>(std::lround(kDefaultDpi * description.scale));
  const auto scaled = [dpi](int pixels) { return static_cast<int>((pixels * dpi + 48) / 96); };
  const int size = DesktopTextSize(dpi);
  const int baseline =
      band.top + (RectHeight(band) + DesktopTextAscent(size) - DesktopTextDescent(size) + 1) / 2;
  DesktopSnapshot snapshot = GetDesktopSnapshot();
  std::sort(snapshot.windows.begin(), snapshot.windows.end(),
            [](const WindowSnapshot& a, const WindowSnapshot& b) { return a.window < b.window; });
  int left = band.left + scaled(kTaskbarButtonGap);
  for (const WindowSnapshot& window : snapshot.windows) {
    if (!HasTaskbarButton(window)) continue;
    const RECT button = {left, band.top + scaled(kTaskbarButtonGap),
                         left + scaled(kTaskbarButtonWidth),
                         band.bottom - scaled(kTaskbarButtonGap)};
    if (button.right > band.right) break;
    Fill(image, button.left, button.top, button.right, button.bottom,
         window.window == snapshot.active ? kTaskbarActiveButtonColor : kTaskbarButtonColor);
    const RECT text = {button.left + scaled(kCaptionTextMargin), button.top,
                       button.right - scaled(kCaptionTextMargin), button.bottom};
    DrawDesktopText(image, FitDesktopText(window.title, size, RectWidth(text)), text.left, baseline,
                    size, kTaskbarTextColor, text);
    left = button.right + scaled(kTaskbarButtonGap);
  }
}

// The notification area's icons in their slots (monitor-image coordinates from `origin`), each
// image scaled to its slot by the nearest pixel; an icon without an image leaves its slot empty.
void PaintNotificationArea(const POINT& origin, SurfaceImage* image) {
  for (const NotificationAreaIconRecord& icon : GetNotificationAreaIcons()) {
    RECT slot;
    if (icon.icon_pixels == nullptr || !icon.icon ||
        !GetNotificationAreaIconRect(icon.window, icon.id, &slot)) {
      continue;
    }
    const int side = RectWidth(slot);
    const int width = icon.icon->width;
    const int height = icon.icon->height;
    if (side <= 0 || width <= 0 || height <= 0 ||
        icon.icon_pixels->size() < static_cast<std::size_t>(width) * height) {
      continue;
    }
    for (int y = 0; y < side; ++y) {
      const int target_y = slot.top - origin.y + y;
      if (target_y < 0 || target_y >= image->height) continue;
      for (int x = 0; x < side; ++x) {
        const int target_x = slot.left - origin.x + x;
        if (target_x < 0 || target_x >= image->width) continue;
        const std::uint32_t source =
            (*icon.icon_pixels)[static_cast<std::size_t>(y * height / side) * width +
                                x * width / side];
        std::uint32_t& target =
            image->pixels[static_cast<std::size_t>(target_y) * image->width + target_x];
        target = Over(source, target);
      }
    }
  }
}

void Resize(SurfaceImage* image, int width, int height) {
  image->width = width;
  image->height = height;
  image->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

}  // namespace

void FillSurfaceRect(SurfaceImage* image, const RECT& rect, std::uint32_t color) {
  Fill(image, rect.left, rect.top, rect.right, rect.bottom, color);
}

BOOL PresentWindowSurface(HWND window, int width, int height, int stride,
                          const std::uint32_t* pixels) {
  if (width < 0 || height < 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide ||
      (width > 0 && height > 0 && (pixels == nullptr || stride < width * 4 || stride % 4 != 0))) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::shared_ptr<SurfaceImage> copy;
  if (width > 0 && height > 0) {
    copy = std::make_shared<SurfaceImage>();
    Resize(copy.get(), width, height);
    for (int y = 0; y < height; ++y) {
      const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * (stride / 4);
      std::copy(row, row + width, copy->pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
  }
  return internal::WithWindowRecord(window, [&](WindowRecord& record, Desktop&) {
    record.surface = std::move(copy);
    return BOOL{1};
  });
}

BOOL GetWindowSurface(HWND window, SurfaceImage* surface) {
  std::shared_ptr<const SurfaceImage> stored;
  if (!internal::WithWindowRecord(window, [&](WindowRecord& record, Desktop&) {
        stored = record.surface;
        return true;
      })) {
    return 0;
  }
  if (stored == nullptr) return 0;
  *surface = *stored;
  return 1;
}

BOOL RenderWindowImage(HWND window, SurfaceImage* image) {
  WindowLook look;
  if (!LookOf(window, &look)) return 0;
  ReadBackground(&look);
  const UINT dpi = GetDpiForWindow(window);
  const int width = std::max(RectWidth(look.bounds), 0);
  const int height = std::max(RectHeight(look.bounds), 0);
  if (width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  Resize(image, width, height);
  if (width > 0 && height > 0) PaintWindow(look, dpi != 0 ? dpi : kDefaultDpi, image);
  return 1;
}

BOOL RenderMonitorImage(HMONITOR monitor, SurfaceImage* image) {
  MonitorDescription description;
  if (!GetMonitorDescription(monitor, &description)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  const RECT& area = description.bounds;
  if (RectWidth(area) > kMaxSurfaceSide || RectHeight(area) > kMaxSurfaceSide) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  Resize(image, RectWidth(area), RectHeight(area));
  Fill(image, 0, 0, image->width, image->height, kDesktopBackgroundColor);
  const std::vector<HWND> order = GetWindowsInZOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (!IsWindowVisible(*it) || IsIconic(*it)) continue;
    RECT bounds;
    SurfaceImage window_image;
    if (!GetWindowRect(*it, &bounds) || !RenderWindowImage(*it, &window_image)) continue;
    const int dx = bounds.left - area.left;
    const int dy = bounds.top - area.top;
    for (int y = std::max(0, -dy); y < window_image.height && y + dy < image->height; ++y) {
      for (int x = std::max(0, -dx); x < window_image.width && x + dx < image->width; ++x) {
        std::uint32_t& target =
            image->pixels[static_cast<std::size_t>(y + dy) * image->width + (x + dx)];
        target = Over(window_image.At(x, y), target);
      }
    }
  }
  MONITORINFO info = {sizeof(info), {}, {}, 0};
  if (IsTaskbarAvailable() && GetMonitorInfoW(monitor, &info) &&
      (info.dwFlags & kMonitorInfoPrimary) != 0) {
    PaintTaskbar(description, image);
    PaintNotificationArea(POINT{description.bounds.left, description.bounds.top}, image);
  }
  return 1;
}

}  // namespace win
