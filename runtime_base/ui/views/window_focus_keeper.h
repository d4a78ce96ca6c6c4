// The focus keeper of a top-level widget: which view has the focus, and the keyboard
// accelerators registered for the window with their targets.
//
//   runtime_base::WindowFocusKeeper* focus = widget->GetWindowFocusKeeper();
//   focus->RegisterAccelerator({'S', runtime_base::kAcceleratorControl, 0},
//                              runtime_base::AcceleratorPriority::kNormal, &save_target);
//   focus->ProcessAccelerator({'S', runtime_base::kAcceleratorControl, 0});   // asks save_target
//   focus->UnregisterAccelerators(&save_target);
//
// Targets are not owned: a target unregisters itself before it goes. A target may register or
// unregister accelerators (and go) from within AcceleratorPressed: processing walks a copy of the
// targets and skips the ones unregistered meanwhile. Belongs to the widget's thread.

#ifndef RUNTIME_BASE_UI_VIEWS_WINDOW_FOCUS_KEEPER_H_
#define RUNTIME_BASE_UI_VIEWS_WINDOW_FOCUS_KEEPER_H_

#include <map>
#include <vector>

#include "runtime_base/ui/keyboard_accelerator.h"

namespace runtime_base {

class View;

enum class AcceleratorPriority { kNormal, kHigh };

class ShortcutTarget {
 public:
  // True when the accelerator was handled (later targets are then not asked).
  virtual bool AcceleratorPressed(const KeyboardAccelerator& accelerator) = 0;
  // A target answering false is skipped.
  virtual bool CanHandleAccelerators() const { return true; }

 protected:
  virtual ~ShortcutTarget() = default;
};

class WindowFocusKeeper {
 public:
  WindowFocusKeeper();
  ~WindowFocusKeeper();
  WindowFocusKeeper(const WindowFocusKeeper&) = delete;
  WindowFocusKeeper& operator=(const WindowFocusKeeper&) = delete;

  // Registering the same target twice for one accelerator keeps one entry (its newest place).
  void RegisterAccelerator(const KeyboardAccelerator& accelerator, AcceleratorPriority priority,
                           ShortcutTarget* target);
  void UnregisterAccelerator(const KeyboardAccelerator& accelerator, ShortcutTarget* target);
  // Every accelerator of that target.
  void UnregisterAccelerators(ShortcutTarget* target);
  // High-priority targets first, then in registration order, newest first; true when one target
  // answered true.
  bool ProcessAccelerator(const KeyboardAccelerator& accelerator);
  bool IsAcceleratorRegistered(const KeyboardAccelerator& accelerator) const;

  // The focused view is not owned; a view leaving its widget is no longer focused when the widget
  // clears it (View's destructor does).
  void SetFocusedView(View* view);
  View* GetFocusedView() const;

 private:
  struct Entry {
    ShortcutTarget* target;
    AcceleratorPriority priority;
  };
  // Per accelerator, the entries in the order they are asked.
  std::map<KeyboardAccelerator, std::vector<Entry>> accelerators_;
  View* focused_view_ = nullptr;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_VIEWS_WINDOW_FOCUS_KEEPER_H_
