// Named properties of windows in our Windows layer.
//
//   win::SetPropW(window, u"MicrosoftTabletPenServiceProperty", value);
//   win::RemovePropW(window, u"MicrosoftTabletPenServiceProperty");
//
// A property is a handle-sized value stored under a name (compared exactly) on a live window; it
// is recorded, not acted on. Properties of a destroyed window are not readable. Any thread may
// call.

#ifndef WIN_DESKTOP_WINDOW_PROPERTIES_H_
#define WIN_DESKTOP_WINDOW_PROPERTIES_H_

#include <cstdint>

#include "win/desktop/window.h"

namespace win {

using PropertyValue = std::intptr_t;

// False for a window that is not live or a null name.
BOOL SetPropW(HWND window, const char16_t* name, PropertyValue value);
// The value, or 0 when there is none.
PropertyValue GetPropW(HWND window, const char16_t* name);
// Removes the property and gives its value (0 when there was none).
PropertyValue RemovePropW(HWND window, const char16_t* name);

}  // namespace win

#endif  // WIN_DESKTOP_WINDOW_PROPERTIES_H_
