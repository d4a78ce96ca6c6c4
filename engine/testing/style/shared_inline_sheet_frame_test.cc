// Style elements of a shown page with the same text share one parsed sheet, and the page's
// scripts never see the sharing: an edit through one element's sheet (a declaration, a rule
// inserted or deleted) changes that sheet alone, in the document and across shadow trees.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/css/style_engine_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

constexpr char kRule[] = "p { color: rgb(1, 2, 3) }";

class SharedInlineSheetFrameTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ShowPage(std::string("<!doctype html><head><style>") + kRule + "</style><style>" + kRule +
             "</style></head><body><p id=t>x</p><div id=host></div></body>");
  }

  // The page's two style elements' parsed sheets, in document order.
  std::vector<ParsedStyleSheet*> DocumentSheets() {
    StyleEngineState* state = frame_->document()->style_engine();
    state->UpdateActiveStyle();
    return state->FindScopeStyleRecord(frame_->document())->sheets();
  }

  // Runs `script` with the page's first two sheets as `a` and `b`; its value, or the error it
  // threw, as text.
  void Expect(const std::string& script, const char* expected) {
    SCOPED_TRACE(script);
    EXPECT_EQ(Run("(() => { try { const a = document.styleSheets[0];"
                  " const b = document.styleSheets[1]; " +
                  script + " } catch (e) { return String(e); } })()"),
              expected);
  }
};

TEST_F(SharedInlineSheetFrameTest, AnEditThroughOneSharerLeavesTheOtherAsItWas) {
  std::vector<ParsedStyleSheet*> sheets = DocumentSheets();
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0], sheets[1]);
  Expect("return getComputedStyle(t).color", "rgb(1, 2, 3)");

  // A declaration edited through the first sheet: the second keeps its text and, coming later,
  // still gives the colour.
  Expect(
      "a.cssRules[0].style.setProperty('color', 'rgb(9, 9, 9)');"
      "return [a.cssRules[0].cssText, b.cssRules[0].cssText, getComputedStyle(t).color].join('|')",
      "p { color: rgb(9, 9, 9); }|p { color: rgb(1, 2, 3); }|rgb(1, 2, 3)");
  sheets = DocumentSheets();
  EXPECT_NE(sheets[0], sheets[1]);

  // Rules inserted and deleted through the second: the first is untouched.
  Expect(
      "b.insertRule('p { color: rgb(4, 5, 6) }', 1); b.deleteRule(0);"
      "return [a.cssRules.length, b.cssRules.length, a.cssRules[0].cssText, b.cssRules[0].cssText,"
      " getComputedStyle(t).color].join('|')",
      "1|1|p { color: rgb(9, 9, 9); }|p { color: rgb(4, 5, 6); }|rgb(4, 5, 6)");

  // A new element with the text gets the rules as written, never an edited copy.
  Expect(
      "const c = document.createElement('style'); c.textContent = 'p { color: rgb(1, 2, 3) }';"
      "document.body.appendChild(c);"
      "return [document.styleSheets.length, document.styleSheets[2].cssRules.length,"
      " document.styleSheets[2].cssRules[0].cssText, getComputedStyle(t).color].join('|')",
      "3|1|p { color: rgb(1, 2, 3); }|rgb(1, 2, 3)");
}

TEST_F(SharedInlineSheetFrameTest, AShadowTreesSharerChangesOnlyItsOwnTree) {
  Expect(
      "const root = host.attachShadow({mode: 'open'});"
      "root.innerHTML = '<style>p { color: rgb(1, 2, 3) }</style><p id=inner>y</p>';"
      "const inner = root.getElementById('inner');"
      "root.styleSheets[0].cssRules[0].style.setProperty('color', 'rgb(7, 7, 7)');"
      "return [getComputedStyle(inner).color, getComputedStyle(t).color,"
      " document.styleSheets[0].cssRules[0].cssText, document.styleSheets[1].cssRules[0].cssText]"
      ".join('|')",
      "rgb(7, 7, 7)|rgb(1, 2, 3)|p { color: rgb(1, 2, 3); }|p { color: rgb(1, 2, 3); }");
  std::vector<ParsedStyleSheet*> sheets = DocumentSheets();
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0], sheets[1]);
}

// The first edit through a sharer gives it rules of its own; later edits change those rules in
// place, keeping their declaration sets, and each must still reach the computed style (a style
// kept under the sets from before the edit is stale).
TEST_F(SharedInlineSheetFrameTest, EachLaterEditInPlaceRestylesTheElement) {
  Expect("getComputedStyle(t).color; b.cssRules[0].style.color = 'rgb(9, 9, 9)';"
         "const first = getComputedStyle(t).color;"
         "b.cssRules[0].style.color = 'rgb(8, 8, 8)';"
         "const second = getComputedStyle(t).color;"
         "b.cssRules[0].style.setProperty('background-color', 'rgb(7, 7, 7)');"
         "return [first, second, getComputedStyle(t).backgroundColor, a.cssRules[0].cssText]"
         ".join('|')",
         "rgb(9, 9, 9)|rgb(8, 8, 8)|rgb(7, 7, 7)|p { color: rgb(1, 2, 3); }");
  Expect("b.insertRule('p { color: rgb(6, 6, 6) }', 1);"
         "b.cssRules[1].style.color = 'rgb(5, 5, 5)'; getComputedStyle(t).color;"
         "b.cssRules[1].style.color = 'rgb(4, 4, 4)';"
         "return getComputedStyle(t).color",
         "rgb(4, 4, 4)");
}

}  // namespace
}  // namespace engine
