// The desktop's colours: the system colour table (GetSysColor), the window colorization (accent)
// colour the desktop composer answers, and the high-contrast setting; with the scenario's means
// of changing them while an application runs.
//
//   win::COLORREF face = win::GetSysColor(win::kColorBtnFace);     // 0x00F0F0F0
//   win::DWORD accent = 0; win::BOOL opaque = 0;
//   win::DwmGetColorizationColor(&accent, &opaque);               // also found by name in
//                                                                 // "dwmapi.dll"
//   win::SetDesktopAccentColor(0xFF0078D7);   // message 800 (wparam the colour) to every
//                                             // top-level window
//   win::NotifyDesktopSettingChange();        // WM_SETTINGCHANGE to every top-level window
//
// The table starts as a fixed set of the colours a current desktop shows (indexes 0 to 30; 25 has
// none and answers 0, as does any index outside the table). Any thread may call; one lock guards
// the state. Messages are posted, so they arrive through each window's thread's loop.

#ifndef WIN_DESKTOP_SYSTEM_COLORS_H_
#define WIN_DESKTOP_SYSTEM_COLORS_H_

#include "win/com/com.h"
#include "win/desktop/gdi.h"
#include "win/desktop/window.h"

namespace win {

inline constexpr int kColorGrayText = 17;  // COLOR_GRAYTEXT
inline constexpr int kColorMenuBar = 30;   // COLOR_MENUBAR
inline constexpr int kColorBtnFace = 15;   // COLOR_3DFACE
inline constexpr int kLastSystemColorIndex = 30;

inline constexpr UINT kWmSettingChangeMessage = 0x001A;         // WM_SETTINGCHANGE
inline constexpr UINT kWmDwmColorizationColorChanged = 0x0320;  // WM_DWMCOLORIZATIONCOLORCHANGED

// True for the indexes the table has (0 to 30 but 25).
bool IsSystemColorIndex(int index);
// The colour of `index` (0x00BBGGRR); 0 for an index the table does not have.
COLORREF GetSysColor(int index);
// Changes one entry (false, nothing changed, for an index the table does not have); no message is
// sent: NotifyDesktopSettingChange tells the windows.
bool SetDesktopSystemColor(int index, COLORREF color);

// The colorization colour as 0xAARRGGBB and whether it is opaque; S_OK. E_INVALIDARG for null.
HRESULT DwmGetColorizationColor(DWORD* color, BOOL* opaque);
// Sets the colorization colour and posts message 0x320 (wparam the colour, lparam whether it is
// opaque) to every top-level window.
void SetDesktopAccentColor(DWORD argb);

// The desktop's high-contrast setting.
bool IsHighContrastOn();
void SetHighContrastOn(bool on);
// Posts WM_SETTINGCHANGE (wparam 0, lparam 0) to every top-level window.
void NotifyDesktopSettingChange();

// Puts the table, the accent colour and the setting back as the desktop starts.
void ResetSystemColorsForTesting();

}  // namespace win

#endif  // WIN_DESKTOP_SYSTEM_COLORS_H_
