// One popup of the PopupStack (popup_notification_host.h): a layered, top-most window that is
// never activated, showing an optional image, a one-line title, a body of up to three lines and
// a close glyph on a background derived from the accent colour. It grows in from the right edge
// while it fades in (500 ms), stays for the system's message duration, fades out (120 ms) and
// is then hidden and destroyed by the stack. Hovering stops the countdown (and undoes a fade-out
// that is not a closing); a click reports through the record's stack and starts the fade-out.
// Everything is drawn into a memory bitmap pushed with UpdateLayeredWindowIndirect. Main
// (user-interface) thread only.

#ifndef APP_SERVICES_NOTIFICATIONS_POPUP_WINDOW_H_
#define APP_SERVICES_NOTIFICATIONS_POPUP_WINDOW_H_

#include <cstdint>

#include "app/services/notifications/popup_notification_host.h"
#include "win/desktop/gdi.h"
#include "win/desktop/layered_window.h"
#include "win/desktop/window.h"

namespace app {

inline constexpr char16_t kPopupWindowClassName[] = u"KilnNotificationPopup";
inline constexpr char16_t kPopupHostWindowClassName[] = u"KilnNotificationPopupHost";
// The accent colour's registry key and values under the current user.
inline constexpr char16_t kAccentColorKey[] = u"Software\\Microsoft\\Windows\\DWM";
inline constexpr char16_t kAccentColorValue[] = u"AccentColor";
inline constexpr char16_t kColorizationColorValue[] = u"ColorizationColor";

inline constexpr uint32_t kFadeInMilliseconds = 500;
inline constexpr uint32_t kFadeOutMilliseconds = 120;
inline constexpr unsigned kAnimationTimerMilliseconds = 15;
// The largest side of an image at 96 DPI.
inline constexpr int kMaxImageSide = 80;

struct PopupWindowState {
  win::HWND window = nullptr;
  win::HDC dc = nullptr;
  win::HBITMAP bitmap = nullptr;
  PopupHandle record;
  int width = 0;
  int height = 0;
  int margin_x = 0;
  int margin_y = 0;
  win::RECT close = {};
  win::HBITMAP scaled = nullptr;
  int slide_from = 0;
  int slide_to = 0;
  bool closing = false;
  bool fading_in = false;
  bool fading_out = false;
  bool painted = false;
  bool hovered = false;
  bool over_close = false;
  uint32_t fade_in_start = 0;
  uint32_t fade_out_start = 0;
  uint32_t slide_start = 0;
  float fade_in_progress = 0;
  float fade_out_progress = 0;
  float slide_progress = 0;
  // The width shown now (it grows while fading in), for the dump and tests.
  int visible_width = 0;
};

// The state of a popup window, or null.
PopupWindowState* GetPopupWindowState(win::HWND window);

void RegisterPopupWindowClass(win::HINSTANCE instance);
win::LRESULT PopupWindowProc(win::HWND window, win::UINT message, win::WPARAM wparam,
                             win::LPARAM lparam);

void MeasurePopup(PopupWindowState* state);
void PaintPopup(PopupWindowState* state);
void RedrawPopup(PopupWindowState* state);
win::HDWP PositionPopupWindow(PopupWindowState* state, win::HDWP deferral, win::POINT anchor);
void StartPopupFadeOut(PopupWindowState* state);
void StartPopupDismissTimer(PopupWindowState* state);
float FadeInProgress(PopupWindowState* state);
float SlideProgress(PopupWindowState* state);
float FadeOutProgress(PopupWindowState* state);
// The accent colour as a COLORREF.
win::COLORREF GetAccentColor();
// The background of a popup for an accent colour.
win::COLORREF PopupBackground(win::COLORREF accent, bool hovered);
// The title and body colours for a background, each channel kept within 0..255.
void PopupTextColors(win::COLORREF background, win::COLORREF* title, win::COLORREF* body);
// `bitmap` scaled to width x height with its alpha kept; null when it cannot be described or a
// side is 0.
win::HBITMAP ScaleBitmapWithAlpha(win::HBITMAP bitmap, int width, int height);

}  // namespace app

#endif  // APP_SERVICES_NOTIFICATIONS_POPUP_WINDOW_H_
