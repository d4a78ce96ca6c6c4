/*
 * Runs a sequence of scripts against the inline style of one root element and compares the string
 * each one yields with an expected value. The fixture supplies a frame whose document holds just
 * an html element, with the style hooks installed so that declarations can be parsed and
 * serialised. The scripts share one global scope and one element: the first declares `root`, and
 * later ones read the declarations their predecessors left behind. Rows therefore depend on their
 * order, and a new row that edits the style can change what the following rows should expect.
 */
#include "engine/css/cssom/inline_style_declaration.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/css/style_dom_hooks.h"

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

class InlineStyleDeclarationTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The style layer parses and serialises inline styles.
    style_ = std::make_unique<ScopedDomServices>(DomServices{.style = GetStyleDomHooks()});
    // The frame comes after the style services, so that they are in place when its document is
    // used.
    frame_ = NewFrame("https", "a.example");
    BindingErrorState errors;
    Document* document = frame_->document();
    // Scripts reach the element through document.documentElement, which would be null without this
    // append. The adopted name is a temporary that lives until the end of the full expression, so
    // the pointer from get() stays valid during CreateElement.
    document->AppendChild(
        document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("html")).get()), &errors);
    ASSERT_FALSE(errors.HadError());
  }
  // Reverses SetUp: the base class is torn down while the style services are still installed, and
  // only then are they released.
  void TearDown() override {
    FrameTest::TearDown();
    style_.reset();
  }
  std::unique_ptr<ScopedDomServices> style_;
  InProcessFrame* frame_ = nullptr;
};

TEST_F(InlineStyleDeclarationTest, ScriptEditsTheInlineStyleThroughElementStyle) {
  // Rejected edits show up as unchanged state. For example, 'not a width' and the unknown name
  // 'nope' leave "color: red; width: 2px;" as it was, and the unknown priority 'later' drops the
  // whole declaration of left, so its value reads back empty and the row yields "important||". A
  // write to a name that is no property, such as notAProperty or MarginTop, becomes a plain script
  // property on the object and never reaches the style attribute, which is why the key listing row
  // filters notAProperty out.
  struct Case {
    const char* script;
    // The value of the script's last expression as a string; booleans are spelled "true" or
    // "false", and a missing property value leaves an empty part between separators.
    const char* result;
  } cases[] = {
      {"const root = document.documentElement; root.style === root.style", "true"},
      {"root.style.constructor.name", "CSSStyleDeclaration"},
      {"root.style.setProperty('color', 'red'); root.style.setProperty('width', '2px');"
       "root.style.getPropertyValue('COLOR') + ' ' + root.style.length",
       "red 2"},
      {"root.getAttribute('style')", "color: red; width: 2px;"},
      {"root.style.setProperty('width', 'not a width'); root.style.setProperty('nope', '1');"
       "root.style.cssText",
       "color: red; width: 2px;"},
      {"root.style.removeProperty('color') + '|' + root.getAttribute('style')", "red|width: 2px;"},
      {"root.setAttribute('style', 'height: 3px'); root.style.getPropertyValue('height') + ' ' +"
       "root.style.getPropertyValue('width')",
       "3px "},
      {"root.style.cssText = 'margin-top: 1px'; root.getAttribute('style')", "margin-top: 1px;"},
      {"try { root.style.getPropertyValue(); 'no error' } catch (e) { e.constructor.name }",
       "TypeError"},
      // Named reads and writes in camel case (and dashed), members first, other names untouched.
      {"root.style.marginTop + '|' + root.style['margin-top'] + '|' + root.style.length",
       "1px|1px|1"},
      {"root.style.backgroundColor = 'blue'; root.style.paddingLeft = '4px';"
       "root.style.paddingLeft = null; root.getAttribute('style')",
       "margin-top: 1px; background-color: blue;"},
      {"root.style.cssFloat = 'left'; root.style.getPropertyValue('float')", "left"},
      {"root.style.notAProperty = 5; root.style.notAProperty + ' ' + typeof root.style.cssText",
       "5 string"},
      // Named properties are listed sorted and answer `in`; invalid script names are not theirs.
      {"'marginTop' in root.style && 'webkitLocale' in root.style && !('MarginTop' in root.style)"
       " && !('margin-Top' in root.style) && !('--x' in root.style)",
       "true"},
      {"const listed = Object.keys(root.style).filter(n => n != 'notAProperty'); "
       "listed.includes('backgroundColor') + ' ' +"
       "listed.includes('background-color') + ' ' + listed.every((n, i) => i == 0 ||"
       "listed[i - 1] < n)",
       "true false true"},
      {"root.style.MarginTop = '9px'; root.style['--x'] = 'y'; root.getAttribute('style')",
       "margin-top: 1px; background-color: blue; float: left;"},
      // Priorities, custom properties and items.
      {"root.style.setProperty('top', '1px', 'IMPORTANT'); root.style.setProperty('left', '2px',"
       "'later'); root.style.getPropertyPriority('top') + '|' + root.style.getPropertyValue('left')"
       " + '|' + root.style.getPropertyPriority('margin-top')",
       "important||"},
      {"root.style.setProperty('--x', 'y'); root.style.item(root.style.length - 1) + '|' +"
       "root.style.item(99) + '|' + root.style.getPropertyValue('--x')",
       "--x||y"},
      // Which shorthand set a longhand, and which longhands it set without naming them.
      {"root.style.cssText = 'margin: 1px 2px; padding-top: 3px; font: 12px serif; outline: 2px solid';"
       "['margin-left', 'padding-top', 'margin', 'nope', 'font-size'].map("
       "n => root.style.getPropertyShorthand(n)).join('|')",
       "margin||||font"},
      {"['outline-color', 'outline-width', 'margin-left', 'padding-top', 'nope'].map("
       "n => root.style.isPropertyImplicit(n)).join('|')",
       "true|false|false|false|false"},
  };
  // All rows run in the same frame with nothing reset between them. A mismatch does not stop the
  // loop, so one failing edit can make later rows fail too; look at the first failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

}  // namespace
}  // namespace engine
