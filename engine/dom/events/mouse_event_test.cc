/*
 * Checks MouseEvent by two ways of making one: a script calling the constructor inside a frame,
 * and C++ code building events from a native input record. The fixture puts the interface object
 * on the frame's global so that scripts can name it, and each script boils its readings down to
 * one string for a single comparison. The native test runs no script: it rewrites the modifier
 * word of one shared record for each case and reads the event's fields directly.
 */
#include "engine/dom/events/mouse_event.h"

#include <gtest/gtest.h>

#include "engine/bindings/interface_template.h"
#include "engine/bindings/script_string_cache.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Scripts of a frame with MouseEvent as a global.
class MouseEventTest : public FrameTest {
 protected:
  // The base set-up has to run before the frame is made, and the frame before its context can be
  // entered to define the global.
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    v8::Local<v8::Context> context = MainContextOf(frame_);
    v8::Context::Scope scope(context);
    context->Global()
        ->Set(context, EngineStringFromText(isolate(), "MouseEvent"),
              CreateInterfaceObject(isolate(), &MouseEvent::kWrapperTypeRecord))
        .Check();
  }
  std::string Run(const char* source) { return RunInFrame(frame_, source); }

  LocalFrame* frame_ = nullptr;
};

TEST_F(MouseEventTest, TheConstructorReadsPositionsButtonsAndModifiers) {
  // No view is given, so pageX equals clientX, 5.5. The legacy which is button 2 plus one, 3, and
  // the null relatedTarget joins as the empty text between two commas.
  EXPECT_EQ(Run("var e = new MouseEvent('click', {clientX: 5.5, clientY: -2, screenX: 9,"
                " button: 2, buttons: 3, ctrlKey: true, detail: 4, bubbles: true});"
                "[e.type, e.clientX, e.clientY, e.x, e.pageX, e.screenX, e.button, e.buttons,"
                " e.ctrlKey, e.shiftKey, e.detail, e.which, e.relatedTarget, e.bubbles].join()"),
            "click,5.5,-2,5.5,5.5,9,2,3,true,false,4,3,,true");
  EXPECT_EQ(Run("var f = new MouseEvent('x'); [f.clientX, f.button, f.which].join()"), "0,0,1");
  // The type argument is required; a constructor that did not throw would make the script yield
  // 'no'.
  EXPECT_EQ(Run("try { new MouseEvent(); 'no' } catch (e) { e.name }"), "TypeError");
}

TEST_F(MouseEventTest, NativeInputGivesButtonsSourceAndBubbling) {
  runtime_base::NativeMouseInput input =
      runtime_base::MakeNativeMouseInput(runtime_base::kInputButtonDown, 12.75f, 30.f, 112.f, 130.f,
                                         runtime_base::kMouseButtonNone, 1, 0, 2.0);
  // A modifier word and type to feed in, then what the event must report for them.
  struct Case {
    const char* type;
    uint32_t modifiers;
    uint16_t buttons;
    int32_t source;
    bool bubbles;
  } cases[] = {
      {"mousedown", 0x40, 1, kMouseSourceReal, true},
      {"mousedown", 0x100, 2, kMouseSourceReal, true},
      {"mousedown", 0x80, 4, kMouseSourceReal, true},
      {"mouseup", 0x100000, 8, kMouseSourceReal, true},
      {"mouseup", 0x200000, 16, kMouseSourceReal, true},
      {"click", 0x80000 | 0x1, 0, kMouseSourceTouch, true},
      {"mouseenter", 0x40, 1, kMouseSourceReal, false},
      {"mouseleave", 0, 0, kMouseSourceReal, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    input.header.modifiers = static_cast<int32_t>(c.modifiers);
    MouseEvent* event = MouseEvent::Create(InternedString(c.type).string(), nullptr, input, 1,
                                           RefString(), nullptr);
    EXPECT_EQ(event->buttons(), c.buttons);
    EXPECT_EQ(event->synthetic_source(), c.source);
    EXPECT_EQ(event->bubbles(), c.bubbles);
    // Cancelable follows bubbling in every case, so one expected flag serves both.
    EXPECT_EQ(event->cancelable(), c.bubbles);
    EXPECT_TRUE(event->composed());
    EXPECT_EQ(event->modifiers(), c.modifiers);
    // The record's position comes floored; the client position is it.
    EXPECT_EQ(event->client_x(), 12);
    EXPECT_EQ(event->client_y(), 30);
    EXPECT_EQ(event->screen_x(), 112);
    EXPECT_EQ(event->detail(), 1);
    EXPECT_EQ(event->which(), 0u);  // no button
    // The record's time of 2.0 comes out multiplied by a million.
    EXPECT_EQ(event->time_stamp(), 2000000);
  }
}

}  // namespace
}  // namespace engine
