// Subclass chains: procedures stacked over a window's own, each called before the ones below it
// and passing messages on with DefSubclassProc.
//
//   LRESULT Filter(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
//                  DWORD_PTR data) {
//     if (message == kWmClose) return 0;                      // swallowed
//     return win::DefSubclassProc(window, message, wparam, lparam);
//   }
//   win::SetWindowSubclass(window, &Filter, 1, 0);
//
// The newest subclass sees a message first; DefSubclassProc calls the next one down and, below
// the last, the procedure the window had when its first subclass was set. A (procedure, id) pair
// set again only replaces its data. Removing a subclass while it runs takes effect for the next
// message. The chain is dropped after WM_NCDESTROY. Calls come from the window's thread.

#ifndef WIN_DESKTOP_WINDOW_SUBCLASS_H_
#define WIN_DESKTOP_WINDOW_SUBCLASS_H_

#include "win/desktop/message_queue.h"
#include "win/desktop/window.h"

namespace win {

using SUBCLASSPROC = LRESULT (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                 UINT_PTR id, DWORD_PTR data);

// False for a dead window or a null procedure.
BOOL SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data);
BOOL GetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR* data);
BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id);
// Only valid inside a subclass procedure of `window`; 0 otherwise.
LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace win

#endif  // WIN_DESKTOP_WINDOW_SUBCLASS_H_
