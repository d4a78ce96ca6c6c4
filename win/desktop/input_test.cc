#include "win/desktop/input.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "win/desktop/test/plain_window_procedure.h"
#include "win/desktop/window_state.h"

namespace win {
namespace {

thread_local int hook_calls = 0;
LRESULT SwallowingHook(int code, WPARAM message, LPARAM data) {
  ++hook_calls;
  return message == kWmLButtonDown ? 1 : 0;
}

class InputTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &PlainProcedure;
    window_class.lpszClassName = u"KilnInputTestClass";
    atom_ = RegisterClassExW(&window_class);
    ASSERT_NE(atom_, 0);
  }
  void TearDown() override {
    for (UINT key : {kVkShift, kVkControl, kVkMenu, kVkLButton}) {
      if (GetAsyncKeyState(static_cast<int>(key)) < 0) Key(key, false);
    }
    for (HWND window : made_) DestroyWindow(window);
    UnregisterClassW(MakeIntAtom(atom_), nullptr);
    Drain();
  }

  HWND Make(RECT bounds, DWORD ex_style = 0) {
    HWND window = CreateWindowExW(
        ex_style, MakeIntAtom(atom_), u"input", kWsOverlappedWindow | kWsVisible, bounds.left,
        bounds.top, RectWidth(bounds), RectHeight(bounds), nullptr, nullptr, nullptr, nullptr);
    made_.push_back(window);
    return window;
  }

  static InputOutcome Key(UINT key, bool down) {
    InjectedInput input;
    input.kind = InjectedInput::kKey;
    input.key = key;
    input.down = down;
    return InjectInput(input);
  }
  static InputOutcome Click(POINT point) {
    InjectedInput input;
    input.kind = InjectedInput::kMouseButton;
    input.key = kVkLButton;
    input.point = point;
    const InputOutcome outcome = InjectInput(input);
    input.down = false;
    InjectInput(input);
    return outcome;
  }
  // Every message now queued for this thread, translated as a message loop would.
  static std::vector<MSG> Drain() {
    std::vector<MSG> messages;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, kPmRemove)) {
      messages.push_back(message);
      TranslateMessage(&message);
    }
    return messages;
  }

  ATOM atom_ = 0;
  std::vector<HWND> made_;
};

TEST_F(InputTest, AKeyMatchingAHotKeyGivesOnlyTheHotKeyMessage) {
  HWND window = Make({0, 0, 400, 300});
  ASSERT_TRUE(RegisterHotKey(window, 7, kModControl | kModAlt | kModNoRepeat, 'K'));
  Key(kVkControl, true);
  Key(kVkMenu, true);
  Drain();
  EXPECT_EQ(Key('K', true), InputOutcome::kHotKey);
  EXPECT_EQ(Key('K', false), InputOutcome::kDelivered);
  const std::vector<MSG> messages = Drain();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].hwnd, window);
  EXPECT_EQ(messages[0].message, kWmHotKey);
  EXPECT_EQ(messages[0].wParam, 7u);
  EXPECT_EQ(messages[0].lParam, static_cast<LPARAM>((kModControl | kModAlt) | ('K' << 16)));
  EXPECT_EQ(messages[1].message, kWmSysKeyUp);  // the release is an ordinary key, with Alt
  // Other modifiers do not match.
  Key(kVkMenu, false);
  EXPECT_EQ(Key('K', true), InputOutcome::kDelivered);
  Key('K', false);

  // Taken here or held by another program: error 1409.
  EXPECT_FALSE(RegisterHotKey(window, 8, kModControl | kModAlt, 'K'));
  EXPECT_EQ(GetLastError(), kErrorHotkeyAlreadyRegistered);
  ASSERT_TRUE(HoldHotKeyElsewhere(kModWin, 'P'));
  EXPECT_FALSE(RegisterHotKey(window, 9, kModWin, 'P'));
  EXPECT_EQ(GetLastError(), kErrorHotkeyAlreadyRegistered);
  EXPECT_FALSE(HoldHotKeyElsewhere(kModControl | kModAlt, 'K'));
  EXPECT_TRUE(UnregisterHotKey(window, 7));
  EXPECT_FALSE(UnregisterHotKey(window, 7));
}

