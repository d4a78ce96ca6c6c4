// Input on our headless desktop: injected keys, mouse buttons, wheel turns, touches and
// application commands, low-level hooks, hot keys, and the keyboard state.
//
//   win::RegisterHotKey(window, 1, win::kModControl | win::kModAlt, 'K');
//   win::InjectInput({.kind = win::InjectedInput::kKey, .key = win::kVkControl, .down = true});
//   ...
//   // The window's thread gets WM_HOTKEY (wparam 1, lparam kModControl | kModAlt, 'K' << 16).
//
// There is no keyboard or mouse: input comes from InjectInput (tests, the scenario player). Each
// event goes first to the low-level hooks, newest first; a hook answering nonzero swallows it.
// A key press matching a registered hot key (the held modifiers exactly) then becomes WM_HOTKEY
// on the registering window and nothing else. Other keys are posted to the focus window
// (WM_KEYDOWN/WM_KEYUP, or WM_SYSKEYDOWN/WM_SYSKEYUP while Alt is held). Mouse events go to the
// top window under the point by z-order, skipping hidden and kWsExTransparent windows; a
// disabled window there drops the event. A button press activates the window it reaches (click
// activation). A wheel turn is WM_MOUSEWHEEL with the delta in the high word of wparam, the mouse
// key state in its low word and the screen point in lparam; a sideways tilt of the wheel is
// WM_MOUSEHWHEEL the same way, its delta positive to the right. Application commands go to the
// focus window as WM_APPCOMMAND.
//
// Touches are pointers of the touch kind, each known by the id the injector gives it (0 to
// 0xFFFF). A touch going down reaches the top window under its point as WM_POINTERDOWN and
// activates it; its moves (WM_POINTERUPDATE) and its lifting (WM_POINTERUP) go to that same
// window wherever they are, until it is up. wparam holds the pointer id in its low word and the
// pointer flags (kPointerFlag...) in its high word, lparam the screen point (signed 16-bit
// halves). The first touch down while no other is down is the primary one. A touch that goes down
// while down, or moves or lifts while up, is dropped. Low-level mouse hooks do not see touches,
// and no mouse messages are made from them.
//
// TranslateMessage (win/desktop/message_queue.h) turns a key press into WM_CHAR (WM_SYSCHAR with
// Alt) by the US layout and the thread's Shift and Control state (GetKeyState), retrieved before
// any other message.
//
// Threads: injection and registration may come from any thread; hooks run on the injecting
// thread, before InjectInput returns. Messages are posted to the windows' threads.

#ifndef WIN_DESKTOP_INPUT_H_
#define WIN_DESKTOP_INPUT_H_

#include <cstdint>
#include <vector>

#include "win/desktop/message_queue.h"
#include "win/desktop/window.h"

