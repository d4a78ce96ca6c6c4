// The console's command-line functions over a real page: installed on an object of the page's
// main context (as the debugger host installs them on its command-line scope) and called from the
// page's script. Listings come type by type, monitoring registers for the normalised type list,
// the queries search the current document or a given root, and the functions are plain native
// functions that print their description.

#include "engine/inspector/console_command_line_functions.h"

#include <gtest/gtest.h>
#include <v8.h>

#include <string>

#include "engine/frame/in_process_frame.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class ConsoleCommandLineFunctionsTest : public RenderedFrameTest {
 protected:
  // Installs the functions (with no host behind them) on a new object, kept as the global `name`.
  void Install(const char* name) {
    v8::Isolate* isolate = frame_->isolate();
    v8::HandleScope handles(isolate);
    v8::Local<v8::Context> context = MainContextOf(frame_);
    v8::Context::Scope scope(context);
    v8::Local<v8::Object> object = v8::Object::New(isolate);
    v8::Local<v8::Value> host = v8::External::New(isolate, nullptr);
    InstallEventListenerConsoleFunctions(context, object, host);
    InstallDocumentQueryConsoleFunctions(context, object, host);
    v8::Local<v8::String> key =
        v8::String::NewFromUtf8(isolate, name, v8::NewStringType::kInternalized).ToLocalChecked();
    ASSERT_TRUE(context->Global()->Set(context, key, object).FromMaybe(false));
  }

  void ShowAndInstall(const std::string& html) {
    ShowPage(html);
    Install("cl");
  }
};

// Each event type of the target gets one array, in the target's type order, with the listeners
// of that type in registration order and their flags.
TEST_F(ConsoleCommandLineFunctionsTest, ListingHasOneArrayPerEventType) {
  ShowAndInstall("<!doctype html><body><p id=a>one</p></body>");
  Run("function f() {} function g() {} var h = {handleEvent() {}};"
      "a.addEventListener('click', f);"
      "a.addEventListener('keydown', g, true);"
      "a.addEventListener('click', h, {passive: true, once: true});"
      "var listed = cl.listEventListeners(a); 0");
  EXPECT_EQ(Run("Object.keys(listed).join()"), "click,keydown");
  EXPECT_EQ(Run("listed.click.length + ' ' + listed.keydown.length"), "2 1");
  EXPECT_EQ(Run("var c = listed.click; [c[0].listener === f, c[0].useCapture, c[0].passive,"
                " c[0].once, c[0].type, c[1].listener === h, c[1].passive, c[1].once].join()"),
            "true,false,false,false,click,true,true,true");
  EXPECT_EQ(Run("Object.keys(listed.keydown[0]).join() + ' ' + listed.keydown[0].useCapture"),
            "listener,useCapture,passive,once,type true");
  // Without an argument: undefined; a value without listeners: an empty object.
  EXPECT_EQ(Run("typeof cl.listEventListeners()"), "undefined");
  EXPECT_EQ(Run("JSON.stringify(cl.listEventListeners(42))"), "{}");
  EXPECT_EQ(Run("window.addEventListener('resize', f);"
                "Object.keys(cl.listEventListeners(window)).join()"),
            "resize");
}

// The types monitoring registers for: a string names one type or a group, an array its string
// elements, the target alone the whole default list (46 distinct types once the groups are
// expanded); any other second argument nothing.
TEST_F(ConsoleCommandLineFunctionsTest, MonitoredTypesAreNormalised) {
  ShowAndInstall("<!doctype html><body></body>");
  const struct {
    const char* call;
    const char* types;
  } cases[] = {
      {"cl.watchEvents(t, 'click')", "click"},
      {"cl.watchEvents(t, 'key')", "keydown,keyup,keypress,input"},
      {"cl.watchEvents(t, ['click', 3, 'touch', null, {}])",
       "click,touchstart,touchmove,touchend,touchcancel"},
      {"cl.watchEvents(t, 42)", ""},
      {"cl.watchEvents(t, {length: 1, 0: 'click'})", ""},
      {"cl.watchEvents(t, 'click', 'extra')", "click"},
      {"cl.watchEvents()", ""},
      {"cl.watchEvents(t, 'key'); cl.unwatchEvents(t, ['keyup', 'input'])", "keydown,keypress"},
      {"cl.unwatchEvents(t, 'click')", ""},
      {"cl.watchEvents(t, 'control'); cl.watchEvents(t, 'control')",
       "resize,scroll,zoom,focus,blur,select,change,submit,reset,search"},
  };
  for (const auto& c : cases) {
    const std::string script = std::string("var t = document.createElement('div'); ") + c.call +
                               "; Object.keys(cl.listEventListeners(t)).join()";
    EXPECT_EQ(Run(script), c.types) << c.call;
  }
  EXPECT_EQ(Run("var t = document.createElement('div'); cl.watchEvents(t);"
                "var all = cl.listEventListeners(t); var keys = Object.keys(all);"
                "[keys.length, keys.indexOf('mouse'), keys.indexOf('click') >= 0,"
                " keys.indexOf('hashchange') >= 0, all.scroll.length].join()"),
            "46,-1,true,true,1");
  // Each listener is the one monitoring function, registered bubbling.
  EXPECT_EQ(Run("var t = document.createElement('div'); cl.watchEvents(t, 'click');"
                "var one = cl.listEventListeners(t).click[0];"
                "typeof one.listener + ' ' + one.listener.length + ' ' + one.useCapture"),
            "function 1 false");
}

