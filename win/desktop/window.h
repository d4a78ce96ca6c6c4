// Window classes and windows of our headless desktop.
//
//   win::WNDCLASSEXW window_class = {};
//   window_class.cbSize = sizeof(window_class);
//   window_class.lpfnWndProc = &MyWindowProcedure;
//   window_class.lpszClassName = u"MyClass";
//   win::ATOM atom = win::RegisterClassExW(&window_class);
//   win::HWND window = win::CreateWindowExW(0, win::MakeIntAtom(atom), nullptr, 0, 0, 0, 0, 0,
//                                           win::kHwndMessage, nullptr, nullptr, this);
//   ...
//   win::DestroyWindow(window);
//
// A window lives in memory only. It belongs to the thread that created it: its procedure runs on
// that thread, called by win::DispatchMessageW and by the calls below that send it a message
// (creation sends WM_NCCREATE then WM_CREATE with the creation record; destruction WM_DESTROY then
// WM_NCDESTROY). A window handle is an opaque number, never a pointer: calls given a handle that
// was destroyed fail instead of touching freed memory. Windows whose thread ends are destroyed
// with it (without messages). Message-only windows have the parent kHwndMessage.
//
// Class registration, lookups and posting may be called from any thread; creating, destroying and
// window-long changes must come from the owning thread (creation makes the caller the owner).
// Failed calls store one of the codes below as the thread's last error (win/last_error.h);
// successful ones leave it alone.

#ifndef WIN_DESKTOP_WINDOW_H_
#define WIN_DESKTOP_WINDOW_H_

#include <cstdint>

#include "win/last_error.h"

namespace win {

using UINT = std::uint32_t;
using ATOM = std::uint16_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG_PTR = std::intptr_t;

struct WindowHandleTag;
using HWND = WindowHandleTag*;
struct ModuleHandleTag;
using HINSTANCE = ModuleHandleTag*;
using HMENU = void*;
using HICON = void*;
using HCURSOR = void*;
// Brushes are objects of the graphics layer (win/desktop/gdi.h).
struct GdiObject;
using HBRUSH = GdiObject*;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The last errors of failed window calls.
inline constexpr DWORD kErrorInvalidWindowHandle = 1400;    // ERROR_INVALID_WINDOW_HANDLE
inline constexpr DWORD kErrorCannotFindWindowClass = 1407;  // ERROR_CANNOT_FIND_WND_CLASS
inline constexpr DWORD kErrorClassAlreadyExists = 1410;     // ERROR_CLASS_ALREADY_EXISTS
inline constexpr DWORD kErrorClassDoesNotExist = 1411;      // ERROR_CLASS_DOES_NOT_EXIST
inline constexpr DWORD kErrorClassHasWindows = 1412;        // ERROR_CLASS_HAS_WINDOWS
inline constexpr DWORD kErrorInvalidIndex = 1413;           // ERROR_INVALID_INDEX

// The parent of message-only windows (HWND_MESSAGE).
inline const HWND kHwndMessage = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-3));

inline constexpr UINT kWmNull = 0x0000;       // WM_NULL
inline constexpr UINT kWmCreate = 0x0001;     // WM_CREATE
inline constexpr UINT kWmDestroy = 0x0002;    // WM_DESTROY
inline constexpr UINT kWmClose = 0x0010;      // WM_CLOSE
inline constexpr UINT kWmQuit = 0x0012;       // WM_QUIT
inline constexpr UINT kWmNcCreate = 0x0081;   // WM_NCCREATE
inline constexpr UINT kWmNcDestroy = 0x0082;  // WM_NCDESTROY
inline constexpr UINT kWmCommand = 0x0111;    // WM_COMMAND
inline constexpr UINT kWmTimer = 0x0113;      // WM_TIMER
inline constexpr UINT kWmUser = 0x0400;       // WM_USER

inline constexpr int kGwlpWndProc = -4;    // GWLP_WNDPROC
inline constexpr int kGwlpUserData = -21;  // GWLP_USERDATA

inline constexpr int kGclpHbrBackground = -10;  // GCLP_HBRBACKGROUND

// The layout of the class description (80 bytes on 64-bit machines).
struct WNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char16_t* lpszMenuName;
  const char16_t* lpszClassName;
  HICON hIconSm;
};

// The record whose address WM_NCCREATE and WM_CREATE carry in their lparam.
struct CREATESTRUCTW {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  std::int32_t style;
  const char16_t* lpszName;
  const char16_t* lpszClass;
  DWORD dwExStyle;
};

// Two 16-bit halves in an lparam, low first (MAKELPARAM).
inline LPARAM MakeLparam(int low, int high) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16) |
                             static_cast<std::uint16_t>(low));
}

// A class atom passed where a class name is expected (MAKEINTATOM).
inline const char16_t* MakeIntAtom(ATOM atom) {
  return reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(atom));
}

// Registers a class; gives its atom, or 0 when the description is incomplete (no procedure, no
// name, a wrong size) or a class of that name (compared without regard to ASCII case) exists.
ATOM RegisterClassExW(const WNDCLASSEXW* window_class);

// Removes a class by name or atom. False when there is no such class or windows of it still exist.
BOOL UnregisterClassW(const char16_t* class_name, HINSTANCE instance);

// Creates a window of a registered class (name or atom) owned by the calling thread and sends it
// WM_NCCREATE and WM_CREATE. Gives null when the class is unknown, the parent is neither null,
// kHwndMessage nor a live window, WM_NCCREATE answers 0 or WM_CREATE answers -1 (the window is
// then destroyed again).
HWND CreateWindowExW(DWORD ex_style, const char16_t* class_name, const char16_t* window_name,
                     DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* param);

// Sends WM_DESTROY and WM_NCDESTROY, kills the window's timers, drops the messages posted to it and
// forgets it. False for a handle that is not a live window of the calling thread.
BOOL DestroyWindow(HWND window);

// The default handling: WM_NCCREATE answers 1, WM_CLOSE destroys the window, all else answers 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Reads or replaces the user data (kGwlpUserData) or the procedure (kGwlpWndProc). Both give 0 for
// a dead window or another index; SetWindowLongPtrW gives the previous value.
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);

// Reads or replaces a value of the window's class: only the background brush
// (kGclpHbrBackground), which the class description gave and the desktop paints where the client
// area shows no presented surface (win/desktop/window_surface.h). Both give 0 for a dead window
// (kErrorInvalidWindowHandle) or another index (kErrorInvalidIndex); SetClassLongPtrW gives the
// previous value. The change holds for every window of the class; the class does not own the
// brush.
LONG_PTR GetClassLongPtrW(HWND window, int index);
LONG_PTR SetClassLongPtrW(HWND window, int index, LONG_PTR value);

// Whether the handle names a live window.
BOOL IsWindow(HWND window);

// The id of the thread that owns the window (0 for a dead one); the process id goes to
// `process_id` when it is not null.
DWORD GetWindowThreadProcessId(HWND window, DWORD* process_id);

}  // namespace win

#endif  // WIN_DESKTOP_WINDOW_H_
