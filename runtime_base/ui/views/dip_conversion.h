// Conversions between device-independent pixels (DIP) and the physical pixels of the desktop, at
// the scale of a window's monitor (the primary monitor's for a null window).
//
//   runtime_base::UiRect pixels = runtime_base::DipToScreenRect(hwnd, {10, 10, 100, 50});
//   // at scale 1.5: {15, 15, 150, 75}
//
// Rectangles scale their edges and round outward, so a converted rectangle always covers the
// original; points and sizes round to the nearest pixel (sizes of a rectangle that was rounded
// outward may therefore differ by one from a converted size). Results saturate at 32 bits. Any
// thread (the monitor set is read under the desktop's lock).

#ifndef RUNTIME_BASE_UI_VIEWS_DIP_CONVERSION_H_
#define RUNTIME_BASE_UI_VIEWS_DIP_CONVERSION_H_

#include "runtime_base/ui/views/ui_geometry.h"
#include "win/desktop/window.h"

namespace runtime_base {

// dpi / 96 of MonitorFromWindow (nearest); the primary monitor's for a null or dead window.
float ScaleFactorForWindow(win::HWND window);

UiRect DipToScreenRect(win::HWND window, const UiRect& dip);
UiRect ScreenToDipRect(win::HWND window, const UiRect& pixels);
UiSize DipToScreenSize(win::HWND window, const UiSize& dip);
UiSize ScreenToDipSize(win::HWND window, const UiSize& pixels);
UiPoint DipToScreenPoint(win::HWND window, UiPoint dip);
UiPoint ScreenToDipPoint(win::HWND window, UiPoint pixels);

// The same conversions at a given scale (above 0), for callers that know it; pixels to DIP pass
// 1.0 / scale.
UiRect ScaleRectOutward(const UiRect& rect, double scale);
UiSize ScaleSizeRounded(const UiSize& size, double scale);
UiPoint ScalePointRounded(UiPoint point, double scale);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_VIEWS_DIP_CONVERSION_H_