namespace win {

inline constexpr UINT kModAlt = 0x0001;       // MOD_ALT
inline constexpr UINT kModControl = 0x0002;   // MOD_CONTROL
inline constexpr UINT kModShift = 0x0004;     // MOD_SHIFT
inline constexpr UINT kModWin = 0x0008;       // MOD_WIN
inline constexpr UINT kModNoRepeat = 0x4000;  // MOD_NOREPEAT

inline constexpr DWORD kErrorHotkeyAlreadyRegistered = 1409;  // ERROR_HOTKEY_ALREADY_REGISTERED
inline constexpr DWORD kErrorHotkeyNotRegistered = 1419;      // ERROR_HOTKEY_NOT_REGISTERED

inline constexpr UINT kVkBack = 0x08;
inline constexpr UINT kVkTab = 0x09;
inline constexpr UINT kVkReturn = 0x0D;
inline constexpr UINT kVkShift = 0x10;
inline constexpr UINT kVkControl = 0x11;
inline constexpr UINT kVkMenu = 0x12;  // Alt
inline constexpr UINT kVkEscape = 0x1B;
inline constexpr UINT kVkSpace = 0x20;
inline constexpr UINT kVkLWin = 0x5B;
inline constexpr UINT kVkRWin = 0x5C;
inline constexpr UINT kVkLButton = 0x01;
inline constexpr UINT kVkRButton = 0x02;
inline constexpr UINT kVkMButton = 0x04;

inline constexpr UINT kWmKeyDown = 0x0100;        // WM_KEYDOWN
inline constexpr UINT kWmKeyUp = 0x0101;          // WM_KEYUP
inline constexpr UINT kWmChar = 0x0102;           // WM_CHAR
inline constexpr UINT kWmSysKeyDown = 0x0104;     // WM_SYSKEYDOWN
inline constexpr UINT kWmSysKeyUp = 0x0105;       // WM_SYSKEYUP
inline constexpr UINT kWmSysChar = 0x0106;        // WM_SYSCHAR
inline constexpr UINT kWmMouseMove = 0x0200;      // WM_MOUSEMOVE
inline constexpr UINT kWmLButtonDown = 0x0201;    // WM_LBUTTONDOWN
inline constexpr UINT kWmLButtonUp = 0x0202;      // WM_LBUTTONUP
inline constexpr UINT kWmLButtonDblClk = 0x0203;  // WM_LBUTTONDBLCLK
inline constexpr UINT kWmRButtonDown = 0x0204;    // WM_RBUTTONDOWN
inline constexpr UINT kWmRButtonUp = 0x0205;      // WM_RBUTTONUP
inline constexpr UINT kWmRButtonDblClk = 0x0206;  // WM_RBUTTONDBLCLK
inline constexpr UINT kWmContextMenu = 0x007B;    // WM_CONTEXTMENU
inline constexpr UINT kWmMButtonDown = 0x0207;    // WM_MBUTTONDOWN
inline constexpr UINT kWmMButtonUp = 0x0208;      // WM_MBUTTONUP
inline constexpr UINT kWmMouseWheel = 0x020A;     // WM_MOUSEWHEEL
inline constexpr UINT kWmMouseHWheel = 0x020E;    // WM_MOUSEHWHEEL
inline constexpr UINT kWmPointerUpdate = 0x0245;  // WM_POINTERUPDATE
inline constexpr UINT kWmPointerDown = 0x0246;    // WM_POINTERDOWN
inline constexpr UINT kWmPointerUp = 0x0247;      // WM_POINTERUP
inline constexpr UINT kWmHotKey = 0x0312;         // WM_HOTKEY
inline constexpr UINT kWmAppCommand = 0x0319;     // WM_APPCOMMAND

// The pointer flags of a pointer message's wparam (its high word).
inline constexpr UINT kPointerFlagNew = 0x0001;          // POINTER_FLAG_NEW
inline constexpr UINT kPointerFlagInRange = 0x0002;      // POINTER_FLAG_INRANGE
inline constexpr UINT kPointerFlagInContact = 0x0004;    // POINTER_FLAG_INCONTACT
inline constexpr UINT kPointerFlagFirstButton = 0x0010;  // POINTER_FLAG_FIRSTBUTTON
inline constexpr UINT kPointerFlagPrimary = 0x2000;      // POINTER_FLAG_PRIMARY

// The pointer id and flags of a pointer message's wparam.
inline UINT PointerIdOfWparam(WPARAM wparam) { return static_cast<UINT>(wparam & 0xFFFF); }
inline UINT PointerFlagsOfWparam(WPARAM wparam) {
  return static_cast<UINT>((wparam >> 16) & 0xFFFF);
}

inline constexpr int kWhKeyboardLl = 13;  // WH_KEYBOARD_LL
inline constexpr int kWhMouseLl = 14;     // WH_MOUSE_LL
inline constexpr int kHcAction = 0;       // HC_ACTION

struct HookTag;
using HHOOK = HookTag*;
using HOOKPROC = LRESULT (*)(int code, WPARAM wparam, LPARAM lparam);

// What a keyboard hook's lparam points at.
struct KBDLLHOOKSTRUCT {
  DWORD vkCode;
  DWORD scanCode;
  DWORD flags;  // bit 7: key released
  DWORD time;
  std::uintptr_t dwExtraInfo;
};
// What a mouse hook's lparam points at.
struct MSLLHOOKSTRUCT {
  POINT pt;
  DWORD mouseData;  // wheel delta in the high word
  DWORD flags;
  DWORD time;
  std::uintptr_t dwExtraInfo;
};

// One injected event.
struct InjectedInput {
  enum Kind {
    kKey,
    kMouseMove,
    kMouseButton,
    kWheel,
    kAppCommand,
    kTouchDown,
    kTouchMove,
    kTouchUp
  };
  Kind kind = kKey;
  // kKey: the virtual key; kMouseButton: kVkLButton, kVkRButton or kVkMButton.
  UINT key = 0;
  bool down = true;
  // Mouse events: the screen point (the cursor moves there); touches: the touch's screen point.
  POINT point = {0, 0};
  // kWheel: the delta (120 a notch); kAppCommand: the command number; touches: the touch's id.
  int value = 0;
  // kWheel: a sideways tilt (positive to the right) in place of a turn (positive away from the
  // user).
  bool horizontal = false;
};

// What became of an injected event.
enum class InputOutcome { kSwallowedByHook, kHotKey, kDelivered, kDropped };

InputOutcome InjectInput(const InjectedInput& input);

// Registers a hot key on a live window; fails with kErrorHotkeyAlreadyRegistered when the
// combination is taken in this process or held by another program, or when the window already
// has the id.
BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT key);
BOOL UnregisterHotKey(HWND window, int id);
// Marks a combination as held by another program (the scenario's way to say so); false when this
// process has it.
BOOL HoldHotKeyElsewhere(UINT modifiers, UINT key);

struct RegisteredHotKey {
  HWND window;
  int id;
  UINT modifiers;
  UINT key;
};
// The hot keys registered in this process (those of destroyed windows left out), in the order of
// registration.
std::vector<RegisteredHotKey> GetRegisteredHotKeys();

// Low-level hooks (kWhKeyboardLl, kWhMouseLl); `thread_id` must be 0.
HHOOK SetWindowsHookExW(int kind, HOOKPROC procedure, HINSTANCE module, DWORD thread_id);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam);

// The key's state, bit 15 set while down. GetAsyncKeyState answers as the injected input left it.
// GetKeyState answers as the calling thread's input messages left it: while its queue holds key
// or mouse-button messages, the state changes as the thread removes them, so a window procedure
// handling a key sees the modifiers held when that key went down, even when the injector has
// released them since (a scenario types a whole combination before the window reads its first
// message). A thread with no input queued answers the asynchronous state.
std::int16_t GetKeyState(int key);
std::int16_t GetAsyncKeyState(int key);

}  // namespace win

#endif  // WIN_DESKTOP_INPUT_H_
