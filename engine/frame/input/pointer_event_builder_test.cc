/*
 * Drives a PointerEventBuilder with native mouse records and touch points and checks the pointer
 * events that come out. Some tests call the id functions directly, to pin down how ids are handed
 * out, kept and removed and which pointer of a type is primary. The others build an event and read
 * back its type, button, buttons, pressure, flags and modifiers. The builder keeps its ids between
 * calls, so within a test the order of calls decides the numbers expected.
 */
#include "engine/frame/input/pointer_event_builder.h"

#include <gtest/gtest.h>
#include <math.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/frame/in_process_frame.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// gtest makes a new fixture for each test, so each starts with a builder that knows just the mouse
// and gives 2 as its next id. Ids never carry over from one test to another.
class PointerEventBuilderTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }

  static RefString Text(const char* text) {
    RefString made;
    MakeRefString(&made, text);
    return made;
  }
  // A mouse record at (x, y) with `modifiers` held and `button` changed.
  static runtime_base::NativeMouseInput Mouse(uint32_t modifiers, int32_t button,
                                              uint32_t pointer_type = kPointerTypeMouse) {
    runtime_base::NativeMouseInput mouse = runtime_base::MakeMouseEventRecord();
    mouse.header.modifiers = static_cast<int32_t>(modifiers);
    mouse.button = button;
    mouse.pointer_kind = static_cast<int32_t>(pointer_type);
    // NaN stands for a device that reports no force, which makes the builder derive the pressure
    // from the buttons held. A test that wants a real force overwrites this field.
    mouse.pressure = NAN;
    return mouse;
  }
  PointerEvent* FromMouse(const char* type, const runtime_base::NativeMouseInput& mouse,
                          const std::vector<runtime_base::NativeMouseInput>& coalesced = {}) {
    return builder_.CreateFromMouseEvent(Text(type), mouse, coalesced, frame_->window());
  }

  InProcessFrame* frame_ = nullptr;
  PointerEventBuilder builder_;
};

