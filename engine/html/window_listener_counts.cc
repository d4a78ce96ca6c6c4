/*
 * Keeps a map from window to listener count for two tracked listener types and reports when a
 * whole table turns empty or non-empty. A window without listeners has no entry, so an empty map
 * means that nobody listens. Both tables share one platform observer, while the embedder is told
 * through the window that caused the change.
 */
#include "engine/html/window_listener_counts.h"

#include "engine/html/window_object.h"

namespace engine {
namespace {

WindowListenerCountTable::PlatformObserver g_platform_observer = nullptr;

}  // namespace

WindowListenerCountTable& WindowListenerCountTable::Unload() {
  static auto* const kTable = new WindowListenerCountTable(kUnloadListenerKind);
  return *kTable;
}

WindowListenerCountTable& WindowListenerCountTable::MainFrameBeforeUnload() {
  static auto* const kTable = new WindowListenerCountTable(kMainFrameBeforeUnloadListenerKind);
  return *kTable;
}

void WindowListenerCountTable::RemoveWindow(WindowObject* window) {
  Unload().RemoveAll(window);
  MainFrameBeforeUnload().RemoveAll(window);
}

void WindowListenerCountTable::SetPlatformObserver(PlatformObserver observer) {
  g_platform_observer = observer;
}

void WindowListenerCountTable::AddOne(WindowObject* window) {
  if (counts_.empty()) Tell(window, true);
  ++counts_[window];
}

void WindowListenerCountTable::RemoveOne(WindowObject* window) {
  auto found = counts_.find(window);
  if (found == counts_.end()) return;
  // From a count of 2, the first removal leaves 1 and stops here; the second erases the entry.
  if (--found->second > 0) return;
  counts_.erase(found);
  if (counts_.empty()) Tell(window, false);
}

void WindowListenerCountTable::RemoveAll(WindowObject* window) {
  if (counts_.erase(window) == 0) return;
  if (counts_.empty()) Tell(window, false);
}

int32_t WindowListenerCountTable::Count(const WindowObject* window) const {
  auto found = counts_.find(window);
  return found != counts_.end() ? found->second : 0;
}

void WindowListenerCountTable::Tell(WindowObject* window, bool present) {
  if (g_platform_observer != nullptr) {
    g_platform_observer(present ? kTrackedListenersAppeared : kTrackedListenersGone);
  }
  // A window without a frame still changes the table and the platform still hears.
  if (window->frame() != nullptr) window->TrackedListenersChanged(kind_, present);
}

}  // namespace engine
