/*
 * Checks how a UI event takes its fields, once from a script's constructor call and once from the
 * native dictionary reader. The fixture puts the interface object on a frame's global by hand, so
 * page scripts can write new UIEvent. The second test leaves that constructor out: it compiles an
 * object literal, reads it into an init struct and builds the event from the struct, then asks the
 * event about its modifiers.
 */
#include "engine/dom/events/ui_event.h"

#include <gtest/gtest.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Scripts of a frame with UIEvent as a global.
class UIEventTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    v8::Local<v8::Context> context = MainContextOf(frame_);
    v8::Context::Scope scope(context);
    context->Global()
        ->Set(context, EngineStringFromText(isolate(), "UIEvent"),
              CreateInterfaceObject(isolate(), &UIEvent::kWrapperTypeRecord))
        .Check();
  }
  std::string Run(const char* source) { return RunInFrame(frame_, source); }

  InProcessFrame* frame_ = nullptr;
};

TEST_F(UIEventTest, TheConstructorTakesAViewAndADetail) {
  EXPECT_EQ(Run("var e = new UIEvent('focus', {view: globalThis, detail: 3, bubbles: true});"
                "[e.type, e.view === globalThis, e.detail, e.bubbles, e.which]"
                ".join()"),
            "focus,true,3,true,0");
  // join() writes null and undefined as empty text, so ",0" means no view and a detail of 0.
  EXPECT_EQ(Run("var f = new UIEvent('x'); [f.view, f.detail].join()"), ",0");
  // A view has to be a window; a plain object is refused, not ignored.
  EXPECT_EQ(Run("try { new UIEvent('x', {view: {}}); 'no' } catch (e) { e.name }"), "TypeError");
}

TEST_F(UIEventTest, ModifiersComeFromTheDictionaryAndAnswerGetModifierState) {
  v8::Local<v8::Context> context = MainContextOf(frame_);
  v8::Context::Scope scope(context);
  v8::Local<v8::Value> dictionary =
      v8::Script::Compile(context, EngineStringFromText(isolate(),
                                                        "({ctrlKey: true, modifierCapsLock: 1, "
                                                        "shiftKey: false, detail: 2})"))
          .ToLocalChecked()
          ->Run(context)
          .ToLocalChecked();
  BindingErrorState errors(isolate(), kConstructorContext, "MouseEvent", nullptr);
  EventModifierInit init;
  ASSERT_TRUE(
      ReadUIEventInit(isolate(), dictionary, "MouseEventInit", &init, &init.modifiers, errors));
  auto* event = MakeGarbageCollected<KeyStateUIEvent>();
  event->ConstructFromInit(InternedString("click").string(), init);
  EXPECT_EQ(event->detail(), 2);
  // The number 1 counts as true for modifierCapsLock, while shiftKey: false sets no bit.
  EXPECT_EQ(event->modifiers(), kModifierControl | kModifierCapsLock);
  // Names match by exact case, so "control" is not held although "Control" is; "Accel" is held
  // here through the control bit.
  struct Case {
    const char* key;
    bool held;
  } cases[] = {{"Control", true}, {"Accel", true},    {"CapsLock", true},
               {"Shift", false},  {"control", false}, {"Unknown", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(event->GetModifierState(c.key), c.held);
  }
}

}  // namespace
}  // namespace engine
