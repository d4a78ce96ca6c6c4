#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/core/script_context_state.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/html/window/window_interface_records.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

class WindowInterfaceObjectsTest : public FrameTest {};

TEST_F(WindowInterfaceObjectsTest, EveryExposedRecordHasItsInterfaceObjectOnTheWindow) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  ASSERT_GT(kEngineInterfaceRecordCount, 0u);
  for (size_t i = 0; i < kEngineInterfaceRecordCount; ++i) {
    const WrapperTypeRecord* record = kEngineInterfaceRecords[i];
    if (record->template_getter == nullptr || (record->flags & kWrapperNotExposedOnWindow) != 0) {
      continue;
    }
    std::string name = record->interface_name;
    SCOPED_TRACE(name);
    // Own, not enumerable, a function named for its interface.
    EXPECT_EQ(RunInFrame(frame, ("var d = Object.getOwnPropertyDescriptor(window, '" + name +
                                 "'); [typeof d.value, d.enumerable, d.value.name].join()")
                                    .c_str()),
              "function,false," + name);
  }
  // The engine's own kinds stay off the window.
  EXPECT_EQ(RunInFrame(frame, "typeof ElementPropertyProxy + typeof WorkerGlobalScope"),
            "undefinedundefined");
  // The script engine's own classes of a name are kept.
  EXPECT_EQ(
      RunInFrame(frame,
                 "new ArrayBuffer(2).byteLength + new DataView(new ArrayBuffer(1)).byteLength"),
      "3");
}

TEST_F(WindowInterfaceObjectsTest, NodesEventsAndErrorsAreInstancesOfTheWindowsInterfaces) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  const struct {
    const char* script;
    const char* result;
  } cases[] = {
      {"document instanceof Document && document instanceof Node", "true"},
      {"document.createElement('div') instanceof Element", "true"},
      {"[document.getElementsByTagName('*') instanceof HTMLCollection, document.forms instanceof"
       " HTMLCollection, document.childNodes instanceof NodeList].join()",
       "true,true,true"},
      {"document.createTextNode('x') instanceof Text", "true"},
      {"document.createTextNode('x') instanceof CharacterData", "true"},
      {"document.createAttribute('a') instanceof Attr", "true"},
      {"typeof Node.ELEMENT_NODE + Node.ELEMENT_NODE", "number1"},
      {"try { document.createElement('1') } catch (e) { [e instanceof DOMException,"
       " e instanceof Error, e.name].join() }",
       "true,true,InvalidCharacterError"},
      {"document.createEvent('MouseEvent') instanceof MouseEvent", "true"},
      {"document.createEvent('MouseEvent') instanceof UIEvent", "true"},
      {"var p = new ProgressEvent('progress', {lengthComputable: true, loaded: 1, total: 2,"
       " bubbles: true}); [p instanceof ProgressEvent, p instanceof Event, p.type,"
       " p.lengthComputable, p.loaded, p.total, p.bubbles, p.cancelable].join()",
       "true,true,progress,true,1,2,true,false"},
      {"var q = new ProgressEvent('x', {loaded: -1}); [q.lengthComputable, q.loaded, q.total,"
       " document.createEvent('ProgressEvent') instanceof ProgressEvent].join()",
       "false,18446744073709552000,0,true"},
      {"try { new ProgressEvent() } catch (e) { e.constructor === TypeError }", "true"},
      {"try { ProgressEvent('x') } catch (e) { e.constructor === TypeError }", "true"},
      {"new MessageChannel().port1 instanceof MessagePort", "true"},
      // Interfaces without a constructor refuse both forms of call.
      {"try { new Node() } catch (e) { e.constructor === TypeError }", "true"},
      {"try { Node() } catch (e) { e.constructor === TypeError }", "true"},
      {"try { new Element() } catch (e) { e.constructor === TypeError }", "true"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame, c.script), c.result);
  }
}

// A page makes its own DOM exceptions: the message defaults to the empty text, the name to
// "Error", and the legacy code follows the name (0 for names outside the table).
TEST_F(WindowInterfaceObjectsTest, PagesConstructDomExceptions) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  const struct {
    const char* script;
    const char* result;
  } cases[] = {
      {"var e = new DOMException('m', 'NotFoundError'); [e.name, e.message, e.code,"
       " e instanceof DOMException, e instanceof Error, String(e)].join()",
       "NotFoundError,m,8,true,true,NotFoundError: m"},
      {"var d = new DOMException(); [d.name, JSON.stringify(d.message), d.code].join()",
       "Error,\"\",0"},
      {"[new DOMException('x', undefined).name, new DOMException(undefined, 'AbortError').message,"
       " new DOMException('', 'AbortError').code].join()",
       "Error,,20"},
      // Names outside the table, and the table's names without a legacy code, give 0.
      {"[new DOMException('', 'MyError').code, new DOMException('', 'EncodingError').code,"
       " new DOMException('', 'notfounderror').code, new DOMException('', 'DataCloneError').code]"
       ".join()",
       "0,0,0,25"},
      // The arguments are converted as strings.
      {"var n = new DOMException(5, {toString() { return 'SyntaxError' }}); [n.message, n.name,"
       " n.code].join()",
       "5,SyntaxError,12"},
      {"try { new DOMException('', {toString() { throw new RangeError('r') }}) } catch (e) {"
       " e.constructor === RangeError }",
       "true"},
      // A thrown exception of the page is caught as itself and carries a stack.
      {"try { throw new DOMException('gone', 'NotFoundError') } catch (e) {"
       " [e.name, typeof e.stack].join() }",
       "NotFoundError,string"},
      {"try { DOMException('m') } catch (e) { e.constructor === TypeError }", "true"},
      {"DOMException.length", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame, c.script), c.result);
  }
}

// Each frame's script state leads back to that frame's window, not to the first window made.
TEST_F(WindowInterfaceObjectsTest, AScriptStateLeadsToItsOwnWindow) {
  InProcessFrame* first = NewFrame("https", "a.example");
  InProcessFrame* second = NewFrame("https", "b.example");
  v8::HandleScope scope(isolate());
  for (InProcessFrame* frame : {first, second}) {
    ScriptContextState* state = ScriptContextState::FromContext(MainContextOf(frame));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(WindowObjectOfScriptState(state), frame->window());
  }
  EXPECT_EQ(WindowObjectOfScriptState(nullptr), nullptr);
}

}  // namespace
}  // namespace engine
