/*
 * Drives the process-wide registry with injected key presses and checks which listener hears them,
 * when listening starts and stops, and what a switched-off registry refuses. Press injects the
 * keys and then pumps the thread's message queue, which is how a press gets to the registry and on
 * to a recording listener. The tests share one registry, so the fixture clears both of its
 * listeners after each test. The modifier conversions and the main-thread check are tested without
 * the fixture.
 */
#include "app/api/window/global_hotkey_registry.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "win/desktop/input.h"
#include "win/desktop/message_queue.h"

namespace app {
namespace {

constexpr uint16_t kVkF5 = 0x74;

class RecordingListener final : public GlobalHotkeyListener {
 public:
  // Stores a copy, since the reference is to a local variable of OnMessage.
  void HandleHotkey(const KeyCombination& combination) override { pressed.push_back(combination); }
  std::vector<KeyCombination> pressed;
};

KeyCombination Combination(const char* text) {
  KeyCombination combination;
  // An expectation and not an assertion, because gtest's fatal assertions work only in functions
  // that return void.
  EXPECT_TRUE(runtime_base::ParseAccelerator(text, &combination)) << text;
  return combination;
}

void Press(std::initializer_list<win::UINT> keys) {
  // Every key goes down before one is released, so the modifiers are still held when the last key
  // arrives.
  for (win::UINT key : keys) win::InjectInput({.kind = win::InjectedInput::kKey, .key = key});
  for (win::UINT key : keys) {
    win::InjectInput({.kind = win::InjectedInput::kKey, .key = key, .down = false});
  }
  win::MSG message;
  // The null window takes messages for all of this thread's windows, and the loop ends without
  // blocking once the queue is empty.
  while (win::PeekMessageW(&message, nullptr, 0, 0, win::kPmRemove)) {
    win::DispatchMessageW(&message);
  }
}

// Each test leaves the registry as it found it: nothing registered.
class GlobalHotkeyRegistryTest : public testing::Test {
 protected:
  void TearDown() override {
    // The registry keeps plain pointers to these listeners, so they must be unregistered before
    // the fixture is destroyed.
    registry_->UnregisterAll(&listener_);
    registry_->UnregisterAll(&other_);
    EXPECT_FALSE(registry_->listening());
  }

  GlobalHotkeyRegistry* registry_ = GlobalHotkeyRegistry::GetInstance();
  RecordingListener listener_;
  RecordingListener other_;
};

TEST_F(GlobalHotkeyRegistryTest, APressReachesTheListenerWithItsFlagsAndKey) {
  const KeyCombination combination = Combination("Ctrl+Shift+F5");
  ASSERT_TRUE(registry_->Register(combination, &listener_));
  EXPECT_TRUE(registry_->listening());
  EXPECT_FALSE(registry_->Register(combination, &other_));
  Press({win::kVkControl, win::kVkShift, kVkF5});
  ASSERT_EQ(listener_.pressed.size(), 1u);
  EXPECT_EQ(listener_.pressed[0].key_code, kVkF5);
  EXPECT_EQ(listener_.pressed[0].modifiers,
            runtime_base::kAcceleratorControl | runtime_base::kAcceleratorShift);
  EXPECT_TRUE(other_.pressed.empty());

  // Once unregistered, a press reaches nobody; registering again listens anew.
  registry_->Unregister(combination, &listener_);
  EXPECT_FALSE(registry_->listening());
  Press({win::kVkControl, win::kVkShift, kVkF5});
  // Still the one press recorded earlier; the second added nothing.
  EXPECT_EQ(listener_.pressed.size(), 1u);
  ASSERT_TRUE(registry_->Register(combination, &other_));
  EXPECT_TRUE(registry_->listening());
}

TEST_F(GlobalHotkeyRegistryTest, UnregisteringWhatWasNeverRegisteredCallsNothing) {
  const size_t before = win::GetRegisteredHotKeys().size();
  registry_->Unregister(Combination("Ctrl+Alt+F9"), &listener_);
  EXPECT_EQ(win::GetRegisteredHotKeys().size(), before);
  EXPECT_FALSE(registry_->listening());
}

TEST_F(GlobalHotkeyRegistryTest, ASwitchedOffRegistryRefusesAndKeepsWhatItHas) {
  const KeyCombination combination = Combination("Ctrl+F11");
  ASSERT_TRUE(registry_->Register(combination, &listener_));
  registry_->set_switched_off(true);
  // A different combination from the one held, so the refusal comes from the switch and not from a
  // duplicate.
  EXPECT_FALSE(registry_->Register(Combination("Ctrl+F12"), &listener_));
  registry_->UnregisterAll(&listener_);
  EXPECT_TRUE(registry_->IsRegistered(combination));
  // TearDown needs this, as UnregisterAll does nothing while the registry is switched off.
  registry_->set_switched_off(false);
}

TEST(GlobalHotkeyModifiersTest, FlagsMapOntoTheDesktopsModifiers) {
  struct Case {
    int32_t flags;
    win::UINT modifiers;
  } cases[] = {
      {runtime_base::kAcceleratorShift, win::kModShift},
      {runtime_base::kAcceleratorControl, win::kModControl},
      {runtime_base::kAcceleratorAlt, win::kModAlt},
      {runtime_base::kAcceleratorCommand, win::kModWin},
      {runtime_base::kAcceleratorControl | runtime_base::kAcceleratorShift,
       win::kModControl | win::kModShift},
      {0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.flags);
    EXPECT_EQ(HotkeyModifiersFromFlags(test.flags), test.modifiers);
    EXPECT_EQ(FlagsFromHotkeyModifiers(test.modifiers), test.flags);
  }
  // The alt-graph flag has no desktop modifier.
  EXPECT_EQ(HotkeyModifiersFromFlags(runtime_base::kAcceleratorAltGraph), 0u);
}

TEST(GlobalHotkeyRegistryDeathTest, ACallFromAnotherThreadIsFatal) {
  // This style runs the death test in a freshly executed process instead of a bare fork, which
  // suits a statement that starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::thread other([] {
          RecordingListener listener;
          // The trap comes from the check in GetInstance, so UnregisterAll is not reached.
          GlobalHotkeyRegistry::GetInstance()->UnregisterAll(&listener);
        });
        other.join();
      },
      "other than the main thread");
}

}  // namespace
}  // namespace app
