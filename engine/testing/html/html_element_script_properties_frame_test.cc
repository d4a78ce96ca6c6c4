// The script properties of HTML elements in a laid-out page: title, innerText and outerText as
// scripts set them, contentEditable, translate and draggable from script, the offset sizes with
// zoom and fractional positions, and the activation of focused elements by Enter and Space.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {
namespace {

class HtmlElementPropertiesFrameTest : public RenderedFrameTest {
 protected:
  void Load(const std::string& markup) {
    frame_ = NewFrame("https", "a.example");
    ShowPage(
        "<!doctype html><style>body { margin: 0; font-size: 10px; line-height: 10px }"
        "</style>" +
        markup);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
    Run("function values(...list) { return list.join(' '); }"
        "function kids(e) { return Array.from(e.childNodes, n => n.nodeType == 3 ? "
        "  JSON.stringify(n.data) : n.nodeName).join(' '); }");
  }

  // A character key record (Enter is carriage return) handed to the frame's input handling.
  void PressCharacter(char16_t character) {
    runtime_base::KeyEventRecord key = runtime_base::MakeKeyEventRecord();
    key.header.kind = runtime_base::kInputCharacter;
    key.text[0] = character;
    (void)frame_->event_handler().KeyEvent(key);
  }
};

TEST_F(HtmlElementPropertiesFrameTest, InnerTextKeepsLineBreaksWhereTheStyleKeepsThem) {
  Load(
      "<div id=d></div><pre id=p></pre><div id=w style='white-space: pre-line'></div>"
      "<span id=s style='white-space: nowrap'></span>");
  struct Case {
    const char* id;
    const char* children;
  };
  const Case kCases[] = {
      {"d", "\"a\" BR \"b\""}, {"p", "\"a\\nb\""}, {"w", "\"a\\nb\""}, {"s", "\"a\" BR \"b\""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Run(std::string("var e = document.getElementById('") + c.id +
                  "'); e.innerText = 'a\\r\\nb'; kids(e)"),
              c.children);
  }
  // Observers see one change of the child list.
  EXPECT_EQ(Run("var mo = new MutationObserver(() => {}); mo.observe(d, {childList: true});"
                "d.innerText = 'x\\ny'; var recs = mo.takeRecords();"
                "values(recs.length, recs[0].removedNodes.length, recs[0].addedNodes.length)"),
            "1 3 3");
  EXPECT_EQ(Run("d.innerText = null; values(d.childNodes.length, d.innerText === '')"), "0 true");
  // innerText is an HTML element's: other elements have none.
  EXPECT_EQ(Run("'innerText' in document.createElementNS('http://www.w3.org/2000/svg', 'g')"),
            "false");
}

// A table's rendered text: a tab between the cells of a row (none after the last), a line
// break after each row (none after the last row), whatever the white space between the tags.
TEST_F(HtmlElementPropertiesFrameTest, InnerTextSeparatesTableCellsByTabsAndRowsByLines) {
  Load(
      "<table id=t><tr><td>a</td> <td>b</td><td>c</td></tr>\n<tr><td>d</td></tr>"
      "<tbody><tr><th>e</th><td></td></tr></tbody></table>"
      "<div id=cells><span style='display: table-cell'>x</span>"
      "<span style='display: table-cell'>y</span></div>"
      "<div id=row style='display: table-row'>r</div><div id=after>z</div>");
  struct Case {
    const char* script;
    const char* text;
  };
  const Case kCases[] = {
      {"t.innerText", "a\tb\tc\nd\ne\t"},
      {"t.rows[0].innerText", "a\tb\tc"},
      {"t.rows[0].cells[1].innerText", "b"},
      {"cells.innerText", "x\ty"},
      {"document.body.innerText.endsWith('r\\nz')", "true"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script), c.text);
  }
}

TEST_F(HtmlElementPropertiesFrameTest, OuterTextReplacesTheElementFromScript) {
  Load("<p id=p>x<b id=b>bold</b>y</p>");
  // The replaced element leaves the document: script keeps it in a variable.
  EXPECT_EQ(Run("var old = b; old.outerText = 'B'; values(kids(p), old.parentNode)"), "\"xBy\" ");
  EXPECT_EQ(Run("try { document.createElement('i').outerText = 'z'; 'no' } catch (e) { e.name }"),
            "NoModificationAllowedError");
}

