#include "win/desktop/input.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "win/desktop/client_coordinates.h"
#include "win/desktop/internal/desktop.h"
#include "win/desktop/internal/key_state.h"
#include "win/desktop/internal/window_table.h"
#include "win/desktop/layered_window.h"
#include "win/desktop/monitors.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/window_state.h"

namespace win {
namespace {

struct HotKey {
  HWND window;
  int id;
  UINT modifiers;
  UINT key;
};

struct Hook {
  HHOOK handle;
  int kind;
  HOOKPROC procedure;
};

struct InputState {
  std::mutex mutex;
  std::vector<HotKey> hot_keys;
  // Combinations held by other programs: (modifiers, key).
  std::vector<std::pair<UINT, UINT>> held_elsewhere;
  std::vector<Hook> hooks;
  std::uintptr_t next_hook = 0x30000;
  std::array<bool, 256> down = {};
  // The touches down, by id, with the window each went down on; the primary one's id, or -1.
  std::map<UINT, HWND> touches;
  long primary_touch = -1;
};

InputState& GetInputState() {
  static InputState* const state = new InputState;
  return *state;
}

// The keys as the calling thread's input messages left them, while it has input to catch up
// with (win/desktop/internal/key_state.h).
struct ThreadKeys {
  bool own = false;
  std::array<bool, 256> down = {};
};

ThreadKeys& CurrentThreadKeys() {
  thread_local ThreadKeys keys;
  return keys;
}

constexpr UINT kModifierMask = kModAlt | kModControl | kModShift | kModWin;

UINT HeldModifiersLocked(const InputState& state) {
  UINT modifiers = 0;
  if (state.down[kVkMenu]) modifiers |= kModAlt;
  if (state.down[kVkControl]) modifiers |= kModControl;
  if (state.down[kVkShift]) modifiers |= kModShift;
  if (state.down[kVkLWin] || state.down[kVkRWin]) modifiers |= kModWin;
  return modifiers;
}

// Runs the hooks of a kind, newest first; true when one swallowed the event.
bool RunHooks(int kind, WPARAM message, LPARAM data) {
  std::vector<Hook> hooks;
  {
    InputState& state = GetInputState();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (auto it = state.hooks.rbegin(); it != state.hooks.rend(); ++it) {
      if (it->kind == kind) hooks.push_back(*it);
    }
  }
  for (const Hook& hook : hooks) {
    if (hook.procedure(kHcAction, message, data) != 0) return true;
  }
  return false;
}

// The top window under a screen point that takes mouse input, or null.
HWND WindowUnderPoint(POINT point) {
  internal::Desktop& desktop = internal::GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  for (HWND window : desktop.z_order) {
    internal::WindowRecord* record = internal::FindWindowLocked(desktop, window);
    if (record == nullptr || !(record->style & kWsVisible) ||
        (record->ex_style & kWsExTransparent)) {
      continue;
    }
    const RECT& bounds = record->bounds;
    if (point.x >= bounds.left && point.x < bounds.right && point.y >= bounds.top &&
        point.y < bounds.bottom) {
      return window;
    }
  }
  return nullptr;
}

WPARAM MouseKeyState() {
  InputState& state = GetInputState();
  std::lock_guard<std::mutex> lock(state.mutex);
  WPARAM keys = 0;
  if (state.down[kVkLButton]) keys |= 0x0001;  // MK_LBUTTON
  if (state.down[kVkRButton]) keys |= 0x0002;  // MK_RBUTTON
  if (state.down[kVkShift]) keys |= 0x0004;    // MK_SHIFT
  if (state.down[kVkControl]) keys |= 0x0008;  // MK_CONTROL
  if (state.down[kVkMButton]) keys |= 0x0010;  // MK_MBUTTON
  return keys;
}

UINT ButtonMessage(UINT button, bool down) {
  if (button == kVkRButton) return down ? kWmRButtonDown : kWmRButtonUp;
  if (button == kVkMButton) return down ? kWmMButtonDown : kWmMButtonUp;
  return down ? kWmLButtonDown : kWmLButtonUp;
}

InputOutcome InjectKey(const InjectedInput& input) {
  const UINT key = input.key & 0xFF;
  KBDLLHOOKSTRUCT data = {key, 0, input.down ? 0u : 0x80u,
                          static_cast<DWORD>(internal::NowMilliseconds()), 0};
  InputState& state = GetInputState();
  bool alt;
  bool was_down;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    alt = state.down[kVkMenu];
  }
  const UINT message = (alt || key == kVkMenu) ? (input.down ? kWmSysKeyDown : kWmSysKeyUp)
                                               : (input.down ? kWmKeyDown : kWmKeyUp);
  if (RunHooks(kWhKeyboardLl, message, reinterpret_cast<LPARAM>(&data))) {
    return InputOutcome::kSwallowedByHook;
  }
  HotKey matched = {nullptr, 0, 0, 0};
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    was_down = state.down[key];
    state.down[key] = input.down;
    if (input.down) {
      const UINT held = HeldModifiersLocked(state);
      for (const HotKey& hot_key : state.hot_keys) {
        if (hot_key.key != key || (hot_key.modifiers & kModifierMask) != held) continue;
        if ((hot_key.modifiers & kModNoRepeat) && was_down) continue;
        matched = hot_key;
        break;
      }
    }
  }
  if (matched.window != nullptr) {
    PostMessageW(
        matched.window, kWmHotKey, static_cast<WPARAM>(matched.id),
        MakeLparam(static_cast<int>(matched.modifiers & kModifierMask), static_cast<int>(key)));
    return InputOutcome::kHotKey;
  }
  const HWND focus = GetFocus();
  if (focus == nullptr) return InputOutcome::kDropped;
  // Repeat count 1; bit 29 with Alt, bit 30 when it was down before, bit 31 on release.
  std::uint32_t bits = 1;
  if (alt) bits |= 1u << 29;
  if (was_down || !input.down) bits |= 1u << 30;
  if (!input.down) bits |= 1u << 31;
  PostMessageW(focus, message, key, static_cast<LPARAM>(bits));
  return InputOutcome::kDelivered;
}

