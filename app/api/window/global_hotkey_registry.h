// GlobalHotkeyRegistry: the process-wide register of system-wide hot keys, combinations that
// reach the application whichever window has the focus. A listener registers a combination;
// the registry registers it with the desktop on the process's hot-key message window and calls
// the listener when the desktop reports a press.
//
//   class Shortcuts : public app::GlobalHotkeyListener {
//     void HandleHotkey(const app::KeyCombination& combination) override { ... }
//   };
//   app::KeyCombination combination;
//   runtime_base::ParseAccelerator("Ctrl+Shift+F5", &combination);
//   app::GlobalHotkeyRegistry::GetInstance()->Register(combination, &shortcuts);
//
// A combination is registered once, by one listener; a second registration (by any listener)
// fails, as does one the desktop refuses (another program holds it). Unregistering a combination
// that was never registered does nothing and calls no system function. The registry listens for
// presses from its first registration until the last combination goes.
//
// Main thread only: every operation checks it, and a call from another thread is a fatal trap.
// The registry is made on first use and never destroyed.

#ifndef APP_API_WINDOW_GLOBAL_HOTKEY_REGISTRY_H_
#define APP_API_WINDOW_GLOBAL_HOTKEY_REGISTRY_H_

#include <stdint.h>

#include <map>
#include <memory>

#include "base/tasks/hidden_message_window.h"
#include "runtime_base/ui/keyboard_accelerator.h"
#include "win/desktop/window.h"

namespace app {

// A key code with the accelerators' modifier bits: shift 2, control 4, alt 8, command 16.
using KeyCombination = runtime_base::KeyboardAccelerator;

class GlobalHotkeyListener {
 public:
  virtual void HandleHotkey(const KeyCombination& combination) = 0;

 protected:
  virtual ~GlobalHotkeyListener() = default;
};

class GlobalHotkeyRegistry {
 public:
  static GlobalHotkeyRegistry* GetInstance();

  GlobalHotkeyRegistry(const GlobalHotkeyRegistry&) = delete;
  GlobalHotkeyRegistry& operator=(const GlobalHotkeyRegistry&) = delete;
  ~GlobalHotkeyRegistry();

  // False when switched off, when the combination is taken, or when the desktop refuses it.
  [[nodiscard]] bool Register(const KeyCombination& combination, GlobalHotkeyListener* listener);
  void Unregister(const KeyCombination& combination, GlobalHotkeyListener* listener);
  // Unregisters every combination of `listener`.
  void UnregisterAll(GlobalHotkeyListener* listener);

  // While switched off, Register fails and the unregistering operations do nothing.
  void set_switched_off(bool switched_off) { switched_off_ = switched_off; }
  bool listening() const { return listening_; }
  bool IsRegistered(const KeyCombination& combination) const;

  // The desktop's hot-key message, as the message window hands it over.
  bool OnMessage(win::UINT message, win::WPARAM wparam, win::LPARAM lparam, win::LRESULT* result);

 private:
  GlobalHotkeyRegistry();

  bool RegisterPlatformHotkey(const KeyCombination& combination);
  void UnregisterPlatformHotkey(const KeyCombination& combination);
  void StartListening();
  void StopListening();
  // The hot-key message window, made on first use.
  win::HWND Window();

  std::map<KeyCombination, GlobalHotkeyListener*> listeners_;
  bool switched_off_ = false;
  bool listening_ = false;
  std::map<KeyCombination, int32_t> ids_;
  std::unique_ptr<base::HiddenMessageWindow> window_;
};

// The desktop's modifier bits (MOD_SHIFT, ...) of a combination's flags, and back.
win::UINT HotkeyModifiersFromFlags(int32_t flags);
int32_t FlagsFromHotkeyModifiers(win::UINT modifiers);

}  // namespace app

#endif  // APP_API_WINDOW_GLOBAL_HOTKEY_REGISTRY_H_