TEST_F(HtmlElementPropertiesFrameTest, EditabilityTranslateAndDraggableFromScript) {
  Load(
      "<div id=e contenteditable><span id=inner>x</span></div><div id=n translate=no>"
      "<span id=t></span></div>");
  EXPECT_EQ(Run("values(e.contentEditable, e.isContentEditable, inner.isContentEditable,"
                "       inner.contentEditable, t.translate, n.translate, t.draggable)"),
            "true true true inherit false false false");
  EXPECT_EQ(Run("e.contentEditable = 'FALSE'; values(e.getAttribute('contenteditable'),"
                "  e.isContentEditable)"),
            "false false");
  EXPECT_EQ(Run("try { e.contentEditable = 'sometimes'; 'no' } catch (x) { x.name }"),
            "SyntaxError");
  EXPECT_EQ(Run("e.contentEditable = 'inherit'; e.hasAttribute('contenteditable')"), "false");
  EXPECT_EQ(Run("t.translate = true; t.draggable = true;"
                "values(t.getAttribute('translate'), t.getAttribute('draggable'), t.translate)"),
            "yes true true");
}

TEST_F(HtmlElementPropertiesFrameTest, TitleReflectsTheTitleAttributeOfEveryHtmlElement) {
  Load("<div id=d title='Tip'></div><input id=i><a id=a href=#></a><img id=g>");
  // Absent reads as the empty text; a set writes the attribute, null as the text "null".
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"d.title", "Tip"},
      {"values(i.title === '', i.hasAttribute('title'))", "true false"},
      {"i.title = 'Name'; i.getAttribute('title')", "Name"},
      {"a.title = null; a.getAttribute('title')", "null"},
      {"g.setAttribute('title', 'Picture'); g.title", "Picture"},
      {"document.body.title = 'Page'; document.body.getAttribute('title')", "Page"},
      {"Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'title').set !== undefined", "true"},
      {"'title' in document.createElementNS('http://www.w3.org/2000/svg', 'g')", "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script), c.result);
  }
}

TEST_F(HtmlElementPropertiesFrameTest, ReadWriteAndReadOnlyMatchEditableContentAndFields) {
  Load(
      "<style>:read-write { color: rgb(0, 128, 0) } :read-only { color: rgb(1, 2, 3) }</style>"
      "<div id=e contenteditable><span id=in>x</span></div><div id=f contenteditable=false>"
      "</div><p id=p>text</p><input id=t><input id=r readonly><input id=c type=checkbox>");
  EXPECT_EQ(Run("values(...[e, f, p, t, r, c].map(x => getComputedStyle(x).color))"),
            "rgb(0, 128, 0) rgb(1, 2, 3) rgb(1, 2, 3) rgb(0, 128, 0) rgb(1, 2, 3) rgb(1, 2, 3)");
  // Inside editable content an element without a word of its own is read-write.
  EXPECT_EQ(Run("getComputedStyle(document.getElementById('in')).color"), "rgb(0, 128, 0)");
}

