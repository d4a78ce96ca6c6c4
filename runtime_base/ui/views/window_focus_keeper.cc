#include "runtime_base/ui/views/window_focus_keeper.h"

#include <algorithm>

namespace runtime_base {

WindowFocusKeeper::WindowFocusKeeper() = default;
WindowFocusKeeper::~WindowFocusKeeper() = default;

void WindowFocusKeeper::RegisterAccelerator(const KeyboardAccelerator& accelerator,
                                            AcceleratorPriority priority, ShortcutTarget* target) {
  if (target == nullptr) return;
  std::vector<Entry>& entries = accelerators_[accelerator];
  std::erase_if(entries, [target](const Entry& entry) { return entry.target == target; });
  // High-priority entries stay in front; within a priority the newest goes first.
  auto place = entries.begin();
  if (priority == AcceleratorPriority::kNormal) {
    place = std::find_if(entries.begin(), entries.end(), [](const Entry& entry) {
      return entry.priority == AcceleratorPriority::kNormal;
    });
  }
  entries.insert(place, Entry{target, priority});
}

void WindowFocusKeeper::UnregisterAccelerator(const KeyboardAccelerator& accelerator,
                                              ShortcutTarget* target) {
  auto it = accelerators_.find(accelerator);
  if (it == accelerators_.end()) return;
  std::erase_if(it->second, [target](const Entry& entry) { return entry.target == target; });
  if (it->second.empty()) accelerators_.erase(it);
}

void WindowFocusKeeper::UnregisterAccelerators(ShortcutTarget* target) {
  for (auto it = accelerators_.begin(); it != accelerators_.end();) {
    std::erase_if(it->second, [target](const Entry& entry) { return entry.target == target; });
    it = it->second.empty() ? accelerators_.erase(it) : std::next(it);
  }
}

bool WindowFocusKeeper::ProcessAccelerator(const KeyboardAccelerator& accelerator) {
  auto it = accelerators_.find(accelerator);
  if (it == accelerators_.end()) return false;
  // A copy: a target may change the registrations while it runs. Before each call the target is
  // checked to be still registered, so a target unregistered (and perhaps gone) is not called.
  const std::vector<Entry> entries = it->second;
  for (const Entry& entry : entries) {
    auto current = accelerators_.find(accelerator);
    if (current == accelerators_.end()) return false;
    const bool registered =
        std::any_of(current->second.begin(), current->second.end(),
                    [&entry](const Entry& other) { return other.target == entry.target; });
    if (!registered || !entry.target->CanHandleAccelerators()) continue;
    if (entry.target->AcceleratorPressed(accelerator)) return true;
  }
  return false;
}

bool WindowFocusKeeper::IsAcceleratorRegistered(const KeyboardAccelerator& accelerator) const {
  return accelerators_.contains(accelerator);
}

void WindowFocusKeeper::SetFocusedView(View* view) { focused_view_ = view; }

View* WindowFocusKeeper::GetFocusedView() const { return focused_view_; }

}  // namespace runtime_base
