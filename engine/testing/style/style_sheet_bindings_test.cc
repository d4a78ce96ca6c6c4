// Style sheets as a page's scripts see them: document.styleSheets, the sheet and rule objects,
// their rule lists and media lists, and the errors their edits raise.

#include <gtest/gtest.h>

#include "engine/css/style_dom_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

// Runs scripts in a frame whose document is built by script alone, and compares the text each one
// returns. The scripts of one test share their globals: a later Run uses the constants and the
// edits of the earlier ones, so their order matters and a const name can be declared only once per
// test. Results are mostly arrays joined into text, where null and undefined become empty, so two
// separators in a row in an expected string stand for such a value.
class StyleSheetBindingsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
    InstallStyleDomHooks();
    frame_ = NewFrame("https", "a.example");
    // Defines the helpers the tests call. code() gives the name and legacy code of what a call
    // throws, or 'none'. The check is fatal, so a test body does not run without the helpers.
    ASSERT_EQ(RunInFrame(frame_,
                         "const xhtml = 'http://www.w3.org/1999/xhtml';"
                         "document.appendChild(document.createElementNS(xhtml, 'html'));"
                         "function addStyle(id, text) {"
                         "  const s = document.createElementNS(xhtml, 'style');"
                         "  s.setAttribute('id', id);"
                         "  s.textContent = text; document.documentElement.appendChild(s);"
                         "  return s; }"
                         "function code(f) { try { f(); return 'none'; }"
                         "  catch (e) { return e.name + ' ' + e.code; } }"
                         "'ready'"),
              "ready");
  }
  // The base fixture is torn down while both hooks are still installed.
  void TearDown() override {
    FrameTest::TearDown();
    UninstallStyleDomHooks();
    UninstallFrameHtmlHooks();
  }

  void Run(const char* script, const char* expected) {
    SCOPED_TRACE(script);
    EXPECT_EQ(RunInFrame(frame_, script), expected);
  }

  InProcessFrame* frame_ = nullptr;
};

TEST_F(StyleSheetBindingsTest, SheetsAndTheirRules) {
  Run("addStyle('a', 'p { color: red } @media screen { b { } }');"
      "addStyle('b', '@keyframes k { from { opacity: 0 } }');"
      "const list = document.styleSheets;"
      "[list.length, list === document.styleSheets, list[0].constructor.name, list.item(2)].join()",
      "2,true,CSSStyleSheet,");
  // The empty places are href, null for an inline sheet, and rules[5], past the end of the two
  // rules.
  Run("const sheet = list[0]; const rules = sheet.cssRules;"
      "[rules.length, rules[0].constructor.name, rules[1].constructor.name, rules[0].type,"
      " rules[0] === rules.item(0), rules[0].parentStyleSheet === sheet, sheet.href,"
      " sheet.ownerNode.getAttribute('id'), rules[5]].join()",
      "2,CSSStyleRule,CSSMediaRule,1,true,true,,a,");
  // The second selector does not parse, so it is dropped without an error and 'em, i' stays. The
  // keyframe written as from reads back as 0%.
  Run("rules[0].selectorText = 'em, i'; rules[0].selectorText = 'bad {';"
      "rules[0].cssText + '|' + rules[1].cssText + '|' + list[1].cssRules[0].cssText",
      "em, i { color: red; }|@media screen {\n  b { }\n}|@keyframes k { \n  0% { opacity: 0; }\n}");
  Run("[Object.getPrototypeOf(Object.getPrototypeOf(rules[1])).constructor.name,"
      " rules[1].MEDIA_RULE === rules[1].type].join()",
      "CSSGroupingRule,true");
}