// Scripts that change what makes an element read-only restyle it, and what the rules reach from
// it, at the next style update: the readonly and disabled members of fields, the type that makes
// a field a text field, and contentEditable, which descendants follow.
TEST_F(HtmlElementPropertiesFrameTest, ReadOnlyAndReadWriteFollowScriptChanges) {
  Load(
      "<style>:read-write { color: rgb(0, 128, 0) } :read-only { color: rgb(1, 2, 3) }"
      "input:read-only + i { opacity: 0.5 }</style>"
      "<div id=e contenteditable><span id=in>x</span></div><p id=p><b id=b>text</b></p>"
      "<input id=t><i id=after></i><input id=r readonly><input id=c type=checkbox>");
  Run("function colors() { return values(...[e, document.getElementById('in'), p, b, t, r,"
      "  c].map(x => getComputedStyle(x).color == 'rgb(0, 128, 0)' ? 'rw' : 'ro'),"
      "  getComputedStyle(after).opacity); }");
  EXPECT_EQ(Run("colors()"), "rw rw ro ro rw ro ro 1");
  struct Case {
    const char* script;
    const char* colors;
  } cases[] = {
      {"t.readOnly = true", "rw rw ro ro ro ro ro 0.5"},
      {"r.readOnly = false", "rw rw ro ro ro rw ro 0.5"},
      {"r.disabled = true", "rw rw ro ro ro ro ro 0.5"},
      {"t.readOnly = false", "rw rw ro ro rw ro ro 1"},
      {"t.disabled = true", "rw rw ro ro ro ro ro 0.5"},
      {"c.type = 'text'", "rw rw ro ro ro ro rw 0.5"},
      {"t.type = 'checkbox'; t.disabled = false", "rw rw ro ro ro ro rw 0.5"},
      {"t.type = 'text'", "rw rw ro ro rw ro rw 1"},
      {"e.contentEditable = 'false'", "ro ro ro ro rw ro rw 1"},
      {"p.contentEditable = 'true'", "ro ro rw rw rw ro rw 1"},
      {"e.contentEditable = 'inherit'; p.removeAttribute('contenteditable')",
       "ro ro ro ro rw ro rw 1"},
      {"e.setAttribute('contenteditable', '')", "rw rw ro ro rw ro rw 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_EQ(Run("colors()"), c.colors);
  }
}

TEST_F(HtmlElementPropertiesFrameTest, OffsetValuesRoundLayoutUnitsAndUndoTheZoom) {
  Load(
      "<div id=a style='margin-left: 10.4px; width: 20.6px; height: 5px'></div>"
      "<div id=b style='margin-left: 10.6px; width: 20.4px; height: 5px'></div>"
      "<div id=z style='zoom: 2; width: 15px; height: 7px; margin-left: 3px'></div>"
      "<span id=s>abc</span>");
  EXPECT_EQ(Run("values(a.offsetLeft, a.offsetWidth, b.offsetLeft, b.offsetWidth)"), "10 21 11 20");
  // The zoomed box is twice as large in layout; script sees the sizes it asked for.
  EXPECT_EQ(Run("values(z.offsetLeft, z.offsetWidth, z.offsetHeight)"), "3 15 7");
  EXPECT_EQ(Run("values(s.offsetHeight, s.offsetWidth > 0)"), "10 true");
  EXPECT_EQ(Run("values(document.createElement('div').offsetWidth, a.offsetParent.nodeName)"),
            "0 BODY");
}

TEST_F(HtmlElementPropertiesFrameTest, EnterAndSpaceClickAFocusedElementOnlyWithTheSetting) {
  Load(
      "<div id=f tabindex=0>focus me</div><input id=i><div id=e tabindex=0 contenteditable>"
      "</div>");
  Run("var clicks = []; for (const el of [f, i, e]) el.addEventListener('click', () => "
      "clicks.push(el.id));");
  // Without the setting keys do not activate.
  Run("f.focus()");
  PressCharacter(u'\r');
  EXPECT_EQ(Run("clicks.join()"), "");

  frame_->GetSettings()->SetSpatialNavigationEnabled(true);
  struct Case {
    const char* focus;
    char16_t key;
    const char* clicks;
  };
  const Case kCases[] = {{"f", u'\r', "f"}, {"f", u' ', "f"}, {"f", u'a', ""},
                         {"i", u'\r', ""},  {"i", u' ', ""},  {"e", u' ', ""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.focus) + " " + std::to_string(static_cast<int>(c.key)));
    Run(std::string("clicks = []; ") + c.focus + ".focus()");
    PressCharacter(c.key);
    EXPECT_EQ(Run("clicks.join()"), c.clicks);
  }
  // A keypress made by script carries no key record: it activates nothing.
  EXPECT_EQ(Run("clicks = []; f.dispatchEvent(new KeyboardEvent('keypress', {key: 'Enter'}));"
                "clicks.join()"),
            "");
}

}  // namespace
}  // namespace engine
