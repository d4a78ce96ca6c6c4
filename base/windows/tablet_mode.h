// Whether the device is used as a tablet and whether a keyboard is likely attached, with the
// findings written out on request.
//
//   std::string reason;
//   if (!base::IsKeyboardLikelyAttached(&reason)) ShowOnScreenKeyboard();
//   KILN_VLOG(1) << reason;                      // one line per finding
//
// Without a reason text each question returns at its first decisive finding; with one every check
// runs and adds its line. On this platform the system answers as a desktop machine (no touch
// screen, one keyboard), so a keyboard is likely and the device is no tablet. Any thread may ask.

#ifndef BASE_WINDOWS_TABLET_MODE_H_
#define BASE_WINDOWS_TABLET_MODE_H_

#include <string>

#include "win/desktop/window.h"

namespace base {

// The command-line switch that turns keyboard detection off.
inline constexpr char kSkipKeyboardDetectionSwitch[] = "skip-keyboard-detection";

// The window's user-interaction mode is touch (systems of class 7 and later, through the
// system's runtime library; false when that library is missing).
bool IsWindowInTouchMode(win::HWND window);
bool IsUsedAsTablet(std::string* reason);
bool IsKeyboardLikelyAttached(std::string* reason);

}  // namespace base

#endif  // BASE_WINDOWS_TABLET_MODE_H_
