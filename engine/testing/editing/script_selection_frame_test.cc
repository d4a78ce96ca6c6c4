// The script Selection object over laid-out pages, through window.getSelection(): reading with
// no selection, the same Range across reads, anchor and focus of a backward selection, selections
// inside shadow trees as the document and the shadow root see them, and the changing operations
// (collapse, extend, setBaseAndExtent, addRange, modify, containsNode, collapseToEnd, toString).

#include <gtest/gtest.h>

#include <string>

#include "engine/editing/editing_layer.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class ScriptSelectionTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    InstallEditingLayer();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    LaidOutPageTest::TearDown();
    UninstallEditingLayer();
  }
  // Runs `body` as a function with `s` the window's selection and `t` the text of #p, and an
  // `err` helper that names the error a call raises.
  std::string Sel(const std::string& body) {
    return Run(
        "(() => { const s = getSelection(); const p = document.getElementById('p');"
        "const t = p && p.firstChild;"
        "const err = (f) => { try { f(); return 'none'; } catch (e) { return e.name; } };" +
        body + "})()");
  }
};

// Nothing selected: no range, type "None", getRangeAt raises IndexSizeError, null ends; the
// same object comes back from every getSelection().
TEST_F(ScriptSelectionTest, NoSelectionReadsAsNone) {
  ShowTextPage("<p id=p>abc</p>");
  EXPECT_EQ(Sel("return [s.rangeCount, s.type, err(() => s.getRangeAt(0)), s.anchorNode,"
                "s.focusOffset, s.isCollapsed, s === getSelection(),"
                "s === document.getSelection(), String(s)].join();"),
            "0,None,IndexSizeError,,0,true,true,true,");
}

// A caret set by script reads as "Caret" with one range returned as the same object until the
// selection changes; a selection made backwards has its anchor at the range's end.
TEST_F(ScriptSelectionTest, RangesAndEndsFollowTheSelection) {
  ShowTextPage("<p id=p>abcdef</p>");
  EXPECT_EQ(Sel("s.collapse(t, 2); const r = s.getRangeAt(0);"
                "return [s.rangeCount, s.type, r === s.getRangeAt(0), r.startOffset,"
                "s.anchorOffset, s.focusOffset, JSON.stringify(String(s))].join();"),
            "1,Caret,true,2,2,2,\"\"");
  EXPECT_EQ(Sel("const r = s.getRangeAt(0); s.setBaseAndExtent(t, 5, t, 1);"
                "const q = s.getRangeAt(0);"
                "return [r === q, s.type, q.startOffset, q.endOffset, s.anchorOffset,"
                "s.focusOffset, s.baseOffset, s.extentOffset, s.isCollapsed, String(s)].join();"),
            "false,Range,1,5,5,1,5,1,false,bcde");
  EXPECT_EQ(Sel("return [err(() => s.collapse(t, 9)), err(() => s.collapse(document.doctype, 0)),"
                "s.focusOffset].join();"),
            "IndexSizeError,InvalidNodeTypeError,1");
  EXPECT_EQ(Sel("s.collapse(null); return [s.rangeCount, s.type,"
                "err(() => s.collapseToEnd()), err(() => s.extend(t, 1))].join();"),
            "0,None,InvalidStateError,InvalidStateError");
}

// A selection made inside an open shadow tree (through the shadow root's object, which never
// caches its range) reads, through the document's object, as the point before the host for both
// ends (collapsed), while the shadow root's object sees inside.
TEST_F(ScriptSelectionTest, ShadowTreeSelectionsAreRetargeted) {
  ShowTextPage("<p id=p>ab<span id=h></span>cd</p>");
  Run("const root = document.getElementById('h').attachShadow({mode: 'open'});"
      "root.innerHTML = '<b>inner</b>';"
      "root.getSelection().setBaseAndExtent(root.firstChild.firstChild, 1,"
      "root.firstChild.firstChild, 3);");
  EXPECT_EQ(Sel("return [s.anchorNode === p, s.anchorOffset, s.focusNode === p, s.focusOffset,"
                "s.isCollapsed, s.rangeCount].join();"),
            "true,1,true,1,true,1");
  EXPECT_EQ(Run("(() => { const root = document.getElementById('h').shadowRoot;"
                "const s = root.getSelection(); const inner = root.firstChild.firstChild;"
                "return [s === root.getSelection(), s.anchorNode === inner, s.anchorOffset,"
                "s.focusOffset, s.getRangeAt(0) === s.getRangeAt(0)].join(); })()"),
            "true,true,1,3,false");
}

