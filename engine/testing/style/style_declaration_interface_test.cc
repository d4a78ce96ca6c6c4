// Every style declaration a page's script reaches (an element's inline style, a style rule's and
// a keyframe's block, a computed style) is one CSSStyleDeclaration interface over its own owner.

#include <gtest/gtest.h>

#include <string>

#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class StyleDeclarationInterfaceTest : public RenderedFrameTest {};

TEST_F(StyleDeclarationInterfaceTest, InlineRuleAndKeyframeBlocksShareOneInterface) {
  ShowPage(
      "<!doctype html><head><style>p { margin: 4px } @keyframes k { from { color: red } }"
      "</style></head><body><p id=t style='margin: 1px 2px'>x</p></body>");
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"const rules = document.styleSheets[0].cssRules; const rule = rules[0].style;"
       "const frame = rules[1].cssRules[0]; const inline = t.style;"
       "[Object.getPrototypeOf(rule) === Object.getPrototypeOf(inline),"
       " Object.getPrototypeOf(frame.style) === Object.getPrototypeOf(inline),"
       " inline.parentRule, rule.parentRule === rules[0], frame.style.parentRule === frame]"
       ".join('|')",
       "true|true||true|true"},
      {"[t.style.getPropertyShorthand('margin-left'), rule.getPropertyShorthand('margin-top'),"
       " frame.style.getPropertyShorthand('color'), rule.isPropertyImplicit('margin-top')]"
       ".join('|')",
       "margin|margin||false"},
      // Each edit reaches its own owner only.
      {"rule.marginTop = '9px'; frame.style.setProperty('color', 'blue');"
       "[rules[0].cssText, frame.cssText, t.getAttribute('style'), getComputedStyle(t).marginTop]"
       ".join('|')",
       "p { margin: 9px 4px 4px; }|0% { color: blue; }|margin: 1px 2px|1px"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script), c.result);
  }
}

// The computed declaration is a CSSStyleDeclaration too: one interface object whose prototype
// serves it and the property sets' declarations, each member reading its own holder's kind.
TEST_F(StyleDeclarationInterfaceTest, ComputedAndInlineDeclarationsShareTheInterfaceObject) {
  ShowPage("<!doctype html><body><p id=t style='margin-top: 3px; color: green'>x</p></body>");
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"const inline = t.style; const computed = getComputedStyle(t);"
       "[inline instanceof CSSStyleDeclaration, computed instanceof CSSStyleDeclaration,"
       " Object.getPrototypeOf(inline) === CSSStyleDeclaration.prototype,"
       " Object.getPrototypeOf(computed) === CSSStyleDeclaration.prototype].join('|')",
       "true|true|true|true"},
      // Members of the one prototype read either kind.
      {"const get = CSSStyleDeclaration.prototype.getPropertyValue;"
       "[get.call(inline, 'margin-top'), get.call(computed, 'margin-top'), inline.length,"
       " computed.length > 100, inline[0], inline[1], computed.parentRule,"
       " computed.getPropertyShorthand('margin-top') === '',"
       " computed.isPropertyImplicit('margin-top'), [...inline].join(',')].join('|')",
       "3px|3px|2|true|margin-top|color||true|false|margin-top,color"},
      // Writes change the inline declaration and are refused by the computed one.
      {"inline.marginTop = '5px';"
       "let refused = ''; try { computed.setProperty('color', 'red') } catch (e) { refused = "
       "e.name }"
       "try { computed.color = 'red' } catch (e) { refused += ',' + e.name }"
       "[computed.marginTop, computed.color, refused, t.getAttribute('style')].join('|')",
       "5px|rgb(0, 128, 0)|NoModificationAllowedError,NoModificationAllowedError|"
       "margin-top: 5px; color: green;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script), c.result);
  }
}

}  // namespace
}  // namespace engine
