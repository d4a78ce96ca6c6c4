#include "runtime_base/ui/views/shell_properties.h"

#include <map>
#include <memory>
#include <mutex>

#include "base/values/value.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "runtime_base/ui/desktop_dump.h"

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

std::unique_ptr<base::Value> HandleNumber(win::HWND window) {
  const auto value = reinterpret_cast<std::uintptr_t>(window);
  if (value <= 0x7FFFFFFF) return base::MakeIntegerValue(static_cast<int32_t>(value));
  return base::MakeDoubleValue(static_cast<double>(value));  // exact below 2^53
}

// The "shellProperties" section of desktop.json: the live windows' properties, by handle.
std::unique_ptr<base::Value> ShellPropertiesRecord() {
  auto list = std::make_unique<base::ValueList>();
  std::lock_guard<std::mutex> hold(Lock());
  DropDeadWindows();
  for (const auto& [window, properties] : Properties()) {
    auto entry = std::make_unique<base::ValueDictionary>();
    entry->StoreForKey("window", HandleNumber(window));
    entry->StoreForKey("appId",
                       std::make_unique<base::Value>(base::WideStringSpan(properties.app_id)));
    entry->StoreForKey("relaunchCommand", std::make_unique<base::Value>(
                                              base::WideStringSpan(properties.relaunch.command)));
    entry->StoreForKey("relaunchIcon", std::make_unique<base::Value>(
                                           base::WideStringSpan(properties.relaunch.icon)));
    entry->StoreForKey(
        "relaunchDisplayName",
        std::make_unique<base::Value>(base::WideStringSpan(properties.relaunch.display_name)));
    list->AddLast(std::move(entry));
  }
  return list;
}

// The section is registered with the first property set, outside the properties' lock.
void RegisterRecordOnce() {
  static const bool registered =
      RegisterDesktopDumpSection("shellProperties", &ShellPropertiesRecord);
  (void)registered;
}

}  // namespace

void SetWindowAppId(win::HWND window, const std::u16string& app_id) {
  RegisterRecordOnce();
  std::lock_guard<std::mutex> hold(Lock());
  DropDeadWindows();
  if (!win::IsWindow(window)) return;
  Properties()[window].app_id = app_id;
}

void SetWindowRelaunchDetails(win::HWND window, const std::u16string& command,
                              const std::u16string& icon, const std::u16string& display_name) {
  RegisterRecordOnce();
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
