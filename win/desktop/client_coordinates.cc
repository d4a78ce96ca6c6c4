/*
 * Converts screen points by working out how far the window's frame reaches beyond its client area,
 * and tests points against half-open rectangles.
 */
#include "win/desktop/client_coordinates.h"

#include "win/desktop/non_client_metrics.h"
#include "win/desktop/window_state.h"

namespace win {

BOOL ScreenToClient(HWND window, POINT* point) {
  RECT bounds = {};
  if (point == nullptr || !GetWindowRect(window, &bounds)) return 0;
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongW(window, kGwlStyle)), 0,
                           static_cast<DWORD>(GetWindowLongW(window, kGwlExStyle)),
                           GetDpiForWindow(window));
  // The frame was grown from an empty rectangle at 0, so its left and top are offsets from the
  // client origin. With bounds.left 100 and frame.left -8, x 150 becomes 150 - 108 = 42.
  point->x -= bounds.left - frame.left;
  point->y -= bounds.top - frame.top;
  return 1;
}

BOOL PtInRect(const RECT* rect, POINT point) {
  if (rect == nullptr) return 0;
  return point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
                 point.y < rect->bottom
             ? 1
             : 0;
}

}  // namespace win
