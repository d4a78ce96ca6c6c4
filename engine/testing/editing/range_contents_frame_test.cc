// Range content operations in a laid-out page: the tree changes they make are what the page
// shows after the next layout. Text is 10px squares on 10px lines.

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/selection/selection_live_range.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

// Drives ranges from C++ and from script against one frame. A test that has changed the tree must
// call Relayout() before it reads Rect() again, since boxes come from the last layout; Markup()
// reads the tree itself and needs none.
class RangeContentsFrameTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    // The layer is installed before the base fixture sets up, and TearDown runs in the reverse
    // order, so the layer is in place for the whole life of the base fixture.
    InstallEditingLayer();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    LaidOutPageTest::TearDown();
    UninstallEditingLayer();
  }
  std::string Markup(const std::string& id) { return RefStringToUtf8(ById(id)->InnerHtml()); }

  static RefString Str(const char* text) {
    RefString out;
    // The length is counted up to the terminating zero, so `text` must be a zero-terminated UTF-8
    // string.
    MakeRefStringFromUtf8(&out, text, std::char_traits<char>::length(text));
    return out;
  }

  // One state collects the errors of every C++ call in a test, so a HadError() check also covers
  // the calls made before it.
  BindingErrorState errors_;
};

TEST_F(RangeContentsFrameTest, ExtractedAndWrappedContentsLayOutWhereTheyNowStand) {
  ShowTextPage("<div id=d>ab<span id=s>cdef</span>gh</div><div id=e>abcdef</div>");
  // "ab" takes two 10px squares, so the span starts at 20 and its four letters are 40 wide.
  EXPECT_EQ(Rect("s"), "20,0 40x10");
  Document* document = frame_->document();
  GcRootHandle<Range> range(Range::Create(document));

  // From inside the first text into the span: the span keeps what was not covered.
  range->SetStart(ById("d")->firstChild(), 1);
  // The range now covers "b" and "cd", and the span is only partly inside it.
  range->SetEnd(ById("s")->firstChild(), 2);
  DocumentFragment* fragment = range->ExtractContents(&errors_);
  ASSERT_NE(fragment, nullptr);
  // The two children are the text "b" and a copy of the span holding "cd"; the original span stays
  // in the page with "ef".
  EXPECT_EQ(fragment->CountChildren(), 2u);
  EXPECT_EQ(Markup("d"), "a<span id=\"s\">ef</span>gh");
  Relayout();
  // Only "a" is left before the span, hence 10, and "ef" is 20 wide.
  EXPECT_EQ(Rect("s"), "10,0 20x10");

  // Two characters of the second block wrapped in a block of their own: three lines.
  range->SetStart(ById("e")->firstChild(), 2);
  // The same range is reused: SetStart past the old end drags the end along, so SetEnd has to come
  // second to open the range over "cd".
  range->SetEnd(ById("e")->firstChild(), 4);
  Element* wrapper = document->CreateElement(Str("div"), &errors_);
  wrapper->SetAttribute(QualifiedNameRef::Adopt(AttributeName("id")).get(), Str("w"));
  // This extracts "cd", inserts the wrapper where it stood, which splits the text, then fills the
  // wrapper and selects it.
  range->SurroundContents(wrapper, &errors_);
  EXPECT_FALSE(errors_.HadError());
  EXPECT_EQ(Markup("e"), "ab<div id=\"w\">cd</div>ef");
  // The children are now "ab", the wrapper and "ef", so selecting the wrapper means offsets 1 to 2
  // in the parent, not in a text.
  EXPECT_EQ(range->start().container(), ById("e"));
  EXPECT_EQ(range->start().Offset(), 1);
  EXPECT_EQ(range->end().Offset(), 2);
  Relayout();
  EXPECT_EQ(Rect("w"), "0,20 800x10");
  // The first block takes the line at 0, so this one starts at 10 and its lines "ab", "cd" and
  // "ef" make it 30 high.
  EXPECT_EQ(Rect("e"), "0,10 800x30");
}

