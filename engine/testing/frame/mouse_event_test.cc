/*
 * Checks MouseEvent objects made in two ways: by script through the constructor's dictionary, and
 * natively from a NativeMouseInput record. The script tests join the members into one string and
 * compare it, while the native test reads the C++ accessors directly. The last test dispatches
 * both kinds at listeners that write to a script-side log, and reads from it which clicks were
 * followed by a dblclick. Each test starts with a frame whose global already carries MouseEvent.
 */
#include "engine/dom/events/mouse_event.h"

#include <gtest/gtest.h>

#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Scripts of a frame with MouseEvent as a global.
class MouseEventTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    v8::Local<v8::Context> context = MainContextOf(frame_);
    v8::Context::Scope scope(context);
    // Must precede the scripts of the test bodies, which look MouseEvent up on this global.
    context->Global()
        ->Set(context, EngineStringFromText(isolate(), "MouseEvent"),
              CreateInterfaceObject(isolate(), &MouseEvent::kWrapperTypeRecord))
        .Check();
  }
  std::string Run(const char* source) { return RunInFrame(frame_, source); }

  InProcessFrame* frame_ = nullptr;
};

TEST_F(MouseEventTest, TheConstructorReadsPositionsButtonsAndModifiers) {
  // Here x and pageX equal clientX, and which is one more than button: button 2 gives 3. The null
  // relatedTarget joins to nothing, which leaves the two commas in a row.
  EXPECT_EQ(Run("var e = new MouseEvent('click', {clientX: 5.5, clientY: -2, screenX: 9,"
                " button: 2, buttons: 3, ctrlKey: true, detail: 4, bubbles: true});"
                "[e.type, e.clientX, e.clientY, e.x, e.pageX, e.screenX, e.button, e.buttons,"
                " e.ctrlKey, e.shiftKey, e.detail, e.which, e.relatedTarget, e.bubbles].join()"),
            "click,5.5,-2,5.5,5.5,9,2,3,true,false,4,3,,true");
  // Button defaults to 0, so which is 1 even for an event that names no button.
  EXPECT_EQ(Run("var f = new MouseEvent('x'); [f.clientX, f.button, f.which].join()"), "0,0,1");
  EXPECT_EQ(Run("try { new MouseEvent(); 'no' } catch (e) { e.name }"), "TypeError");
}

TEST_F(MouseEventTest, TheConstructorKeepsComposedAndTheRelatedTarget) {
  EXPECT_EQ(Run("var d = document.createElement('div');"
                "var m = new MouseEvent('mouseover', {relatedTarget: d, composed: true});"
                "[m.relatedTarget === d, m.composed, new MouseEvent('x').composed].join()"),
            "true,true,false");
  // An object that is no event target is refused, whereas an explicit null is accepted and reads
  // back as null.
  EXPECT_EQ(Run("try { new MouseEvent('x', {relatedTarget: {}}); 'no' } catch (e) { e.name }"),
            "TypeError");
  EXPECT_EQ(Run("String(new MouseEvent('x', {relatedTarget: null}).relatedTarget)"), "null");
}