TEST_F(InputTest, KeysAreTranslatedByTheUsLayoutBeforeTheRelease) {
  Make({0, 0, 400, 300});
  const struct {
    UINT key;
    bool shift;
    char16_t expected;
  } cases[] = {{'A', false, u'a'},  {'A', true, u'A'},  {'2', true, u'@'},
               {0xBA, false, u';'}, {0xDE, true, u'"'}, {kVkReturn, false, u'\r'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    if (c.shift) Key(kVkShift, true);
    Drain();
    Key(c.key, true);
    Key(c.key, false);
    const std::vector<MSG> messages = Drain();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, kWmKeyDown);
    EXPECT_EQ(messages[1].message, kWmChar);
    EXPECT_EQ(messages[1].wParam, static_cast<WPARAM>(c.expected));
    EXPECT_EQ(messages[2].message, kWmKeyUp);
    if (c.shift) Key(kVkShift, false);
  }
}

TEST_F(InputTest, AThreadSeesTheKeysAsItsMessagesLeftThem) {
  // A whole combination is typed before the window's thread reads anything: Ctrl+Shift+A.
  Make({0, 0, 400, 300});
  Drain();
  for (UINT key : {kVkControl, kVkShift}) Key(key, true);
  Key('A', true);
  Key('A', false);
  for (UINT key : {kVkShift, kVkControl}) Key(key, false);
  EXPECT_GE(GetAsyncKeyState(kVkControl), 0) << "the injector has let go";
  // Reading the messages one by one, the thread sees Control and Shift held at the A's press and
  // the character translated with Shift; after the last message nothing is held.
  std::vector<std::pair<UINT, bool>> held_at_keys;
  MSG message;
  bool translated_control_a = false;
  while (PeekMessageW(&message, nullptr, 0, 0, kPmRemove)) {
    if (message.message == kWmKeyDown && message.wParam == 'A') {
      held_at_keys.push_back({kVkControl, GetKeyState(kVkControl) < 0});
      held_at_keys.push_back({kVkShift, GetKeyState(kVkShift) < 0});
      TranslateMessage(&message);
    }
    if (message.message == kWmChar) translated_control_a = message.wParam == u'\x01';
  }
  EXPECT_EQ(held_at_keys,
            (std::vector<std::pair<UINT, bool>>{{kVkControl, true}, {kVkShift, true}}));
  EXPECT_TRUE(translated_control_a) << "Control+A translates to the character 1";
  EXPECT_GE(GetKeyState(kVkControl), 0);
  EXPECT_GE(GetKeyState(kVkShift), 0);
}

// A combination injected all at once (as a scenario plays it) is read as pressed: while the
// thread handles the key, the modifier is still down for it, although its release was injected
// already; the injected state knows of the release at once.
TEST_F(InputTest, KeyStateFollowsTheMessagesTheThreadTookOut) {
  Make({0, 0, 400, 300});
  Drain();
  Key(kVkControl, true);
  Key('Q', true);
  Key('Q', false);
  Key(kVkControl, false);
  Key(kVkShift, true);
  Key('A', true);
  Key('A', false);
  Key(kVkShift, false);
  EXPECT_EQ(GetAsyncKeyState(kVkControl), 0);
  struct Seen {
    UINT message;
    WPARAM key;
    bool control;
    bool shift;
  };
  std::vector<Seen> seen;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, kPmRemove)) {
    seen.push_back(
        {message.message, message.wParam, GetKeyState(kVkControl) < 0, GetKeyState(kVkShift) < 0});
    TranslateMessage(&message);
  }
  const std::vector<Seen> expected = {
      {kWmKeyDown, kVkControl, true, false}, {kWmKeyDown, 'Q', true, false},
      {kWmChar, 0x11, true, false},          {kWmKeyUp, 'Q', true, false},
      {kWmKeyUp, kVkControl, false, false},  {kWmKeyDown, kVkShift, false, true},
      {kWmKeyDown, 'A', false, true},        {kWmChar, u'A', false, true},
      {kWmKeyUp, 'A', false, true},          {kWmKeyUp, kVkShift, false, false}};
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].message, expected[i].message);
    EXPECT_EQ(seen[i].key, expected[i].key);
    EXPECT_EQ(seen[i].control, expected[i].control);
    EXPECT_EQ(seen[i].shift, expected[i].shift);
  }
}