TEST_F(StyleSheetBindingsTest, InsertAndDeleteRaiseTheirErrors) {
  // The sheet holds one rule, so index 5 is out of range, and an import or a namespace rule may
  // not come after or join an ordinary rule. A missing argument raises a TypeError, which has no
  // code. The failed calls leave the sheet with its one rule, which the next script counts on.
  Run("const sheet = addStyle('a', 'p {}').sheet;"
      "[code(() => sheet.insertRule('q {}', 5)), code(() => sheet.insertRule('q {} r {}')),"
      " code(() => sheet.insertRule('@import \"x.css\";', 1)),"
      " code(() => sheet.insertRule('@namespace x url(y);', 1)), code(() => sheet.deleteRule(3)),"
      " code(() => sheet.insertRule())].join()",
      "IndexSizeError 1,SyntaxError 12,HierarchyRequestError 3,InvalidStateError 11,"
      "IndexSizeError 1,TypeError undefined");
  // From p alone, q goes in at the default index 0 and r at 2, giving q, p, r; p keeps its rule
  // object though its index moved. addRule appends s and returns -1, not an index.
  Run("const first = sheet.cssRules[0];"
      "[sheet.insertRule('q {}'), sheet.insertRule('r {}', 2), sheet.cssRules.length,"
      " sheet.cssRules[1] === first, sheet.addRule('s', 'color: red'), "
      "sheet.cssRules.length].join()",
      "0,2,3,true,-1,4");
  // From q, p, r, s the first call removes p, which loses its parent sheet, and removeRule without
  // an index removes q, leaving r and s.
  Run("sheet.deleteRule(1); sheet.removeRule();"
      "[first.parentStyleSheet, sheet.cssRules.length, sheet.cssRules[0].selectorText].join()",
      ",2,r");
  // The legacy forms are counted: insertRule without an index, addRule.
  EXPECT_GT(frame_->document()->FeatureUseCount(198), 0);
  EXPECT_EQ(frame_->document()->FeatureUseCount(220), 1);
  // The import is refused although index 0 has nothing before it: a group cannot hold one at any
  // place.
  Run("sheet.insertRule('@media print { a {} }', 0); const group = sheet.cssRules[0];"
      "[group.insertRule('b {}', 1), code(() => group.insertRule('@import \"y.css\";')),"
      " code(() => group.insertRule('c {}', 9)), group.cssRules.length].join()",
      "1,HierarchyRequestError 3,IndexSizeError 1,2");
}

TEST_F(StyleSheetBindingsTest, MediaListsAndKeyframes) {
  // The second 'print' is a duplicate and 'tv, speech' is two media, not one; both are ignored
  // without an error, so deleting 'tv' finds nothing.
  Run("const sheet = addStyle('a', '@media screen { a {} } @keyframes k { 50% {} 50% {} }').sheet;"
      "const media = sheet.cssRules[0].media; media.appendMedium('print');"
      "media.appendMedium('print'); media.appendMedium('tv, speech');"
      "[media.length, media[1], media.mediaText, code(() => media.deleteMedium('tv')),"
      " sheet.cssRules[0].conditionText].join('|')",
      "2|print|screen, print|NotFoundError 8|screen, print");
  // Of two frames with the same key, findRule gives the last. A key that does not parse raises an
  // error and leaves 50% in place.
  Run("const keyframes = sheet.cssRules[1];"
      "const later = keyframes.findRule('50%'); [later === keyframes[1], keyframes.length,"
      " code(() => { later.keyText = 'nope'; }), later.keyText].join()",
      "true,2,SyntaxError 12,50%");
  // deleteRule also takes the last match, so later is detached and the first 50% frame remains
  // beside the new one, whose 'to' reads as 100%.
  Run("keyframes.deleteRule('50%'); keyframes.appendRule('to { opacity: 1 }');"
      "[later.parentRule, keyframes.length, keyframes.cssRules[1].keyText].join()",
      ",2,100%");
}

TEST_F(StyleSheetBindingsTest, TheMediaAttributeGivesTheSheetsMediaList) {
  Run("const plain = addStyle('a', 'p {}');"
      "const s = document.createElementNS(xhtml, 'style'); s.setAttribute('media', 'print, tv');"
      "s.textContent = 'p {}'; document.documentElement.appendChild(s);"
      "const [first, second] = [document.styleSheets[0], document.styleSheets[1]];"
      "second.media.deleteMedium('tv');"
      "[first.media, second.media.mediaText, second.media.length].join('|')",
      "|print|1");
}

