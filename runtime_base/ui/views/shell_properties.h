// The shell's per-window properties: the application identity that groups a window's taskbar
// button, and the relaunch details the taskbar uses to start the application again.
//
//   runtime_base::SetWindowAppId(hwnd, u"Example.App");
//   runtime_base::GetWindowAppId(hwnd);   // u"Example.App"
//
// The desktop has no shell to act on them: the values are kept per window in this layer while the
// window lives (a dead window's are dropped on the next call), readable here and recorded in the
// desktop dump's "shellProperties" section (registered with the first value set): a list of
// {"appId", "relaunchCommand", "relaunchDisplayName", "relaunchIcon", "window": handle}. An
// empty app id is stored as empty. Any thread (one lock).

#ifndef RUNTIME_BASE_UI_VIEWS_SHELL_PROPERTIES_H_
#define RUNTIME_BASE_UI_VIEWS_SHELL_PROPERTIES_H_

#include <string>

#include "win/desktop/window.h"

namespace runtime_base {

struct RelaunchDetails {
  std::u16string command;
  std::u16string icon;
  std::u16string display_name;
  bool operator==(const RelaunchDetails&) const = default;
};

// Nothing happens for a window that is not live.
void SetWindowAppId(win::HWND window, const std::u16string& app_id);
void SetWindowRelaunchDetails(win::HWND window, const std::u16string& command,
                              const std::u16string& icon, const std::u16string& display_name);
// Empty when none was set or the window is not live.
std::u16string GetWindowAppId(win::HWND window);
RelaunchDetails GetWindowRelaunchDetails(win::HWND window);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_VIEWS_SHELL_PROPERTIES_H_
