// The typing edit in laid-out pages: which keystrokes join the open typing edit's undo entry,
// how typed text with newlines splits into runs and paragraph separators, the input kind each
// step reports, the Backspace and Delete rules around table cells and tables, and the
// text-insertion event and selection offsets the insertions go through.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/before_input.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/paragraph_separator_edit.h"
#include "engine/editing/edits/text_insertion.h"
#include "engine/editing/edits/typing_edit.h"
#include "engine/editing/edits/typing_insert_edit.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/events/input_event.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class TypingEditTest : public LaidOutPageTest {
 public:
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
  Document* Doc() { return frame_->document(); }
  void Show(const std::string& markup) {
    ShowTextPage(markup);
    Run("window.log = [];"
        "document.addEventListener('input', e => log.push(e.inputType));");
  }
  void Select(Node* base, int32_t base_offset, Node* extent, int32_t extent_offset) {
    SelectionEndpoints endpoints;
    endpoints.base = Position::Make(base, base_offset);
    endpoints.extent = Position::Make(extent, extent_offset);
    SelectionOwner::Of(*frame_)->SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  void CaretAt(Node* node, int32_t offset) { Select(node, offset, node, offset); }
  Node* TextOf(const char* id) { return ById(id)->firstChild(); }
  std::string Html(const char* id = "e") {
    return Run(std::string("document.getElementById('") + id + "').innerHTML");
  }
  std::string Log() { return Run("log.join('|')"); }
  void Type(const char* text) { TypingEdit::InsertText(Doc(), Str(text), 0, 0, false); }
  void Backspace(int32_t granularity = 0) { TypingEdit::DeleteKeyPressed(Doc(), 0, granularity); }
  void ForwardDelete(int32_t granularity = 0) {
    EditAbortFlag abort = 0;
    TypingEdit::ForwardDeleteKeyPressed(Doc(), &abort, 0, granularity);
  }
  uint32_t Entries() { return Editor().undo_history().undo_size(); }
};

