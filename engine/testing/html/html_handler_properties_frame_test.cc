// The event handler properties as a page's scripts see them: what the getter answers, what the
// setter takes, where a handler runs among the target's listeners, and the body's forwarding of
// the window's handlers.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// Runs each row of a table as a page of its own: the fixture shows the row's markup, evaluates its
// script in that page and compares the text of the script's last value with the expected text. The
// scripts set, read and fire handler properties on an element, the body, the document and the
// window, noting in a global log what ran and in which order. A row depends on nothing an earlier
// row left behind, because loading replaces the page and its log.
class HtmlHandlerPropertiesTest : public RenderedFrameTest {
 protected:
  // Shows `markup` in the test's frame, replacing the page shown before.
  void Load(const std::string& markup) {
    // The log's script stands after the markup, so it runs once the elements exist and before the
    // row's own script; a handler in the markup may name log because it looks the name up only
    // when it fires.
    ShowPage("<!doctype html>" + markup + "<script>var log = [];</script>");
  }
};

struct HandlerCase {
  const char* name;
  const char* markup;
  // Ends in an expression whose value is the answer, usually a join. Since join writes null and
  // undefined as empty text, a value that may be null goes through String() first: without it the
  // row expecting 'true,null,true' would read 'true,,true'.
  const char* script;
  const char* expected;
};

// The id lets the scripts name the element as plain a, through the window's named access to
// elements.
constexpr const char* kDiv = "<body><div id=a></div>";

// Place among listeners is what several rows measure. In the row that sets the handler again, the
// first function takes the first place, the listener logging 2 comes second, and the new function
// moves into the first place, so the log reads 3,2; removing and adding anew would give 2,3.
const HandlerCase kCases[] = {
    {"a set function runs with this and window.event", kDiv,
     "a.onclick = function (e) { log.push(this === a, window.event === e, e.type); };"
     "a.click(); log.join()",
     "true,true,click"},
    {"false cancels", kDiv,
     "a.onclick = () => false; const e = new Event('click', {cancelable: true});"
     "[a.dispatchEvent(e), e.defaultPrevented].join()",
     "false,true"},
    {"the getter answers the function set", kDiv,
     "const f = () => 1; a.onclick = f; [a.onclick === f, String(a.onmouseover), 'onclick' in "
     "a].join()",
     "true,null,true"},
    {"anything but a function sets null", kDiv,
     "const seen = []; for (const v of [5, 'log.push(1)', {}, true, undefined]) {"
     "  a.onclick = () => 1; a.onclick = v; seen.push(a.onclick === null); }"
     "a.click(); seen.join() + ';' + log.length",
     "true,true,true,true,true;0"},
    {"a callable proxy is a function", kDiv,
     "a.onclick = new Proxy(() => log.push('proxy'), {}); a.click(); log.join()", "proxy"},
    {"null removes the handler", kDiv,
     "a.onclick = () => log.push(1); a.onclick = null; a.click(); log.length", "0"},
    {"the getter compiles the content attribute", "<body><div id=a onclick='return 7'></div>",
     "typeof a.onclick + ',' + a.onclick()", "function,7"},
    {"a text that does not compile reads null", "<body><div id=a onclick='return ('></div>",
     "String(a.onclick)", "null"},
    {"setting again keeps the handler's place", kDiv,
     "a.onclick = () => log.push(1); a.addEventListener('click', () => log.push(2));"
     "a.onclick = () => log.push(3); a.click(); log.join()",
     "3,2"},
    {"the content attribute replaces the script's handler in place", kDiv,
     "a.onclick = () => log.push('script'); a.addEventListener('click', () => log.push('later'));"
     "a.setAttribute('onclick', \"log.push('attribute')\"); a.click(); log.join()",
     "attribute,later"},
    {"the script replaces the content attribute's handler",
     "<body><div id=a onclick='log.push(1)'>",
     "a.onclick = () => log.push(2); a.click(); [log.join(), a.getAttribute('onclick')].join(';')",
     "2;log.push(1)"},
    {"an element's error handler gets the event", kDiv,
     "a.onerror = (e) => log.push(typeof e); a.dispatchEvent(new ErrorEvent('error'));"
     "log.join()",
     "object"},
    {"the body forwards the window's handlers", kDiv,
     "const f = () => 1; document.body.onload = f; window.onpopstate = f;"
     "[window.onload === f, document.body.onload === f, document.body.onpopstate === f,"
     " String(document.body.onclick), String(window.onclick)].join()",
     "true,true,true,null,null"},
    {"the body's error handler is the window's five-argument one", kDiv,
     "document.body.onerror = (message, source) => { log.push(typeof message, source); };"
     "window.dispatchEvent(new ErrorEvent('error', {message: 'm', filename: 'f.js'}));"
     "log.join()",
     "string,f.js"},
    {"the body's window-only attributes are the window's",
     "<body onpopstate='return 1' onload='return 2'>",
     "[typeof window.onpopstate, window.onload(), String(document.body.onpopstate())].join()",
     "function,2,1"},
    {"other elements have none of the window's own handlers", kDiv,
     "const had = ['onpopstate' in a, 'onhashchange' in HTMLElement.prototype];"
     "a.onpopstate = () => 1; [...had, typeof a.onpopstate, String(window.onpopstate)].join()",
     "false,false,function,null"},
    {"the body and frameset interfaces carry the window's own handlers", kDiv,
     "const f = () => 1; document.body.onhashchange = f;"
     "[HTMLBodyElement.prototype.hasOwnProperty('onunload'),"
     " HTMLFrameSetElement.prototype.hasOwnProperty('onunload'), window.onhashchange === f,"
     " document.body.hasOwnProperty('onhashchange')].join()",
     "true,true,true,false"},
    {"the document's handler runs as the event bubbles", kDiv,
     "document.onclick = function (e) { log.push(this === document, e.target === a); };"
     "a.click(); [log.join(), document.onclick !== null, String(document.onpopstate)].join(';')",
     "true,true;true;undefined"},
};

TEST_F(HtmlHandlerPropertiesTest, HandlerPropertiesGetSetAndRun) {
  for (const HandlerCase& test : kCases) {
    SCOPED_TRACE(test.name);
    // A new page per row is needed even where two rows share kDiv: listeners added with
    // addEventListener and entries in log would otherwise carry over into the next row.
    Load(test.markup);
    EXPECT_EQ(Run(test.script), test.expected);
  }
}

}  // namespace
}  // namespace engine