// extend into another tree collapses there; extend in the same tree keeps the anchor.
TEST_F(ScriptSelectionTest, ExtendAcrossTreesCollapses) {
  ShowTextPage("<p id=p>abcdef</p><span id=h></span>");
  EXPECT_EQ(Sel("s.collapse(t, 1); s.extend(t, 4);"
                "const a = [s.anchorOffset, s.focusOffset, String(s)];"
                "const root = document.getElementById('h').attachShadow({mode: 'open'});"
                "root.innerHTML = 'xy';"
                "s.extend(root.firstChild, 1);"
                "return a.concat([root.getSelection().anchorOffset,"
                "root.getSelection().isCollapsed]).join();"),
            "1,4,bcd,1,true");
}

// addRange while a range is selected changes nothing; into an empty selection the given Range
// becomes the selection's own.
TEST_F(ScriptSelectionTest, AddRangeOnlyFillsAnEmptySelection) {
  ShowTextPage("<p id=p>abcdef</p>");
  EXPECT_EQ(Sel("s.removeAllRanges(); const r = document.createRange(); r.setStart(t, 1);"
                "r.setEnd(t, 3); s.addRange(r);"
                "const other = document.createRange(); other.setStart(t, 2); other.setEnd(t, 5);"
                "s.addRange(other);"
                "return [s.getRangeAt(0) === r, String(s), s.rangeCount].join();"),
            "true,bc,1");
  // A detached range's node is refused.
  EXPECT_EQ(Sel("s.removeAllRanges(); const r = document.createRange();"
                "r.selectNodeContents(document.createElement('div')); s.addRange(r);"
                "return s.rangeCount;"),
            "0");
}

// modify runs the selection mover by its keywords (any letter case); an unknown keyword in any
// place changes nothing and raises nothing.
TEST_F(ScriptSelectionTest, ModifyTakesItsKeywords) {
  ShowTextPage("<p id=p contenteditable>one two</p>");
  struct Case {
    const char* call;
    const char* result;
  } cases[] = {
      {"s.modify('move', 'forward', 'character')", "2,2"},
      {"s.modify('EXTEND', 'Forward', 'word')", "1,3"},
      {"s.modify('move', 'right', 'lineboundary')", "7,7"},
      {"s.modify('extend', 'forward', 'documentboundary')", "1,7"},
      {"s.modify('jump', 'forward', 'character')", "1,1"},
      {"s.modify('move', 'up', 'character')", "1,1"},
      {"s.modify('move', 'forward', 'letter')", "1,1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(Sel(std::string("s.collapse(t, 1);") + c.call +
                  "; return [s.anchorOffset, s.focusOffset].join();"),
              c.result);
  }
}

// containsNode: a partly selected text node counts even without allowPartial, an element only
// with it; a wholly selected node counts either way.
TEST_F(ScriptSelectionTest, ContainsNodeTreatsTextAsPartial) {
  ShowTextPage("<p id=p>ab<b id=b>cd</b>ef</p>");
  EXPECT_EQ(Sel("const b = document.getElementById('b');"
                "s.setBaseAndExtent(t, 1, b.firstChild, 1);"
                "const whole = document.createRange();"
                "return [s.containsNode(t), s.containsNode(b), s.containsNode(b, true),"
                "s.containsNode(p), s.containsNode(p, true),"
                "s.containsNode(document.createElement('i'))].join();"),
            "true,false,true,false,true,false");
}

// collapseToEnd with a cached range caches a collapsed copy and leaves that range alone.
TEST_F(ScriptSelectionTest, CollapseToEndKeepsTheCachedRange) {
  ShowTextPage("<p id=p>abcdef</p>");
  EXPECT_EQ(Sel("s.setBaseAndExtent(t, 1, t, 4); const r = s.getRangeAt(0); s.collapseToEnd();"
                "const q = s.getRangeAt(0);"
                "return [r.startOffset, r.endOffset, q === r, q.startOffset, q.collapsed,"
                "s.type].join();"),
            "1,4,false,4,true,Caret");
}

// A selection over text and images reads with the spaces the page shows: white space that
// collapsed away before an image adds no second space, nor one at the start.
TEST_F(ScriptSelectionTest, TextAroundImagesReadsTheSpacesShown) {
  struct Case {
    const char* markup;
    const char* text;
  } cases[] = {
      {"<p id=p>a  <img width=5 height=5>b</p>", "a b"},
      {"<p id=p>a <b> </b><img width=5 height=5>b</p>", "a b"},
      {"<p id=p><b> </b><img width=5 height=5>b</p>", "b"},
      {"<p id=p>a<img width=5 height=5> b</p>", "a b"},
      {"<p id=p>a <img width=5 height=5> b</p>", "a  b"},
  };
  for (const Case& c : cases) {
    ShowTextPage(c.markup);
    EXPECT_EQ(
        Sel("s.setBaseAndExtent(p, 0, p, p.childNodes.length); return JSON.stringify(String(s));"),
        std::string("\"") + c.text + "\"")
        << c.markup;
  }
}

}  // namespace
}  // namespace engine
