/*
 * Draws and animates notification popups as layered windows. The window procedure creates a state
 * for each window, keeps it in the window's user data and frees it on destruction; the other
 * functions work on that state. Input and the dismissal timer set flags and start times, then ask
 * the popup's stack for its animation timer. Each PositionPopupWindow call measures, repaints if
 * needed, turns elapsed time into progress values and moves the window. Painting goes to a memory
 * DC first, and separate calls hand that picture to the screen. A record without a stack leaves
 * measuring and painting with nothing to do.
 */
#include "app/services/notifications/popup_window.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "win/desktop/client_coordinates.h"
#include "win/desktop/gdi_drawing.h"
#include "win/desktop/message_queue.h"
#include "win/registry/registry.h"
#include "win/desktop/system_colors.h"
#include "win/desktop/system_metrics.h"
#include "win/desktop/tick_clock.h"
#include "win/desktop/window_state.h"
#include "win/desktop/window_surface.h"

namespace app {

namespace {

constexpr win::UINT kWmMouseMove = 0x0200;
constexpr win::UINT kWmLButtonDown = 0x0201;
constexpr win::UINT kWmMouseActivate = 0x0021;
// Answering WM_MOUSEACTIVATE with this keeps the user's current window active, while the click
// itself still reaches the popup.
constexpr win::LRESULT kMaNoActivate = 3;
constexpr win::UINT_PTR kDismissTimerId = 1;
constexpr int kColorActiveCaption = 2;  // COLOR_ACTIVECAPTION
constexpr char16_t kCloseGlyph[] = u"\u2715";
constexpr win::UINT kTitleFormat = 0x8820;  // single line, no prefix, end ellipsis
constexpr win::UINT kBodyFormat = 0xA810;   // word break, no prefix, edit control, end ellipsis
constexpr win::UINT kShowFlags = 0x158;     // no redraw, no activate, show, no copy bits
constexpr win::UINT kHideFlags = 0x198;     // the same, hiding

// The easing of fades in and slides: fast at first, settling at the end.
constexpr float kEasingSteepness = -4.0f;
// The text colours: the background's weighted luminance chooses an offset pair.
constexpr double kLuminanceWeights[3] = {0.2126, 0.7152, 0.0722};  // red, green, blue
constexpr double kLuminanceThreshold = 0.5;
// Text colour per channel is half the background channel plus offset * 255, so the text keeps a
// tint of the background.
constexpr double kTextBlend = 0.5;
constexpr double kDarkTitleOffset = 0.8;  // light text on a dark background
constexpr double kDarkBodyOffset = 0.65;
constexpr double kLightTitleOffset = -0.25;  // dark text on a light background
constexpr double kLightBodyOffset = -0.1;

// A COLORREF holds red in its lowest byte, then green, then blue.
int Red(win::COLORREF color) { return static_cast<int>(color & 0xFF); }
int Green(win::COLORREF color) { return static_cast<int>((color >> 8) & 0xFF); }
int Blue(win::COLORREF color) { return static_cast<int>((color >> 16) & 0xFF); }
win::COLORREF Rgb(int red, int green, int blue) {
  return static_cast<win::COLORREF>(red) | (static_cast<win::COLORREF>(green) << 8) |
         (static_cast<win::COLORREF>(blue) << 16);
}

// Turns time since start into progress from 0 to 1. The unsigned subtraction stays right when the
// tick count wraps. The early return gives exactly 1.0f, which callers compare with ==, and also
// keeps a zero duration from dividing by zero. Dividing by the curve's end value stretches it to
// the full range: halfway through the time, progress is already about 0.88.
float EaseOver(uint32_t start, uint32_t duration) {
  const uint32_t elapsed = std::min<uint32_t>(win::GetTickCount() - start, duration);
  if (elapsed >= duration) return 1.0f;
  const float t = static_cast<float>(elapsed) / static_cast<float>(duration);
  return (std::exp(kEasingSteepness * t) - 1.0f) / (std::exp(kEasingSteepness) - 1.0f);
}

// Fails for a null handle or when the object is not a plain bitmap description; width and height
// are then left untouched.
bool ImageSize(win::HBITMAP image, int* width, int* height) {
  win::BITMAP description = {};
  if (image == nullptr ||
      win::GetObjectW(image, sizeof(description), &description) != sizeof(description)) {
    return false;
  }
  *width = description.bmWidth;
  *height = description.bmHeight;
  return true;
}

// Hands the memory DC's picture to the layered window. A null position, size or blend leaves that
// property as it is, so callers pass just what changed.
void PushLayered(PopupWindowState* state, const win::POINT* at, const win::SIZE* size,
                 const win::BLENDFUNCTION* blend, win::DWORD flags) {
  const win::POINT origin = {0, 0};
  const win::UPDATELAYEREDWINDOWINFO info = {sizeof(info), nullptr, at,    size,  state->dc,
                                             &origin,      0,       blend, flags, nullptr};
  win::UpdateLayeredWindowIndirect(state->window, &info);
}

}  // namespace

// Gives null for a dead window, and for a live one before WM_CREATE has stored the state or after
// WM_NCDESTROY has cleared it. The cast relies on the window being of the popup class.
PopupWindowState* GetPopupWindowState(win::HWND window) {
  if (window == nullptr || !win::IsWindow(window)) return nullptr;
  return reinterpret_cast<PopupWindowState*>(win::GetWindowLongPtrW(window, win::kGwlpUserData));
}

void RegisterPopupWindowClass(win::HINSTANCE instance) {
  win::WNDCLASSEXW popup = {};
  popup.cbSize = sizeof(popup);
  popup.lpfnWndProc = &PopupWindowProc;
  popup.cbWndExtra = 8;
  popup.hInstance = instance;
  popup.hCursor = win::LoadCursorW(nullptr, win::kIdcArrow);
  popup.lpszClassName = kPopupWindowClassName;
  win::RegisterClassExW(&popup);
}

win::LRESULT PopupWindowProc(win::HWND window, win::UINT message, win::WPARAM wparam,
                             win::LPARAM lparam) {
  // Windows sends some messages before WM_CREATE, so the lookup can yield null and the cases below
  // test for it.
  PopupWindowState* state = message == win::kWmCreate ? nullptr : GetPopupWindowState(window);
  switch (message) {
    case win::kWmCreate: {
      const auto* create = reinterpret_cast<const win::CREATESTRUCTW*>(lparam);
      auto* fresh = new PopupWindowState;
      fresh->window = window;
      // Creation parameters are optional; without them the popup has no record, and the later code
      // checks for that.
      if (const auto* link = static_cast<const PopupLink*>(create->lpCreateParams)) {
        fresh->record = link->record();
      }
      win::HDC screen = win::GetDC(nullptr);
      // One memory DC lasts as long as the window. Fonts and the back bitmap stay selected in it
      // between calls.
      fresh->dc = win::CreateCompatibleDC(screen);
      win::ReleaseDC(nullptr, screen);
      win::SetWindowLongPtrW(window, win::kGwlpUserData, reinterpret_cast<win::LONG_PTR>(fresh));
      break;
    }
    case kWmMouseActivate:
      return kMaNoActivate;
    case win::kWmWindowPosChanged: {
      const auto* position = reinterpret_cast<const win::WINDOWPOS*>(lparam);
      // A window hidden under the pointer must drop its hover mark, or the next mouse move would
      // not ask for leave tracking again.
      if (state != nullptr && position != nullptr && (position->flags & win::kSwpHideWindow) &&
          !win::IsWindowVisible(window)) {
        state->hovered = false;
      }
      break;
    }
    case win::kWmNcDestroy:
      if (state != nullptr) {
        // The DC goes first because a bitmap cannot be deleted while it is selected into one.
        win::DeleteDC(state->dc);
        if (state->bitmap != nullptr) win::DeleteObject(state->bitmap);
        if (state->scaled != nullptr) win::DeleteObject(state->scaled);
        delete state;
      }
      // Clearing the slot makes later lookups return null instead of a pointer to freed memory.
      win::SetWindowLongPtrW(window, win::kGwlpUserData, 0);
      return 0;
    case win::kWmTimer:
      // Window timers repeat; StartPopupFadeOut kills this one, so it acts once per start.
      if (wparam == kDismissTimerId && state != nullptr) StartPopupFadeOut(state);
      return 0;
    case kWmMouseMove: {
      if (state == nullptr) return 0;
      // A tracking request yields a single WM_MOUSELEAVE and is then spent, so one is made on the
      // first move after each entry.
      if (!state->hovered) {
        state->hovered = true;
        win::TRACKMOUSEEVENT request = {sizeof(request), win::kTmeLeave, window, 0};
        win::TrackMouseEvent(&request);
      }
      // The casts to int16_t keep the sign: with the mouse captured or on other monitors,
      // coordinates can be negative.
      const win::POINT point = {static_cast<int16_t>(lparam & 0xFFFF),
                                static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
      state->over_close = win::PtInRect(&state->close, point);
      // Moving the pointer over the popup stops the countdown and ends a fade started by the
      // timer. After a click, closing is set and the fade runs on regardless.
      if (!state->closing) {
        win::KillTimer(window, kDismissTimerId);
        state->fading_out = false;
        state->fade_out_progress = 0;
      }
      RedrawPopup(state);
      return 0;
    }
    case kWmLButtonDown: {
      if (state == nullptr) return 0;
      const win::POINT point = {static_cast<int16_t>(lparam & 0xFFFF),
                                static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
      const bool on_close = win::PtInRect(&state->close, point) != 0;
      // The flag makes a second click leave the running fade alone instead of restarting its
      // clock.
      if (!state->closing) {
        state->closing = true;
        StartPopupFadeOut(state);
      }
      // A finished popup's record has no stack any more: the click reports nothing.
      PopupHandle record = state->record;
      PopupStack* stack = record != nullptr ? record->stack : nullptr;
      if (stack == nullptr) return 0;
      if (on_close) {
        stack->OnPopupCloseClicked(record);
      } else {
        stack->OnPopupClicked(record);
      }
      return 0;
    }
    case win::kWmMouseLeave: {
      if (state == nullptr) return 0;
      state->hovered = false;
      state->over_close = false;
      RedrawPopup(state);
      // The countdown starts again only for a popup that is fully in and not on its way out.
      // During the fade in, PositionPopupWindow starts it on completion.
      if (!state->fading_out && state->fade_in_progress == 1.0f) StartPopupDismissTimer(state);
      if (state->record != nullptr && state->record->stack != nullptr) {
        state->record->stack->StartAnimationTimer();
      }
      return 0;
    }
    default:
      break;
  }
  return win::DefWindowProcW(window, message, wparam, lparam);
}

// Derives the layout from font metrics and replaces the back bitmap when the size changes. With a
// title average width of 7, ascent 14, height 18 and body height 16, the margins are 14 and 7 and
// the width is 252; the height is 32 with a title alone, or 18 + 48 + 21 = 87 with room for three
// body lines. A failed metrics call leaves the old layout.
void MeasurePopup(PopupWindowState* state) {
  PopupStack* stack = state->record != nullptr ? state->record->stack : nullptr;
  if (stack == nullptr) return;
  stack->EnsureFonts();
  win::TEXTMETRICW title = {};
  win::TEXTMETRICW body = {};
  win::SelectObject(state->dc, stack->title_font());
  if (!win::GetTextMetricsW(state->dc, &title)) return;
  win::SelectObject(state->dc, stack->body_font());
  if (!win::GetTextMetricsW(state->dc, &body)) return;
  state->margin_x = 2 * title.tmAveCharWidth;
  state->margin_y = title.tmAscent / 2;
  int width = 36 * title.tmAveCharWidth;
  int height = title.tmHeight + 2 * state->margin_y;
  if (!state->record->body.empty()) {
    height = title.tmHeight + 3 * body.tmHeight + 3 * state->margin_y;
  }
  int image_width = 0;
  int image_height = 0;
  if (ImageSize(state->record->image, &image_width, &image_height) && image_width > 0 &&
      image_height > 0) {
    // The longer side is cut to the limit and the other follows in proportion: 400 by 200 becomes
    // the limit by half the limit. Smaller images keep their size here.
    if (image_width > kMaxImageSide || image_height > kMaxImageSide) {
      const int larger = std::max(image_width, image_height);
      image_width = image_width == larger ? kMaxImageSide : image_width * kMaxImageSide / larger;
      image_height = image_height == larger ? kMaxImageSide : image_height * kMaxImageSide / larger;
    }
    unsigned dpi_x = 96;
    unsigned dpi_y = 96;
    GetScreenDpi(&dpi_x, &dpi_y);
    // Sizes so far count pixels at 96 dpi; at 144 dpi, 48 becomes 72.
    image_width = static_cast<int>(static_cast<unsigned>(image_width) * dpi_x / 96u);
    image_height = static_cast<int>(static_cast<unsigned>(image_height) * dpi_y / 96u);
    // PaintPopup starts the text at two margins plus the image width, so the extra width has to be
    // exactly the image and one margin.
    width += image_width + state->margin_x;
    height = std::max(height, image_height + 2 * state->margin_y);
    int cached_width = 0;
    int cached_height = 0;
    // Scaling is costly and this runs on every animation step, so the scaled copy is kept while
    // its size matches. On the first pass it is null and ImageSize fails, which leads to scaling.
    if (!ImageSize(state->scaled, &cached_width, &cached_height) || cached_width != image_width ||
        cached_height != image_height) {
      if (state->scaled != nullptr) win::DeleteObject(state->scaled);
      state->scaled = ScaleBitmapWithAlpha(state->record->image, image_width, image_height);
    }
  }
  if (width == state->width && height == state->height) return;
  win::HDC screen = win::GetDC(nullptr);
  // The screen DC is used because a fresh memory DC holds a monochrome bitmap, and a bitmap made
  // compatible with it would be monochrome too.
  win::HBITMAP bitmap = win::CreateCompatibleBitmap(screen, width, height);
  win::ReleaseDC(nullptr, screen);
  if (bitmap == nullptr) return;
  // Selecting the new bitmap releases the old one from the DC, which is what allows its deletion
  // below. If selection fails, the old bitmap and size stay in force together.
  if (win::SelectObject(state->dc, bitmap) == nullptr) {
    win::DeleteObject(bitmap);
    return;
  }
  if (state->bitmap != nullptr) win::DeleteObject(state->bitmap);
  state->bitmap = bitmap;
  state->width = width;
  state->height = height;
  // The new bitmap has no content yet; PositionPopupWindow sees this flag and paints it.
  state->painted = false;
  const win::SIZE size = {width, height};
  PushLayered(state, nullptr, &size, nullptr, 0);
}

// Darkens the accent to two thirds and lifts it by 12 under the pointer. An accent of (0, 120,
// 215) gives (0, 80, 143), or (12, 92, 155) when hovered.
win::COLORREF PopupBackground(win::COLORREF accent, bool hovered) {
  auto channel = [&](int value) { return std::min(255, value * 2 / 3 + (hovered ? 12 : 0)); };
  return Rgb(channel(Red(accent)), channel(Green(accent)), channel(Blue(accent)));
}

// Picks lighter text on dark backgrounds and darker text on light ones. For (0, 80, 143) the
// luminance is about 0.26, so the dark offsets apply: the title becomes (204, 244, 255), its blue
// clamped from 275, and the body (165, 205, 237).
void PopupTextColors(win::COLORREF background, win::COLORREF* title, win::COLORREF* body) {
  const int channels[3] = {Red(background), Green(background), Blue(background)};
  double luminance = 0;
  for (int i = 0; i < 3; ++i) luminance += kLuminanceWeights[i] * channels[i] / 255.0;
  const bool dark = luminance < kLuminanceThreshold;
  const double title_offset = dark ? kDarkTitleOffset : kLightTitleOffset;
  const double body_offset = dark ? kDarkBodyOffset : kLightBodyOffset;
  // Each channel is kept within 0..255: a bright channel must not wrap round to a dark one.
  auto mix = [](int channel, double offset) {
    const double value = channel * kTextBlend + offset * 255.0;
    return static_cast<int>(std::clamp(value, 0.0, 255.0));
  };
  *title = Rgb(mix(channels[0], title_offset), mix(channels[1], title_offset),
               mix(channels[2], title_offset));
  *body = Rgb(mix(channels[0], body_offset), mix(channels[1], body_offset),
              mix(channels[2], body_offset));
}

// Renders into the memory bitmap; the screen changes when RedrawPopup or PositionPopupWindow
// pushes it. It also sets the close rectangle that the mouse handlers test against, so hit testing
// follows the last paint.
void PaintPopup(PopupWindowState* state) {
  PopupStack* stack = state->record != nullptr ? state->record->stack : nullptr;
  if (stack == nullptr || state->bitmap == nullptr) return;
  const win::COLORREF background = PopupBackground(GetAccentColor(), state->hovered);
  win::HBRUSH brush = win::CreateSolidBrush(background);
  const win::RECT all = {0, 0, state->width, state->height};
  win::FillRect(state->dc, &all, brush);
  win::DeleteObject(brush);
  win::SetBkMode(state->dc, win::kTransparent);
  win::COLORREF title_color = 0;
  win::COLORREF body_color = 0;
  PopupTextColors(background, &title_color, &body_color);

  win::SelectObject(state->dc, stack->title_font());
  win::TEXTMETRICW title = {};
  win::GetTextMetricsW(state->dc, &title);
  int image_width = 0;
  int image_height = 0;
  const bool has_image = ImageSize(state->scaled, &image_width, &image_height);
  const int text_left = has_image ? 2 * state->margin_x + image_width : state->margin_x;
  win::SIZE glyph = {};
  win::GetTextExtentPoint32W(state->dc, kCloseGlyph, 1, &glyph);
  // The target reaches the top and right edges, with margin_y around the glyph on each side. A 12
  // by 18 glyph with margin 7 in a popup 252 wide gives x from 226 to 252 and y from 0 to 32.
  state->close = {state->width - glyph.cx - 2 * state->margin_y, 0, state->width,
                  glyph.cy + 2 * state->margin_y};

  if (has_image) {
    win::HDC image_dc = win::CreateCompatibleDC(state->dc);
    win::HGDIOBJ old = win::SelectObject(image_dc, state->scaled);
    // Per-pixel alpha blending expects colours already multiplied by their alpha, so the image has
    // to come in that form.
    const win::BLENDFUNCTION blend = {win::kAcSrcOver, 0, 255, win::kAcSrcAlpha};
    win::AlphaBlend(state->dc, state->margin_x, state->margin_y, image_width, image_height,
                    image_dc, 0, 0, image_width, image_height, blend);
    // Deselecting the image leaves it free to be deleted when MeasurePopup rescales it.
    win::SelectObject(image_dc, old);
    win::DeleteDC(image_dc);
  }

  win::SetTextColor(state->dc, title_color);
  win::RECT title_box = {text_left, state->margin_y, state->close.left, state->height};
  win::DrawTextW(state->dc, state->record->title.c_str(),
                 static_cast<int>(state->record->title.size()), &title_box, kTitleFormat);
  if (!state->record->body.empty()) {
    win::SelectObject(state->dc, stack->body_font());
    win::SetTextColor(state->dc, body_color);
    win::RECT body_box = {text_left, title.tmAscent + 2 * state->margin_y,
                          state->width - state->margin_x, state->height - state->margin_y};
    win::DrawTextW(state->dc, state->record->body.c_str(),
                   static_cast<int>(state->record->body.size()), &body_box, kBodyFormat);
  }
  // The glyph was measured in the title font, so that font must be back in the DC for it to land
  // inside the close rectangle.
  win::SelectObject(state->dc, stack->title_font());
  win::SetTextColor(state->dc, state->over_close ? title_color : body_color);
  win::ExtTextOutW(state->dc, state->width - state->margin_y - glyph.cx, state->margin_y, 0,
                   nullptr, kCloseGlyph, 1, nullptr);
  state->painted = true;
}

// Repaints and, for a visible window, pushes the result in place. The size comes from the window,
// not the state, because during the fade in the window is narrower than its bitmap.
void RedrawPopup(PopupWindowState* state) {
  PaintPopup(state);
  if (!win::IsWindowVisible(state->window)) return;
  win::RECT bounds = {};
  win::GetWindowRect(state->window, &bounds);
  const win::SIZE size = {bounds.right - bounds.left, bounds.bottom - bounds.top};
  win::HDC screen = nullptr;
  const win::POINT origin = {0, 0};
  win::UpdateLayeredWindow(state->window, screen, nullptr, &size, state->dc, &origin, 0, nullptr,
                           0);
}

// While the fade runs, progress is computed from the clock; otherwise the value last stored by
// PositionPopupWindow holds.
float FadeInProgress(PopupWindowState* state) {
  if (!state->fading_in) return state->fade_in_progress;
  return EaseOver(state->fade_in_start, kFadeInMilliseconds);
}

// Differing end points mean that a slide is under way; PositionPopupWindow makes them equal when
// it ends.
float SlideProgress(PopupWindowState* state) {
  if (state->slide_from == state->slide_to) return state->slide_progress;
  return EaseOver(state->slide_start, kFadeInMilliseconds);
}

// Follows a quarter circle, slow at first and fast at the end: halfway through the time, progress
// is about 0.13.
float FadeOutProgress(PopupWindowState* state) {
  if (!state->fading_out) return state->fade_out_progress;
  const uint32_t elapsed =
      std::min<uint32_t>(win::GetTickCount() - state->fade_out_start, kFadeOutMilliseconds);
  if (elapsed >= kFadeOutMilliseconds) return 1.0f;
  const float g = static_cast<float>(elapsed) / static_cast<float>(kFadeOutMilliseconds);
  return 1.0f - std::sqrt(1.0f - g * g);
}

// Performs one animation step. The anchor is the bottom right corner, and slide offsets are
// distances above it. With anchor (1000, 800), size 252 by 87, fade in at 0.5 and a slide from 0
// to 97 at 0.5, the window is 126 wide at x 874, y 664. The popup thus enters by widening
// leftwards.
win::HDWP PositionPopupWindow(PopupWindowState* state, win::HDWP deferral, win::POINT anchor) {
  MeasurePopup(state);
  if (!state->painted) PaintPopup(state);
  const float a = FadeInProgress(state);
  const float d = FadeOutProgress(state);
  const float s = SlideProgress(state);
  const int visible_width = static_cast<int>(state->width * a);
  const int x = anchor.x - visible_width;
  const int y = static_cast<int>(anchor.y - state->slide_from -
                                 (state->slide_to - state->slide_from) * s - state->height);
  // The exact comparison works because EaseOver returns 1.0f itself at the end. Clearing the flag
  // makes this branch run once per fade in, so the dismissal countdown starts once here.
  if (state->fading_in && a == 1.0f) {
    state->fading_in = false;
    StartPopupDismissTimer(state);
  }
  state->fade_in_progress = a;
  state->slide_progress = s;
  win::UINT flags = kShowFlags;
  win::BLENDFUNCTION blend = {win::kAcSrcOver, 0, 255, 0};
  bool alpha_changed = false;
  // Opacity is sent only when the fade has moved: 0.5 gives alpha 127. At 1.0 the fade ends and
  // the same step hides the window.
  if (d != state->fade_out_progress) {
    state->fade_out_progress = d;
    blend.SourceConstantAlpha = static_cast<uint8_t>((1.0f - d) * 255);
    alpha_changed = true;
    if (d == 1.0f) {
      state->fading_out = false;
      flags = kHideFlags;
    }
  }
  // Ends the slide without a jump, since at progress 1 the position already equals slide_to.
  if (s == 1.0f) state->slide_from = state->slide_to;
  state->visible_width = visible_width;
  const win::POINT at = {x, y};
  const win::SIZE size = {visible_width, state->height};
  PushLayered(state, &at, &size, alpha_changed ? &blend : nullptr,
              alpha_changed ? win::kUlwAlpha : 0);
  // The move takes effect when the caller ends the batch, so several popups can shift together.
  // The returned handle may differ from the one passed in and must be used for the next call.
  return win::DeferWindowPos(deferral, state->window, win::kHwndTopmost, x, y, visible_width,
                             state->height, flags);
}

// Records the start and leaves the animation to PositionPopupWindow, driven through the stack.
// Calling it during a fade restarts the clock.
void StartPopupFadeOut(PopupWindowState* state) {
  win::KillTimer(state->window, kDismissTimerId);
  state->fade_out_start = win::GetTickCount();
  state->fading_out = true;
  if (state->record != nullptr && state->record->stack != nullptr) {
    state->record->stack->StartAnimationTimer();
  }
}

// Uses the notification time from the user's system settings, in seconds, or 5 seconds if it
// cannot be read. Setting a timer with the same id replaces the pending one, so repeated calls
// restart the countdown.
void StartPopupDismissTimer(PopupWindowState* state) {
  uint32_t seconds = 0;
  if (!win::SystemParametersInfoW(win::kSpiGetMessageDuration, 0, &seconds, 0)) seconds = 5;
  win::SetTimer(state->window, kDismissTimerId, seconds * 1000, nullptr);
}

// Tries two registry values in turn, then the system's active caption colour. A value counts only
// if it is a four-byte DWORD.
win::COLORREF GetAccentColor() {
  win::HKEY key = nullptr;
  win::COLORREF color = 0;
  bool found = false;
  if (win::RegOpenKeyExW(win::kHkeyCurrentUser, kAccentColorKey, 0, win::kKeyQueryValue, &key) ==
      0) {
    win::DWORD type = 0;
    win::DWORD value = 0;
    win::DWORD size = sizeof(value);
    if (win::RegQueryValueExW(key, kAccentColorValue, nullptr, &type,
                              reinterpret_cast<win::BYTE*>(&value), &size) == 0 &&
        type == win::kRegDword && size == 4) {
      // This value is already in COLORREF order, so dropping the top byte is enough.
      color = value & 0x00FFFFFF;
      found = true;
    } else {
      // The failed query may have overwritten size, which must again state the buffer's capacity.
      size = sizeof(value);
      if (win::RegQueryValueExW(key, kColorizationColorValue, nullptr, &type,
                                reinterpret_cast<win::BYTE*>(&value), &size) == 0 &&
          type == win::kRegDword && size == 4) {
        // 0xAARRGGBB: red and blue change places, alpha goes.
        color = ((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16);
        found = true;
      }
    }
    win::RegCloseKey(key);
  }
  if (found) return color;
  return win::GetSysColor(kColorActiveCaption);
}

// Stretches colours and alpha separately, then joins them, because StretchBlt does not scale the
// alpha channel dependably. Returns null on unusable input or a failed step; otherwise the caller
// owns the new bitmap and must delete it.
win::HBITMAP ScaleBitmapWithAlpha(win::HBITMAP bitmap, int width, int height) {
  win::BITMAP source = {};
  if (bitmap == nullptr || win::GetObjectW(bitmap, sizeof(source), &source) != sizeof(source) ||
      width <= 0 || height <= 0 || source.bmWidth <= 0 || source.bmHeight <= 0) {
    return nullptr;
  }
  win::HDC screen = win::GetDC(nullptr);
  // The source's alpha as a grey mask, so it is stretched like the colours.
  win::BITMAPINFO info = {};
  // A negative height means rows run from the top down, so one index addresses the same pixel in
  // the mask and in the pixels read below.
  info.bmiHeader = {40, source.bmWidth, -source.bmHeight, 1, 32, win::kBiRgb, 0, 0, 0, 0, 0};
  void* mask_bits = nullptr;
  win::HBITMAP mask =
      win::CreateDIBSection(screen, &info, win::kDibRgbColors, &mask_bits, win::kNullHandle, 0);
  win::BITMAPINFO query = {};
  query.bmiHeader.biSize = 40;
  std::vector<uint32_t> pixels;
  // With no buffer, GetDIBits just fills in the header, including the image size used for the
  // allocation.
  if (mask != nullptr && win::GetDIBits(screen, bitmap, 0, 0, nullptr, &query, 0) &&
      query.bmiHeader.biSizeImage != 0 && query.bmiHeader.biSizeImage % 4 == 0) {
    pixels.resize(query.bmiHeader.biSizeImage / 4);
    info.bmiHeader.biHeight = -source.bmHeight;
    win::GetDIBits(screen, bitmap, 0, static_cast<win::UINT>(source.bmHeight), pixels.data(), &info,
                   win::kDibRgbColors);
    auto* mask_pixels = static_cast<uint32_t*>(mask_bits);
    const size_t count = static_cast<size_t>(source.bmWidth) * source.bmHeight;
    for (size_t i = 0; i < count && i < pixels.size(); ++i) {
      const uint32_t alpha = pixels[i] >> 24;
      mask_pixels[i] = (alpha << 16) | (alpha << 8) | alpha;
    }
  }
  win::HBITMAP result = nullptr;
  win::BITMAPINFO target = {};
  target.bmiHeader = {40, width, -height, 1, 32, win::kBiRgb, 0, 0, 0, 0, 0};
  void* colour_bits = nullptr;
  void* alpha_bits = nullptr;
  win::HBITMAP colours =
      win::CreateDIBSection(screen, &target, win::kDibRgbColors, &colour_bits, win::kNullHandle, 0);
  win::HBITMAP alphas =
      win::CreateDIBSection(screen, &target, win::kDibRgbColors, &alpha_bits, win::kNullHandle, 0);
  if (mask != nullptr && colours != nullptr && alphas != nullptr && !pixels.empty()) {
    win::HDC from = win::CreateCompatibleDC(screen);
    win::HDC to = win::CreateCompatibleDC(screen);
    win::HGDIOBJ old_from = win::SelectObject(from, bitmap);
    win::HGDIOBJ old_to = win::SelectObject(to, colours);
    // Halftone mode averages source pixels when shrinking, which keeps edges smooth; both passes
    // use it so that colours and alpha match.
    win::SetStretchBltMode(to, win::kHalftone);
    win::StretchBlt(to, 0, 0, width, height, from, 0, 0, source.bmWidth, source.bmHeight,
                    win::kSrcCopy);
    win::SelectObject(from, mask);
    win::SelectObject(to, alphas);
    win::SetStretchBltMode(to, win::kHalftone);
    win::StretchBlt(to, 0, 0, width, height, from, 0, 0, source.bmWidth, source.bmHeight,
                    win::kSrcCopy);
    // GDI may queue drawing calls; they must be finished before the section memory is read
    // directly.
    win::GdiFlush();
    // The bitmaps leave the DCs before these are deleted, so the clean-up below can delete the
    // mask and both sections.
    win::SelectObject(from, old_from);
    win::SelectObject(to, old_to);
    win::DeleteDC(from);
    win::DeleteDC(to);
    auto* colour_pixels = static_cast<uint32_t*>(colour_bits);
    const auto* alpha_pixels = static_cast<const uint32_t*>(alpha_bits);
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
      // The mask is grey, so its lowest byte is the scaled alpha; it replaces whatever the stretch
      // left in the top byte.
      colour_pixels[i] = (colour_pixels[i] & 0x00FFFFFF) | ((alpha_pixels[i] & 0xFF) << 24);
    }
    // Copies the pixels into a separate bitmap, so the result outlives the sections deleted below.
    result = win::CreateDIBitmap(screen, &target.bmiHeader, win::kCbmInit, colour_bits, &target,
                                 win::kDibRgbColors);
  }
  // Reached on success and failure alike, hence a null test for each handle.
  if (mask != nullptr) win::DeleteObject(mask);
  if (colours != nullptr) win::DeleteObject(colours);
  if (alphas != nullptr) win::DeleteObject(alphas);
  win::ReleaseDC(nullptr, screen);
  return result;
}

}  // namespace app
