// The body and style elements in a page shown in a frame: the body's legacy attributes colour and
// space the page, its window-event attributes are the window's handlers and onselectionchange
// the document's, its link colours are the document's and its links'; a style element's media
// attribute, changed later, applies its sheet under the new queries, and the element fires load
// once; a style element from the page's markup starts its sheet where its tag stands.

#include <gtest/gtest.h>

#include <string>

#include "engine/css/cssom/style_sheet.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/ref_string.h"
#include "engine/html/elements/body_element.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class BodyAndStyleElementsFrameTest : public RenderedFrameTest {
 protected:
  void Show(const std::string& html) {
    ShowPage(html);
    view_->RunFullLifecycle();
  }
  // Brings style and layout up to date, then runs `script`.
  std::string Eval(const std::string& script) {
    view_->RunFullLifecycle();
    return Run(script);
  }
};

TEST_F(BodyAndStyleElementsFrameTest, TheBodysLegacyAttributesColourAndSpaceThePage) {
  Show(
      "<!doctype html><script>var log = [];</script>"
      "<body bgcolor=yellow text=navy leftmargin=20 marginheight=6 "
      "onload=\"log.push('body-onload:' + (this === window))\"><p id=p>x</p>");
  EXPECT_EQ(Eval("getComputedStyle(document.body).backgroundColor"), "rgb(255, 255, 0)");
  EXPECT_EQ(Eval("getComputedStyle(p).color"), "rgb(0, 0, 128)");
  EXPECT_EQ(Eval("[document.body.getBoundingClientRect().left, getComputedStyle(document.body)"
                 ".marginRight, getComputedStyle(document.body).marginTop].join()"),
            "20,20px,6px");
  // The handler ran at the window's load, as the window's own.
  EXPECT_EQ(Run("log.join()"), "body-onload:true");
  EXPECT_EQ(Run("[document.documentElement instanceof HTMLHtmlElement,"
                " typeof window.onload, document.body instanceof HTMLBodyElement,"
                " document.body.bgColor, document.body.text].join()"),
            "true,function,true,yellow,navy");
  // Script sets them through the reflected members too.
  Run("document.body.bgColor = '#00ff00'");
  EXPECT_EQ(Eval("getComputedStyle(document.body).backgroundColor"), "rgb(0, 255, 0)");
}

TEST_F(BodyAndStyleElementsFrameTest, SelectionChangeHandlersOfTheBodyAreTheDocuments) {
  Show("<!doctype html><body onselectionchange='return 1' onpopstate='return 2'>");
  // The body's property reads and sets the document's handler, where the attribute put it.
  EXPECT_EQ(Run("[typeof document.onselectionchange,"
                " document.body.onselectionchange === document.onselectionchange,"
                " window.onpopstate()].join()"),
            "function,true,2");
  EXPECT_EQ(Run("document.body.onselectionchange = () => 4; document.onselectionchange()"), "4");
  EXPECT_EQ(Run("document.onselectionchange = null; document.body.onselectionchange"), "null");
  // Other elements keep their own.
  EXPECT_EQ(Run("var d = document.createElement('div'); d.onselectionchange = () => 5;"
                " [d.onselectionchange(), document.onselectionchange].join()"),
            "5,");
  EXPECT_EQ(frame_->document()->FeatureUseCount(kBodySelectionChangeHandlerFeature), 1);
  Run("document.body.setAttribute('onselectionchange', 'return 3')");
  EXPECT_EQ(Run("document.onselectionchange()"), "3");
  EXPECT_EQ(frame_->document()->FeatureUseCount(kBodySelectionChangeHandlerFeature), 2);
}