InputOutcome InjectMouse(const InjectedInput& input) {
  SetCursorPos(input.point.x, input.point.y);
  UINT message = kWmMouseMove;
  if (input.kind == InjectedInput::kMouseButton) message = ButtonMessage(input.key, input.down);
  if (input.kind == InjectedInput::kWheel)
    message = input.horizontal ? kWmMouseHWheel : kWmMouseWheel;
  MSLLHOOKSTRUCT data = {input.point,
                         input.kind == InjectedInput::kWheel
                             ? static_cast<DWORD>(static_cast<std::uint16_t>(input.value)) << 16
                             : 0u,
                         0, static_cast<DWORD>(internal::NowMilliseconds()), 0};
  if (RunHooks(kWhMouseLl, message, reinterpret_cast<LPARAM>(&data))) {
    return InputOutcome::kSwallowedByHook;
  }
  if (input.kind == InjectedInput::kMouseButton) {
    InputState& state = GetInputState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.down[input.key & 0xFF] = input.down;
  }
  const HWND window = WindowUnderPoint(input.point);
  internal::NoteMouseOver(window);
  if (window == nullptr || !IsWindowEnabled(window)) return InputOutcome::kDropped;
  if (input.kind == InjectedInput::kMouseButton && input.down) {
    internal::ActivateWindow(window, kWaClickActive);
  }
  if (input.kind == InjectedInput::kWheel) {
    const WPARAM wparam =
        (static_cast<WPARAM>(static_cast<std::uint16_t>(input.value)) << 16) | MouseKeyState();
    PostMessageW(window, message, wparam, MakeLparam(input.point.x, input.point.y));
  } else {
    POINT client = input.point;
    ScreenToClient(window, &client);
    PostMessageW(window, message, MouseKeyState(), MakeLparam(client.x, client.y));
  }
  return InputOutcome::kDelivered;
}

