// MenuPopupWindow: what a menu needs of the script window it pops up over: the window's registry
// id (popups are kept per window), its desktop window, and the point popups are placed from.
//
//   class ScriptWindow : public ..., public app::MenuPopupWindow { ... };
//   app::SetMenuPopupWindowResolver(&ResolveScriptWindow);     // once, by the window class
//   app::MenuPopupWindow* window = app::ResolveMenuPopupWindow(isolate, argument);
//   if (window == nullptr) ...the argument is no window
//
// The window class installs the resolver that finds the window behind a script value; without
// one no value is a window. Engine-thread only; the window outlives the call it was resolved for.

#ifndef APP_API_MENU_MENU_POPUP_WINDOW_H_
#define APP_API_MENU_MENU_POPUP_WINDOW_H_

#include <stdint.h>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "win/desktop/message_queue.h"
#include "win/desktop/window.h"

namespace app {

class MenuPopupWindow {
 public:
  // The window's registry id.
  virtual int32_t GetMenuWindowId() = 0;
  // The desktop window popups show over; null once the native window is gone.
  virtual win::HWND GetMenuHostHandle() = 0;
  // The window's reported position in screen coordinates; popups at (x, y) open there plus
  // (x, y).
  virtual win::POINT GetMenuOrigin() = 0;

 protected:
  ~MenuPopupWindow() = default;
};

// Finds the window behind a script value, or null when the value is no window.
using MenuPopupWindowResolver = MenuPopupWindow* (*)(v8::Isolate* isolate,
                                                     v8::Local<v8::Value> value);

// Installs (or, with null, removes) the resolver.
void SetMenuPopupWindowResolver(MenuPopupWindowResolver resolver);
// The installed resolver's answer; null without one.
MenuPopupWindow* ResolveMenuPopupWindow(v8::Isolate* isolate, v8::Local<v8::Value> value);

}  // namespace app

#endif  // APP_API_MENU_MENU_POPUP_WINDOW_H_
