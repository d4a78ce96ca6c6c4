// A snapshot of what our headless desktop holds, for records and checks: every top-level window in
// z-order with its words and attributes, the active window and the focus; and a hook told when a
// window's visibility or title changes.
//
//   win::DesktopSnapshot snapshot = win::GetDesktopSnapshot();
//   for (const win::WindowSnapshot& window : snapshot.windows) ...   // top first
//
//   win::SetWindowChangeHook(&OnWindowChange);   // called on the changing thread, no lock held
//
// Any thread may call. The snapshot is taken under the desktop's lock in one piece.

#ifndef WIN_DESKTOP_DESKTOP_SNAPSHOT_H_
#define WIN_DESKTOP_DESKTOP_SNAPSHOT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win/geometry.h"
#include "win/desktop/taskbar_state.h"
#include "win/desktop/window.h"

namespace win {

struct WindowSnapshot {
  HWND window = nullptr;
  DWORD thread_id = 0;
  std::u16string class_name;
  std::u16string title;
  DWORD style = 0;
  DWORD ex_style = 0;
  RECT bounds = {};
  // The bounds in the normal state (the current ones while the window is normal).
  RECT restored = {};
  // Null when the window has no owner.
  HWND owner = nullptr;
  // The layered window's constant alpha (255 when none was set).
  std::uint8_t alpha = 255;
  // The icons set with WM_SETICON (small 0, big 1) and their pixel sizes. A window may still hold
  // a handle that was destroyed since: the icon is set, its size 0 x 0.
  bool has_small_icon = false;
  bool has_big_icon = false;
  int small_icon_width = 0;
  int small_icon_height = 0;
  int big_icon_width = 0;
  int big_icon_height = 0;
  // The system menu's close item: 0 enabled, 3 grayed and disabled.
  UINT close_item_state = 0;
  DWORD display_affinity = 0;
  DWORD flashing = 0;
  // A surface was presented, and its size.
  bool has_surface = false;
  int surface_width = 0;
  int surface_height = 0;
  // What the taskbar was told of the window (win/desktop/taskbar_state.h); not set when nothing.
  std::optional<TaskbarWindowState> taskbar;
};

struct DesktopSnapshot {
  // The top-level windows, top of the z-order first.
  std::vector<WindowSnapshot> windows;
  // Null when none.
  HWND active = nullptr;
  HWND focus = nullptr;
};

DesktopSnapshot GetDesktopSnapshot();

// Called after a window is shown or hidden or its title changes, on the thread that changed it,
// with no lock held. One hook for the process; null removes it. The hook may call any desktop
// function.
using WindowChangeHook = void (*)();
void SetWindowChangeHook(WindowChangeHook hook);

}  // namespace win

#endif  // WIN_DESKTOP_DESKTOP_SNAPSHOT_H_