TEST_F(PointerEventBuilderTest, TheMouseIsOneAndOtherPointersCountFromTwo) {
  EXPECT_TRUE(builder_.IsPrimary(kMousePointerId));
  EXPECT_EQ(builder_.AssignPointerId({kPointerTypeMouse, 42}, true), 1);
  // The bool does not decide primacy: the pen passes false and is primary as the first of its
  // type, while the second touch passes true and is not.
  int32_t pen = builder_.AssignPointerId({kPointerTypePen, 7}, false);
  // Raw id 7 is already used by the pen. The touch still gets an id of its own, because a native
  // pointer is identified by type and raw id together.
  int32_t touch = builder_.AssignPointerId({kPointerTypeTouch, 7}, true);
  int32_t second_touch = builder_.AssignPointerId({kPointerTypeTouch, 8}, true);
  EXPECT_EQ(pen, 2);
  EXPECT_EQ(touch, 3);
  EXPECT_EQ(second_touch, 4);
  // The same native pointer keeps its id.
  EXPECT_EQ(builder_.AssignPointerId({kPointerTypeTouch, 7}, false), 3);
  EXPECT_TRUE(builder_.IsPrimary(pen));
  EXPECT_TRUE(builder_.IsPrimary(touch));
  EXPECT_FALSE(builder_.IsPrimary(second_touch));
  EXPECT_EQ(builder_.PointerIdsOfType(kPointerTypeTouch), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(builder_.TouchPointerIds(), (std::vector<int32_t>{3, 4}));
  // A removed primary pointer is not replaced while its type still has pointers.
  EXPECT_TRUE(builder_.Remove(touch));
  EXPECT_FALSE(builder_.IsPrimary(second_touch));
  EXPECT_TRUE(builder_.Remove(second_touch));
  // With both touches gone the type starts afresh, so the new touch is primary. Its id is 5
  // because the removed ids 3 and 4 are not handed out again.
  EXPECT_EQ(builder_.AssignPointerId({kPointerTypeTouch, 9}, true), 5);
  EXPECT_TRUE(builder_.IsPrimary(5));
  // The mouse is never removed; unknown ids are refused.
  EXPECT_FALSE(builder_.Remove(kMousePointerId));
  EXPECT_FALSE(builder_.Remove(77));
  EXPECT_TRUE(builder_.IsPrimary(kMousePointerId));
  // Clear puts the counter back to 2 and drops the pen and the touch; the one id still known is
  // the mouse.
  builder_.Clear();
  EXPECT_EQ(builder_.next_pointer_id(), 2);
  EXPECT_EQ(builder_.KnownIdCount(), 1u);
}

// A cancel for an id the builder does not know builds its event and enters nothing: before, the
// entry went in uncounted and its Remove drove the unknown type's count to -1, after which no
// pointer of that type (the mouse's reported type 0 among them) became primary again.
TEST_F(PointerEventBuilderTest, CancellingAnUnknownIdEntersNothing) {
  PointerEvent* cancel = builder_.CreatePointerCancelEvent(99);
  EXPECT_EQ(RefStringToUtf8(cancel->type()), "pointercancel");
  EXPECT_EQ(cancel->pointer_id(), 99);
  EXPECT_EQ(RefStringToUtf8(cancel->pointer_type()), "touch");
  EXPECT_FALSE(cancel->is_primary());
  EXPECT_TRUE(cancel->bubbles());
  EXPECT_FALSE(cancel->cancelable());
  // The one known id is the mouse, so 99 was not entered.
  EXPECT_EQ(builder_.KnownIdCount(), 1u);
  EXPECT_FALSE(builder_.Remove(99));
  EXPECT_EQ(builder_.IdCountOfType(kPointerTypeUnknown), 0);
  int32_t unknown = builder_.AssignPointerId({kPointerTypeUnknown, 3}, false);
  EXPECT_TRUE(builder_.IsPrimary(unknown));
  // A known pointer keeps its entry, now without buttons.
  int32_t touch = builder_.AssignPointerId({kPointerTypeTouch, 1}, true);
  EXPECT_TRUE(builder_.CreatePointerCancelEvent(touch)->is_primary());
  // The three are the mouse, the pointer of unknown type and the touch. Building a cancel does not
  // remove the pointer; that takes a separate Remove.
  EXPECT_EQ(builder_.KnownIdCount(), 3u);
}

TEST_F(PointerEventBuilderTest, RunningOutOfIdsTraps) {
  // Handing out max - 1 moves the counter to max, and the next new pointer traps there instead of
  // letting the counter overflow.
  builder_.SetNextPointerIdForTesting(std::numeric_limits<int32_t>::max() - 1);
  EXPECT_EQ(builder_.AssignPointerId({kPointerTypePen, 1}, false),
            std::numeric_limits<int32_t>::max() - 1);
  // The death test runs its statement in a child process, so the trap does not end this test run.
  EXPECT_DEATH(builder_.AssignPointerId({kPointerTypePen, 2}, false), "no pointer id is left");
}

TEST_F(PointerEventBuilderTest, MouseTypesButtonsAndChords) {
  // The modifiers give the buttons held after the change, and `buttons` is their translation: left
  // 1, right 2, middle 4, so left and right together give 3. A down or up stays one only when it
  // is the first press or the last release; otherwise it becomes a move that still names its
  // button. A plain move reports button -1 even though its record says 0, and a type with no
  // pointer counterpart, such as click, gives an empty type.
  struct Case {
    const char* mouse_type;
    uint32_t modifiers;
    int32_t button;
    uint32_t pointer_type;
    const char* type;
    int32_t expected_button;
    uint16_t buttons;
  } cases[] = {
      {"mousedown", kModifierLeftButton, 0, kPointerTypeMouse, "pointerdown", 0, 1},
      // The right button pressed while the left is held is a move.
      {"mousedown", kModifierLeftButton | kModifierRightButton, 2, kPointerTypeMouse, "pointermove",
       2, 3},
      {"mouseup", 0, 0, kPointerTypeMouse, "pointerup", 0, 0},
      // A release while another button is still held is a move.
      {"mouseup", kModifierMiddleButton, 0, kPointerTypeMouse, "pointermove", 0, 4},
      {"mousemove", kModifierLeftButton, 0, kPointerTypeMouse, "pointermove", -1, 1},
      {"mouseenter", 0, -1, kPointerTypeMouse, "pointerenter", -1, 0},
      // An eraser pressing its tip reports button 5 and the eraser bit.
      {"mousedown", kModifierLeftButton, 0, kPointerTypeEraser, "pointerdown", 5, 0x20},
      {"click", 0, 0, kPointerTypeMouse, "", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mouse_type) + " " + std::to_string(c.modifiers));
    PointerEvent* event = FromMouse(c.mouse_type, Mouse(c.modifiers, c.button, c.pointer_type));
    EXPECT_EQ(RefStringToUtf8(event->type()), c.type);
    EXPECT_EQ(event->button(), c.expected_button);
    EXPECT_EQ(event->buttons(), c.buttons);
  }
  PointerEvent* eraser = FromMouse("mousedown", Mouse(kModifierLeftButton, 0, kPointerTypeEraser));
  EXPECT_EQ(RefStringToUtf8(eraser->pointer_type()), "pen");
  // The eraser row of the table already took id 2, the first after the mouse, and the same native
  // pointer gets it again here.
  EXPECT_EQ(eraser->pointer_id(), 2);
  PointerEvent* mouse = FromMouse("mousedown", Mouse(kModifierLeftButton | kModifierShift, 0));
  EXPECT_EQ(mouse->pointer_id(), 1);
  EXPECT_TRUE(mouse->is_primary());
  EXPECT_EQ(RefStringToUtf8(mouse->pointer_type()), "mouse");
  // The button bits are taken out of the modifiers, which leaves shift alone; the left button
  // shows up in buttons() instead.
  EXPECT_EQ(mouse->modifiers(), kModifierShift);
  EXPECT_EQ(mouse->view(), frame_->window());
}