TEST_F(StyleSheetBindingsTest, RuleDeclarations) {
  // The height does not parse and is ignored, so two declarations remain.
  Run("const rule = addStyle('a', 'p { color: red }').sheet.cssRules[0];"
      "const style = rule.style; style.setProperty('width', '2px', 'important');"
      "style.setProperty('height', 'oops');"
      "[style === rule.style, style.parentRule === rule, style.length, style.cssText,"
      " style.getPropertyPriority('width'), rule.cssText].join('|')",
      "true|true|2|color: red; width: 2px !important;|important|"
      "p { color: red; width: 2px !important; }");
}

TEST_F(StyleSheetBindingsTest, PageAndFontFaceRulesHaveDeclarations) {
  // The margin is kept as four sides: with the top changed to 3px they are written back as 3px 1px
  // 1px, for top, left and right, and bottom.
  Run("addStyle('a', '@page { margin: 1px } @font-face { font-family: a }');"
      "const rules = document.styleSheets[0].cssRules;"
      "const page = rules[0].style; const face = rules[1].style;"
      "page.setProperty('margin-top', '3px'); face.setProperty('src', 'local(x)');"
      "[page === rules[0].style, page.parentRule === rules[0], face.parentRule === rules[1],"
      " face.constructor.name, face.getPropertyValue('font-family'), rules[0].cssText,"
      " rules[1].cssText].join('|')",
      "true|true|true|CSSStyleDeclaration|a|@page { margin: 3px 1px 1px; }|"
      "@font-face { font-family: a; src: local(\"x\"); }");
}

TEST_F(StyleSheetBindingsTest, NamedLookupFindsOnlyStyleElements) {
  Run("addStyle('theme', 'p {}'); const div = document.createElementNS(xhtml, 'div');"
      "div.setAttribute('id', 'box');"
      "document.documentElement.appendChild(div);"
      "const sheets = document.styleSheets;"
      "[sheets.theme === sheets[0], sheets.box, sheets.nobody, sheets[''], sheets.length].join()",
      "true,,,,1");
  // Disabling a sheet does not take it off the list.
  Run("sheets[0].disabled = true; [sheets[0].disabled, sheets.length].join()", "true,1");
}

// A shadow tree's list holds the sheets of its own style elements, in tree order, and no others;
// the document's list leaves them out. Each read answers the same list, and an owner that
// leaves the tree for the document's (the host's own children) changes lists.
TEST_F(StyleSheetBindingsTest, AShadowRootListsOnlyItsOwnSheets) {
  Run("addStyle('outer', 'p {}');"
      "const host = document.createElementNS(xhtml, 'div');"
      "document.documentElement.appendChild(host);"
      "const root = host.attachShadow({mode: 'open'});"
      "function addInner(id, text) {"
      "  const s = document.createElementNS(xhtml, 'style');"
      "  s.setAttribute('id', id); s.textContent = text; root.appendChild(s); return s; }"
      "const first = addInner('one', 'b {}'); addInner('two', 'i {}');"
      "const list = root.styleSheets;"
      "[list === root.styleSheets, list.constructor.name, list.length,"
      " list[0].ownerNode.id, list[1].ownerNode.id, list[0].cssRules[0].selectorText,"
      " document.styleSheets.length, document.styleSheets[0].ownerNode.id].join()",
      "true,StyleSheetList,2,one,two,b,1,outer");
  // Named reads look in the tree's own ids.
  Run("[list.two === list[1], list.outer, document.styleSheets.one].join()", "true,,");
  // The host's own children belong to the document's tree, so 'one' moves to the document's list,
  // and the list object read earlier follows the change.
  Run("host.appendChild(first);"
      "[list.length, list[0].ownerNode.id, document.styleSheets.length].join()",
      "1,two,2");
  Run("root.innerHTML = ''; [list.length, list[0], root.styleSheets === list].join()", "0,,true");
}

}  // namespace
}  // namespace engine
