#include "app/host/window_list.h"

#include <algorithm>

#include "app/host/window_base.h"
#include "base/memory/lazy_instance.h"

namespace app {
namespace {

std::vector<WindowBase*>& Windows() {
  static auto* windows = new std::vector<WindowBase*>();
  return *windows;
}

constinit base::LazyInstance<ListenerList<WindowListObserver>> g_observers;

}  // namespace

std::vector<WindowBase*> WindowList::GetWindows() { return Windows(); }

bool WindowList::IsEmpty() { return Windows().empty(); }

void WindowList::AddWindow(WindowBase* window) {
  Windows().push_back(window);
  Observers().Notify(&WindowListObserver::OnWindowAdded, window);
}

void WindowList::RemoveWindow(WindowBase* window) {
  std::erase(Windows(), window);
  Observers().Notify(&WindowListObserver::OnWindowRemoved, window);
  if (Windows().empty()) Observers().Notify(&WindowListObserver::OnAllWindowsClosed);
}

void WindowList::NotifyCloseCancelled(WindowBase* window) {
  Observers().Notify(&WindowListObserver::OnWindowCloseCancelled, window);
}

void WindowList::CloseAllWindows() {
  for (WindowBase* window : GetWindows()) {
    if (!window->IsClosed()) window->Close();
  }
}

void WindowList::DestroyAllWindows() {
  for (WindowBase* window : GetWindows()) window->ForceClose(false);
}

ListenerList<WindowListObserver>& WindowList::Observers() { return *g_observers.Get(); }

}  // namespace app