TEST_F(PointerEventBuilderTest, TypeFlagsAndPressureWithoutAForce) {
  PointerEvent* enter = FromMouse("mouseenter", Mouse(0, -1));
  EXPECT_FALSE(enter->bubbles());
  EXPECT_FALSE(enter->cancelable());
  EXPECT_TRUE(enter->composed());
  PointerEvent* down = FromMouse("mousedown", Mouse(kModifierLeftButton, 0));
  EXPECT_TRUE(down->bubbles() && down->cancelable());
  // NaN force: half pressure while a button is held, none otherwise.
  EXPECT_EQ(down->pressure(), 0.5f);
  EXPECT_EQ(FromMouse("mousemove", Mouse(0, -1))->pressure(), 0.0f);
  // Positions from outside may be anything: they saturate.
  runtime_base::NativeMouseInput wild = Mouse(0, -1);
  // NaN and a value near the float limit have no integer equivalent, so a plain cast would be
  // undefined behaviour. The smallest int32 movement has to come through unchanged.
  wild.x = NAN;
  wild.y = 3e38f;
  wild.movement_x = std::numeric_limits<int32_t>::min();
  PointerEvent* wild_move = FromMouse("mousemove", wild);
  EXPECT_EQ(wild_move->movement_x(), std::numeric_limits<int32_t>::min());
  runtime_base::NativeMouseInput pressed = Mouse(kModifierLeftButton, 0);
  // A force that is a number wins over the 0.5 default. 0.25 is exact in binary, so comparing for
  // equality is sound.
  pressed.pressure = 0.25f;
  EXPECT_EQ(FromMouse("mousedown", pressed)->pressure(), 0.25f);
}

