// The styling edit in laid-out pages: inline styles applied to and removed from the middle of
// text, merged with identical neighbours, pushed down out of ancestors the range only partly
// covers, written as nested presentational wrappers, and paragraph styles on blocks; one undo
// restores the markup exactly.

#include <gtest/gtest.h>

#include <string>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/styling_edit.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/style/edit_style.h"
#include "engine/editing/style/style_equivalents.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/page.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/test/test_strings.h"
#include "engine/testing/laid_out_page_fixture.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {
namespace {

class StylingEditTest : public LaidOutPageTest {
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
  FrameEditor& Editor() { return *FrameEditor::Of(*frame_); }
  std::string Html() { return Run("document.getElementById('e').innerHTML"); }
  // The `index`-th text node inside the element e, in tree order.
  Node* TextAt(int index) {
    Node* root = ById("e");
    for (Node* node = TreeTraversal::NextWithin(root, root); node != nullptr;
         node = TreeTraversal::NextWithin(node, root)) {
      if (node->IsTextNode() && index-- == 0) return node;
    }
    return nullptr;
  }
  void Select(int from_text, int from, int to_text, int to) {
    SelectionEndpoints endpoints;
    endpoints.base = Position::Make(TextAt(from_text), from);
    endpoints.extent = Position::Make(TextAt(to_text), to);
    SelectionOwner::Of(*frame_)->SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  static MutablePropertySet* Declarations(const char* text) {
    MutablePropertySet* set = MutablePropertySet::Create(1);
    set->ParseDeclarationList(Str(text), nullptr);
    return set;
  }
};

// Each case selects from (text, offset) to (text, offset) inside e, applies the declarations
// as the style commands do, and checks the markup; undo must give back the original exactly.
TEST_F(StylingEditTest, InlineStylesAppliedToRanges) {
  struct Case {
    const char* name;
    const char* markup;
    int from_text, from, to_text, to;
    const char* style;
    const char* expected;
  } cases[] = {
      {"bolding the middle of a text wraps only the middle", "abcde", 0, 1, 0, 4,
       "font-weight: bold", "a<b>bcd</b>e"},
      {"bold beside an identical bold merges with it", "<b>ab</b>cd", 1, 0, 1, 2,
       "font-weight: bold", "<b>abcd</b>"},
      {"bold between two bolds joins all three", "<b>ab</b>cd<b>ef</b>", 1, 0, 1, 2,
       "font-weight: bold", "<b>abcdef</b>"},
      {"text already bold gets no second wrapper", "<b>abcd</b>", 0, 1, 0, 3, "font-weight: bold",
       "<b>abcd</b>"},
      {"unbolding one word pushes bold down into clones; only the first keeps the id",
       "<b id=x>one two three</b>", 0, 4, 0, 7, "font-weight: normal",
       "<b id=\"x\">one </b>two<b> three</b>"},
      {"wrappers nest bold, italic, underline, line-through, subscript", "abcd", 0, 1, 0, 3,
       "font-weight: bold; font-style: italic; text-decoration-line: underline line-through; "
       "vertical-align: sub",
       "a<b><i><u><strike><sub>bc</sub></strike></u></i></b>d"},
      {"a property with no presentational tag goes into a style span", "abcd", 0, 1, 0, 3,
       "letter-spacing: 2px", "a<span style=\"letter-spacing: 2px;\">bc</span>d"},
      {"a colour becomes a font element", "abcd", 0, 1, 0, 3, "color: rgb(255, 0, 0)",
       "a<font color=\"#ff0000\">bc</font>d"},
      {"italic across two paragraphs styles each part", "<p>ab</p><p>cd</p>", 0, 1, 1, 1,
       "font-style: italic", "<p>a<i>b</i></p><p><i>c</i>d</p>"},
      {"a span holding the run alone takes the declarations",
       "a<span style=\"color: blue\">bc</span>d", 1, 0, 1, 2, "letter-spacing: 2px",
       "a<span style=\"color: blue; letter-spacing: 2px;\">bc</span>d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage(std::string("<div id=e contenteditable>") + c.markup + "</div>");
    const std::string before = Html();
    Select(c.from_text, c.from, c.to_text, c.to);
    Editor().ApplyStyle(Declarations(c.style), 0);
    EXPECT_EQ(Html(), c.expected);
    if (Html() != before) {
      EXPECT_TRUE(Editor().Undo());
      EXPECT_EQ(Html(), before);
      EXPECT_TRUE(Editor().Redo());
      EXPECT_EQ(Html(), c.expected);
    }
  }
}

// A word selected by a double press is bolded, then set back to normal weight (as toggling bold
// does); each undo restores the markup before it.
TEST_F(StylingEditTest, BoldingADoubleClickedWordTwice) {
  ShowTextPage("<div id=e contenteditable>abc def gh</div><div>below</div>");
  frame_->page()->focus_controller().SetFocusedFrame(frame_);
  for (int32_t count = 1; count <= 2; ++count) {
    auto mouse = [&](int32_t kind) {
      return runtime_base::MakeNativeMouseInput(kind, 52, 5, 52, 5, runtime_base::kMouseButtonLeft,
                                                count, runtime_base::kModifierLeftButton, 0);
    };
    (void)frame_->event_handler().HandleMousePressEvent(mouse(runtime_base::kInputButtonDown));
    (void)frame_->event_handler().HandleMouseReleaseEvent(mouse(runtime_base::kInputButtonUp));
  }
  ASSERT_EQ(Run("getSelection().toString()"), "def");
  Editor().ApplyStyle(Declarations("font-weight: bold"), 0);
  EXPECT_EQ(Html(), "abc <b>def</b> gh");
  // The selection still covers the word.
  EXPECT_EQ(Run("getSelection().toString()"), "def");
  Editor().ApplyStyle(Declarations("font-weight: normal"), 0);
  EXPECT_EQ(Html(), "abc def gh");
  EXPECT_TRUE(Editor().Undo());
  EXPECT_EQ(Html(), "abc <b>def</b> gh");
  EXPECT_TRUE(Editor().Undo());
  EXPECT_EQ(Html(), "abc def gh");
}

// Subscript wins when a change asks for both vertical alignments.
TEST_F(StylingEditTest, SubscriptWinsOverSuperscript) {
  ShowTextPage("<div id=e contenteditable>abcd</div>");
  Select(0, 1, 0, 3);
  StylingEdit* edit =
      StylingEdit::CreateForSelection(frame_->document(), EditStyle::Create(), 0, 0);
  StyleMarkupDelta change;
  change.subscript = 1;
  change.superscript = 1;
  EditAbortFlag abort = 0;
  edit->WriteStyleMarkup(TextAt(0), TextAt(0), change, false, &abort);
  EXPECT_EQ(abort, 0);
  EXPECT_EQ(Html(), "<sub>abcd</sub>");
}

// Plain-text-only content takes the declarations on its element, never new wrappers.
TEST_F(StylingEditTest, PlainTextOnlyContentGetsInlineStyleOnly) {
  ShowTextPage("<div id=e contenteditable=plaintext-only><span id=s>abcd</span></div>");
  Select(0, 0, 0, 4);
  StylingEdit* edit = StylingEdit::CreateForSelection(
      frame_->document(), EditStyle::FromPropertySet(Declarations("font-weight: bold")), 0, 0);
  EXPECT_TRUE(edit->Apply());
  EXPECT_EQ(Html(), "<span id=\"s\" style=\"font-weight: bold;\">abcd</span>");
}

// Block-level properties go to the paragraphs' blocks; level 1 puts even inline properties
// there; an empty style changes nothing.
TEST_F(StylingEditTest, BlockStylesGoToTheParagraphs) {
  struct Case {
    const char* name;
    const char* style;
    int32_t level;
    const char* expected;
  } cases[] = {
      {"alignment goes to both paragraphs", "text-align: center", 0,
       "<p style=\"text-align: center;\">ab</p><p style=\"text-align: center;\">cd</p>"},
      {"level 1 puts an inline property on the blocks", "letter-spacing: 2px", 1,
       "<p style=\"letter-spacing: 2px;\">ab</p><p style=\"letter-spacing: 2px;\">cd</p>"},
      {"an empty style changes nothing", "", 0, "<p>ab</p><p>cd</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage("<div id=e contenteditable><p>ab</p><p>cd</p></div>");
    Select(0, 1, 1, 1);
    StylingEdit* edit = StylingEdit::CreateForSelection(
        frame_->document(), EditStyle::FromPropertySet(Declarations(c.style)), 0, c.level);
    EXPECT_TRUE(edit->Apply());
    EXPECT_EQ(Html(), c.expected);
    // The selection covers the same characters afterwards.
    const DisplaySelection shown = SelectionOwner::Of(*frame_)->DisplaySelectionAfterUpdate();
    EXPECT_EQ(shown.start().ContainerNode(), TextAt(0));
    EXPECT_EQ(shown.start().OffsetInContainer(), 1);
    EXPECT_EQ(shown.end().ContainerNode(), TextAt(1));
    EXPECT_EQ(shown.end().OffsetInContainer(), 1);
  }
}

// The element form: a link edit's wrapping with a clone, and its removal.
TEST_F(StylingEditTest, TheElementFormWrapsWithAndRemovesOneElement) {
  ShowTextPage("<div id=e contenteditable>abcd</div>");
  Select(0, 1, 0, 3);
  Element* link = frame_->document()->CreateElement(HtmlTagName("a"));
  link->SetAttribute(AttributeName("href"), Str("https://b.example/"));
  EXPECT_TRUE(StylingEdit::CreateForElement(link, false)->Apply());
  EXPECT_EQ(Html(), "a<a href=\"https://b.example/\">bc</a>d");
  Select(1, 0, 1, 2);
  EXPECT_TRUE(StylingEdit::CreateForElement(link, true)->Apply());
  EXPECT_EQ(Html(), "abcd");

  // The formatting-removal form takes every presentational element out of the range, keeping
  // the others.
  ShowTextPage("<div id=e contenteditable><b>ab</b><span class=k><i>cd</i></span>ef</div>");
  Select(0, 0, 2, 2);
  StylingEdit* removal =
      StylingEdit::CreateForFormattingRemoval(frame_->document(), EditStyle::Create(), 37);
  EXPECT_EQ(removal->InputKind(), 37);
  EXPECT_TRUE(removal->Apply());
  EXPECT_EQ(Html(), "ab<span class=\"k\">cd</span>ef");
  EXPECT_TRUE(Editor().Undo());
  EXPECT_EQ(Html(), "<b>ab</b><span class=\"k\"><i>cd</i></span>ef");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A font-size delta rescales the selected text from the size it had, never below the smallest
// size; an element whose own size goes and whose inherited size is already right loses its
// style, and an emptied span goes, keeping its children.
TEST_F(StylingEditTest, FontSizeDeltas) {
  struct Case {
    const char* name;
    const char* markup;
    int from_text, from, to_text, to;
    double delta;
    const char* expected;
  } cases[] = {
      {"the middle of a text grows in a span", "abcd", 0, 1, 0, 3, 3,
       "a<span style=\"font-size: 13px;\">bc</span>d"},
      {"nothing gets smaller than the smallest size", "abcd", 0, 1, 0, 3, -100,
       "a<span style=\"font-size: 1px;\">bc</span>d"},
      {"a selected span's own size is replaced", "ab<span style=\"font-size: 20px\">cd</span>", 0,
       1, 1, 2, -4,
       "a<span style=\"font-size: 6px;\">b</span><span style=\"font-size: 16px;\">cd</span>"},
      {"a span left with nothing to say goes", "x<span style=\"font-size: 12px\">b</span>", 0, 0, 1,
       1, -2, "<span style=\"font-size: 8px;\">x</span>b"},
      {"text beside an unstyled span grows with it", "ab<span>cd</span>ef", 0, 1, 2, 1, 3,
       "a<span style=\"font-size: 13px;\">bcd</span><span style=\"font-size: 13px;\">e</span>f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage(std::string("<div id=e contenteditable style='font-size: 10px'>") + c.markup +
                 "</div>");
    const std::string before = Html();
    Select(c.from_text, c.from, c.to_text, c.to);
    MutablePropertySet* set = MutablePropertySet::Create(1);
    PropertySetEntry entry;
    entry.metadata = static_cast<uint32_t>(kPropertyWebkitFontSizeDelta);
    entry.value = StyleValuePool::Instance().CreateNumeric(c.delta, kUnitPixels);
    (void)set->SetEntry(entry);
    EXPECT_TRUE(
        StylingEdit::CreateForSelection(frame_->document(), EditStyle::FromPropertySet(set), 0, 0)
            ->Apply());
    EXPECT_EQ(Html(), c.expected);
    EXPECT_TRUE(Editor().Undo());
    EXPECT_EQ(Html(), before);
  }
}

// What conflicts with the style goes from the range: whole elements, attributes or properties,
// split around the range; a style pushed down never crosses a table cell.
TEST_F(StylingEditTest, ConflictingStylesLeaveTheRange) {
  struct Case {
    const char* name;
    const char* markup;
    int from_text, from, to_text, to;
    const char* style;
    const char* expected;
  } cases[] = {
      {"a presentational element with other attributes becomes a span", "<b class=c>abcd</b>", 0, 1,
       0, 3, "font-weight: normal",
       "<b class=\"c\">a</b><span class=\"c\">bc</span><b class=\"c\">d</b>"},
      {"an empty style attribute counts as none", "<b style=\"\">abcd</b>", 0, 0, 0, 4,
       "font-weight: normal", "abcd"},
      {"a bold ancestor above a cell stays; the cell's text is styled",
       "<b>ab<table><tr><td>cd</td></tr></table>ef</b>", 1, 0, 1, 1, "font-weight: normal",
       "<b>ab<table><tbody><tr><td><span style=\"font-weight: normal;\">c</span>d</td></tr>"
       "</tbody></table>ef</b>"},
      {"a font element's colour is replaced, its size kept around the range",
       "<font color=red size=5>abcd</font>", 0, 1, 0, 3, "color: rgb(0, 0, 255)",
       "<font color=\"red\" size=\"5\">a</font><font size=\"5\" color=\"#0000ff\">bc</font>"
       "<font color=\"red\" size=\"5\">d</font>"},
      {"an inline property with another value goes",
       "<span style=\"font-weight: 300; color: green\">abcd</span>", 0, 0, 0, 4,
       "font-weight: bold", "<b><span style=\"color: green;\">abcd</span></b>"},
      {"an element embedding the other way is split and loses its embedding in the range",
       "<span dir=rtl>abcdef</span>", 0, 2, 0, 4, "unicode-bidi: isolate; direction: ltr",
       "<span dir=\"rtl\">ab</span><span style=\"unicode-bidi: isolate;\">cd</span>"
       "<span dir=\"rtl\">ef</span>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage(std::string("<div id=e contenteditable>") + c.markup + "</div>");
    const std::string before = Html();
    Select(c.from_text, c.from, c.to_text, c.to);
    Editor().ApplyStyle(Declarations(c.style), 0);
    EXPECT_EQ(Html(), c.expected);
    EXPECT_TRUE(Editor().Undo());
    EXPECT_EQ(Html(), before);
  }
}

// The questions and small operations the application is built from.
TEST_F(StylingEditTest, RemovalQuestionsAndJoins) {
  ShowTextPage("<div id=e contenteditable><p><b id=b>abc</b></p></div>");
  Select(0, 0, 0, 3);
  StylingEdit* edit = StylingEdit::CreateForSelection(
      frame_->document(), EditStyle::FromPropertySet(Declarations("font-weight: normal")), 0, 0);
  EditAbortFlag abort = 0;
  // Asking changes nothing.
  auto* bold = static_cast<Element*>(ById("b"));
  EXPECT_TRUE(edit->RemoveStyleFromElement(edit->style(), bold, &abort, kRemoveInquire, nullptr));
  EXPECT_TRUE(edit->ShouldSplitElement(bold, edit->style()));
  EXPECT_EQ(Html(), "<p><b id=\"b\">abc</b></p>");
  EXPECT_EQ(edit->HighestAncestorWithConflictingStyle(edit->style(), TextAt(0)), bold);

  // Three adjacent texts become two in one join: a merged text is not merged further.
  Run("const b = document.getElementById('b'); b.append('de', 'fg');");
  ASSERT_EQ(ById("b")->ChildAt(2)->nodeValue().Length(), 2u);
  edit->JoinChildTextNodes(ById("b"), Position::Make(ById("b")->ChildAt(1), 1),
                           Position::Make(ById("b")->ChildAt(2), 1));
  EXPECT_EQ(Run("[...document.getElementById('b').childNodes].map(n => n.data).join('|')"),
            "abcde|fg");
  EXPECT_EQ(edit->range_start(), Position::Make(ById("b")->firstChild(), 4));
  EXPECT_EQ(edit->range_end(), Position::Make(ById("b")->ChildAt(1), 1));
}

// Clearing embeddings: an element with dir loses only the attribute, one without gets the
// initial embedding value (and an emptied span would go).
TEST_F(StylingEditTest, BidiEmbeddingsAreCleared) {
  ShowTextPage(
      "<div id=e contenteditable><p><span dir=rtl><span style=\"unicode-bidi: embed\">x</span>"
      "</span></p></div>");
  Select(0, 0, 0, 1);
  StylingEdit* edit =
      StylingEdit::CreateForSelection(frame_->document(), EditStyle::Create(), 0, 0);
  EditAbortFlag abort = 0;
  edit->RemoveBidiEmbeddings(TextAt(0), nullptr, &abort);
  EXPECT_EQ(abort, 0);
  EXPECT_EQ(Html(), "<p><span><span style=\"unicode-bidi: normal;\">x</span></span></p>");
}

// Ranges given by their ends: container offsets between children style just the children
// between them, and a collapsed range at a line break styles the line break.
TEST_F(StylingEditTest, RangesGivenByTheirEnds) {
  struct Case {
    const char* name;
    const char* markup;
    // Both ends as (child index of e, anchor): offset anchors in e, or before that child.
    int from, to;
    bool before_child;
    const char* expected;
  } cases[] = {
      {"offsets between children", "<i>ab</i>cd<i>ef</i>", 1, 2, false,
       "<i>ab</i><span style=\"letter-spacing: 2px;\">cd</span><i>ef</i>"},
      {"a collapsed range on the line break of an empty line", "<br>", 0, 0, true,
       "<span style=\"letter-spacing: 2px;\"><br></span>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage(std::string("<div id=e contenteditable>") + c.markup + "</div>");
    Node* root = ById("e");
    Select(0, 0, 0, 0);
    const Position start = c.before_child ? Position(root->ChildAt(c.from), AnchorKind::Before)
                                          : Position::Make(root, c.from);
    const Position end = c.before_child ? Position(root->ChildAt(c.to), AnchorKind::Before)
                                        : Position::Make(root, c.to);
    EXPECT_TRUE(StylingEdit::CreateForRange(
                    frame_->document(),
                    EditStyle::FromPropertySet(Declarations("letter-spacing: 2px")), start, end)
                    ->Apply());
    EXPECT_EQ(Html(), c.expected);
  }
}

}  // namespace
}  // namespace engine