TEST_F(BodyAndStyleElementsFrameTest, LinkColoursAreTheDocumentsAndRemovalRestoresThem) {
  Show("<!doctype html><body link=red vlink='#00ff00' alink=blue>");
  Document* document = frame_->document();
  EXPECT_EQ(document->link_color(), 0xFFFF0000u);
  EXPECT_EQ(document->visited_link_color(), 0xFF00FF00u);
  EXPECT_EQ(document->active_link_color(), 0xFF0000FFu);
  // A value that is no colour ("transparent") leaves the colour and restyles nothing.
  Run("document.body.vLink = 'transparent'");
  EXPECT_EQ(document->visited_link_color(), 0xFF00FF00u);
  EXPECT_EQ(document->Body()->StyleChangeType(), 0u);
  Run("document.body.removeAttribute('link'); document.body.removeAttribute('vlink');"
      "document.body.removeAttribute('alink')");
  EXPECT_EQ(document->link_color(), kDefaultLinkColor);
  EXPECT_EQ(document->visited_link_color(), kDefaultVisitedLinkColor);
  EXPECT_EQ(document->active_link_color(), kDefaultActiveLinkColor);
  EXPECT_EQ(document->Body()->StyleChangeType(), kNodeSubtreeStyleChange);
}

TEST_F(BodyAndStyleElementsFrameTest, LinksTakeTheBodysLinkColour) {
  Show("<!doctype html><body link=red><a id=a href=x>one</a> <a id=b href=y>two</a>");
  const std::string colors = "[getComputedStyle(a).color, getComputedStyle(b).color].join(' ')";
  EXPECT_EQ(Eval(colors), "rgb(255, 0, 0) rgb(255, 0, 0)");
  // Restyled with the new colour, not a style kept from before.
  Run("document.body.link = 'blue'");
  EXPECT_EQ(Eval(colors), "rgb(0, 0, 255) rgb(0, 0, 255)");
  Run("document.body.removeAttribute('link')");
  EXPECT_EQ(Eval(colors), "rgb(0, 0, 238) rgb(0, 0, 238)");
}

TEST_F(BodyAndStyleElementsFrameTest, TheBodyTakesTheFocusInsideEditableContent) {
  Show("<!doctype html><body>x");
  Element* body = frame_->document()->Body();
  EXPECT_FALSE(body->SupportsFocus());
  Run("document.documentElement.contentEditable = 'true'");
  view_->RunFullLifecycle();
  EXPECT_TRUE(body->SupportsFocus());
}

TEST_F(BodyAndStyleElementsFrameTest, ALaterMediaChangeAppliesTheSheetUnderTheNewQueries) {
  Show(
      "<!doctype html><style id=s media=print title=first>#p { color: rgb(255, 0, 0) }</style>"
      "<p id=p>x</p>");
  const std::string color = "getComputedStyle(p).color";
  EXPECT_EQ(Eval(color), "rgb(0, 0, 0)");
  StyleEngineState* state = frame_->document()->style_engine();
  ASSERT_FALSE(state->document_scope_dirty());
  Run("s.media = 'screen'");
  // The sheet has the new queries at once; its scope recomputes its sheets at the next update.
  EXPECT_TRUE(state->document_scope_dirty());
  EXPECT_EQ(Run("s.sheet.media.mediaText"), "screen");
  EXPECT_EQ(Eval(color), "rgb(255, 0, 0)");
  Run("s.media = 'print'");
  EXPECT_EQ(Eval(color), "rgb(0, 0, 0)");
  // An empty list applies the sheet to every medium.
  Run("s.media = ''");
  EXPECT_EQ(Eval(color), "rgb(255, 0, 0)");
  // The title follows as well; the sheet object stays the same throughout.
  Run("var sheet = s.sheet; s.setAttribute('title', 'second')");
  EXPECT_EQ(Run("[s.sheet === sheet, s.sheet.title, s instanceof HTMLStyleElement].join()"),
            "true,second,true");
}

TEST_F(BodyAndStyleElementsFrameTest, AStyleOfAnotherLanguageMakesNoSheet) {
  Show(
      "<!doctype html><style id=a type=text/plain>#p { color: rgb(255, 0, 0) }</style>"
      "<style id=b type=TEXT/CSS>#q { color: rgb(0, 0, 255) }</style><p id=p>x</p><p id=q>y</p>");
  EXPECT_EQ(Eval("[a.sheet, b.sheet !== null, getComputedStyle(p).color,"
                 " getComputedStyle(q).color].join()"),
            ",true,rgb(0, 0, 0),rgb(0, 0, 255)");
}