TEST_F(InputTest, HooksSeeInputFirstAndClicksSkipTransparentWindows) {
  HWND below = Make({0, 0, 400, 300});
  HWND glass = Make({0, 0, 400, 300}, kWsExTransparent);
  HWND other = Make({500, 0, 900, 300});
  EXPECT_EQ(GetActiveWindow(), other);
  Drain();

  // The click goes through the transparent window and activates the one below.
  EXPECT_EQ(Click(POINT{100, 100}), InputOutcome::kDelivered);
  EXPECT_EQ(GetActiveWindow(), below);
  std::vector<MSG> messages = Drain();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].hwnd, below);
  EXPECT_EQ(messages[0].message, kWmLButtonDown);
  // Client coordinates: less the sizing frame and the caption.
  EXPECT_EQ(messages[0].lParam, static_cast<LPARAM>((100 - 8) | ((100 - 31) << 16)));
  EXPECT_NE(messages[0].hwnd, glass);

  // A hook swallows the press (the release still passes).
  HHOOK hook = SetWindowsHookExW(kWhMouseLl, &SwallowingHook, nullptr, 0);
  ASSERT_NE(hook, nullptr);
  hook_calls = 0;
  EXPECT_EQ(Click(POINT{600, 100}), InputOutcome::kSwallowedByHook);
  EXPECT_EQ(hook_calls, 2);
  EXPECT_EQ(GetActiveWindow(), below);
  messages = Drain();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, kWmLButtonUp);
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  EXPECT_FALSE(UnhookWindowsHookEx(hook));

  // A disabled window under the point drops the click; empty desktop drops it too.
  EnableWindow(other, 0);
  EXPECT_EQ(Click(POINT{600, 100}), InputOutcome::kDropped);
  EXPECT_EQ(Click(POINT{1500, 900}), InputOutcome::kDropped);
  EXPECT_TRUE(Drain().empty());
}

// A wheel turn and a sideways tilt each reach the window under the point as their own message:
// the delta in the high word of wparam, the screen point in lparam.
TEST_F(InputTest, WheelTurnsAndTiltsKeepTheirMessageDeltaAndScreenPoint) {
  HWND left = Make({0, 0, 400, 300});
  HWND right = Make({500, 0, 900, 300});
  Drain();
  struct Case {
    bool horizontal;
    int delta;
    POINT point;
    UINT message;
    HWND window;
  };
  const Case cases[] = {
      {false, -120, {100, 100}, kWmMouseWheel, left},
      {true, 240, {600, 120}, kWmMouseHWheel, right},
      {true, -120, {110, 90}, kWmMouseHWheel, left},
      {false, 360, {700, 50}, kWmMouseWheel, right},
  };
  for (const Case& c : cases) {
    InjectedInput input;
    input.kind = InjectedInput::kWheel;
    input.value = c.delta;
    input.horizontal = c.horizontal;
    input.point = c.point;
    EXPECT_EQ(InjectInput(input), InputOutcome::kDelivered);
  }
  const std::vector<MSG> messages = Drain();
  ASSERT_EQ(messages.size(), std::size(cases));
  for (size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(messages[i].message, cases[i].message);
    EXPECT_EQ(messages[i].hwnd, cases[i].window);
    EXPECT_EQ(static_cast<int16_t>((messages[i].wParam >> 16) & 0xFFFF), cases[i].delta);
    EXPECT_EQ(messages[i].lParam, MakeLparam(cases[i].point.x, cases[i].point.y));
  }
}