// Through script: new Range() with setStart and setEnd, then surroundContents and
// extractContents, change the tree as the DOM Standard says; refusals throw their exceptions.
TEST_F(RangeContentsFrameTest, ScriptsExtractAndSurroundThroughNewRange) {
  ShowTextPage("<div id=a>one <b>two</b> three</div><div id=c>abcdef</div><div id=out></div>");
  // The two ends lie in different texts, so the range collapses into their common parent, just
  // after the remaining "o": offset 1.
  EXPECT_EQ(Run("var a = document.getElementById('a');"
                "var r = new Range(); r.setStart(a.firstChild, 1); r.setEnd(a.lastChild, 3);"
                "document.getElementById('out').appendChild(r.extractContents());"
                "[r.collapsed, r.startContainer === a, r.startOffset].join(' ')"),
            "true true 1");
  EXPECT_EQ(Markup("a"), "oree");
  EXPECT_EQ(Markup("out"), "ne <b>two</b> th");

  EXPECT_EQ(Run("var c = document.getElementById('c');"
                "var s = new Range(); s.setStart(c.firstChild, 2); s.setEnd(c.firstChild, 4);"
                "var span = document.createElement('span'); s.surroundContents(span);"
                "[s.startContainer === c, s.startOffset, s.endOffset, span.textContent].join(' ')"),
            "true 1 2 cd");
  EXPECT_EQ(Markup("c"), "ab<span>cd</span>ef");

  // `s` ends inside the span and so cuts a non-text node, which surroundContents refuses; `d`
  // starts before the doctype, which cannot go into a fragment. The clone holds "ab" and a span
  // with "c". Parsed in a div, the td tag is dropped, leaving the text "x" and the i element.
  EXPECT_EQ(Run("function err(f) { try { f(); return 'ok'; } catch (e) { return e.name; } }"
                "var c = document.getElementById('c');"
                "var s = new Range(); s.setStart(c, 0); s.setEnd(c.childNodes[1].firstChild, 1);"
                "var d = new Range(); d.setStart(document, 0); d.setEnd(c, 0);"
                "[err(() => s.surroundContents(document.createElement('i'))),"
                " err(() => d.extractContents()),"
                " err(() => s.insertNode(null)),"
                " s.cloneContents().childNodes.length,"
                " s.createContextualFragment('<td>x</td><i>y</i>').childNodes.length].join(' ')"),
            "InvalidStateError HierarchyRequestError TypeError 2 2");
  // The refused calls threw before touching the tree, and cloning only copies.
  EXPECT_EQ(Markup("c"), "ab<span>cd</span>ef");
}

// The selection's live range: extracting its contents leaves the selection collapsed where they
// were, still following the same range.
TEST_F(RangeContentsFrameTest, TheSelectionFollowsItsRangesExtraction) {
  ShowTextPage("<p id=p style='margin:0'>hello <b id=b>big</b> world</p>");
  Node* text = ById("p")->firstChild();
  SelectionOwner& owner = *SelectionOwner::Of(*frame_);
  SelectionEndpoints endpoints;
  endpoints.base = Position::Make(text, 1);
  // The selection runs from after "h" to after "bi", across the edge of the b element.
  endpoints.extent = Position::Make(ById("b")->firstChild(), 2);
  owner.SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  Range* live = SelectionLiveRange(owner);
  ASSERT_NE(live, nullptr);
  DocumentFragment* fragment = live->ExtractContents(&errors_);
  ASSERT_NE(fragment, nullptr);
  EXPECT_EQ(Markup("p"), "h<b id=\"b\">g</b> world");
  // Both endpoints move to the paragraph at offset 1, between "h" and the b element, where the
  // range collapsed.
  EXPECT_EQ(owner.endpoints().base.AnchorNode(), ById("p"));
  EXPECT_EQ(owner.endpoints().base.StoredOffset(), 1);
  EXPECT_EQ(owner.endpoints().extent.AnchorNode(), ById("p"));
  EXPECT_EQ(owner.endpoints().extent.StoredOffset(), 1);
  // The range object is still the same one: extraction moved its boundaries and did not replace
  // it.
  EXPECT_EQ(owner.cache().script_range(), live);
}

}  // namespace
}  // namespace engine
