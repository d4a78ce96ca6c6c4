// The crash-report service's window: a window of the headless desktop whose closing ends the
// service's message loop.
//
//   if (!app::CreateServiceWindow(instance, application_name, /*visible=*/false)) return false;
//   ...another thread: win::PostMessageW(app::GetServiceWindow(), win::kWmClose, 0, 0);
//
// Destroying, closing or ending the session (WM_ENDSESSION, which SIGTERM and SIGHUP stand for
// in the service mode) posts the quit message with exit code 0. The window belongs to the thread
// that creates it, which must run the message loop; its handle is kept process-wide and may be
// read from any thread.

#ifndef APP_STARTUP_SERVICE_WINDOW_H_
#define APP_STARTUP_SERVICE_WINDOW_H_

#include <string>

#include "win/desktop/window.h"

namespace app {

inline constexpr win::UINT kWmEndSession = 0x0016;  // WM_ENDSESSION
// Popup, border, system menu, visible.
inline constexpr win::DWORD kVisibleServiceWindowStyle = 0x90880000;

// Registers the class (made from the application name; an existing class is used as it is) and
// creates the window. True when the window exists.
bool CreateServiceWindow(win::HINSTANCE instance, const std::u16string& application_name,
                         bool visible);

win::LRESULT ServiceWindowProcedure(win::HWND window, win::UINT message, win::WPARAM wparam,
                                    win::LPARAM lparam);

// The window of the last CreateServiceWindow, or null.
win::HWND GetServiceWindow();

// Destroys the window on its thread without ending the message loop (a service object that goes
// away before its loop ran).
void DestroyServiceWindow();

}  // namespace app

#endif  // APP_STARTUP_SERVICE_WINDOW_H_
