/*
 * Keeps one process-wide record of a colour table, an accent colour and a high-contrast flag
 * behind a single mutex, created on first use. Readers copy a value out under the lock and setters
 * replace it there. A table or flag change stays silent until the notify call posts a message,
 * while the accent setter posts its own.
 */
#include "win/desktop/system_colors.h"

#include <array>
#include <mutex>

#include "win/desktop/internal/desktop.h"
#include "win/desktop/message_queue.h"

namespace win {
namespace {

// Red lands in the low byte, so Rgb(0, 120, 215) gives 0x00D77800; the accent colour has the
// opposite order, with blue lowest.
constexpr COLORREF Rgb(unsigned red, unsigned green, unsigned blue) {
  return static_cast<COLORREF>(red | (green << 8) | (blue << 16));
}

// The position in the list is the index, so entry 25 must stay as a placeholder: without it, 26 to
// 30 would read the wrong colours.
constexpr std::array<COLORREF, kLastSystemColorIndex + 1> kStartColors = {
    Rgb(200, 200, 200),  // 0 scroll bar
    Rgb(0, 0, 0),        // 1 desktop
    Rgb(153, 180, 209),  // 2 active caption
    Rgb(191, 205, 219),  // 3 inactive caption
    Rgb(240, 240, 240),  // 4 menu
    Rgb(255, 255, 255),  // 5 window
    Rgb(100, 100, 100),  // 6 window frame
    Rgb(0, 0, 0),        // 7 menu text
    Rgb(0, 0, 0),        // 8 window text
    Rgb(0, 0, 0),        // 9 caption text
    Rgb(180, 180, 180),  // 10 active border
    Rgb(244, 247, 252),  // 11 inactive border
    Rgb(171, 171, 171),  // 12 application workspace
    Rgb(0, 120, 215),    // 13 highlight
    Rgb(255, 255, 255),  // 14 highlight text
    Rgb(240, 240, 240),  // 15 button face
    Rgb(160, 160, 160),  // 16 button shadow
    Rgb(109, 109, 109),  // 17 grey text
    Rgb(0, 0, 0),        // 18 button text
    Rgb(0, 0, 0),        // 19 inactive caption text
    Rgb(255, 255, 255),  // 20 button highlight
    Rgb(105, 105, 105),  // 21 dark shadow
    Rgb(227, 227, 227),  // 22 light
    Rgb(0, 0, 0),        // 23 tooltip text
    Rgb(255, 255, 225),  // 24 tooltip background
    0,                   // 25 has no colour
    Rgb(0, 102, 204),    // 26 hot-tracked item
    Rgb(185, 209, 234),  // 27 active caption gradient
    Rgb(215, 228, 242),  // 28 inactive caption gradient
    Rgb(0, 120, 215),    // 29 menu highlight
    Rgb(240, 240, 240),  // 30 menu bar
};

// Alpha 0xC4 over (0, 120, 215), the same colour as the highlight; as alpha is not 0xFF, it is
// reported as not opaque.
constexpr DWORD kStartAccent = 0xC40078D7;

struct ColorState {
  std::mutex mutex;
  std::array<COLORREF, kLastSystemColorIndex + 1> colors = kStartColors;
  DWORD accent = kStartAccent;
  bool high_contrast = false;
};

// Leaving the object allocated lets threads that still run during process exit lock the mutex.
ColorState& State() {
  static ColorState* const state = new ColorState;  // never destroyed
  return *state;
}

void PostToTopLevelWindows(UINT message, WPARAM wparam, LPARAM lparam) {
  for (HWND window : internal::TopLevelWindows()) PostMessageW(window, message, wparam, lparam);
}

}  // namespace

bool IsSystemColorIndex(int index) {
  return index >= 0 && index <= kLastSystemColorIndex && index != 25;
}

COLORREF GetSysColor(int index) {
  if (!IsSystemColorIndex(index)) return 0;
  ColorState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.colors[static_cast<size_t>(index)];
}

bool SetDesktopSystemColor(int index, COLORREF color) {
  if (!IsSystemColorIndex(index)) return false;
  ColorState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Clears the top byte, so 0xFF112233 is stored as 0x00112233 and reads keep the 0x00BBGGRR form.
  state.colors[static_cast<size_t>(index)] = color & 0x00FFFFFF;
  return true;
}

HRESULT DwmGetColorizationColor(DWORD* color, BOOL* opaque) {
  if (color == nullptr || opaque == nullptr) return kEInvalidArg;
  ColorState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  *color = state.accent;
  *opaque = (state.accent >> 24) == 0xFF;
  return kSOk;
}

void SetDesktopAccentColor(DWORD argb) {
  {
    // The block ends the lock before posting, so threads reading colours do not wait while the
    // window list is walked.
    ColorState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.accent = argb;
  }
  PostToTopLevelWindows(kWmDwmColorizationColorChanged, argb, (argb >> 24) == 0xFF);
}

bool IsHighContrastOn() {
  ColorState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.high_contrast;
}

void SetHighContrastOn(bool on) {
  ColorState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.high_contrast = on;
}

void NotifyDesktopSettingChange() { PostToTopLevelWindows(kWmSettingChangeMessage, 0, 0); }

// Posts no message, so windows are not told of the restored values.
void ResetSystemColorsForTesting() {
  ColorState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.colors = kStartColors;
  state.accent = kStartAccent;
  state.high_contrast = false;
}

}  // namespace win