InputOutcome InjectTouch(const InjectedInput& input) {
  const UINT id = static_cast<UINT>(input.value) & 0xFFFF;
  if (input.value < 0 || input.value > 0xFFFF) return InputOutcome::kDropped;
  HWND window = nullptr;
  UINT flags = 0;
  InputState& state = GetInputState();
  if (input.kind == InjectedInput::kTouchDown) {
    window = WindowUnderPoint(input.point);
    // A touch whose window went meanwhile is over. (The windows are looked up without the input
    // lock held, which the desktop's lock is never taken under.)
    std::vector<std::pair<UINT, HWND>> held;
    {
      std::lock_guard<std::mutex> lock(state.mutex);
      held.assign(state.touches.begin(), state.touches.end());
    }
    std::erase_if(held, [](const auto& entry) { return IsWindow(entry.second); });
    std::lock_guard<std::mutex> lock(state.mutex);
    for (const auto& [gone, gone_window] : held) {
      auto found = state.touches.find(gone);
      if (found != state.touches.end() && found->second == gone_window) state.touches.erase(found);
    }
    if (state.touches.empty()) state.primary_touch = -1;
    if (window == nullptr || state.touches.count(id) != 0) return InputOutcome::kDropped;
    if (state.touches.empty()) state.primary_touch = static_cast<long>(id);
    state.touches[id] = window;
    flags = kPointerFlagNew | kPointerFlagInRange | kPointerFlagInContact | kPointerFlagFirstButton;
  } else {
    std::lock_guard<std::mutex> lock(state.mutex);
    auto found = state.touches.find(id);
    if (found == state.touches.end()) return InputOutcome::kDropped;
    window = found->second;
    if (input.kind == InjectedInput::kTouchMove) {
      flags = kPointerFlagInRange | kPointerFlagInContact | kPointerFlagFirstButton;
    } else {
      state.touches.erase(found);
    }
  }
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.primary_touch == static_cast<long>(id)) flags |= kPointerFlagPrimary;
    if (input.kind == InjectedInput::kTouchUp && state.primary_touch == static_cast<long>(id)) {
      state.primary_touch = -1;
    }
  }
  if (!IsWindow(window) || !IsWindowEnabled(window)) return InputOutcome::kDropped;
  if (input.kind == InjectedInput::kTouchDown) internal::ActivateWindow(window, kWaClickActive);
  const UINT message = input.kind == InjectedInput::kTouchDown   ? kWmPointerDown
                       : input.kind == InjectedInput::kTouchMove ? kWmPointerUpdate
                                                                 : kWmPointerUp;
  PostMessageW(window, message, (static_cast<WPARAM>(flags) << 16) | id,
               MakeLparam(input.point.x, input.point.y));
  return InputOutcome::kDelivered;
}

// The US-layout character of a key, or 0.
char16_t UsCharacter(UINT key, bool shift, bool control) {
  if (key >= 'A' && key <= 'Z') {
    if (control) return static_cast<char16_t>(key - 'A' + 1);
    return static_cast<char16_t>(shift ? key : key - 'A' + 'a');
  }
  if (control) return 0;
  if (key >= '0' && key <= '9') {
    static constexpr char16_t kShifted[] = u")!@#$%^&*(";
    return shift ? kShifted[key - '0'] : static_cast<char16_t>(key);
  }
  static const std::map<UINT, std::pair<char16_t, char16_t>> kKeys = {
      {kVkSpace, {u' ', u' '}}, {kVkReturn, {u'\r', u'\r'}}, {kVkBack, {u'\b', u'\b'}},
      {kVkTab, {u'\t', u'\t'}}, {kVkEscape, {0x1B, 0x1B}},   {0xBA, {u';', u':'}},
      {0xBB, {u'=', u'+'}},     {0xBC, {u',', u'<'}},        {0xBD, {u'-', u'_'}},
      {0xBE, {u'.', u'>'}},     {0xBF, {u'/', u'?'}},        {0xC0, {u'`', u'~'}},
      {0xDB, {u'[', u'{'}},     {0xDC, {u'\\', u'|'}},       {0xDD, {u']', u'}'}},
      {0xDE, {u'\'', u'"'}},
  };
  auto found = kKeys.find(key);
  if (found == kKeys.end()) return 0;
  return shift ? found->second.second : found->second.first;
}

}  // namespace

