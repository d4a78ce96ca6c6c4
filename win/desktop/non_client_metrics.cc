#include "win/desktop/non_client_metrics.h"

#include "win/desktop/monitors.h"

namespace win {
namespace {

// The 96-DPI value of a scaled metric, or -1 for one that is not scaled or unknown. The captions
// are the caption heights of SystemParametersInfoW's non-client metrics plus their border.
int BaseMetric(int index) {
  switch (index) {
    case kSmCyCaption:
      return 23;
    case kSmCySmCaption:
      return 23;
    case kSmCxBorder:
    case kSmCyBorder:
      return 1;
    case kSmCxEdge:
    case kSmCyEdge:
      return 2;
    case kSmCxFixedFrame:
    case kSmCyFixedFrame:
      return 3;
    case kSmCxSizeFrame:
    case kSmCySizeFrame:
    case kSmCxPaddedBorder:
      return 4;
    case kSmCxIcon:
    case kSmCyIcon:
      return 32;
    case kSmCxSmIcon:
    case kSmCySmIcon:
      return 16;
    default:
      return -1;
  }
}

int Scale(int value, UINT dpi) {
  return static_cast<int>((static_cast<long long>(value) * dpi + kDefaultDpi / 2) / kDefaultDpi);
}

}  // namespace

int GetSystemMetricsForDpi(int index, UINT dpi) {
  const int base = BaseMetric(index);
  if (base >= 0) return Scale(base, dpi);
  if (index == kSmCMonitors) return static_cast<int>(GetDesktopMonitors().size());
  if (index == kSmCxScreen || index == kSmCyScreen) {
    const RECT primary = GetDesktopMonitors().front().bounds;
    return index == kSmCxScreen ? RectWidth(primary) : RectHeight(primary);
  }
  return 0;
}

BOOL AdjustWindowRectExForDpi(RECT* rect, DWORD style, BOOL menu, DWORD ex_style, UINT dpi) {
  if (rect == nullptr || menu || dpi == 0) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  // The frame a side: sizing frame (with its padding), else a dialog frame, else a border.
  int frame = 0;
  if (style & kWsThickFrame) {
    frame = GetSystemMetricsForDpi(kSmCxSizeFrame, dpi) +
            GetSystemMetricsForDpi(kSmCxPaddedBorder, dpi);
  } else if (style & kWsDlgFrame) {
    frame = GetSystemMetricsForDpi(kSmCxFixedFrame, dpi);
  } else if (style & kWsBorder) {
    frame = GetSystemMetricsForDpi(kSmCxBorder, dpi);
  }
  if (ex_style & kWsExClientEdge) frame += GetSystemMetricsForDpi(kSmCxEdge, dpi);
  int caption = 0;
  if ((style & kWsCaption) == kWsCaption) {
    caption =
        GetSystemMetricsForDpi((ex_style & kWsExToolWindow) ? kSmCySmCaption : kSmCyCaption, dpi);
  }
  rect->left -= frame;
  rect->top -= frame + caption;
  rect->right += frame;
  rect->bottom += frame;
  return 1;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style) {
  return AdjustWindowRectExForDpi(rect, style, menu, ex_style, kDefaultDpi);
}

}  // namespace win