TEST_F(MouseEventTest, NativeInputGivesButtonsSourceAndBubbling) {
  // The fractional 12.75 is there to show the flooring to 12. The time stamp is in seconds, two
  // before now; the event clock is compared in microseconds, so the age must be 2000000 give or
  // take a quarter of a second.
  runtime_base::NativeMouseInput input = runtime_base::MakeNativeMouseInput(
      runtime_base::kInputButtonDown, 12.75f, 30.f, 112.f, 130.f, runtime_base::kMouseButtonNone, 1,
      0, runtime_base::CurrentInputTimeStamp() - 2.0);
  // The expected buttons follow from the modifier bits alone. They are not in the same order: 0x80
  // gives 4 and 0x100 gives 2. The value of bubbles is also what cancelable is checked against, so
  // mouseenter and mouseleave are neither.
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
    // The one record serves all cases and only its modifiers change, so position, button and time
    // stay the same throughout.
    input.header.modifiers = static_cast<int32_t>(c.modifiers);
    MouseEvent* event = MouseEvent::CreateFromPlatformEvent(
        InternedString(c.type).string(), nullptr, input, 1, RefString(), nullptr);
    EXPECT_EQ(event->buttons(), c.buttons);
    EXPECT_EQ(event->synthetic_source(), c.source);
    EXPECT_EQ(event->bubbles(), c.bubbles);
    EXPECT_EQ(event->cancelable(), c.bubbles);
    EXPECT_TRUE(event->composed());
    EXPECT_EQ(event->modifiers(), c.modifiers);
    // The record's position comes floored; the client position is it.
    EXPECT_EQ(event->client_x(), 12);
    EXPECT_EQ(event->client_y(), 30);
    EXPECT_EQ(event->screen_x(), 112);
    EXPECT_EQ(event->detail(), 1);
    EXPECT_EQ(event->which(), 0u);  // no button
    // Made two seconds ago on the wall clock: as long ago on the event clock.
    EXPECT_NEAR(static_cast<double>(EventTimeNow() - event->time_stamp()), 2000000.0, 250000.0);
  }
}

// A trusted click of detail 2 is followed by one dblclick at the same node with the click's whole
// positions; a script's click of detail 2 is not, nor is a trusted click of detail 1.
TEST_F(MouseEventTest, OnlyATrustedSecondClickIsFollowedByADoubleClick) {
  Run("var log = []; var target = document.createElement('div');"
      "for (const type of ['click', 'dblclick']) target.addEventListener(type, e =>"
      " log.push(e.type + ' ' + e.detail + ' ' + e.clientX + ',' + e.screenY + ' ' + e.isTrusted));"
      "target.dispatchEvent(new MouseEvent('click', {detail: 2, clientX: 3}));");
  // splice(0) empties the log as it reads it, so the final check sees only the trusted clicks.
  EXPECT_EQ(Run("log.splice(0).join(' | ')"), "click 2 3,0 false");

  v8::Local<v8::Context> context = MainContextOf(frame_);
  v8::Context::Scope scope(context);
  Run("document.appendChild(document.createElement('html'))");
  // The native dispatch needs a Node pointer. The div above was never inserted, so a document
  // element is added and fetched through the frame's document instead.
  Node* target = frame_->document()->documentElement();
  ASSERT_NE(target, nullptr);
  Run("document.documentElement.addEventListener('click', e => log.push(e.type + ' ' + e.detail +"
      " ' ' + e.clientX + ',' + e.screenY + ' ' + e.isTrusted));"
      "document.documentElement.addEventListener('dblclick', e => log.push(e.type + ' ' +"
      " e.detail + ' ' + e.clientX + ',' + e.screenY + ' ' + e.isTrusted))");
  // Detail 1 logs a click alone; detail 2 logs a click and then the dblclick. Both log 7,10, which
  // is the client x and the screen y of the record.
  for (int32_t detail : {1, 2}) {
    runtime_base::NativeMouseInput input =
        runtime_base::MakeNativeMouseInput(runtime_base::kInputButtonUp, 7.f, 8.f, 9.f, 10.f,
                                           runtime_base::kMouseButtonLeft, detail, 0, 1.0);
    MouseEvent* click = MouseEvent::CreateFromPlatformEvent(
        InternedString("click").string(), nullptr, input, detail, RefString(), nullptr);
    // No listener calls preventDefault, so the dispatch reports the click as not canceled.
    EXPECT_EQ(target->DispatchTrustedEvent(click), kDispatchNotCanceled);
  }
  EXPECT_EQ(Run("log.join(' | ')"), "click 1 7,10 true | click 2 7,10 true | dblclick 2 7,10 true");
}

}  // namespace
}  // namespace engine