// Which keystrokes join the open edit: backward deletes join a backward delete, a backward
// delete after typing starts a new entry, a forward delete after typing joins it.
TEST_F(TypingEditTest, KeystrokesJoinTheOpenEditByKind) {
  struct Case {
    const char* name;
    void (*keys)(TypingEditTest*);
    const char* html;
    uint32_t entries;
  } cases[] = {
      {"two backward deletes",
       [](TypingEditTest* t) {
         t->Backspace();
         t->Backspace();
       },
       "ad", 1},
      {"typing then a backward delete",
       [](TypingEditTest* t) {
         t->Type("x");
         t->Backspace();
       },
       "abcd", 2},
      {"typing then a forward delete",
       [](TypingEditTest* t) {
         t->Type("x");
         t->ForwardDelete();
       },
       "abcx", 1},
      {"a backward delete by word never joins",
       [](TypingEditTest* t) {
         t->Backspace();
         t->Backspace(1);
       },
       "d", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show("<div id=e contenteditable>abcd</div>");
    CaretAt(TextOf("e"), 3);
    c.keys(this);
    EXPECT_EQ(Html(), c.html);
    EXPECT_EQ(Entries(), c.entries);
    // Undo of every entry brings the text back.
    for (uint32_t i = 0; i < c.entries; ++i) EXPECT_TRUE(Editor().Undo());
    EXPECT_EQ(Html(), "abcd");
  }
}

// Text with newlines goes in as runs and paragraph separators, in order, in the open edit.
TEST_F(TypingEditTest, NewlinesBecomeParagraphSeparators) {
  struct Case {
    const char* text;
    const char* children;
  } cases[] = {
      {"a\nb", "run separator run"},
      {"a\n", "run separator"},
      {"\n\n", "separator separator"},
      {"ab", "run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Show("<div id=e contenteditable><p id=p>xy</p></div>");
    CaretAt(TextOf("p"), 1);
    Type(c.text);
    auto* open = TypingEdit::OpenTypingEditOf(Doc());
    ASSERT_NE(open, nullptr);
    std::string children;
    for (uint32_t i = 0; i < open->child_count(); ++i) {
      const EditOperation* child = open->child(i);
      if (!children.empty()) children += " ";
      children += dynamic_cast<const TypingInsertEdit*>(child) != nullptr     ? "run"
                  : dynamic_cast<const ParagraphSplitEdit*>(child) != nullptr ? "separator"
                                                                              : "other";
    }
    EXPECT_EQ(children, c.children);
    EXPECT_EQ(Entries(), 1u);
  }
}

TEST_F(TypingEditTest, InputKindsByKindAndGranularity) {
  struct Case {
    int32_t kind;
    int32_t granularity;
    int32_t insertion_mode;
    int32_t input_kind;
  } cases[] = {
      {TypingEdit::kDeleteSelectionKind, 0, 0, kInputTypeDeleteContentBackward},
      {TypingEdit::kDeleteBackwardKind, 0, 0, kInputTypeDeleteContentBackward},
      {TypingEdit::kDeleteBackwardKind, 1, 0, kInputTypeDeleteWordBackward},
      // Backward by line boundary, forward by sentence (which has no kind of its own).
      {TypingEdit::kDeleteBackwardKind, 6, 0, kInputTypeDeleteSoftLineBackward},
      {TypingEdit::kDeleteBackwardKind, 7, 0, kInputTypeDeleteHardLineBackward},
      {TypingEdit::kForwardDeleteKind, 2, 0, kInputTypeDeleteContentForward},
      {TypingEdit::kForwardDeleteKind, 1, 0, kInputTypeDeleteWordForward},
      {TypingEdit::kForwardDeleteKind, 6, 0, kInputTypeDeleteSoftLineForward},
      {TypingEdit::kInsertTextKind, 0, 0, kInputTypeInsertText},
      {TypingEdit::kInsertTextKind, 0, 1, kInputTypeInsertCompositionText},
      {TypingEdit::kInsertLineBreakKind, 0, 0, kInputTypeInsertLineBreak},
      {TypingEdit::kInsertParagraphSeparatorKind, 0, 0, kInputTypeInsertParagraph},
      {TypingEdit::kInsertParagraphSeparatorInQuotedContentKind, 0, 0, kInputTypeInsertParagraph},
  };
  ShowTextPage("<p>a</p>");
  for (const Case& c : cases) {
    auto* edit = MakeGarbageCollected<TypingEdit>(Doc(), c.kind, RefString(), 0, c.granularity,
                                                  c.insertion_mode);
    EXPECT_EQ(edit->InputKind(), c.input_kind) << c.kind << " " << c.granularity;
    // Preserves typing style for every kind but text insertion and the quoted-content break.
    EXPECT_EQ(edit->PreservesTypingStyle(),
              c.kind != TypingEdit::kInsertTextKind &&
                  c.kind != TypingEdit::kInsertParagraphSeparatorInQuotedContentKind);
  }
}

// A forward delete joining typed text reports its own kind, not the typed text's.
TEST_F(TypingEditTest, AJoiningDeleteReportsItsOwnInputKind) {
  Show("<div id=e contenteditable>abcd</div>");
  CaretAt(TextOf("e"), 1);
  Type("x");
  ForwardDelete();
  EXPECT_EQ(Html(), "axcd");
  EXPECT_EQ(Log(), "insertText|deleteContentForward");
}

TEST_F(TypingEditTest, KeysNeverMergeTableCells) {
  Show("<div id=e contenteditable><table><tr><td id=a>ab</td><td id=b>cd</td></tr></table></div>");
  CaretAt(TextOf("b"), 0);
  Backspace();
  EXPECT_EQ(Run("a.textContent + '|' + b.textContent"), "ab|cd");
  EXPECT_EQ(Entries(), 0u);
  CaretAt(TextOf("a"), 2);
  ForwardDelete();
  EXPECT_EQ(Run("a.textContent + '|' + b.textContent"), "ab|cd");
  EXPECT_EQ(Entries(), 0u);
}

// At the start of a paragraph after a table, Backspace moves the paragraph into the table's last
// cell; the table itself stays.
TEST_F(TypingEditTest, BackspaceAfterATableMovesTheParagraphIntoItsLastCell) {
  Show("<div id=e contenteditable><table id=t><tr><td id=c>x</td></tr></table>ab</div>");
  CaretAt(ById("t")->nextSibling(), 0);
  Backspace();
  EXPECT_NE(ById("t"), nullptr);
  EXPECT_EQ(Run("c.textContent"), "xab");
}

// Right after a table on the same line, Backspace selects the table first and the next one
// deletes it.
TEST_F(TypingEditTest, BackspaceRightAfterAnInlineTableSelectsItFirst) {
  Show(
      "<div id=e contenteditable>ab<table id=t style='display: inline-table'><tr><td>x</td></tr>"
      "</table>cd</div>");
  CaretAt(ById("t")->nextSibling(), 0);
  Backspace();
  ASSERT_NE(ById("t"), nullptr);
  const DisplaySelection& shown = SelectionOwner::Of(*frame_)->DisplaySelectionAfterUpdate();
  EXPECT_TRUE(shown.IsRange());
  EXPECT_EQ(Run("let s = getSelection(); s.anchorNode.id + s.anchorOffset + ' ' + "
                "s.focusNode.id + s.focusOffset"),
            "e1 e2");
  Backspace();
  EXPECT_EQ(Run("e.innerHTML"), "abcd");
}

TEST_F(TypingEditTest, EmptyTextAtACaretInsertsNothingAndOverARangeDeletesIt) {
  Show("<div id=e contenteditable>abcd</div>");
  CaretAt(TextOf("e"), 1);
  Type("");
  EXPECT_EQ(Html(), "abcd");
  EXPECT_EQ(Entries(), 0u);
  Select(TextOf("e"), 1, TextOf("e"), 3);
  Type("");
  EXPECT_EQ(Html(), "ad");
  EXPECT_EQ(Entries(), 1u);
}

// The editing root sees the text first: a text field at its length limit empties it, so nothing
// goes in and the field takes no new line; outside editable content the text comes back as it is.
TEST_F(TypingEditTest, TextInsertionListenersSeeAndReplaceTheText) {
  Show(
      "<div id=e contenteditable>ab</div><p id=p>cd</p><input id=full maxlength=2 value=ab>"
      "<textarea id=area>ab</textarea>");
  CaretAt(TextOf("e"), 1);
  DisplaySelection shown = SelectionOwner::Of(*frame_)->DisplaySelectionAfterUpdate();
  EXPECT_EQ(DispatchTextInsertionEvent(Str("xy"), shown), Str("xy"));
  EXPECT_TRUE(RootAcceptsFixedText(shown));
  CaretAt(TextOf("p"), 1);
  shown = SelectionOwner::Of(*frame_)->DisplaySelectionAfterUpdate();
  EXPECT_EQ(DispatchTextInsertionEvent(Str("xy"), shown), Str("xy"));
  EXPECT_FALSE(RootAcceptsFixedText(shown));

  Run("full.focus(); full.setSelectionRange(2, 2);");
  shown = SelectionOwner::Of(*frame_)->DisplaySelectionAfterUpdate();
  EXPECT_EQ(DispatchTextInsertionEvent(Str("xy"), shown), RefString());
  EXPECT_FALSE(RootAcceptsFixedText(shown));
  Type("xy");
  EXPECT_EQ(Run("full.value"), "ab");
  EXPECT_EQ(Entries(), 0u);
  // A text area takes new lines.
  Run("area.focus(); area.setSelectionRange(1, 1);");
  shown = SelectionOwner::Of(*frame_)->DisplaySelectionAfterUpdate();
  EXPECT_TRUE(RootAcceptsFixedText(shown));
}

TEST_F(TypingEditTest, SelectionOffsetsInTheRoot) {
  Show("<div id=e contenteditable>ab<b id=b>cd</b>ef</div>");
  // Without a selection both offsets have all bits set.
  SelectionOwner::Of(*frame_)->Clear();
  SelectionTextOffsets none = SelectionTextOffsetsInRoot(*frame_);
  EXPECT_EQ(none.start, 0xFFFFFFFFu);
  EXPECT_EQ(none.end, 0xFFFFFFFFu);
  Select(TextOf("e"), 1, TextOf("b"), 1);
  SelectionTextOffsets offsets = SelectionTextOffsetsInRoot(*frame_);
  EXPECT_EQ(offsets.start, 1u);
  EXPECT_EQ(offsets.end, 3u);
  // And back: offsets 1 to 3 of the root are the same selection.
  SelectionEndpoints endpoints = SelectionEndpointsFromTextOffsets(1, 3, false, ById("e"));
  DisplaySelection back = DisplaySelection::FromEndpoints(endpoints);
  EXPECT_TRUE(back.IsRange());
  EXPECT_EQ(SelectionEndpointsFromTextOffsets(50, 60, false, ById("e")).base.IsNull(), true);
}

// A caret in an empty editable block stays inside it (not before it, outside its root), so the
// block's text-insertion and before-input events reach it.
TEST_F(TypingEditTest, ACaretInAnEmptyEditableBlockStaysInside) {
  ShowTextPage("<div id=x></div><div id=e contenteditable style='height:30px'></div>");
  Node* e = ById("e");
  const DisplayPosition place = MakeDisplayPosition({Position::Make(e, 0), Affinity::kDownstream});
  EXPECT_EQ(place.position().AnchorNode(), e);
  EXPECT_EQ(static_cast<int32_t>(place.position().Kind()), 0);
  CaretAt(e, 0);
  EXPECT_EQ(SelectionOwner::Of(*frame_)->DisplaySelectionAfterUpdate().EditingRoot(), e);
}

// What one Backspace or Delete removes at a caret, case by case.
TEST_F(TypingEditTest, WhatOneKeyRemoves) {
  struct Case {
    const char* name;
    const char* markup;
    const char* caret_in;  // the id whose first child holds the caret
    int32_t offset;
    bool forward;
    int32_t granularity;
    const char* html;
  } cases[] = {
      // A flag is two code points of two units each: one press removes all four units.
      {"a flag", "<div id=e contenteditable>a\U0001F1EF\U0001F1F5</div>", "e", 5, false, 0, "a"},
      {"by word", "<div id=e contenteditable>one two</div>", "e", 7, false, 1, "one&nbsp;"},
      {"forward by word", "<div id=e contenteditable>one two</div>", "e", 0, true, 1, "&nbsp;two"},
      // Deleting to a paragraph's end at its end joins the next paragraph.
      {"forward to the paragraph end at its end",
       "<div id=e contenteditable><p id=a>ab</p><p>cd</p></div>", "a", 2, true, 7,
       "<p id=\"a\">abcd</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.markup);
    CaretAt(TextOf(c.caret_in), c.offset);
    if (c.forward) {
      ForwardDelete(c.granularity);
    } else {
      Backspace(c.granularity);
    }
    EXPECT_EQ(Html(), c.html);
  }
}

// Backspace in an editing root whose only content is the caret's empties it (a root that keeps
// its height needs no placeholder), unless its only child is a line break in a block root, which
// may be the placeholder itself.
TEST_F(TypingEditTest, BackspaceEmptiesARootThatShowsNothingElse) {
  Show("<div id=e contenteditable style='height:20px'><span id=s></span></div>");
  CaretAt(ById("e"), 0);
  Backspace();
  EXPECT_EQ(Html(), "");
  EXPECT_EQ(Entries(), 1u);
  Show("<div id=e contenteditable style='height:20px'><br></div>");
  CaretAt(ById("e"), 0);
  Backspace();
  EXPECT_EQ(Html(), "<br>");
  EXPECT_EQ(Entries(), 0u);
}

}  // namespace
}  // namespace engine
