/*
 * Ties each key combination to one listener and to the numeric id under which the desktop knows
 * it. Register claims the combination from the desktop first and records the listener only on
 * success; Unregister releases both records. A press comes back as a message to the hidden window,
 * where OnMessage rebuilds the combination from the message and looks up its listener. The two
 * maps share their keys, so a change to one needs the matching change to the other.
 */
#include "app/api/window/global_hotkey_registry.h"

#include <unistd.h>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "win/desktop/input.h"
#include "win/kernel/threads.h"

namespace app {

namespace {

// Read in both directions by the two converters below. A flag or modifier bit without a row here
// is dropped by the conversion.
constexpr struct {
  int32_t flag;
  win::UINT modifier;
} kModifierPairs[] = {
    {runtime_base::kAcceleratorShift, win::kModShift},
    {runtime_base::kAcceleratorControl, win::kModControl},
    {runtime_base::kAcceleratorAlt, win::kModAlt},
    {runtime_base::kAcceleratorCommand, win::kModWin},
};

// The id of the next registration; ids are never reused.
int32_t g_next_hotkey_id = 1;

// The process's main thread is the one whose id is the process id.
void CheckMainThread() {
  KILN_CHECK(win::GetCurrentThreadId() == static_cast<win::DWORD>(getpid()),
             "the hot-key registry is used from a thread other than the main thread");
}

}  // namespace

win::UINT HotkeyModifiersFromFlags(int32_t flags) {
  win::UINT modifiers = 0;
  for (const auto& pair : kModifierPairs) {
    if ((flags & pair.flag) != 0) modifiers |= pair.modifier;
  }
  return modifiers;
}

int32_t FlagsFromHotkeyModifiers(win::UINT modifiers) {
  int32_t flags = 0;
  for (const auto& pair : kModifierPairs) {
    if ((modifiers & pair.modifier) != 0) flags |= pair.flag;
  }
  return flags;
}

GlobalHotkeyRegistry* GlobalHotkeyRegistry::GetInstance() {
  CheckMainThread();
  static GlobalHotkeyRegistry* const registry = new GlobalHotkeyRegistry;
  return registry;
}

GlobalHotkeyRegistry::GlobalHotkeyRegistry() { CheckMainThread(); }

GlobalHotkeyRegistry::~GlobalHotkeyRegistry() { CheckMainThread(); }

bool GlobalHotkeyRegistry::Register(const KeyCombination& combination,
                                    GlobalHotkeyListener* listener) {
  CheckMainThread();
  if (switched_off_ || listeners_.count(combination) != 0) return false;
  // The desktop is asked before anything is recorded, so a refusal leaves the listener map and the
  // listening state as they were.
  if (!RegisterPlatformHotkey(combination)) return false;
  // Has to precede the insertion, because an empty map is what marks the first registration.
  if (listeners_.empty()) StartListening();
  listeners_[combination] = listener;
  return true;
}

void GlobalHotkeyRegistry::Unregister(const KeyCombination& combination, GlobalHotkeyListener*) {
  CheckMainThread();
  if (switched_off_ || listeners_.count(combination) == 0) return;
  UnregisterPlatformHotkey(combination);
  // UnregisterAll passes a reference to the key inside this very entry, so the combination must
  // not be read after the erase.
  listeners_.erase(combination);
  if (listeners_.empty()) StopListening();
}

void GlobalHotkeyRegistry::UnregisterAll(GlobalHotkeyListener* listener) {
  CheckMainThread();
  if (switched_off_) return;
  for (auto it = listeners_.begin(); it != listeners_.end();) {
    // Unregister erases the current entry, which invalidates its iterator, so the loop steps past
    // it first.
    auto current = it++;
    if (current->second == listener) Unregister(current->first, listener);
  }
}

bool GlobalHotkeyRegistry::IsRegistered(const KeyCombination& combination) const {
  CheckMainThread();
  return listeners_.count(combination) != 0;
}

bool GlobalHotkeyRegistry::RegisterPlatformHotkey(const KeyCombination& combination) {
  const win::HWND window = Window();
  if (window == nullptr) return false;
  const int32_t id = g_next_hotkey_id;
  if (!win::RegisterHotKey(window, id, HotkeyModifiersFromFlags(combination.modifiers),
                           combination.key_code)) {
    return false;
  }
  ids_[combination] = id;
  // The id is used up only on success; after a refusal the next attempt takes the same number.
  ++g_next_hotkey_id;
  return true;
}

void GlobalHotkeyRegistry::UnregisterPlatformHotkey(const KeyCombination& combination) {
  auto found = ids_.find(combination);
  if (found == ids_.end()) return;
  (void)win::UnregisterHotKey(Window(), found->second);
  ids_.erase(found);
}

void GlobalHotkeyRegistry::StartListening() { listening_ = true; }

void GlobalHotkeyRegistry::StopListening() { listening_ = false; }

win::HWND GlobalHotkeyRegistry::Window() {
  if (window_ == nullptr) {
    auto window = std::make_unique<base::HiddenMessageWindow>();
    if (!window->Create(base::BindRepeating(&GlobalHotkeyRegistry::OnMessage, this))) {
      return nullptr;
    }
    // Stored only once creation has succeeded, so a failure leaves the pointer null and the next
    // call tries again.
    window_ = std::move(window);
  }
  return window_->hwnd();
}

bool GlobalHotkeyRegistry::OnMessage(win::UINT message, win::WPARAM, win::LPARAM lparam,
                                     win::LRESULT* result) {
  CheckMainThread();
  if (message != win::kWmHotKey || !listening_) return false;
  KeyCombination combination;
  // The key code is in the upper half of the low 32 bits and the modifiers in the lower half:
  // 0x00740006 gives key 0x74 with control and shift.
  combination.key_code = static_cast<uint16_t>((static_cast<uint64_t>(lparam) >> 16) & 0xFFFF);
  combination.modifiers = FlagsFromHotkeyModifiers(static_cast<win::UINT>(lparam & 0xFFFF));
  *result = 0;
  auto found = listeners_.find(combination);
  // The iterator is not used after this call, so a listener may unregister the combination from
  // inside it.
  if (found != listeners_.end()) found->second->HandleHotkey(combination);
  return true;
}

}  // namespace app
