/*
 * Builds a snapshot in two steps: the window records are copied under the desktop's mutex, then
 * the icon sizes are looked up after it is released. The change hook is independent of that mutex
 * and lives in an atomic pointer.
 */
#include "win/desktop/desktop_snapshot.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "win/desktop/icons.h"
#include "win/desktop/internal/window_table.h"

namespace win {
namespace {

std::atomic<WindowChangeHook> change_hook{nullptr};

}  // namespace

namespace internal {

// Call this without the desktop's mutex held: the hook may take a snapshot, which locks that
// mutex, and a std::mutex can't be locked twice by one thread.
void NotifyWindowChange() {
  // Loaded once, so the null check and the call see the same pointer even if another thread swaps
  // the hook in between. A hook just removed may therefore still run once more.
  const WindowChangeHook hook = change_hook.load(std::memory_order_acquire);
  if (hook != nullptr) hook();
}

}  // namespace internal

namespace {

// The icon's pixel size; 0 x 0 for a handle that names no icon (any more).
void IconSize(HICON icon, int* width, int* height) {
  IconPixels pixels;
  // Returning early leaves the outputs as they were, which is 0 x 0 because the snapshot's size
  // fields start at 0.
  if (icon == nullptr || !GetIconPixels(icon, &pixels)) return;
  *width = pixels.width;
  *height = pixels.height;
}

// The windows and their words, under the desktop's lock; `icons` gets each window's small and
// big icon handle, read after the lock is let go.
DesktopSnapshot TakeSnapshot(std::vector<std::pair<HICON, HICON>>* icons) {
  internal::Desktop& desktop = internal::GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  DesktopSnapshot snapshot;
  snapshot.active = desktop.active;
  // Focus is reported as the active window; the two are the same here.
  snapshot.focus = desktop.active;
  for (HWND window : desktop.z_order) {
    const internal::WindowRecord* record = internal::FindWindowLocked(desktop, window);
    // A handle in the z-order without a record gets no entry.
    if (record == nullptr) continue;
    WindowSnapshot entry;
    entry.window = window;
    entry.thread_id = record->thread_id;
    auto window_class = desktop.classes.find(record->class_atom);
    // The class name stays empty when the window's class is no longer found.
    if (window_class != desktop.classes.end()) entry.class_name = window_class->second.name;
    entry.title = record->title;
    entry.style = record->style;
    entry.ex_style = record->ex_style;
    entry.bounds = record->bounds;
    entry.restored = record->restored;
    entry.owner = record->owner;
    entry.alpha = record->alpha_set ? record->alpha : 255;
    entry.has_small_icon = record->icons[0] != nullptr;
    entry.has_big_icon = record->icons[1] != nullptr;
    // Added once for each window entry, after the skip above, so that `icons` and
    // `snapshot.windows` keep matching indexes.
    icons->emplace_back(record->icons[0], record->icons[1]);
    entry.close_item_state = record->close_item_state;
    entry.display_affinity = record->display_affinity;
    entry.flashing = record->flashing;
    if (record->surface != nullptr) {
      entry.has_surface = true;
      entry.surface_width = record->surface->width;
      entry.surface_height = record->surface->height;
    }
    entry.taskbar = record->taskbar;
    snapshot.windows.push_back(std::move(entry));
  }
  return snapshot;
}

}  // namespace

DesktopSnapshot GetDesktopSnapshot() {
  std::vector<std::pair<HICON, HICON>> icons;
  DesktopSnapshot snapshot = TakeSnapshot(&icons);
  // The mutex is free by now, so an icon can be destroyed before its lookup; its flag then stays
  // set with a size of 0 x 0.
  for (std::size_t i = 0; i < snapshot.windows.size(); ++i) {
    WindowSnapshot& window = snapshot.windows[i];
    IconSize(icons[i].first, &window.small_icon_width, &window.small_icon_height);
    IconSize(icons[i].second, &window.big_icon_width, &window.big_icon_height);
  }
  return snapshot;
}

void SetWindowChangeHook(WindowChangeHook hook) {
  change_hook.store(hook, std::memory_order_release);
}

}  // namespace win
