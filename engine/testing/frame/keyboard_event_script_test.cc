// Key events in scripts: the KeyboardEvent constructor's dictionary and the members a script
// reads, and a key record handed to a frame's input handling reaching the document's default
// event target as a trusted, cancelable KeyboardEvent.

#include "engine/dom/events/keyboard_event.h"

#include <gtest/gtest.h>

#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "runtime_base/ui/key_codes.h"

namespace engine {
namespace {

// Scripts of a frame with KeyboardEvent as a global.
class KeyboardEventScriptTest : public FrameTest {
 protected:
  // FrameTest::SetUp has to run first, since the frame is made and its context entered on top of
  // it. The interface object is then set on that context's global before a test body runs a
  // script, so each script can name KeyboardEvent. Check() ends the process if the set fails.
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    v8::Local<v8::Context> context = MainContextOf(frame_);
    v8::Context::Scope scope(context);
    context->Global()
        ->Set(context, EngineStringFromText(isolate(), "KeyboardEvent"),
              CreateInterfaceObject(isolate(), &KeyboardEvent::kWrapperTypeRecord))
        .Check();
  }
  std::string Run(const char* source) { return RunInFrame(frame_, source); }

  InProcessFrame* frame_ = nullptr;
};

TEST_F(KeyboardEventScriptTest, TheConstructorReadsTheDictionary) {
  struct Case {
    const char* source;
    const char* expected;
  };
  // The doubled backslash leaves the escape to the script parser, so the key comes back as the two
  // UTF-8 bytes C3 A9. The dictionary names no codes, hence which, keyCode and charCode are 0.
  // Empty strings join to nothing, so a bare 'keyup' gives ",,0,false".
  const Case cases[] = {
      {"var e = new KeyboardEvent('keydown', {key: '\\u00e9', code: 'KeyE', location: 3, "
       "repeat: true, ctrlKey: true, bubbles: true});"
       "[e.type, e.key, e.code, e.location, e.repeat, e.ctrlKey, e.shiftKey, e.bubbles, "
       "e.getModifierState('Control'), e.which, e.keyCode, e.charCode, e.isComposing].join()",
       "keydown,\xC3\xA9,KeyE,3,true,true,false,true,true,0,0,0,false"},
      {"var f = new KeyboardEvent('keyup'); [f.key, f.code, f.location, f.bubbles].join()",
       ",,0,false"},
      {"[KeyboardEvent.DOM_KEY_LOCATION_NUMPAD, new KeyboardEvent('x').DOM_KEY_LOCATION_LEFT,"
       " new KeyboardEvent('x').constructor === KeyboardEvent].join()",
       "3,1,true"},
      {"try { new KeyboardEvent(); 'no' } catch (e) { e.name }", "TypeError"},
      {"try { new KeyboardEvent('x', {view: {}}); 'no' } catch (e) { e.name }", "TypeError"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.source), c.expected) << c.source;
}

TEST_F(KeyboardEventScriptTest, AKeyRecordReachesTheDefaultTargetAsATrustedKeyboardEvent) {
  // The html element has to be in the document first: it is the target the keydown reports, while
  // the listeners sit on the document above it.
  Run("var heard = [];"
      "document.appendChild(document.createElement('html'));"
      "document.addEventListener('keydown', (e) => {"
      "  heard.push([e.type, e.key, e.code, e.which, e.keyCode, e.isTrusted, e.target.nodeName,"
      "              e.constructor.name].join());"
      "  e.preventDefault();"
      "});"
      "document.addEventListener('keypress', (e) => heard.push([e.type, e.which, e.charCode]));");
  // The physical key comes from key code 0x41 (65), and the key value from the physical key with 0
  // as second argument, which gives the lower-case "a" the listener logs.
  runtime_base::KeyEventRecord down = runtime_base::MakeKeyEventRecord();
  down.header.kind = runtime_base::kInputKeyDownWithText;
  down.key_code = 0x41;
  down.physical_key = runtime_base::PhysicalKeyFromKeyCode(0x41);
  ASSERT_TRUE(runtime_base::KeyValueFromPhysicalKey(down.physical_key, 0, &down.key_value));
  // A listener cancelled the key down: handled by script.
  EXPECT_EQ(frame_->event_handler().KeyEvent(down), kInputHandledByScript);
  // The character record is handed over separately, so its keypress comes although the keydown was
  // cancelled. Its listener cancels nothing, hence not handled, and u'a' shows as 97 in both which
  // and charCode.
  runtime_base::KeyEventRecord character = runtime_base::MakeKeyEventRecord();
  character.header.kind = runtime_base::kInputCharacter;
  character.text[0] = u'a';
  EXPECT_EQ(frame_->event_handler().KeyEvent(character), kInputNotHandled);
  EXPECT_EQ(Run("heard.join(' | ')"),
            "keydown,a,KeyA,65,65,true,html,KeyboardEvent | keypress,97,97");
}

}  // namespace
}  // namespace engine
