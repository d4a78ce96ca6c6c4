/*
 * Converts rectangles, sizes and points between DIP and pixels. Each window-based function looks
 * up the scale of the window's monitor and hands it, or its inverse, to one of the three scaling
 * functions. Those work in double, round to 64 bits and only then saturate to 32, so large inputs
 * don't wrap on the way.
 */
#include "runtime_base/ui/views/dip_conversion.h"

#include <algorithm>
#include <cmath>

#include "win/desktop/monitors.h"

namespace runtime_base {
namespace {

int64_t RoundToInt64(double value) {
  if (!(value == value)) return 0;  // NaN
  // The limit lies just under 2^53, where doubles still hold every whole number, and leaves ample
  // room to subtract two results in 64 bits.
  constexpr double kLimit = 9.0e15;
  return static_cast<int64_t>(std::llround(std::clamp(value, -kLimit, kLimit)));
}

int64_t FloorToInt64(double value) { return RoundToInt64(std::floor(value)); }
int64_t CeilToInt64(double value) { return RoundToInt64(std::ceil(value)); }

int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

float ScaleFactorForWindow(win::HWND window) {
  win::HMONITOR monitor = nullptr;
  if (window != nullptr) monitor = win::MonitorFromWindow(window, win::kMonitorDefaultToNearest);
  // Reached for a null window and also when the window has no monitor.
  if (monitor == nullptr) monitor = win::MonitorFromPoint({0, 0}, win::kMonitorDefaultToPrimary);
  win::UINT dpi_x = 0, dpi_y = 0;
  // The fallback of 1 keeps the scale above zero, which the callers that divide by it rely on.
  if (monitor == nullptr ||
      win::GetDpiForMonitor(monitor, win::kMdtEffectiveDpi, &dpi_x, &dpi_y) != 0 || dpi_x == 0) {
    return 1.0f;
  }
  return static_cast<float>(dpi_x) / static_cast<float>(win::kDefaultDpi);
}

// Note: values that land within a hair of a whole number are taken as that number, so a DIP
// rectangle converted to pixels and back (400 * 1.5 / 1.5) keeps its size despite float steps.
constexpr double kWholeSlack = 1e-4;

UiRect ScaleRectOutward(const UiRect& rect, double scale) {
  // The edges scale, the left and top rounding down and the right and bottom up, so the result
  // covers the scaled rectangle.
  const double factor = scale;
  const double left = static_cast<double>(rect.x) * factor;
  const double top = static_cast<double>(rect.y) * factor;
  // A negative width or height counts as 0, so the right edge never falls left of the left one.
  const double right = (static_cast<double>(rect.x) + std::max(rect.width, 0)) * factor;
  const double bottom = (static_cast<double>(rect.y) + std::max(rect.height, 0)) * factor;
  // The slack pulls both edges inward before rounding, so 399.9999999 floors to 400, not 399. A
  // real fraction still rounds outward: x 10 and width 300 at 1.25 give edges 12.5 and 387.5, so
  // 12 and 388, a width of 376.
  const int64_t x = FloorToInt64(left + kWholeSlack), y = FloorToInt64(top + kWholeSlack);
  return MakeSaturatedRect(x, y, CeilToInt64(right - kWholeSlack) - x,
                           CeilToInt64(bottom - kWholeSlack) - y);
}

UiSize ScaleSizeRounded(const UiSize& size, double scale) {
  const double factor = scale;
  // A negative size ends up as 0, whereas ScalePointRounded keeps the sign of its coordinates.
  return {Saturate(std::max<int64_t>(0, RoundToInt64(static_cast<double>(size.width) * factor))),
          Saturate(std::max<int64_t>(0, RoundToInt64(static_cast<double>(size.height) * factor)))};
}

UiPoint ScalePointRounded(UiPoint point, double scale) {
  const double factor = scale;
  // Halves round away from zero: 12.5 gives 13 and -4.5 gives -5.
  return {Saturate(RoundToInt64(static_cast<double>(point.x) * factor)),
          Saturate(RoundToInt64(static_cast<double>(point.y) * factor))};
}

UiRect DipToScreenRect(win::HWND window, const UiRect& dip) {
  return ScaleRectOutward(dip, ScaleFactorForWindow(window));
}

UiRect ScreenToDipRect(win::HWND window, const UiRect& pixels) {
  return ScaleRectOutward(pixels, 1.0 / ScaleFactorForWindow(window));
}

UiSize DipToScreenSize(win::HWND window, const UiSize& dip) {
  return ScaleSizeRounded(dip, ScaleFactorForWindow(window));
}

UiSize ScreenToDipSize(win::HWND window, const UiSize& pixels) {
  return ScaleSizeRounded(pixels, 1.0 / ScaleFactorForWindow(window));
}

UiPoint DipToScreenPoint(win::HWND window, UiPoint dip) {
  return ScalePointRounded(dip, ScaleFactorForWindow(window));
}

UiPoint ScreenToDipPoint(win::HWND window, UiPoint pixels) {
  return ScalePointRounded(pixels, 1.0 / ScaleFactorForWindow(window));
}

}  // namespace runtime_base