InputOutcome InjectInput(const InjectedInput& input) {
  switch (input.kind) {
    case InjectedInput::kKey:
      return InjectKey(input);
    case InjectedInput::kMouseMove:
    case InjectedInput::kMouseButton:
    case InjectedInput::kWheel:
      return InjectMouse(input);
    case InjectedInput::kTouchDown:
    case InjectedInput::kTouchMove:
    case InjectedInput::kTouchUp:
      return InjectTouch(input);
    case InjectedInput::kAppCommand: {
      const HWND focus = GetFocus();
      if (focus == nullptr) return InputOutcome::kDropped;
      PostMessageW(focus, kWmAppCommand, reinterpret_cast<WPARAM>(focus),
                   MakeLparam(0, input.value & 0x0FFF));
      return InputOutcome::kDelivered;
    }
  }
  return InputOutcome::kDropped;
}

BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT key) {
  if (!IsWindow(window)) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  InputState& state = GetInputState();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Hot keys of destroyed windows are free again.
  std::erase_if(state.hot_keys, [](const HotKey& hot_key) { return !IsWindow(hot_key.window); });
  const UINT combination = modifiers & kModifierMask;
  const bool taken = std::any_of(state.hot_keys.begin(), state.hot_keys.end(),
                                 [&](const HotKey& hot_key) {
                                   return ((hot_key.modifiers & kModifierMask) == combination &&
                                           hot_key.key == key) ||
                                          (hot_key.window == window && hot_key.id == id);
                                 }) ||
                     std::count(state.held_elsewhere.begin(), state.held_elsewhere.end(),
                                std::make_pair(combination, key)) != 0;
  if (taken) {
    SetLastError(kErrorHotkeyAlreadyRegistered);
    return 0;
  }
  state.hot_keys.push_back(HotKey{window, id, modifiers, key});
  return 1;
}

BOOL UnregisterHotKey(HWND window, int id) {
  InputState& state = GetInputState();
  std::lock_guard<std::mutex> lock(state.mutex);
  const std::size_t removed = std::erase_if(state.hot_keys, [&](const HotKey& hot_key) {
    return hot_key.window == window && hot_key.id == id;
  });
  if (removed == 0) {
    SetLastError(kErrorHotkeyNotRegistered);
    return 0;
  }
  return 1;
}

BOOL HoldHotKeyElsewhere(UINT modifiers, UINT key) {
  InputState& state = GetInputState();
  std::lock_guard<std::mutex> lock(state.mutex);
  const UINT combination = modifiers & kModifierMask;
  for (const HotKey& hot_key : state.hot_keys) {
    if ((hot_key.modifiers & kModifierMask) == combination && hot_key.key == key) return 0;
  }
  state.held_elsewhere.emplace_back(combination, key);
  return 1;
}

std::vector<RegisteredHotKey> GetRegisteredHotKeys() {
  InputState& state = GetInputState();
  std::lock_guard<std::mutex> lock(state.mutex);
  std::vector<RegisteredHotKey> hot_keys;
  for (const HotKey& hot_key : state.hot_keys) {
    if (IsWindow(hot_key.window)) {
      hot_keys.push_back({hot_key.window, hot_key.id, hot_key.modifiers, hot_key.key});
    }
  }
  return hot_keys;
}

HHOOK SetWindowsHookExW(int kind, HOOKPROC procedure, HINSTANCE module, DWORD thread_id) {
  if ((kind != kWhKeyboardLl && kind != kWhMouseLl) || procedure == nullptr || thread_id != 0) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  InputState& state = GetInputState();
  std::lock_guard<std::mutex> lock(state.mutex);
  const HHOOK handle = reinterpret_cast<HHOOK>(state.next_hook);
  state.next_hook += 4;
  state.hooks.push_back(Hook{handle, kind, procedure});
  return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  InputState& state = GetInputState();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (std::erase_if(state.hooks, [&](const Hook& entry) { return entry.handle == hook; }) == 0) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  return 1;
}