TEST_F(PointerEventBuilderTest, CoalescedSamplesAreTrustedQuietMovesInOrder) {
  std::vector<runtime_base::NativeMouseInput> samples;
  for (float x : {1.0f, 2.0f, 3.0f}) {
    runtime_base::NativeMouseInput sample = Mouse(0, -1);
    // The screen position marks each sample, so the loop below can tell their order: sample i has
    // to be at i + 1.
    sample.screen_x = x;
    samples.push_back(sample);
  }
  PointerEvent* move = FromMouse("mousemove", Mouse(0, -1), samples);
  // ASSERT and not EXPECT, because the loop indexes the raw array and would read past its end if
  // the list were shorter.
  ASSERT_EQ(move->coalesced_events().size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    PointerEvent* sample = move->coalesced_events().data()[i];
    EXPECT_EQ(sample->screen_x(), i + 1.0);
    EXPECT_EQ(RefStringToUtf8(sample->type()), "pointermove");
    EXPECT_TRUE(sample->IsTrusted());
    EXPECT_FALSE(sample->bubbles() || sample->cancelable());
  }
  // A press carries none.
  EXPECT_EQ(
      FromMouse("mousedown", Mouse(kModifierLeftButton, 0), samples)->coalesced_events().size(),
      0u);
}

TEST_F(PointerEventBuilderTest, TouchStatesAndRadii) {
  // A touch that is down counts as button 1, so pressed and moved give buttons 1, released and
  // cancelled give 0. Just the press and the release name a button, 0. States 0 and 4 have no
  // event type, yet are still built as a touch with buttons 1.
  struct Case {
    int32_t state;
    const char* type;
    int32_t button;
    uint16_t buttons;
  } cases[] = {
      {kTouchStatePressed, "pointerdown", 0, 1},
      {kTouchStateMoved, "pointermove", -1, 1},
      {kTouchStateReleased, "pointerup", 0, 0},
      {kTouchStateCancelled, "pointercancel", -1, 0},
      {0, "", -1, 1},
      {4, "", -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    HostTouchPoint point;
    point.pointer.pointer_type = kPointerTypeTouch;
    point.pointer.raw_id = 5;
    point.pointer.force = NAN;
    point.state = c.state;
    point.radius_x = 4;
    point.radius_y = 6;
    PointerEvent* event =
        builder_.CreateFromTouchPoint(point, {}, kModifierAlt, frame_, frame_->window());
    EXPECT_EQ(RefStringToUtf8(event->type()), c.type);
    EXPECT_EQ(event->button(), c.button);
    EXPECT_EQ(event->buttons(), c.buttons);
    EXPECT_EQ(event->pressure(), c.buttons != 0 ? 0.5f : 0.0f);
    EXPECT_EQ(RefStringToUtf8(event->pointer_type()), "touch");
    EXPECT_EQ(event->modifiers(), kModifierAlt);
    // The size is checked just for a frame with a view. The radii 4 and 6 are then expected as
    // width and height as they are, not doubled.
    if (frame_->view() != nullptr) {
      EXPECT_EQ(event->width(), 4);
      EXPECT_EQ(event->height(), 6);
    }
  }
}

TEST_F(PointerEventBuilderTest, ACopyUnderAnotherTypeTakesThatTypesFlags) {
  PointerEvent* down = FromMouse("mousedown", Mouse(kModifierLeftButton | kModifierShift, 0));
  // The copy keeps the pointer's id, buttons and pressure, but its flags follow the new type: the
  // source bubbles and is cancelable, the pointerleave is neither.
  PointerEvent* leave = builder_.CreateFromOther(*down, Text("pointerleave"), nullptr);
  EXPECT_EQ(leave->pointer_id(), 1);
  EXPECT_EQ(leave->buttons(), 1);
  EXPECT_EQ(leave->pressure(), 0.5f);
  EXPECT_FALSE(leave->bubbles() || leave->cancelable());
  // Modifiers are not copied.
  EXPECT_EQ(leave->modifiers(), 0u);
}

}  // namespace
}  // namespace engine
