// System metrics and parameters of our Windows layer, answered as a desktop machine: not docked,
// not in slate mode, no rotation sensor, no screen reader; a touch screen only when one of the
// desktop's monitors (win/desktop/monitors.h) has touch. Size metrics are those of
// win/desktop/non_client_metrics.h at 96 DPI.
//
//   if (win::GetSystemMetrics(win::kSmMaximumTouches) == 0) ...
//   win::NONCLIENTMETRICSW metrics = {};
//   metrics.cbSize = 500;
//   win::SystemParametersInfoW(win::kSpiGetNonClientMetrics, 500, &metrics, 0);
//
// Any thread may call; only the monitor-dependent answers change, with the monitors, and the
// screen saver's time-out (actions 14 and 15, win/desktop/desktop_state.h).

#ifndef WIN_DESKTOP_SYSTEM_METRICS_H_
#define WIN_DESKTOP_SYSTEM_METRICS_H_

#include <cstdint>

#include "win/last_error.h"

namespace win {

inline constexpr int kSmDigitizer = 94;                 // SM_DIGITIZER
inline constexpr int kSmMaximumTouches = 95;            // SM_MAXIMUMTOUCHES
inline constexpr int kSmConvertibleSlateMode = 0x2003;  // SM_CONVERTIBLESLATEMODE
inline constexpr int kSmSystemDocked = 0x2004;          // SM_SYSTEMDOCKED
inline constexpr int kNidIntegratedTouch = 0x1;         // NID_INTEGRATED_TOUCH
inline constexpr int kNidMultiInput = 0x40;             // NID_MULTI_INPUT
inline constexpr int kNidReady = 0x80;                  // NID_READY

// The metric, or 0 for one this desktop does not have. Slate mode answers 1 (not a slate); a
// touch monitor gives 10 touches and an integrated, ready multi-touch digitizer.
int GetSystemMetrics(int index);

struct LOGFONTW {
  std::int32_t lfHeight;
  std::int32_t lfWidth;
  std::int32_t lfEscapement;
  std::int32_t lfOrientation;
  std::int32_t lfWeight;
  std::uint8_t lfItalic;
  std::uint8_t lfUnderline;
  std::uint8_t lfStrikeOut;
  std::uint8_t lfCharSet;
  std::uint8_t lfOutPrecision;
  std::uint8_t lfClipPrecision;
  std::uint8_t lfQuality;
  std::uint8_t lfPitchAndFamily;
  char16_t lfFaceName[32];
};
static_assert(sizeof(LOGFONTW) == 92);

struct NONCLIENTMETRICSW {
  std::uint32_t cbSize;
  std::int32_t iBorderWidth;
  std::int32_t iScrollWidth;
  std::int32_t iScrollHeight;
  std::int32_t iCaptionWidth;
  std::int32_t iCaptionHeight;
  LOGFONTW lfCaptionFont;
  std::int32_t iSmCaptionWidth;
  std::int32_t iSmCaptionHeight;
  LOGFONTW lfSmCaptionFont;
  std::int32_t iMenuWidth;
  std::int32_t iMenuHeight;
  LOGFONTW lfMenuFont;
  LOGFONTW lfStatusFont;
  LOGFONTW lfMessageFont;
  std::int32_t iPaddedBorderWidth;  // present when cbSize is 504
};
static_assert(sizeof(NONCLIENTMETRICSW) == 504);

inline constexpr std::uint32_t kSpiGetNonClientMetrics = 41;  // SPI_GETNONCLIENTMETRICS
inline constexpr std::uint32_t kSpiGetScreenReader = 70;      // SPI_GETSCREENREADER
inline constexpr std::uint32_t kSpiSetScreenReader = 71;      // SPI_SETSCREENREADER

inline constexpr std::uint32_t kSpiSetWorkArea = 47;             // SPI_SETWORKAREA
inline constexpr std::uint32_t kSpiGetWorkArea = 48;             // SPI_GETWORKAREA (a RECT)
inline constexpr std::uint32_t kSpiGetMessageDuration = 0x2016;  // SPI_GETMESSAGEDURATION
// How long notifications stay, in seconds (the answer of kSpiGetMessageDuration, a ULONG).
inline constexpr std::uint32_t kMessageDurationSeconds = 5;

// The primary monitor's work area, the message duration, the non-client metrics (`size` and the
// record's cbSize must both be 500 or 504), whether a
// screen reader runs (a BOOL; false unless the desktop's scenario says one runs), and setting
// that flag (SPI_SETSCREENREADER: `size` is the new BOOL). False (last error invalid parameter)
// otherwise.
BOOL SystemParametersInfoW(std::uint32_t action, std::uint32_t size, void* parameter,
                           std::uint32_t flags);

// Whether the desktop has a screen reader running (the scenario's "screenReader").
void SetScreenReaderRunning(bool running);

// The accessibility object request (WM_GETOBJECT: wparam flags, lparam the object id) that a
// screen reader sends a window, and the id of a window's client area (OBJID_CLIENT). A window
// answers 0 when it offers no object of its own.
inline constexpr std::uint32_t kWmGetObject = 0x003D;
inline constexpr std::int32_t kObjidClient = -4;

// A screen reader starts (or stops) on the desktop: the flag is set, and a starting reader asks
// every visible top-level window for its client area's object, as real ones do. Call it on the
// thread of those windows.
void StartScreenReader(bool running);

// Auto-rotation state bits (AR_STATE).
inline constexpr std::uint32_t kArNoSensor = 0x10;
inline constexpr std::uint32_t kArNotSupported = 0x20;
// The display's rotation state: no sensor here.
BOOL GetAutoRotationState(std::uint32_t* state);

// Power platform roles (POWER_PLATFORM_ROLE) and the role query; this machine is a desktop.
inline constexpr std::uint32_t kPlatformRoleDesktop = 1;
inline constexpr std::uint32_t kPlatformRoleMobile = 2;
inline constexpr std::uint32_t kPlatformRoleSlate = 8;
std::uint32_t PowerDeterminePlatformRoleEx(std::uint32_t version);

// The caret's blink time: milliseconds per phase (shown, then hidden), or kCaretBlinkOff when
// carets do not blink. The desktop's default is 530 ms; the environment variable
// KILN_DESKTOP_CARET_BLINK_TIME (milliseconds, or "off"), read at the first query, sets it for a
// run and for the processes the run starts; SetCaretBlinkTime changes it for this process (0 is
// refused, last error invalid parameter).
inline constexpr std::uint32_t kCaretBlinkOff = 0xFFFFFFFFu;  // INFINITE
std::uint32_t GetCaretBlinkTime();
BOOL SetCaretBlinkTime(std::uint32_t milliseconds);
// The blink time a text of the environment variable gives: whole milliseconds from 1 to 60000,
// or "off"; null and anything else give the default.
std::uint32_t CaretBlinkTimeFromText(const char* text);

}  // namespace win

#endif  // WIN_DESKTOP_SYSTEM_METRICS_H_