TEST_F(InputTest, ATouchStaysWithTheWindowItWentDownOn) {
  HWND left = Make({0, 0, 400, 300});
  HWND right = Make({500, 0, 900, 300});
  EXPECT_EQ(GetActiveWindow(), right);
  Drain();
  auto touch = [](InjectedInput::Kind kind, int id, POINT point) {
    InjectedInput input;
    input.kind = kind;
    input.value = id;
    input.point = point;
    return InjectInput(input);
  };
  struct Expected {
    UINT message;
    HWND window;
    UINT id;
    UINT flags;
    POINT point;
  };
  constexpr UINT kDown =
      kPointerFlagNew | kPointerFlagInRange | kPointerFlagInContact | kPointerFlagFirstButton;
  constexpr UINT kMoving = kPointerFlagInRange | kPointerFlagInContact | kPointerFlagFirstButton;

  // The first touch goes down on the left window (activating it) and is the primary one; it
  // moves over the right window and still reaches the left one. A second touch on the right is
  // not primary.
  EXPECT_EQ(touch(InjectedInput::kTouchDown, 7, {100, 100}), InputOutcome::kDelivered);
  EXPECT_EQ(GetActiveWindow(), left);
  EXPECT_EQ(touch(InjectedInput::kTouchMove, 7, {600, 120}), InputOutcome::kDelivered);
  EXPECT_EQ(touch(InjectedInput::kTouchDown, 9, {700, 50}), InputOutcome::kDelivered);
  EXPECT_EQ(touch(InjectedInput::kTouchUp, 7, {610, 130}), InputOutcome::kDelivered);
  EXPECT_EQ(touch(InjectedInput::kTouchUp, 9, {700, 50}), InputOutcome::kDelivered);
  const Expected expected[] = {
      {kWmPointerDown, left, 7, kDown | kPointerFlagPrimary, {100, 100}},
      {kWmPointerUpdate, left, 7, kMoving | kPointerFlagPrimary, {600, 120}},
      {kWmPointerDown, right, 9, kDown, {700, 50}},
      {kWmPointerUp, left, 7, kPointerFlagPrimary, {610, 130}},
      {kWmPointerUp, right, 9, 0, {700, 50}},
  };
  std::vector<MSG> messages = Drain();
  ASSERT_EQ(messages.size(), std::size(expected));
  for (size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(messages[i].message, expected[i].message);
    EXPECT_EQ(messages[i].hwnd, expected[i].window);
    EXPECT_EQ(PointerIdOfWparam(messages[i].wParam), expected[i].id);
    EXPECT_EQ(PointerFlagsOfWparam(messages[i].wParam), expected[i].flags);
    // Screen coordinates, not the window's client ones.
    EXPECT_EQ(messages[i].lParam, MakeLparam(expected[i].point.x, expected[i].point.y));
  }

  // The next first touch is primary again. A touch that is up cannot move or lift, one that is
  // down cannot go down again, and one over no window, or of an id out of range, is dropped.
  EXPECT_EQ(touch(InjectedInput::kTouchDown, 9, {600, 100}), InputOutcome::kDelivered);
  EXPECT_EQ(touch(InjectedInput::kTouchDown, 9, {610, 100}), InputOutcome::kDropped);
  EXPECT_EQ(touch(InjectedInput::kTouchMove, 7, {600, 100}), InputOutcome::kDropped);
  EXPECT_EQ(touch(InjectedInput::kTouchUp, 7, {600, 100}), InputOutcome::kDropped);
  EXPECT_EQ(touch(InjectedInput::kTouchDown, 3, {1500, 900}), InputOutcome::kDropped);
  EXPECT_EQ(touch(InjectedInput::kTouchDown, 0x10000, {600, 100}), InputOutcome::kDropped);
  EXPECT_EQ(touch(InjectedInput::kTouchUp, 9, {600, 100}), InputOutcome::kDelivered);
  messages = Drain();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(PointerFlagsOfWparam(messages[0].wParam), kDown | kPointerFlagPrimary);
  EXPECT_EQ(messages[1].message, kWmPointerUp);

  // A touch whose window went is over: its id goes down again, as the primary touch.
  EXPECT_EQ(touch(InjectedInput::kTouchDown, 2, {100, 100}), InputOutcome::kDelivered);
  DestroyWindow(left);
  EXPECT_EQ(touch(InjectedInput::kTouchMove, 2, {110, 100}), InputOutcome::kDropped);
  EXPECT_EQ(touch(InjectedInput::kTouchDown, 2, {600, 100}), InputOutcome::kDelivered);
  messages = Drain();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().hwnd, right);
  EXPECT_EQ(PointerFlagsOfWparam(messages.back().wParam), kDown | kPointerFlagPrimary);
  EXPECT_EQ(touch(InjectedInput::kTouchUp, 2, {600, 100}), InputOutcome::kDelivered);
}

}  // namespace
}  // namespace win
