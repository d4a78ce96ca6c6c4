// Live ranges in a laid-out page, through script: new Range() and document.createRange(), the
// boundary checks with their exceptions, comparisons, the stringifier, boundaries that follow
// text edits, the rectangles of what a range covers (text is 10px squares on 10px lines, so they
// are exact), widening to words and blocks, and the selection's live range, which pushes into
// the selection once per outermost change.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/collections/range.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/selection/selection_live_range.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/heap/ref_string.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class RangeScriptFrameTest : public LaidOutPageTest {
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
  // Runs `body` after the page's helpers: t, the text of #p; other, a node of another document;
  // and err(f), "ok" or the thrown exception's name.
  std::string Run(const std::string& body) {
    return RunInFrame(frame_,
                      "(function () {"
                      "var p = document.getElementById('p'); var t = p.firstChild;"
                      "var other = document.implementation.createHTMLDocument('x').body;"
                      "function err(f) { try { f(); return 'ok'; } catch (e) { return e.name; } }"
                      "var r = new Range();" +
                          body + "})()");
  }
  SelectionOwner& Owner() { return *SelectionOwner::Of(*frame_); }
};

TEST_F(RangeScriptFrameTest, BoundaryChecksThrowTheirExceptions) {
  ShowTextPage("<p id=p style='margin:0'>hello world</p>");
  struct Case {
    const char* script;
    const char* expected;
  };
  const Case cases[] = {
      {"return err(() => r.setStart(t, t.length));", "ok"},
      {"return err(() => r.setStart(t, t.length + 1));", "IndexSizeError"},
      {"return err(() => r.setStart(p, 2147483648));", "IndexSizeError"},
      {"return err(() => r.setStart(t, 2147483648));", "IndexSizeError"},
      {"return err(() => r.setEnd(p, 1)) + ' ' + err(() => r.setEnd(p, 2));", "ok IndexSizeError"},
      {"return err(() => r.setStart(null, 0));", "TypeError"},
      {"return err(() => r.setStart(document.doctype || document.implementation"
       ".createDocumentType('html', '', ''), 0));",
       "InvalidNodeTypeError"},
      // The comparison kind is checked before the other range is looked at.
      {"return err(() => r.compareBoundaryPoints(4, r)) + ' ' +"
       "err(() => r.compareBoundaryPoints(4, other.ownerDocument.createRange()));",
       "NotSupportedError NotSupportedError"},
      {"return err(() => r.compareBoundaryPoints(0, other.ownerDocument.createRange()));",
       "WrongDocumentError"},
      {"return err(() => r.selectNode(document.createElement('b'))) + ' ' +"
       "err(() => r.selectNode(document)) + ' ' + err(() => r.setStartBefore(document));",
       "InvalidNodeTypeError InvalidNodeTypeError InvalidNodeTypeError"},
      {"return err(() => r.selectNodeContents(document.implementation"
       ".createDocumentType('html', '', '')));",
       "InvalidNodeTypeError"},
      {"return err(() => r.comparePoint(other, 0)) + ' ' + r.isPointInRange(other, 0);",
       "WrongDocumentError false"},
      {"return err(() => r.comparePoint(t, 99)) + ' ' + err(() => r.isPointInRange(t, 99));",
       "IndexSizeError IndexSizeError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script), c.expected);
  }
}

TEST_F(RangeScriptFrameTest, BoundariesCompareCollapseAndStringify) {
  ShowTextPage("<p id=p style='margin:0'>hello <b id=b>big</b> world</p>");
  struct Case {
    const char* script;
    const char* expected;
  };
  const Case cases[] = {
      {"r.setStart(t, 2); r.setEnd(p.lastChild, 3); return String(r);", "llo big wo"},
      {"r.selectNodeContents(p); return [r.startOffset, r.endOffset, r.toString()].join();",
       "0,3,hello big world"},
      // An end before the start collapses the start onto it; a start in another document moves
      // the range there, collapsed.
      {"r.setStart(p, 2); r.setEnd(t, 1); return [r.collapsed, r.startContainer === t,"
       "r.startOffset].join();",
       "true,true,1"},
      {"r.setEnd(p, 3); r.setStart(other, 0); return [r.collapsed, r.endContainer === other].join();",
       "true,true"},
      {"r.selectNode(document.getElementById('b')); return [r.startContainer === p, r.startOffset,"
       "r.endOffset, r.commonAncestorContainer === p].join();",
       "true,1,2,true"},
      {"r.setStart(t, 1); r.setEnd(t, 4); return [r.comparePoint(t, 0), r.comparePoint(t, 2),"
       "r.comparePoint(p, 3), r.isPointInRange(t, 4), r.intersectsNode(p),"
       "r.intersectsNode(document.getElementById('b'))].join();",
       "-1,0,1,true,true,false"},
      {"r.setStart(t, 1); r.setEnd(t, 4); var s = r.cloneRange(); s.collapse(false);"
       "return [r.compareBoundaryPoints(Range.START_TO_START, s),"
       "r.compareBoundaryPoints(Range.END_TO_START, s), r.compareBoundaryPoints(Range.START_TO_END,"
       "s), r.compareBoundaryPoints(Range.END_TO_END, s), s.startOffset].join();",
       "-1,-1,0,0,4"},
      {"var d = other.ownerDocument; r.setStart(d, 1); return [r.startContainer === d,"
       "r.endContainer === d, r.endOffset, d.createRange().compareBoundaryPoints(0, r)].join();",
       "true,true,1,-1"},
      {"var s = document.createRange(); return [s.startContainer === document, s.collapsed,"
       "s instanceof Range, Range.END_TO_START].join();",
       "true,true,true,3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script), c.expected);
  }
}

TEST_F(RangeScriptFrameTest, BoundariesFollowTextEdits) {
  ShowTextPage("<p id=p style='margin:0'>hello world</p>");
  struct Case {
    const char* script;
    const char* expected;
  };
  const Case cases[] = {
      // Text inserted at a boundary's offset stays after it; before it, the boundary moves.
      {"r.setStart(t, 5); r.setEnd(t, 7); t.insertData(5, 'XX');"
       "var a = [r.startOffset, r.endOffset]; t.insertData(0, 'a');"
       "return a.concat([r.startOffset, r.endOffset]).join();",
       "5,9,6,10"},
      // Removed or replaced text takes the boundaries inside it to its start, so no offset ever
      // exceeds the data.
      {"r.setStart(t, 3); r.setEnd(t, 11); t.deleteData(2, 100); return [r.startOffset,"
       "r.endOffset, t.length].join();",
       "2,2,2"},
      {"r.setStart(t, 4); r.setEnd(t, 11); t.replaceData(2, 4, 'Z'); var a = [r.startOffset,"
       "r.endOffset]; t.data = 'ab'; return a.concat([r.startOffset, r.endOffset]).join();",
       "2,8,0,0"},
      // A split moves a boundary past the split point into the new node; a parentless split
      // brings it back to the split point.
      {"r.setStart(t, 8); var rest = t.splitText(6); var a = [r.startContainer === rest,"
       "r.startOffset]; var lone = document.createTextNode('abcdef'); r.setStart(lone, 5);"
       "lone.splitText(2); return a.concat([r.startContainer === lone, r.startOffset]).join();",
       "true,2,true,2"},
      {"t.splitText(5); r.setStart(p.lastChild, 3); r.setEnd(p, 1); p.normalize();"
       "return [r.startContainer === t, r.startOffset, r.endContainer === t, r.endOffset].join();",
       "true,5,true,5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ShowTextPage("<p id=p style='margin:0'>hello world</p>");
    EXPECT_EQ(Run(c.script), c.expected);
  }
}

TEST_F(RangeScriptFrameTest, ScriptsChangeTheTreeThroughTheContentOperations) {
  ShowTextPage("<p id=p style='margin:0'>hello <b id=b>big</b> world</p>");
  EXPECT_EQ(Run("r.setStart(t, 2); r.setEnd(t, 5); r.surroundContents(document.createElement('i'));"
                "var f = (r.setStart(p.lastChild, 1), r.setEnd(p.lastChild, 3),"
                "r.extractContents()); return [p.innerHTML, f.textContent, r.collapsed].join('|');"),
            "he<i>llo</i> <b id=\"b\">big</b> rld|wo|true");
  Relayout();
  EXPECT_EQ(Rect("b"), "60,0 30x10");
  struct Case {
    const char* script;
    const char* expected;
  };
  const Case cases[] = {
      // Surrounding a range that holds only part of an element is refused.
      {"r.setStart(t, 1); r.setEnd(document.getElementById('b').firstChild, 1);"
       "return err(() => r.surroundContents(document.createElement('u')));",
       "InvalidStateError"},
      // A document type inside the range refuses the extraction before anything moves.
      {"var d = document.implementation.createHTMLDocument('x'); var s = d.createRange();"
       "s.setStart(d, 0); s.setEnd(d, 2); return err(() => s.extractContents()) + ' ' +"
       "d.childNodes.length;",
       "HierarchyRequestError 2"},
      {"r.setStart(p, 0); r.insertNode(document.createTextNode('>')); return p.firstChild.data +"
       "' ' + r.cloneContents().textContent;",
       "> >"},
      {"r.setStart(t, 0); return r.createContextualFragment('<em>x</em>').firstChild.tagName;",
       "EM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script), c.expected);
  }
}

TEST_F(RangeScriptFrameTest, TheRectanglesOfARangeLieOverWhatItCovers) {
  ShowTextPage("<p id=p style='margin:0'>hello world</p><div id=d style='width:30px;height:20px'>"
               "<span>x</span></div>");
  EXPECT_EQ(Run("r.setStart(t, 6); r.setEnd(t, 11); var b = r.getBoundingClientRect();"
                "return [b.x, b.y, b.width, b.height, r.getClientRects().length].join();"),
            "60,0,50,10,1");
  // A range over a whole element counts its border box once, not its descendant elements; the
  // text inside still gives the rectangles of its characters.
  EXPECT_EQ(Run("r.selectNode(document.getElementById('d')); var l = r.getClientRects();"
                "return [l.length, l[0].y, l[0].width, l[0].height, l[1].x, l[1].y, l[1].width]"
                ".join();"),
            "2,10,30,20,0,10,10");
  // Nothing laid out: the empty rectangle.
  EXPECT_EQ(Run("var b = r.getBoundingClientRect(); r.selectNodeContents(document"
                ".createElement('i')); var c = r.getBoundingClientRect();"
                "return [b.width, b.height, c.x, c.width].join();"),
            "0,0,0,0");
}

TEST_F(RangeScriptFrameTest, TextRectanglesCoverTheCharactersInTreeOrder) {
  ShowTextPage("<p id=p style='margin:0'>ab<b>cd</b></p><p id=q style='margin:0'>ef</p>");
  Range* range = Range::Create(frame_->document());
  range->SetStart(ById("p")->firstChild(), 1);
  range->SetEnd(ById("q")->firstChild(), 1);
  std::vector<FloatRect> rects;
  range->CollectTextRects(&rects);
  std::string text;
  for (const FloatRect& r : rects) {
    text += std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) +
            " " + std::to_string(static_cast<int>(r.width)) + " ";
  }
  EXPECT_EQ(text, "10,0 10 20,0 20 0,10 10 ");
}

// A range over many spans wrapping across the lines of one block and on into the next block
// gives, in tree order, each span's box on each line it reaches and its text's part there; a
// range starting at a box's end gives nothing for it, and a collapsed one a caret there.
TEST_F(RangeScriptFrameTest, ClientRectanglesFollowManyNodesAcrossLinesAndBlocks) {
  std::string spans;
  for (int i = 0; i < 60; ++i) spans += "<span>a" + std::string(i % 3, 'b') + " </span>";
  ShowTextPage("<div id=p style='width:80px'>" + spans + "<b>cd ef</b></div><div id=q>gh</div>");
  const std::string rects =
      "var l = r.getClientRects(); var out = [l.length];"
      "for (var i of [0, 1, 2, 3, l.length - 4, l.length - 3, l.length - 2, l.length - 1])"
      "  out.push(l[i].x + ',' + l[i].y + ' ' + l[i].width); return out.join(' | ');";
  EXPECT_EQ(Run("r.setStart(p, 0); r.setEnd(q.firstChild, 1);" + rects),
            "123 | 0,0 20 | 0,0 20 | 20,0 30 | 20,0 30 | 50,190 30 | 0,200 50 | 0,200 50 |"
            " 0,210 10");
  // From the end of the first span's text into the middle of the last span's.
  EXPECT_EQ(Run("r.setStart(p.firstChild.firstChild, 2); r.setEnd(p.children[59].firstChild, 2);" +
                rects),
            "118 | 20,0 0 | 20,0 30 | 20,0 30 | 50,0 30 | 0,190 20 | 20,190 30 | 20,190 30 |"
            " 50,190 20");
  EXPECT_EQ(Run("r.setStart(p.children[40].firstChild, 1); r.collapse(true);"
                "var b = r.getClientRects()[0]; return [b.x, b.y, b.width, b.height].join();"),
            "30,130,0,10");
}

TEST_F(RangeScriptFrameTest, ExpandWidensToWordsAndBlocks) {
  ShowTextPage("<p id=p style='margin:0'>hello world</p><p id=q style='margin:0'>more</p>");
  Range* range = Range::Create(frame_->document());
  Node* text = ById("p")->firstChild();
  range->SetStart(text, 8);
  range->SetEnd(text, 8);
  RefString unit;
  MakeRefString(&unit, "nothing");
  range->Expand(unit);
  EXPECT_TRUE(range->IsCollapsed());
  MakeRefString(&unit, "word");
  range->Expand(unit);
  EXPECT_EQ(range->start().Offset(), 6);
  EXPECT_EQ(range->end().Offset(), 11);
  range->SetStart(text, 1);
  range->SetEnd(text, 1);
  MakeRefString(&unit, "block");
  range->Expand(unit);
  EXPECT_EQ(range->start().container(), text);
  EXPECT_EQ(range->start().Offset(), 0);
  EXPECT_EQ(range->end().container(), text);
  EXPECT_EQ(range->end().Offset(), 11);
  // At the end of a paragraph a word expansion keeps the start.
  range->SetStart(text, 11);
  range->SetEnd(text, 11);
  MakeRefString(&unit, "word");
  range->Expand(unit);
  EXPECT_EQ(range->start().Offset(), 11);
  MakeRefString(&unit, "document");
  range->Expand(unit);
  EXPECT_EQ(range->start().container(), frame_->document()->documentElement());
  EXPECT_EQ(range->start().Offset(), 0);
  EXPECT_EQ(range->end().container(), ById("q")->firstChild());
  EXPECT_EQ(range->end().Offset(), 4);
  // A range whose container left the tree does not widen.
  Range* loose = Range::Create(frame_->document());
  loose->SelectNodeContents(frame_->document()->CreateTextNode(unit));
  loose->Collapse(true);
  loose->Expand(unit);
  EXPECT_TRUE(loose->IsCollapsed());
}

TEST_F(RangeScriptFrameTest, PlainTextIsWhatTheTextWalkerReads) {
  ShowTextPage("<p id=p style='margin:0'>hello  <b>big</b><img> world</p>");
  Range* range = Range::Create(frame_->document());
  range->SelectNodeContents(ById("p"));
  EXPECT_EQ(RefStringToUtf8(range->PlainText()), "hello big\xEF\xBF\xBC world");
  EXPECT_EQ(RefStringToUtf8(range->PlainText(0)), "hello big world");
  // The stringifier reads the data itself.
  EXPECT_EQ(RefStringToUtf8(range->ToString()), "hello  big world");
}

TEST_F(RangeScriptFrameTest, ExpandWidensToSentences) {
  ShowTextPage("<p id=p style='margin:0'>One two. Three four. Five.</p>");
  Range* range = Range::Create(frame_->document());
  Node* text = ById("p")->firstChild();
  range->SetStart(text, 12);
  range->SetEnd(text, 12);
  RefString unit;
  MakeRefString(&unit, "sentence");
  range->Expand(unit);
  // The sentence takes the white space that follows it.
  EXPECT_EQ(range->start().Offset(), 9);
  EXPECT_EQ(range->end().Offset(), 21);
}

TEST_F(RangeScriptFrameTest, TheSelectionsLiveRangePushesOncePerOutermostChange) {
  ShowTextPage("<p id=p style='margin:0'>hello <b id=b>big</b> world</p>");
  Node* text = ById("p")->firstChild();
  SelectionEndpoints endpoints;
  endpoints.base = Position::Make(text, 1);
  endpoints.extent = Position::Make(text, 3);
  Owner().SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  const int32_t before = Owner().queued_selectionchange_count();
  Range* live = SelectionLiveRange(Owner());
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->start().Offset(), 1);
  EXPECT_EQ(live->end().Offset(), 3);
  // selectNode sets both boundaries but pushes once.
  BindingErrorState errors;
  live->SelectNode(ById("b"), &errors);
  EXPECT_EQ(Owner().queued_selectionchange_count(), before + 1);
  EXPECT_EQ(Owner().endpoints().base.AnchorNode(), ById("p"));
  EXPECT_EQ(Owner().endpoints().base.StoredOffset(), 1);
  EXPECT_EQ(Owner().endpoints().extent.StoredOffset(), 2);
  EXPECT_EQ(Owner().cache().script_range(), live);
  live->SetStart(text, 0, &errors);
  EXPECT_EQ(Owner().queued_selectionchange_count(), before + 2);
  // A range that is not the selection's pushes nothing.
  Range* other = Range::Create(frame_->document());
  other->SelectNode(ById("b"), &errors);
  EXPECT_EQ(Owner().queued_selectionchange_count(), before + 2);
  // A boundary moved into a node outside the tree clears the selection and lets the range go.
  RefString data;
  MakeRefString(&data, "loose");
  live->SetStart(frame_->document()->CreateTextNode(data), 0, &errors);
  EXPECT_EQ(errors.code(), kNoError);
  EXPECT_TRUE(Owner().endpoints().base.IsNull());
  EXPECT_EQ(Owner().cache().script_range(), nullptr);
}

}  // namespace
}  // namespace engine
