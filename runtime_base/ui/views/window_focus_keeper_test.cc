#include "runtime_base/ui/views/window_focus_keeper.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime_base/ui/views/unclaimed_key_handler.h"
#include "runtime_base/ui/views/view.h"

namespace runtime_base {
namespace {

// Appends its name to a shared log when asked, and answers as told.
class LoggingTarget : public ShortcutTarget {
 public:
  LoggingTarget(std::string name, std::vector<std::string>* log, bool answer = true)
      : name_(std::move(name)), log_(log), answer_(answer) {}
  bool AcceleratorPressed(const KeyboardAccelerator&) override {
    log_->push_back(name_);
    if (on_press) on_press();
    return answer_;
  }
  bool CanHandleAccelerators() const override { return enabled; }

  bool enabled = true;
  std::function<void()> on_press;

 private:
  std::string name_;
  std::vector<std::string>* log_;
  bool answer_;
};

constexpr KeyboardAccelerator kCtrlS{'S', kAcceleratorControl, 0};
constexpr KeyboardAccelerator kCtrlO{'O', kAcceleratorControl, 0};

TEST(WindowFocusKeeperTest, HighPriorityFirstThenNewestFirst) {
  WindowFocusKeeper focus;
  std::vector<std::string> log;
  LoggingTarget old_normal("old", &log, false), new_normal("new", &log, false),
      high("high", &log, false), disabled("disabled", &log);
  disabled.enabled = false;
  focus.RegisterAccelerator(kCtrlS, AcceleratorPriority::kNormal, &old_normal);
  focus.RegisterAccelerator(kCtrlS, AcceleratorPriority::kHigh, &high);
  focus.RegisterAccelerator(kCtrlS, AcceleratorPriority::kNormal, &new_normal);
  focus.RegisterAccelerator(kCtrlS, AcceleratorPriority::kNormal, &disabled);
  EXPECT_FALSE(focus.ProcessAccelerator(kCtrlS));
  EXPECT_EQ(log, (std::vector<std::string>{"high", "new", "old"}));
  EXPECT_FALSE(focus.ProcessAccelerator(kCtrlO));
  EXPECT_FALSE(focus.ProcessAccelerator({'S', kAcceleratorControl | kAcceleratorShift, 0}));

  // The first target answering true ends the walk.
  log.clear();
  LoggingTarget taker("taker", &log, true);
  focus.RegisterAccelerator(kCtrlS, AcceleratorPriority::kNormal, &taker);
  EXPECT_TRUE(focus.ProcessAccelerator(kCtrlS));
  EXPECT_EQ(log, (std::vector<std::string>{"high", "taker"}));

  // Registering again moves a target to its newest place without a second entry.
  log.clear();
  focus.RegisterAccelerator(kCtrlS, AcceleratorPriority::kNormal, &old_normal);
  focus.UnregisterAccelerator(kCtrlS, &taker);
  EXPECT_FALSE(focus.ProcessAccelerator(kCtrlS));
  EXPECT_EQ(log, (std::vector<std::string>{"high", "old", "new"}));
}

TEST(WindowFocusKeeperTest, UnregisteringByAcceleratorOrByTarget) {
  WindowFocusKeeper focus;
  std::vector<std::string> log;
  LoggingTarget a("a", &log), b("b", &log);
  focus.RegisterAccelerator(kCtrlS, AcceleratorPriority::kNormal, &a);
  focus.RegisterAccelerator(kCtrlO, AcceleratorPriority::kNormal, &a);
  focus.RegisterAccelerator(kCtrlO, AcceleratorPriority::kNormal, &b);
  focus.UnregisterAccelerator(kCtrlO, &b);
  EXPECT_TRUE(focus.IsAcceleratorRegistered(kCtrlO));
  EXPECT_TRUE(focus.ProcessAccelerator(kCtrlO));
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  focus.UnregisterAccelerators(&a);
  EXPECT_FALSE(focus.IsAcceleratorRegistered(kCtrlS));
  EXPECT_FALSE(focus.IsAcceleratorRegistered(kCtrlO));
  EXPECT_FALSE(focus.ProcessAccelerator(kCtrlS));
  // Unknown pairs are ignored.
  focus.UnregisterAccelerator(kCtrlS, &b);
  focus.UnregisterAccelerators(&b);
}

TEST(WindowFocusKeeperTest, ATargetUnregisteredByAnotherDuringProcessingIsNotAsked) {
  WindowFocusKeeper focus;
  std::vector<std::string> log;
  LoggingTarget first("first", &log, false), second("second", &log, false);
  focus.RegisterAccelerator(kCtrlS, AcceleratorPriority::kNormal, &second);
  focus.RegisterAccelerator(kCtrlS, AcceleratorPriority::kNormal, &first);
  first.on_press = [&] { focus.UnregisterAccelerators(&second); };
  EXPECT_FALSE(focus.ProcessAccelerator(kCtrlS));
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
}

TEST(WindowFocusKeeperTest, TheFocusedViewIsClearedWhenItGoes) {
  WindowFocusKeeper focus;
  View view;
  focus.SetFocusedView(&view);
  EXPECT_EQ(focus.GetFocusedView(), &view);
  focus.SetFocusedView(nullptr);
  EXPECT_EQ(focus.GetFocusedView(), nullptr);
}

KeyEventRecord Key(int32_t kind, int32_t key_code, int32_t modifiers) {
  KeyEventRecord record;
  record.header.kind = kind;
  record.header.modifiers = modifiers;
  record.key_code = key_code;
  return record;
}

TEST(UnclaimedKeyHandlerTest, RecordModifiersBecomeAcceleratorModifiers) {
  struct Case {
    int32_t record_modifiers;
    int32_t accelerator_modifiers;
  };
  for (const Case& c : {Case{0, 0}, Case{1, kAcceleratorShift}, Case{2, kAcceleratorControl},
                        Case{4, kAcceleratorAlt}, Case{8, kAcceleratorCommand},
                        Case{0x804, kAcceleratorAlt}, Case{0x1004, kAcceleratorAlt},
                        Case{15, kAcceleratorShift | kAcceleratorControl | kAcceleratorAlt |
                                     kAcceleratorCommand}}) {
    SCOPED_TRACE(c.record_modifiers);
    const KeyboardAccelerator accelerator =
        AcceleratorFromKeyEvent(Key(kInputRawKeyDown, 'S', c.record_modifiers));
    EXPECT_EQ(accelerator, (KeyboardAccelerator{'S', c.accelerator_modifiers, 0}));
  }
}

TEST(UnclaimedKeyHandlerTest, APressRunsTheAcceleratorAndItsReleaseIsSwallowed) {
  WindowFocusKeeper focus;
  std::vector<std::string> log;
  LoggingTarget save("save", &log);
  focus.RegisterAccelerator(kCtrlS, AcceleratorPriority::kNormal, &save);
  UnclaimedKeyHandler handler;
  EXPECT_TRUE(handler.HandleKeyboardEvent(Key(kInputRawKeyDown, 'S', 2), &focus));
  EXPECT_FALSE(handler.HandleKeyboardEvent(Key(kInputCharacter, 'S', 2), &focus));
  EXPECT_TRUE(handler.HandleKeyboardEvent(Key(kInputKeyRelease, 'S', 2), &focus));
  // Only the first release.
  EXPECT_FALSE(handler.HandleKeyboardEvent(Key(kInputKeyRelease, 'S', 2), &focus));
  EXPECT_EQ(log, (std::vector<std::string>{"save"}));
  // A press that runs nothing keeps its release; so does a raw press, which is no accelerator.
  EXPECT_FALSE(handler.HandleKeyboardEvent(Key(kInputRawKeyDown, 'S', 0), &focus));
  EXPECT_FALSE(handler.HandleKeyboardEvent(Key(kInputKeyRelease, 'S', 0), &focus));
  EXPECT_FALSE(handler.HandleKeyboardEvent(Key(kInputKeyDownWithText, 'S', 2), &focus));
  EXPECT_EQ(log.size(), 1u);
  EXPECT_FALSE(handler.HandleKeyboardEvent(Key(kInputRawKeyDown, 'S', 2), nullptr));
  focus.UnregisterAccelerators(&save);
}

}  // namespace
}  // namespace runtime_base
