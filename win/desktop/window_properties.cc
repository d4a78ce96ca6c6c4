/*
 * Keeps window properties in one process-wide map from window and exact name to value, guarded by
 * its own mutex; setting and reading first require a live window.
 */
#include "win/desktop/window_properties.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace win {

namespace {

std::mutex g_properties_mutex;
std::map<std::pair<HWND, std::u16string>, PropertyValue>& Properties() {
  // Allocated once and never freed, so the map stays usable while static objects are destroyed at
  // exit.
  static auto* properties = new std::map<std::pair<HWND, std::u16string>, PropertyValue>();
  return *properties;
}

}  // namespace

BOOL SetPropW(HWND window, const char16_t* name, PropertyValue value) {
  if (name == nullptr || !IsWindow(window)) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  std::lock_guard<std::mutex> hold(g_properties_mutex);
  Properties()[{window, name}] = value;
  return 1;
}

PropertyValue GetPropW(HWND window, const char16_t* name) {
  if (name == nullptr || !IsWindow(window)) return 0;
  std::lock_guard<std::mutex> hold(g_properties_mutex);
  auto at = Properties().find({window, name});
  return at == Properties().end() ? 0 : at->second;
}

PropertyValue RemovePropW(HWND window, const char16_t* name) {
  // Liveness is not checked here, so a destroyed window's property can still be taken out.
  if (name == nullptr) return 0;
  std::lock_guard<std::mutex> hold(g_properties_mutex);
  auto at = Properties().find({window, name});
  if (at == Properties().end()) return 0;
  const PropertyValue value = at->second;
  Properties().erase(at);
  return value;
}

}  // namespace win