TEST_F(BodyAndStyleElementsFrameTest, AStyleElementFiresLoadOnceBeforeTheWindowsLoad) {
  Show(
      "<!doctype html><script>var log = [];"
      "addEventListener('load', () => log.push('window-load'));</script>"
      "<style id=s onload=\"log.push('style-' + event.type)\">p { color: red }</style>");
  // A later text is processed again, but its success fires nothing more.
  Run("s.textContent = 'p { color: blue }'");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("log.join()"), "style-load,window-load");
  EXPECT_EQ(Run("s.disabled = true; [s.disabled, s.sheet.disabled].join()"), "true,true");
}

// Text set as a whole declaration block is parsed for the page's document: what it uses is
// counted there, for a sheet's rule as for an element's own style.
TEST_F(BodyAndStyleElementsFrameTest, ADeclarationBlockSetByScriptCountsWhatItUses) {
  constexpr uint16_t kMediaAtRuleFeature = 968 + 5;  // an at-rule's count: 968 + its id
  struct Case {
    const char* label;
    const char* declaration;
  } cases[] = {
      {"a sheet's rule", "document.styleSheets[0].cssRules[0].style"},
      {"an element's style", "document.body.style"},
  };
  Show("<!doctype html><style>p { color: red }</style><body><p>text</p></body>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    int32_t before = frame_->document()->FeatureUseCount(kMediaAtRuleFeature);
    std::string declaration = c.declaration;
    EXPECT_EQ(
        Run(declaration + ".cssText = '@media print { } color: blue'; " + declaration + ".color"),
        "blue");
    EXPECT_EQ(frame_->document()->FeatureUseCount(kMediaAtRuleFeature), before + 1);
  }
}

// A style element the page's markup makes gives its sheet the place of its start tag (line and
// column from 0), as the page's tools show its rules; one made any other way starts at 0, 0.
TEST_F(BodyAndStyleElementsFrameTest, AParsedStyleElementsSheetStartsWhereItsTagStands) {
  Show(
      "<!doctype html><style id=a>p { color: red }</style>\n"
      "<body>\n"
      "  <style id=b>p { color: green }</style><style id=c></style>\n"
      "<div id=holder></div>\n"
      "<script>\n"
      "  var made = document.createElement('style');\n"
      "  made.id = 'd'; made.textContent = 'p {}'; document.body.appendChild(made);\n"
      "  holder.innerHTML = '\\n\\n<style id=e>p {}</style>';\n"
      "  document.write('<style id=f>p {}</style>');\n"
      "</script>");
  struct Case {
    const char* id;
    uint32_t line;
    bool at_start;  // the sheet starts at 0, 0
  };
  const Case kCases[] = {
      {"a", 0, false}, {"b", 2, false}, {"c", 2, false}, {"d", 0, true}, {"e", 0, true},
  };
  Document* document = frame_->document();
  uint32_t b_column = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    auto* style = static_cast<StyleElement*>(document->GetElementById(InternedString(c.id)));
    ASSERT_NE(style, nullptr);
    ASSERT_NE(style->sheet_object(), nullptr);
    const StyleSheet& sheet = *style->sheet_object();
    EXPECT_EQ(sheet.start_line(), c.line);
    EXPECT_EQ(sheet.start_line() == 0 && sheet.start_column() == 0, c.at_start);
    if (std::string(c.id) == "b") b_column = sheet.start_column();
    // Two elements on one line stand apart; the later one further right.
    if (std::string(c.id) == "c") {
      EXPECT_GT(sheet.start_column(), b_column);
    }
  }
  // A style element written by script during the parse comes from the parser too.
  auto* written = static_cast<StyleElement*>(document->GetElementById(InternedString("f")));
  ASSERT_NE(written, nullptr);
  ASSERT_NE(written->sheet_object(), nullptr);
}

}  // namespace
}  // namespace engine
