/*
 * Answers queries about the machine with mostly fixed values, asking the monitor list for touch
 * and the work area, and other desktop modules for size metrics and the screen saver time-out. Two
 * atomics hold the state kept here: the screen-reader flag, and the caret blink time, which the
 * first query fills from the environment unless a setter came earlier.
 */
#include "win/desktop/system_metrics.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "win/desktop/desktop_state.h"
#include "win/desktop/monitors.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/window_state.h"

namespace win {

namespace {

std::atomic<bool> g_screen_reader{false};

// Clearing the record first leaves the width, angles, style flags and the face name's tail 0. A
// negative height is a character height: -12 at 96 DPI is 12 * 72 / 96 = 9 points.
void SetFont(LOGFONTW* font, std::int32_t height, std::int32_t weight) {
  std::memset(font, 0, sizeof(*font));
  font->lfHeight = height;
  font->lfWeight = weight;
  font->lfCharSet = 1;  // DEFAULT_CHARSET
  static constexpr char16_t kFace[] = u"Sans";
  std::memcpy(font->lfFaceName, kFace, sizeof(kFace));
}

}  // namespace

int GetSystemMetrics(int index) {
  const std::vector<MonitorDescription> monitors = GetDesktopMonitors();
  const bool touch = std::any_of(monitors.begin(), monitors.end(),
                                 [](const MonitorDescription& monitor) { return monitor.touch; });
  switch (index) {
    case kSmConvertibleSlateMode:
      return 1;  // 0 would mean slate mode
    case kSmDigitizer:
      return touch ? (kNidIntegratedTouch | kNidMultiInput | kNidReady) : 0;
    case kSmMaximumTouches:
      return touch ? 10 : 0;
    case kSmSystemDocked:
      return 0;
    default:
      return GetSystemMetricsForDpi(index, kDefaultDpi);
  }
}

void SetScreenReaderRunning(bool running) { g_screen_reader.store(running); }

void StartScreenReader(bool running) {
  // The flag is set before any window is asked, so a window that queries it while answering
  // already reads true.
  SetScreenReaderRunning(running);
  if (!running) return;
  // The windows are gathered first: a window's answer may open or close others.
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
        return 1;
      },
      reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows) {
    // An earlier window's answer may have destroyed this one, hence the second check; the reply is
    // dropped.
    if (IsWindow(window)) SendMessageW(window, kWmGetObject, 0, kObjidClient);
  }
}

// The last branch doubles as the refusal for actions not matched earlier, so a new action belongs
// above it. The final argument is ignored.
BOOL SystemParametersInfoW(std::uint32_t action, std::uint32_t size, void* parameter,
                           std::uint32_t) {
  if (action == kSpiGetScreenSaveTimeout || action == kSpiSetScreenSaveTimeout) {
    if (ScreenSaveTimeoutParameter(action, size, parameter)) return 1;
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  if (action == kSpiGetWorkArea) {
    MONITORINFO info = {sizeof(info), {}, {}, 0};
    if (parameter == nullptr ||
        !GetMonitorInfoW(MonitorFromPoint({0, 0}, kMonitorDefaultToPrimary), &info)) {
      SetLastError(kErrorInvalidParameter);
      return 0;
    }
    *static_cast<RECT*>(parameter) = info.rcWork;
    return 1;
  }
  if (action == kSpiGetMessageDuration) {
    if (parameter == nullptr) {
      SetLastError(kErrorInvalidParameter);
      return 0;
    }
    *static_cast<std::uint32_t*>(parameter) = kMessageDurationSeconds;
    return 1;
  }
  if (action == kSpiGetScreenReader) {
    if (parameter == nullptr) {
      SetLastError(kErrorInvalidParameter);
      return 0;
    }
    *static_cast<BOOL*>(parameter) = g_screen_reader.load() ? 1 : 0;
    return 1;
  }
  if (action == kSpiSetScreenReader) {
    // The new value travels in size; parameter is not read and may be null.
    g_screen_reader.store(size != 0);
    return 1;
  }
  if (action != kSpiGetNonClientMetrics || parameter == nullptr || (size != 500 && size != 504)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  auto* metrics = static_cast<NONCLIENTMETRICSW*>(parameter);
  if (metrics->cbSize != size) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  NONCLIENTMETRICSW answer = {};
  answer.cbSize = size;
  answer.iBorderWidth = 1;
  answer.iScrollWidth = 17;
  answer.iScrollHeight = 17;
  answer.iCaptionWidth = 36;
  answer.iCaptionHeight = 22;
  answer.iSmCaptionWidth = 22;
  answer.iSmCaptionHeight = 22;
  answer.iMenuWidth = 19;
  answer.iMenuHeight = 19;
  SetFont(&answer.lfCaptionFont, -12, 400);
  SetFont(&answer.lfSmCaptionFont, -12, 400);
  SetFont(&answer.lfMenuFont, -12, 400);
  SetFont(&answer.lfStatusFont, -12, 400);
  SetFont(&answer.lfMessageFont, -12, 400);
  // Copies only the bytes the caller declared: with 500 the trailing 4-byte iPaddedBorderWidth is
  // left unwritten, since the caller's record may end before it; with 504 it becomes 0.
  std::memcpy(metrics, &answer, size);
  return 1;
}

BOOL GetAutoRotationState(std::uint32_t* state) {
  if (state == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  *state = kArNoSensor;
  return 1;
}

std::uint32_t PowerDeterminePlatformRoleEx(std::uint32_t) { return kPlatformRoleDesktop; }

namespace {

constexpr std::uint32_t kDefaultCaretBlinkMilliseconds = 530;
// 0 until first read.
std::atomic<std::uint32_t> g_caret_blink_time{0};

}  // namespace

std::uint32_t CaretBlinkTimeFromText(const char* text) {
  if (text == nullptr) return kDefaultCaretBlinkMilliseconds;
  const std::string_view value(text);
  if (value == "off") return kCaretBlinkOff;
  // Five characters are enough for 60000 and keep the number at 99999 or less, so it cannot
  // overflow. "0750" gives 750, while "000750", "+500" and "60001" give the default.
  if (value.empty() || value.size() > 5) return kDefaultCaretBlinkMilliseconds;
  std::uint32_t milliseconds = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return kDefaultCaretBlinkMilliseconds;
    milliseconds = milliseconds * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (milliseconds == 0 || milliseconds > 60000) return kDefaultCaretBlinkMilliseconds;
  return milliseconds;
}

namespace {

std::uint32_t CaretBlinkTimeFromEnvironment() {
  return CaretBlinkTimeFromText(std::getenv("KILN_DESKTOP_CARET_BLINK_TIME"));
}

}  // namespace

// 0 marks the value as not yet read, which works because neither the text parser nor the setter
// lets 0 through.
std::uint32_t GetCaretBlinkTime() {
  std::uint32_t value = g_caret_blink_time.load(std::memory_order_relaxed);
  if (value != 0) return value;
  value = CaretBlinkTimeFromEnvironment();
  std::uint32_t expected = 0;
  // If another thread stored a value meanwhile, the exchange fails and loads that value into
  // expected, so a concurrent set is not overwritten by the environment's.
  if (!g_caret_blink_time.compare_exchange_strong(expected, value)) return expected;
  return value;
}

// Takes any non-zero value, including kCaretBlinkOff and numbers above the 60000 limit of the
// environment text.
BOOL SetCaretBlinkTime(std::uint32_t milliseconds) {
  if (milliseconds == 0) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  g_caret_blink_time.store(milliseconds, std::memory_order_relaxed);
  return 1;
}

}  // namespace win
