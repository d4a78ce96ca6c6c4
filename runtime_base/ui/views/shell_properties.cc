#include "runtime_base/ui/views/shell_properties.h"

#include <map>
#include <mutex>

namespace runtime_base {
namespace {

struct WindowShellProperties {
  std::u16string app_id;
  RelaunchDetails relaunch;
};

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

// Keyed by handle; handles are never reused, so a dead window's entry only waits to be dropped.
std::map<win::HWND, WindowShellProperties>& Properties() {
  static auto* properties = new std::map<win::HWND, WindowShellProperties>;
  return *properties;
}

void DropDeadWindows() {
  auto& properties = Properties();
  for (auto it = properties.begin(); it != properties.end();) {
    it = win::IsWindow(it->first) ? std::next(it) : properties.erase(it);
  }
}

}  // namespace

void SetWindowAppId(win::HWND window, const std::u16string& app_id) {
  std::lock_guard<std::mutex> hold(Lock());
  DropDeadWindows();
  if (!win::IsWindow(window)) return;
  Properties()[window].app_id = app_id;
}

void SetWindowRelaunchDetails(win::HWND window, const std::u16string& command,
                              const std::u16string& icon, const std::u16string& display_name) {
  std::lock_guard<std::mutex> hold(Lock());
  DropDeadWindows();
  if (!win::IsWindow(window)) return;
  Properties()[window].relaunch = {command, icon, display_name};
}

std::u16string GetWindowAppId(win::HWND window) {
  std::lock_guard<std::mutex> hold(Lock());
  DropDeadWindows();
  auto it = Properties().find(window);
  return it == Properties().end() ? std::u16string() : it->second.app_id;
}

RelaunchDetails GetWindowRelaunchDetails(win::HWND window) {
  std::lock_guard<std::mutex> hold(Lock());
  DropDeadWindows();
  auto it = Properties().find(window);
  return it == Properties().end() ? RelaunchDetails() : it->second.relaunch;
}

}  // namespace runtime_base
