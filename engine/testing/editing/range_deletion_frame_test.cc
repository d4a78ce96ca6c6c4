// Deleting a range selection in laid-out pages: what goes, what stays (table structure, style
// sheets, a placeholder for an emptied paragraph), which neighbouring space a smart delete takes,
// how the paragraphs around the range join, and that undo puts everything back.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/before_input.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/range_deletion_edit.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/style/edit_style.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/events/input_event.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

// A top-level command that deletes the frame's selection with the given options.
class DeleteCommand final : public CompoundEdit {
 public:
  DeleteCommand(Document* document, bool smart) : CompoundEdit(document), smart_(smart) {}
  // Only the smart flag differs between cases; the other options are fixed, so a difference in the
  // outcome comes from the selection or from that flag.
  void DoApply(EditAbortFlag* abort) override { DeleteSelection(abort, smart_, true, false, true); }
  EditInputType InputKind() const override { return kInputTypeDeleteContentBackward; }

 private:
  bool smart_;
};

// A top-level command that deletes the frame's selection with a reference position.
class ScriptedDelete final : public CompoundEdit {
 public:
  ScriptedDelete(Document* document, const Position& reference)
      : CompoundEdit(document), reference_(reference) {}
  void DoApply(EditAbortFlag* abort) override {
    // The deletion runs as a child of this command and shares its abort flag. It takes the frame's
    // current selection, so the selection must be set before Apply(); only the reference position
    // is passed in.
    ApplyChild(RangeDeletionEdit::Create(document(), RangeDeletionOptions(),
                                         kInputTypeDeleteContentBackward, reference_),
               abort);
  }
  EditInputType InputKind() const override { return kInputTypeDeleteContentBackward; }
  void Trace(runtime_base::GcTracer* tracer) const override {
    // The position is held by value, so its anchor node has to be reported to the collector by
    // hand; otherwise nothing in this command would keep that node alive.
    tracer->TraceMember(reference_.AnchorNode());
    CompoundEdit::Trace(tracer);
  }

 private:
  Position reference_;
};

// Tests put their content in an editable element with the id `e`, which Html() and most selection
// scripts look up. The usual order is to show a page, select by script, delete, then compare the
// markup and the caret.
class RangeDeletionTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    InstallEditingLayer();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    // The base fixture is torn down while the editing layer is still installed, the mirror of
    // SetUp.
    LaidOutPageTest::TearDown();
    UninstallEditingLayer();
  }
  FrameEditor& Editor() { return *FrameEditor::Of(*frame_); }
  std::string Html() { return Run("document.getElementById('e').innerHTML"); }
  // Selects by script: `select` is a statement over the range `r`.
  void SelectByScript(const std::string& select) {
    // The braces give `r`, and any constant the statement declares, a scope of their own, so that
    // later calls on the same page can declare the same names again. The old ranges are removed
    // first because addRange does nothing when the selection already has one.
    Run("{ const r = document.createRange(); " + select +
        " getSelection().removeAllRanges(); getSelection().addRange(r); }");
  }
  // The caret as "text|text" around it in its container's text content.
  std::string Caret() {
    // The value of the block's last expression is the result. Offset 1 in the text "aef" gives
    // "a|ef"; an element container gives its name and child offset, as in "DIV@0"; a selection
    // that is not collapsed is marked with "range " in front.
    return Run(
        "{ const s = getSelection(); const n = s.anchorNode; "
        "(s.isCollapsed ? '' : 'range ') + "
        "(n.nodeType === 3 ? n.data.slice(0, s.anchorOffset) + '|' + "
        "n.data.slice(s.anchorOffset) : n.nodeName + '@' + s.anchorOffset) }");
  }
  // Each call makes a new command, since a command stands for one undoable step, and works on
  // whatever is selected at that moment.
  void Delete(bool smart = false) {
    (void)MakeGarbageCollected<DeleteCommand>(frame_->document(), smart)->Apply();
  }
};

