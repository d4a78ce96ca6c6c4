// The styling edit in laid-out pages: inline styles applied to and removed from the middle of
// text, merged with identical neighbours, pushed down out of ancestors the range only partly
// covers, written as nested presentational wrappers, and paragraph styles on blocks; one undo
// restores the markup exactly.

#include <gtest/gtest.h>

#include <string>

#include "engine/css/values/property_set.h"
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
#include "engine/editing/style/style_equivalents.h"
#include "engine/editing/style/style_snapshot.h"
#include "engine/heap/gc_allocation.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

RefString Str(const char* text) {
  RefString out;
  MakeRefString(&out, text);
  return out;
}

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
      {"text already bold gets no second wrapper", "<b>abcd</b>", 0, 1, 0, 3,
       "font-weight: bold", "<b>abcd</b>"},
      {"unbolding one word pushes bold down into clones; only the first keeps the id",
       "<b id=x>one two three</b>", 0, 4, 0, 7, "font-weight: normal",
       "<b id=\"x\">one </b>two<b> three</b>"},
      {"wrappers nest bold, italic, underline, line-through, subscript",
       "abcd", 0, 1, 0, 3,
       "font-weight: bold; font-style: italic; text-decoration-line: underline line-through; "
       "vertical-align: sub",
       "a<b><i><u><strike><sub>bc</sub></strike></u></i></b>d"},
      {"a property with no presentational tag goes into a style span", "abcd", 0, 1, 0, 3,
       "letter-spacing: 2px", "a<span style=\"letter-spacing: 2px;\">bc</span>d"},
      {"a colour becomes a font element", "abcd", 0, 1, 0, 3, "color: rgb(255, 0, 0)",
       "a<font color=\"#ff0000\">bc</font>d"},
      {"italic across two paragraphs styles each part", "<p>ab</p><p>cd</p>", 0, 1, 1, 1,
       "font-style: italic", "<p>a<i>b</i></p><p><i>c</i>d</p>"},
      {"a span holding the run alone takes the declarations", "a<span style=\"color: blue\">bc</span>d",
       1, 0, 1, 2, "letter-spacing: 2px",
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

// Bold, then bold again over the same word, as a toggling command does with normal weight.
TEST_F(StylingEditTest, BoldingAWordTwiceRemovesIt) {
  ShowTextPage("<div id=e contenteditable><p>one two three</p></div>");
  Select(0, 4, 0, 7);
  Editor().ApplyStyle(Declarations("font-weight: bold"), 0);
  EXPECT_EQ(Html(), "<p>one <b>two</b> three</p>");
  // The selection still covers the word.
  Editor().ApplyStyle(Declarations("font-weight: normal"), 0);
  EXPECT_EQ(Html(), "<p>one two three</p>");
  EXPECT_TRUE(Editor().Undo());
  EXPECT_EQ(Html(), "<p>one <b>two</b> three</p>");
  EXPECT_TRUE(Editor().Undo());
  EXPECT_EQ(Html(), "<p>one two three</p>");
}

// Subscript wins when a change asks for both vertical alignments.
TEST_F(StylingEditTest, SubscriptWinsOverSuperscript) {
  ShowTextPage("<div id=e contenteditable>abcd</div>");
  Select(0, 1, 0, 3);
  StylingEdit* edit = StylingEdit::CreateForSelection(frame_->document(), StyleSnapshot::Create(),
                                                      0, 0);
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
      frame_->document(), StyleSnapshot::FromPropertySet(Declarations("font-weight: bold")), 0,
      0);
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
        frame_->document(), StyleSnapshot::FromPropertySet(Declarations(c.style)), 0, c.level);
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
}

}  // namespace
}  // namespace engine