// A later installation in the same context stops what an earlier one started: both use the
// context's one monitoring function.
TEST_F(ConsoleCommandLineFunctionsTest, StoppingFindsWhatAnEarlierInstallationStarted) {
  ShowAndInstall("<!doctype html><body></body>");
  Install("later");
  EXPECT_EQ(Run("var t = document.createElement('div'); cl.watchEvents(t, 'key');"
                "later.unwatchEvents(t, 'key'); Object.keys(cl.listEventListeners(t)).length"),
            "0");
}

// The queries search below the root (the document when none is given); a root that holds no
// children gives undefined, as do a missing, non-text or empty selector.
TEST_F(ConsoleCommandLineFunctionsTest, SelectorQueries) {
  ShowAndInstall(
      "<!doctype html><body><p id=a class=x>one</p><div id=d><p id=b class=x>two</p></div>"
      "</body>");
  const struct {
    const char* call;
    const char* result;
  } cases[] = {
      {"cl.queryFirst('p.x').id", "a"},
      {"cl.queryFirst('p', d).id", "b"},
      {"String(cl.queryFirst('span'))", "null"},
      {"typeof cl.queryFirst('p', a.firstChild)", "undefined"},
      {"cl.queryFirst('p', 'not a node').id", "a"},
      {"typeof cl.queryFirst()", "undefined"},
      {"typeof cl.queryFirst(7)", "undefined"},
      {"typeof cl.queryFirst('')", "undefined"},
      {"cl.queryFirst('p') === a", "true"},
      {"cl.queryAll('p').map(e => e.id).join()", "a,b"},
      {"Array.isArray(cl.queryAll('span')) && cl.queryAll('span').length", "0"},
      {"cl.queryAll('.x', d).map(e => e.id).join()", "b"},
      {"typeof cl.queryAll('p', a.firstChild)", "undefined"},
      {"try { cl.queryFirst('p[') } catch (e) { e.name }", "SyntaxError"},
      {"try { cl.queryAll('<<') } catch (e) { e.name }", "SyntaxError"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.call), c.result) << c.call;
}

// A path query gives a number, a text or a boolean as such, and nodes as an array.
TEST_F(ConsoleCommandLineFunctionsTest, PathQueries) {
  ShowAndInstall("<!doctype html><body><p id=a>one</p><div id=d><p id=b>two</p></div></body>");
  const struct {
    const char* call;
    const char* result;
  } cases[] = {
      {"cl.queryPath('count(//p)')", "2"},
      {"typeof cl.queryPath('count(//p)')", "number"},
      {"cl.queryPath('string(//p)')", "one"},
      {"typeof cl.queryPath('//p = \"two\"') + ' ' + cl.queryPath('//p = \"two\"')",
       "boolean true"},
      {"cl.queryPath('//p = \"three\"')", "false"},
      {"cl.queryPath('//p').map(e => e.id).join()", "a,b"},
      {"cl.queryPath('.//p', d).map(e => e.id).join()", "b"},
      {"cl.queryPath('//p/text()').length", "2"},
      {"typeof cl.queryPath('//p', a.firstChild)", "undefined"},
      {"typeof cl.queryPath(1)", "undefined"},
      {"try { cl.queryPath('//p[') } catch (e) { e.name }", "SyntaxError"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.call), c.result) << c.call;
}

// The functions are named, take no declared parameters, cannot be constructed and print their
// description instead of a source text.
TEST_F(ConsoleCommandLineFunctionsTest, FunctionsAreNotConstructibleAndPrintTheirDescription) {
  ShowAndInstall("<!doctype html><body></body>");
  for (const char* name :
       {kListEventListenersFunctionName, kWatchEventsFunctionName, kUnwatchEventsFunctionName,
        kQueryFirstFunctionName, kQueryAllFunctionName, kQueryPathFunctionName}) {
    const std::string f = std::string("cl.") + name;
    EXPECT_EQ(Run(f + ".name + ' ' + " + f + ".length"), std::string(name) + " 0");
    EXPECT_EQ(Run("try { new " + f + "(); 'made' } catch (e) { e.constructor.name }"), "TypeError")
        << name;
    const std::string printed = Run("String(" + f + ")");
    EXPECT_EQ(printed.rfind(std::string(name) + "(", 0), 0u) << printed;
    EXPECT_EQ(printed.find("native code"), std::string::npos) << printed;
    EXPECT_EQ(Run(f + ".toString() === String(" + f + ")"), "true");
  }
}

}  // namespace
}  // namespace engine