// Every hook is asked in turn by the injector, so there is no next hook to call from one.
LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM) { return 0; }

namespace internal {

bool KeyTransitionOf(const MSG& message, UINT* key, bool* down) {
  switch (message.message) {
    case kWmKeyDown:
    case kWmSysKeyDown:
    case kWmKeyUp:
    case kWmSysKeyUp:
      *key = static_cast<UINT>(message.wParam) & 0xFF;
      *down = message.message == kWmKeyDown || message.message == kWmSysKeyDown;
      return true;
    case kWmLButtonDown:
    case kWmLButtonUp:
      *key = kVkLButton;
      *down = message.message == kWmLButtonDown;
      return true;
    case kWmRButtonDown:
    case kWmRButtonUp:
      *key = kVkRButton;
      *down = message.message == kWmRButtonDown;
      return true;
    case kWmMButtonDown:
    case kWmMButtonUp:
      *key = kVkMButton;
      *down = message.message == kWmMButtonDown;
      return true;
    default:
      return false;
  }
}

void NoteRetrievedMessage(const MSG& message) {
  UINT key = 0;
  bool down = false;
  if (!KeyTransitionOf(message, &key, &down)) return;
  const std::vector<MSG> pending = CurrentThreadQueue().PendingInput();
  ThreadKeys& keys = CurrentThreadKeys();
  if (!keys.own) {
    // The first message of a burst: the state before it is the injector's with this message's
    // and the queued messages' transitions undone (the first transition of each key tells).
    {
      InputState& state = GetInputState();
      std::lock_guard<std::mutex> lock(state.mutex);
      keys.down = state.down;
    }
    std::array<bool, 256> seen = {};
    seen[key] = true;
    keys.down[key] = !down;
    for (const MSG& queued : pending) {
      UINT queued_key = 0;
      bool queued_down = false;
      KeyTransitionOf(queued, &queued_key, &queued_down);
      if (seen[queued_key]) continue;
      seen[queued_key] = true;
      keys.down[queued_key] = !queued_down;
    }
    keys.own = true;
  }
  keys.down[key] = down;
  // Caught up: the injector's state is the thread's again.
  if (pending.empty()) keys.own = false;
}

}  // namespace internal

std::int16_t GetKeyState(int key) {
  ThreadKeys& keys = CurrentThreadKeys();
  // Input dropped with a destroyed window leaves nothing to catch up with.
  if (keys.own && internal::CurrentThreadQueue().PendingInput().empty()) keys.own = false;
  if (!keys.own) return GetAsyncKeyState(key);
  return keys.down[static_cast<std::size_t>(key) & 0xFF] ? static_cast<std::int16_t>(0x8000) : 0;
}

std::int16_t GetAsyncKeyState(int key) {
  InputState& state = GetInputState();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.down[static_cast<std::size_t>(key) & 0xFF] ? static_cast<std::int16_t>(0x8000) : 0;
}

BOOL TranslateMessage(const MSG* message) {
  if (message == nullptr || (message->message != kWmKeyDown && message->message != kWmSysKeyDown)) {
    return 0;
  }
  const bool shift = GetKeyState(kVkShift) < 0;
  const bool control = GetKeyState(kVkControl) < 0;
  const char16_t character = UsCharacter(static_cast<UINT>(message->wParam), shift, control);
  if (character == 0) return 0;
  const UINT char_message = message->message == kWmSysKeyDown ? kWmSysChar : kWmChar;
  std::shared_ptr<internal::ThreadQueue> queue = internal::QueueOfWindow(message->hwnd);
  if (!queue) return 0;
  return queue->PostNext(MSG{message->hwnd, char_message, character, message->lParam, message->time,
                             message->pt})
             ? 1
             : 0;
}

}  // namespace win
