// The window table of the headless desktop: every class and window of the process with the
// state the window calls read and change, and the z-order of the top-level windows. Used by
// win/desktop/window.cc (classes, creation, destruction, window words) and win/desktop/window_state.cc (state,
// geometry, z-order, activation).
//
// Everything here is guarded by Desktop::mutex; window procedures are never called with it held.

#ifndef WIN_DESKTOP_INTERNAL_WINDOW_TABLE_H_
#define WIN_DESKTOP_INTERNAL_WINDOW_TABLE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "win/geometry.h"
#include "win/desktop/internal/desktop.h"
#include "win/desktop/taskbar_state.h"
#include "win/desktop/window.h"
#include "win/desktop/window_surface.h"

namespace win::internal {

struct ClassRecord {
  std::u16string name;
  WNDPROC procedure;
  HINSTANCE instance;
  // The background brush (not owned); null: none.
  HBRUSH background = nullptr;
  int window_count = 0;
};

struct WindowRecord {
  DWORD thread_id;
  std::shared_ptr<ThreadQueue> queue;
  WNDPROC procedure;
  LONG_PTR user_data = 0;
  ATOM class_atom;
  HWND parent;
  bool destroying = false;
  DWORD style = 0;
  DWORD ex_style = 0;
  std::u16string title;
  RECT bounds = {};
  // The bounds in the normal state, kept while minimized or maximized.
  RECT restored = {};
  // Not message-only and not a child: has a place in the z-order.
  bool top_level = false;
  // For a top-level window made with a parent: that window.
  HWND owner = nullptr;
  // WM_SETICON: the small (0) and big (1) icons.
  void* icons[2] = {nullptr, nullptr};
  // The system menu's close item: 0 enabled, 3 grayed and disabled.
  UINT close_item_state = 0;
  // Layered windows: the constant alpha and whether it applies.
  std::uint8_t alpha = 255;
  bool alpha_set = false;
  DWORD display_affinity = 0;
  // The flags of the last FlashWindowEx (0: not flashing).
  DWORD flashing = 0;
  // The client pixels last presented (null: none yet). Shared, so a reader copies a pointer
  // under the lock and reads the pixels without it.
  std::shared_ptr<const SurfaceImage> surface;
  // What the taskbar was told of the window (win/shell/taskbar_list.h); not set until then.
  std::optional<TaskbarWindowState> taskbar;
};

// Every class and window of the process. Never destroyed, so that threads ending during process
// exit still find it.
struct Desktop {
  std::mutex mutex;
  std::map<ATOM, ClassRecord> classes;
  ATOM next_atom = 0xC000;  // registered class atoms take the range the system gives them
  std::unordered_map<std::uintptr_t, WindowRecord> windows;
  // Handles are even numbers well away from the special values near 0 and -1.
  std::uintptr_t next_handle = 0x10000;
  // Top-level windows, top first.
  std::vector<HWND> z_order;
  HWND active = nullptr;
  // Registered message names, numbered from 0xC000 in order of first registration.
  std::vector<std::u16string> registered_messages;
};

Desktop& GetDesktop();
WindowRecord* FindWindowLocked(Desktop& desktop, HWND window);

// Calls `function(record, desktop)` on a live window's record under the lock and gives its
// result; for a dead window sets kErrorInvalidWindowHandle and gives a value-initialised result.
template <typename Function>
auto WithWindowRecord(HWND window, Function function)
    -> decltype(function(std::declval<WindowRecord&>(), std::declval<Desktop&>())) {
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  WindowRecord* record = FindWindowLocked(desktop, window);
  if (record == nullptr) {
    SetLastError(kErrorInvalidWindowHandle);
    return {};
  }
  return function(*record, desktop);
}

// Places a new top-level window at the top of its band, above its owner. Requires the lock.
void AddToZOrderLocked(Desktop& desktop, HWND window);
// Takes a window out of the z-order and gives the window activation passes to when it was the
// active one (null: none, or it was not active). Requires the lock.
HWND RemoveFromZOrderLocked(Desktop& desktop, HWND window);
// WM_SETICON and WM_GETICON as DefWindowProcW answers them: stores or reads the icon of the size
// in `which` and gives the previous one. Requires no lock.
LRESULT DefaultIconMessage(HWND window, UINT message, WPARAM which, LPARAM icon);
// Sends the messages of activation moving from the active window to `window` (null: none) and
// records it; does nothing when `window` is already active. Requires no lock.
void ActivateWindow(HWND window, WPARAM how);
// Calls the hook of SetWindowChangeHook, if any. Requires no lock.
void NotifyWindowChange();

}  // namespace win::internal

#endif  // WIN_DESKTOP_INTERNAL_WINDOW_TABLE_H_
