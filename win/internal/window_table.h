// The window table of the headless desktop: every class and window of the process with the
// state the window calls read and change, and the z-order of the top-level windows. Used by
// win/window.cc (classes, creation, destruction, window words) and win/window_state.cc (state,
// geometry, z-order, activation).
//
// Everything here is guarded by Desktop::mutex; window procedures are never called with it held.

#ifndef WIN_INTERNAL_WINDOW_TABLE_H_
#define WIN_INTERNAL_WINDOW_TABLE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "win/geometry.h"
#include "win/internal/desktop.h"
#include "win/window.h"

namespace win::internal {

struct ClassRecord {
  std::u16string name;
  WNDPROC procedure;
  HINSTANCE instance;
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
};

Desktop& GetDesktop();
WindowRecord* FindWindowLocked(Desktop& desktop, HWND window);

// Places a new top-level window at the top of its band, above its owner. Requires the lock.
void AddToZOrderLocked(Desktop& desktop, HWND window);
// Takes a window out of the z-order and gives the window activation passes to when it was the
// active one (null: none, or it was not active). Requires the lock.
HWND RemoveFromZOrderLocked(Desktop& desktop, HWND window);
// Sends the messages of activation moving from the active window to `window` (null: none) and
// records it; does nothing when `window` is already active. Requires no lock.
void ActivateWindow(HWND window, WPARAM how);

}  // namespace win::internal

#endif  // WIN_INTERNAL_WINDOW_TABLE_H_