// Each case selects by script, deletes, and checks the markup left and the caret; undo restores
// the markup.
TEST_F(RangeDeletionTest, WhatADeletionLeaves) {
  struct Case {
    const char* name;
    const char* markup;
    // The statement may use `e`, the editable root, and `r`, the range to set up.
    const char* select;
    // With smart on, deleting "two" from "one two three" (4 to 7) also takes the space before it,
    // which leaves one space. Selecting 3 to 8 already includes both spaces, so nothing more is
    // taken and the words touch.
    bool smart;
    // Expected markup is exact, including the repairs a deletion makes. Taking "cd" out of "ab cd
    // ef" leaves two spaces side by side, which would show as one, so the second becomes a
    // non-breaking space. A paragraph or cell left without content gets a br so that it keeps its
    // line.
    const char* html;
    // Null means that the caret is not checked for this case.
    const char* caret;
  } cases[] = {
      {"inside one text", "<div>abcdef</div>",
       "const t = e.firstChild.firstChild; r.setStart(t, 1); r.setEnd(t, 4);", false,
       "<div>aef</div>", "a|ef"},
      {"exactly one line break", "<div>ab<br id=b><br>cd</div>",
       "r.selectNode(document.getElementById('b'));", false, "<div>ab<br>cd</div>", "ab|"},
      {"a paragraph's contents leave a placeholder", "<div>one</div><div>two</div><div>x</div>",
       "r.selectNodeContents(e.children[1]);", false, "<div>one</div><div><br></div><div>x</div>",
       "DIV@0"},
      {"across two paragraphs they merge", "<div>abc</div><div>def</div>",
       "r.setStart(e.firstChild.firstChild, 1); r.setEnd(e.lastChild.firstChild, 2);", false,
       "<div>af</div>", "a|f"},
      {"smart delete takes the space before", "<div>one two three</div>",
       "const t = e.firstChild.firstChild; r.setStart(t, 4); r.setEnd(t, 7);", true,
       "<div>one three</div>", "one| three"},
      {"smart delete with spaces on both sides takes none", "<div>one two three</div>",
       "const t = e.firstChild.firstChild; r.setStart(t, 3); r.setEnd(t, 8);", true,
       "<div>onethree</div>", "one|three"},
      {"joined spaces stay visible", "<div>ab <b>cd</b> ef</div>",
       "r.selectNodeContents(e.querySelector('b'));", false, "<div>ab &nbsp;ef</div>", nullptr},
      {"cells are emptied, never merged",
       "<table><tbody><tr><td>ab</td><td>cd</td></tr></tbody></table>",
       "r.setStart(e.querySelector('td').firstChild, 1); "
       "r.setEnd(e.querySelectorAll('td')[1].firstChild, 1);",
       false, "<table><tbody><tr><td>a</td><td>d</td></tr></tbody></table>", "a|"},
      {"a wholly emptied cell keeps a line",
       "<table><tbody><tr><td>ab</td><td>cd</td><td>x</td></tr></tbody></table>",
       "r.setStart(e.querySelector('td').firstChild, 1); "
       "r.setEnd(e.querySelectorAll('td')[2].firstChild, 0);",
       false, "<table><tbody><tr><td>a</td><td><br></td><td>x</td></tr></tbody></table>", nullptr},
      {"a style sheet moves to the end of the root",
       "<div>ab<style>i{}</style>cd</div><div>z</div>",
       "r.setStart(e.firstChild.firstChild, 1); r.setEnd(e.firstChild.lastChild, 1);", false,
       "<div>ad</div><div>z</div><style>i{}</style>", "a|"},
      // The lists merge; their items stay apart.
      {"from the end of an item into the next list's first item",
       "<ul><li>a</li><li>bc</li></ul><ul><li>de</li><li>f</li></ul>",
       "r.setStart(e.querySelectorAll('li')[1].firstChild, 2); "
       "r.setEnd(e.querySelectorAll('li')[2].firstChild, 0);",
       false, "<ul><li>a</li><li>bc</li><li>de</li><li>f</li></ul>", nullptr},
      {"from the middle of a paragraph into a nested one", "<div>ab</div><div><b>cd</b>ef</div>",
       "r.setStart(e.firstChild.firstChild, 1); r.setEnd(e.querySelector('b').firstChild, 1);",
       false, "<div>a<b>d</b>ef</div>", nullptr},
      {"emptied middle rows go",
       "<table><tbody><tr><td>a1</td></tr><tr><td>b</td></tr><tr><td>c</td></tr>"
       "<tr><td>d4</td></tr></tbody></table>",
       "const c = e.querySelectorAll('td'); r.setStart(c[0].firstChild, 1); "
       "r.setEnd(c[3].firstChild, 1);",
       false, "<table><tbody><tr><td>a</td></tr><tr><td>4</td></tr></tbody></table>", "a|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case loads its page anew, so no markup or selection is left over from the case before.
    ShowTextPage(std::string("<div id=e contenteditable>") + c.markup + "</div>");
    // The starting markup is read back from the page and not taken from the case, because
    // serialized markup can differ from the source, for example in its quotes.
    const std::string before = Html();
    SelectByScript(std::string("const e = document.getElementById('e'); ") + c.select);
    Delete(c.smart);
    // The markup must be compared before the undo below, which brings the old tree back.
    EXPECT_EQ(Html(), c.html);
    if (c.caret != nullptr) {
      EXPECT_EQ(Caret(), c.caret);
    }
    // A single undo has to reverse everything the command did: the removed text, the joined
    // paragraphs, a moved style sheet and a placeholder.
    ASSERT_TRUE(Editor().Undo());
    EXPECT_EQ(Html(), before);
  }
}

// A selection that reaches the edges of a link takes the link along (when widening is asked
// for); a reference position gives where the caret ends.
TEST_F(RangeDeletionTest, WideningOverLinksAndFollowingAReference) {
  // The texts "x" and "y" on both sides show that only the link is taken.
  ShowTextPage("<div id=e contenteditable>x<a href='#'>link</a>y</div>");
  SelectByScript("r.selectNodeContents(document.querySelector('a'));");
  // The selection covers the link's contents, not the link element itself. It is read here, before
  // the command is made, and handed over explicitly.
  DisplaySelection selection = SelectionOwner::Of(*frame_)->DisplaySelectionAfterUpdate();
  class WideningDelete final : public CompoundEdit {
   public:
    WideningDelete(Document* document, const DisplaySelection& selection)
        : CompoundEdit(document), selection_(selection) {}
    void DoApply(EditAbortFlag* abort) override {
      // The edit is created from the stored selection, unlike DeleteCommand, which deletes what
      // the frame has selected.
      ApplyChild(RangeDeletionEdit::CreateForSelection(document(), selection_, false), abort);
    }
    EditInputType InputKind() const override { return kInputTypeDeleteContentBackward; }

   private:
    // A copy taken at construction.
    DisplaySelection selection_;
  };
  (void)MakeGarbageCollected<WideningDelete>(frame_->document(), selection)->Apply();
  EXPECT_EQ(Html(), "xy");
  // The undo brings the link back, so the second half starts from the same markup.
  ASSERT_TRUE(Editor().Undo());

  // Without widening the link's emptied text goes, and the link with it.
  SelectByScript("r.selectNodeContents(document.querySelector('a'));");
  Delete();
  // The result equals the widened one: an inline element that the deletion has emptied is removed
  // too.
  EXPECT_EQ(Html(), "xy");
  ASSERT_TRUE(Editor().Undo());

  // The third block lies outside the deleted range and serves only to hold the reference position.
  ShowTextPage("<div id=e contenteditable><div>abc</div><div>def</div><div id=r>gh</div></div>");
  SelectByScript(
      "const e = document.getElementById('e'); r.setStart(e.firstChild.firstChild, 1); "
      "r.setEnd(e.children[1].firstChild, 1);");
  // The cast relies on the block's only child being the text "gh". The reference is placed at
  // offset 1, between its two letters.
  Text* reference = static_cast<Text*>(ById("r")->firstChild());
  (void)MakeGarbageCollected<ScriptedDelete>(frame_->document(), Position::Make(reference, 1))
      ->Apply();
  // "bc" and "d" are deleted and the rest of the second block joins the first: "a" and "ef" make
  // "aef". The reference block is untouched.
  EXPECT_EQ(Html(), "<div>aef</div><div id=\"r\">gh</div>");
  // Without a reference the caret would be expected at the join, as in "a|f" in the cases above;
  // here it is at the reference instead.
  EXPECT_EQ(Caret(), "g|h");
}

// Deleting out of a styled run leaves that run's look as the editor's typing style, so text
// typed next keeps it; what the caret already shows, a link's own look, and a deletion inside
// one text node leave none.
TEST_F(RangeDeletionTest, TypingStyleAfterDelete) {
  // In the first case the selection is "cd" and "e", so the b element disappears and only the
  // typing style still knows about bold; the typed "X" therefore comes out in a styled span. Where
  // the caret stays inside a b element, "X" is bold already and needs no span.
  struct Case {
    const char* name;
    const char* markup;
    const char* select;
    const char* typing_style;  // the editor's typing style after the delete ("" for none)
    const char* typed;         // the markup once "X" is typed
  } cases[] = {
      {"out of a bold run", "<div>ab<b>cd</b>ef</div>",
       "r.setStart(e.querySelector('b').firstChild, 0); r.setEnd(e.firstChild.lastChild, 1);",
       "font-weight: bold;", "<div>ab<span style=\"font-weight: bold;\">X</span>f</div>"},
      {"out of a coloured paragraph into the next",
       "<div style=\"color: rgb(0, 0, 255)\">ab</div><div>cd</div>",
       "r.setStart(e.firstChild.firstChild, 0); r.setEnd(e.lastChild.firstChild, 1);",
       "color: rgb(0, 0, 255);", nullptr},
      {"the caret shows it already", "<div><b>ab</b><b>cd</b></div>",
       "r.setStart(e.querySelector('b').firstChild, 1); "
       "r.setEnd(e.querySelectorAll('b')[1].firstChild, 1);",
       "", "<div><b>aX</b><b>d</b></div>"},
      {"a link's own look stays behind",
       "<div>ab<a href='#' style='color: rgb(255, 0, 0); text-decoration: none'>cd</a>ef</div>",
       "r.setStart(e.querySelector('a').firstChild, 0); r.setEnd(e.firstChild.lastChild, 1);", "",
       "<div>abXf</div>"},
      {"inside one text node", "<div><b>abcd</b></div>",
       "const t = e.querySelector('b').firstChild; r.setStart(t, 1); r.setEnd(t, 3);", "",
       "<div><b>aXd</b></div>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage(std::string("<div id=e contenteditable>") + c.markup + "</div>");
    SelectByScript(std::string("const e = document.getElementById('e'); ") + c.select);
    // This goes through the editor and not through DeleteCommand, because the typing style belongs
    // to the editor. The selection is a range, so the whole range goes, whatever the character
    // granularity.
    ASSERT_TRUE(Editor().DeleteInDirection(kDeleteBackward, kCharacterGranularity, false, true));
    EditStyle* typing = Editor().typing_style();
    // No style object at all counts as the empty string, so "" in a case also covers a null typing
    // style.
    EXPECT_EQ(typing != nullptr ? RefStringToUtf8(typing->AsText()) : std::string(),
              c.typing_style);
    // Null skips the typing step; the coloured case checks only the style.
    if (c.typed != nullptr) {
      // Typing comes straight after the delete with no selection change in between, so it starts
      // from the caret and the typing style the delete left.
      ASSERT_TRUE(Editor().TypingInsertText(Str("X"), false, 0, kInputTypeInsertText));
      EXPECT_EQ(Html(), c.typed);
    }
  }
}

// A selection outside editable content, or a caret, deletes nothing and records no step.
TEST_F(RangeDeletionTest, NothingToDelete) {
  ShowTextPage("<div id=e contenteditable>abc</div><div id=n>fixed</div>");
  Text* text = static_cast<Text*>(ById("e")->firstChild());
  EditAbortFlag flag = 0;
  SelectionEndpoints caret;
  // Equal base and extent make a caret: it is in editable text, but there is no range to delete.
  caret.base = caret.extent = Position::Make(text, 1);
  SelectionOwner::Of(*frame_)->SetSelection(caret, SelectionOptions::Programmatic, 0, 0);
  // The edit is created directly, without a wrapping command, so that its own history entry can be
  // examined; the null position means no reference.
  auto* edit = RangeDeletionEdit::Create(frame_->document(), RangeDeletionOptions(), 0, Position());
  (void)edit->Apply();
  // The entry is asked for after Apply() and must hold no steps, so a deletion that did nothing
  // leaves nothing to undo.
  EXPECT_EQ(edit->EnsureHistoryEntry()->steps().size(), 0u);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(Html(), "abc");
  // Now there is a real range, but it lies in the block that is not editable.
  SelectByScript("r.selectNodeContents(document.getElementById('n'));");
  Delete();
  // Html() reads only the editable root, so this block is read by its own id.
  EXPECT_EQ(Run("document.getElementById('n').innerHTML"), "fixed");
}

}  // namespace
}  // namespace engine
