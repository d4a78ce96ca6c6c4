// The window procedure of test windows that need no behaviour of their own: every message goes to
// the default handling.
#ifndef WIN_DESKTOP_TEST_PLAIN_WINDOW_PROCEDURE_H_
#define WIN_DESKTOP_TEST_PLAIN_WINDOW_PROCEDURE_H_

#include "win/desktop/window.h"

namespace win {

inline LRESULT PlainProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace win

#endif  // WIN_DESKTOP_TEST_PLAIN_WINDOW_PROCEDURE_H_
