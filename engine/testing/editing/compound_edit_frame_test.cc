// Compound edits in laid-out pages: what a top-level apply registers with the frame's editor,
// how children share their parent's selections and entry, the guards and results of the node
// operations, the undo history's bound, ring and document rules, and the white-space and
// placeholder repairs.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/compound_edit.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/undo/text_edit_steps.h"
#include "engine/editing/undo/undo_history.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/events/input_event.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

std::u16string U16(const RefString& text) {
  std::u16string out;
  for (uint32_t i = 0; i < text.Length(); ++i) out.push_back(text[i]);
  return out;
}

// A command whose apply runs the test's body.
class ScriptedEdit final : public CompoundEdit {
 public:
  using Body = std::function<void(ScriptedEdit*, EditAbortFlag*)>;
  ScriptedEdit(Document* document, Body body, EditInputType kind = kInputTypeInsertText,
               bool typing = false)
      : CompoundEdit(document), body_(std::move(body)), kind_(kind), typing_(typing) {}
  void DoApply(EditAbortFlag* abort) override { body_(this, abort); }
  EditInputType InputKind() const override { return kind_; }
  bool IsTypingEdit() const override { return typing_; }

 private:
  Body body_;
  EditInputType kind_;
  bool typing_;
};

class CompoundEditTest : public LaidOutPageTest {
 public:
  using LaidOutPageTest::ById;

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
  void ShowEditablePage(const std::string& markup) {
    ShowTextPage(markup);
    Run("window.log = [];"
        "document.addEventListener('input', e => log.push(e.inputType))");
  }
  void Select(Node* base, int32_t base_offset, Node* extent, int32_t extent_offset) {
    SelectionEndpoints endpoints;
    endpoints.base = Position::Make(base, base_offset);
    endpoints.extent = Position::Make(extent, extent_offset);
    SelectionOwner::Of(*frame_)->SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  void CaretAt(Node* node, int32_t offset) { Select(node, offset, node, offset); }
  Text* TextOf(const char* id) { return static_cast<Text*>(ById(id)->firstChild()); }
  std::string Html(const char* id) {
    return Run(std::string("document.getElementById('") + id + "').innerHTML");
  }
  ScriptedEdit* Edit(ScriptedEdit::Body body, EditInputType kind = kInputTypeInsertText) {
    return MakeGarbageCollected<ScriptedEdit>(frame_->document(), std::move(body), kind);
  }
  // Applies `body` as a top-level command; the number of steps its entry recorded.
  uint32_t StepsOf(ScriptedEdit::Body body) {
    ScriptedEdit* edit = Edit(std::move(body));
    (void)edit->Apply();
    return edit->EnsureHistoryEntry()->steps().size();
  }
};

// A command that changes nothing still makes an entry and tells the editor; a typing edit is not
// registered by Apply; a command needing rich content refuses outside it, with no entry.
TEST_F(CompoundEditTest, WhatApplyRegistersWithTheEditor) {
  ShowEditablePage(
      "<div id=e contenteditable>abc</div>"
      "<div id=p contenteditable=plaintext-only>xyz</div>");
  CaretAt(TextOf("e"), 1);
  ScriptedEdit* nothing = Edit([](ScriptedEdit*, EditAbortFlag*) {});
  EXPECT_TRUE(nothing->Apply());
  EXPECT_EQ(nothing->EnsureHistoryEntry()->steps().size(), 0u);
  EXPECT_TRUE(Editor().CanUndo());
  EXPECT_EQ(Editor().last_command(), nothing);
  EXPECT_EQ(Run("log.join()"), "insertText");

  auto* typing = MakeGarbageCollected<ScriptedEdit>(
      frame_->document(), [](ScriptedEdit*, EditAbortFlag*) {}, kInputTypeInsertText, true);
  EXPECT_TRUE(typing->Apply());
  EXPECT_EQ(Editor().last_command(), nothing);
  EXPECT_EQ(Editor().undo_history().undo_size(), 1u);

  CaretAt(TextOf("p"), 1);
  bool ran = false;
  ScriptedEdit* bold =
      Edit([&ran](ScriptedEdit*, EditAbortFlag*) { ran = true; }, kInputTypeFormatBold);
  EXPECT_FALSE(bold->Apply());
  EXPECT_FALSE(ran);
  EXPECT_EQ(bold->history_entry(), nullptr);
  EXPECT_EQ(Editor().undo_history().undo_size(), 1u);
  // Typing passes the gate in plain-text content.
  EXPECT_TRUE(Edit([](ScriptedEdit*, EditAbortFlag*) {})->Apply());
}

// In plain-text content only lists, rules, history and formatting are refused; text, line breaks,
// paragraphs, pastes, drops and every deletion (a drag's too) go ahead.
TEST_F(CompoundEditTest, PlainTextContentRefusesOnlyRichKinds) {
  ShowEditablePage("<div id=p contenteditable=plaintext-only>xyz</div>");
  const std::pair<EditInputType, bool> cases[] = {
      {kInputTypeNone, true},
      {kInputTypeInsertLineBreak, true},
      {kInputTypeInsertParagraph, true},
      {kInputTypeInsertOrderedList, false},
      {kInputTypeInsertUnorderedList, false},
      {kInputTypeInsertHorizontalRule, false},
      {kInputTypeInsertFromPaste, true},
      {kInputTypeInsertFromDrop, true},
      {kInputTypeDeleteContentForward, true},
      {kInputTypeDeleteByCut, true},
      {kInputTypeDeleteByDrag, true},
      {kInputTypeHistoryUndo, false},
      {kInputTypeFormatBold, false},
      {kInputTypeFormatSetBlockTextDirection, false},
  };
  for (const auto& [kind, runs] : cases) {
    SCOPED_TRACE(InputTypeName(kind));
    CaretAt(TextOf("p"), 1);
    bool ran = false;
    EXPECT_EQ(Edit([&ran](ScriptedEdit*, EditAbortFlag*) { ran = true; }, kind)->Apply(), runs);
    EXPECT_EQ(ran, runs);
  }
}

// A child starts from its parent's ending selection, moves the whole chain's ending selection,
// and records its steps in the top-level entry in order; events wait for the outermost command.
TEST_F(CompoundEditTest, ChildrenShareTheParentsSelectionAndEntry) {
  ShowEditablePage("<div id=e contenteditable>abcdef</div><div id=o contenteditable>o</div>");
  Text* text = TextOf("e");
  CaretAt(TextOf("o"), 0);
  // Made while the frame's selection is elsewhere.
  ScriptedEdit* child = Edit([&](ScriptedEdit* self, EditAbortFlag*) {
    EXPECT_EQ(self->starting_selection().start().AnchorNode(), text);
    EXPECT_EQ(self->starting_selection().start().StoredOffset(), 2);
    EXPECT_GT(DeferredEventQueue::Get()->depth(), 0);
    ScriptedEdit* grandchild = Edit([&](ScriptedEdit* inner, EditAbortFlag*) {
      inner->InsertText(text, 2, Str("2"));
      SelectionEndpoints caret;
      caret.base = caret.extent = Position::Make(text, 5);
      inner->SetEndingSelectionFromEndpoints(caret);
    });
    EditAbortFlag flag = 0;
    self->ApplyChild(grandchild, &flag);
  });
  CaretAt(text, 2);
  ScriptedEdit* top = Edit([&](ScriptedEdit* self, EditAbortFlag* abort) {
    self->InsertText(text, 0, Str("1"));
    SelectionEndpoints caret;
    caret.base = caret.extent = Position::Make(text, 2);
    self->SetEndingSelectionFromEndpoints(caret);
    self->ApplyChild(child, abort);
    self->InsertText(text, 0, Str("0"));
  });
  EXPECT_TRUE(top->Apply());
  EXPECT_EQ(Html("e"), "01a2bcdef");
  EditHistoryEntry* entry = top->EnsureHistoryEntry();
  EXPECT_EQ(child->history_entry(), nullptr);
  ASSERT_EQ(entry->steps().size(), 3u);
  EXPECT_EQ(top->ending_selection().start().StoredOffset(), 5);
  EXPECT_EQ(entry->ending_selection().start().StoredOffset(), 5);
  EXPECT_EQ(Run("log.join()"), "insertText");
  EXPECT_EQ(DeferredEventQueue::Get()->depth(), 0);
  EXPECT_TRUE(Editor().Undo());
  EXPECT_EQ(Html("e"), "abcdef");
}

// Events the mutations raise inside nested commands wait until the outermost command and the
// editor's notice ended, and keep their order.
TEST_F(CompoundEditTest, EventsWaitForTheOutermostCommand) {
  ShowEditablePage("<div id=e contenteditable>ab</div>");
  Run("document.addEventListener('DOMNodeInserted', () => log.push('inserted'))");
  CaretAt(TextOf("e"), 1);
  std::string seen_inside;
  ScriptedEdit* inner = Edit([&](ScriptedEdit* self, EditAbortFlag* abort) {
    self->AppendToParent(LineBreakElement::Create(*frame_->document()), ById("e"), abort);
    seen_inside = Run("log.join()");
  });
  ScriptedEdit* outer = Edit([&](ScriptedEdit* self, EditAbortFlag* abort) {
    self->ApplyChild(inner, abort);
    seen_inside += "|" + Run("log.join()");
  });
  EXPECT_TRUE(outer->Apply());
  EXPECT_EQ(seen_inside, "|");
  EXPECT_EQ(Run("log.join()"), "inserted,insertText");
}

// A refusal keeps what was applied before it (recorded), drops the refusing child, still tells
// the editor and makes Apply false.
TEST_F(CompoundEditTest, ARefusalKeepsWhatWasApplied) {
  ShowEditablePage("<div id=e contenteditable>ab</div><div id=n>fixed</div>");
  CaretAt(TextOf("e"), 1);
  ScriptedEdit* refusing = Edit([&](ScriptedEdit* self, EditAbortFlag* abort) {
    self->AppendToParent(LineBreakElement::Create(*frame_->document()), ById("n"), abort);
  });
  ScriptedEdit* top = Edit([&](ScriptedEdit* self, EditAbortFlag* abort) {
    self->InsertText(TextOf("e"), 2, Str("c"));
    self->ApplyChild(refusing, abort);
    if (*abort != 0) return;
    self->InsertText(TextOf("e"), 0, Str("never"));
  });
  EXPECT_FALSE(top->Apply());
  EXPECT_EQ(Html("e"), "abc");
  EXPECT_EQ(Html("n"), "fixed");
  EXPECT_EQ(top->child_count(), 1u);
  EXPECT_EQ(top->EnsureHistoryEntry()->steps().size(), 1u);
  EXPECT_EQ(Editor().last_command(), top);
}

// Where InsertAtPosition puts a node, and what each guard of the node operations records.
TEST_F(CompoundEditTest, NodeOperationsPlaceNodesAndKeepTheirGuards) {
  struct Case {
    const char* name;
    int32_t offset;  // in the text; -1: past the element's last child
    const char* html;
    uint32_t steps;
  } cases[] = {
      {"start", 0, "<br>abc", 1},
      {"middle", 1, "a<br>bc", 2},
      {"end", 3, "abc<br>", 1},
      {"past the last child", -1, "abc<br>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowEditablePage("<div id=e contenteditable>abc</div>");
    const Position at =
        c.offset < 0 ? Position::Make(ById("e"), 1) : Position::Make(TextOf("e"), c.offset);
    EXPECT_EQ(StepsOf([&](ScriptedEdit* self, EditAbortFlag* abort) {
                self->InsertAtPosition(LineBreakElement::Create(*frame_->document()), at, abort);
              }),
              c.steps);
    EXPECT_EQ(Html("e"), c.html);
  }

  ShowEditablePage(
      "<div id=e contenteditable><b id=x>1</b>-<b id=y>2</b><i id=t>ab</i><i id=u>cd</i></div>");
  // Empty text builds nothing; deleting a caret selection deletes nothing.
  CaretAt(TextOf("t"), 1);
  EXPECT_EQ(StepsOf([&](ScriptedEdit* self, EditAbortFlag* abort) {
              self->InsertText(TextOf("t"), 1, RefString());
              self->DeleteSelection(abort, false, true, false, true);
            }),
            0u);
  // Merging two elements that are not adjacent moves the second beside the first first.
  EXPECT_EQ(StepsOf([&](ScriptedEdit* self, EditAbortFlag* abort) {
              self->MergeAdjacentElements(static_cast<Element*>(ById("x")),
                                          static_cast<Element*>(ById("y")), abort);
            }),
            3u);
  EXPECT_EQ(Html("e"), "<b id=\"y\">12</b>-<i id=\"t\">ab</i><i id=\"u\">cd</i>");
  // A selection over two text nodes is not replaced.
  Select(TextOf("t"), 1, TextOf("u"), 1);
  Position replaced;
  EXPECT_EQ(StepsOf([&](ScriptedEdit* self, EditAbortFlag*) {
              replaced = self->ReplaceSelectedText(Str("z"));
            }),
            0u);
  EXPECT_TRUE(replaced.IsNull());
  // The first visible content of its parent splits nothing there.
  Node* split_at = nullptr;
  EXPECT_EQ(StepsOf([&](ScriptedEdit* self, EditAbortFlag*) {
              split_at = self->SplitAncestorsUpTo(TextOf("t"), ById("e"), false);
            }),
            0u);
  EXPECT_EQ(split_at, ById("t"));
}

// The removal, moving and splitting operations, each undone back to the tree it started from.
TEST_F(CompoundEditTest, RemovalsMovesAndSplitsUndoToTheStartingTree) {
  using Operation = std::function<void(CompoundEditTest*, ScriptedEdit*, EditAbortFlag*)>;
  struct Case {
    const char* name;
    const char* inside;  // the editable root's markup
    Operation operation;
    const char* after;
  } cases[] = {
      {"remove keeping children", "<b id=b>x<i>y</i></b>z",
       [](CompoundEditTest* t, ScriptedEdit* self, EditAbortFlag* abort) {
         self->RemoveKeepingChildren(t->ById("b"), abort);
       },
       "x<i>y</i>z"},
      {"move following siblings", "<p id=p>a<b>b</b>c</p><p id=q></p>",
       [](CompoundEditTest* t, ScriptedEdit* self, EditAbortFlag* abort) {
         self->MoveFollowingSiblings(t->ById("p")->firstChild()->nextSibling(), nullptr,
                                     t->ById("q"), abort);
       },
       "<p id=\"p\">a</p><p id=\"q\"><b>b</b>c</p>"},
      {"remove and prune", "<p>a</p><div><span><b id=b>x</b></span></div>",
       [](CompoundEditTest* t, ScriptedEdit* self, EditAbortFlag* abort) {
         self->RemoveAndPruneAncestors(t->ById("b"), abort);
       },
       "<p>a</p>"},
      {"child range", "<i>1</i><i>2</i><i>3</i><i>4</i>",
       [](CompoundEditTest* t, ScriptedEdit* self, EditAbortFlag* abort) {
         self->RemoveChildRange(t->ById("e"), 1, 3, abort);
       },
       "<i>1</i><i>4</i>"},
      {"split text with its element", "<b id=b>abcd</b>",
       [](CompoundEditTest* t, ScriptedEdit* self, EditAbortFlag*) {
         self->SplitTextWithElement(static_cast<Text*>(t->ById("b")->firstChild()), 2);
       },
       "<b id=\"b\">ab</b><b>cd</b>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowEditablePage(std::string("<div id=e contenteditable>") + c.inside + "</div>");
    const std::string before = Html("e");
    CaretAt(ById("e"), 0);
    ScriptedEdit* edit =
        Edit([&](ScriptedEdit* self, EditAbortFlag* abort) { c.operation(this, self, abort); });
    EXPECT_TRUE(edit->Apply());
    EXPECT_EQ(Html("e"), c.after);
    EXPECT_TRUE(Editor().Undo());
    EXPECT_EQ(Html("e"), before);
  }
}

// A step whose editability check fails is recorded but changes nothing, and its undo takes
// nothing back, even once the text became editable: undoing an insertion that never happened
// used to delete the text's own characters.
TEST_F(CompoundEditTest, AStepThatDidNothingUndoesNothing) {
  ShowEditablePage(
      "<div id=e contenteditable>ab<span id=n contenteditable=false>fixed</span></div>");
  CaretAt(TextOf("e"), 1);
  InsertTextStep* step = nullptr;
  ScriptedEdit* edit = Edit([&](ScriptedEdit* self, EditAbortFlag*) {
    step = MakeGarbageCollected<InsertTextStep>(TextOf("n"), 0, Str("xx"));
    EditAbortFlag flag = 0;
    self->ApplyChild(step, &flag);
  });
  EXPECT_TRUE(edit->Apply());
  EXPECT_EQ(edit->EnsureHistoryEntry()->steps().size(), 1u);
  EXPECT_FALSE(step->acted());
  // Editable by the time of the undo: still nothing of it comes out.
  Run("document.getElementById('n').contentEditable = 'true'");
  EXPECT_TRUE(Editor().Undo());
  EXPECT_EQ(Run("document.getElementById('n').textContent"), "fixed");
  EXPECT_TRUE(Editor().Redo());
  EXPECT_EQ(Run("document.getElementById('n').textContent"), "fixed");
}

// A position in a tab span's text leaves the span: at its start without a split, in its middle
// between the two halves of a split.
TEST_F(CompoundEditTest, PositionsLeaveTabSpans) {
  ShowEditablePage(
      "<div id=e contenteditable style='white-space:pre-wrap'>a<span id=s>\t\t</span>b</div>");
  Element* span = ById("s");
  Node* tab_text = span->firstChild();
  CaretAt(TextOf("e"), 0);
  Position out;
  EXPECT_EQ(StepsOf([&](ScriptedEdit* self, EditAbortFlag*) {
              out = self->PositionOutsideTabRun(Position::Make(tab_text, 0));
            }),
            0u);
  EXPECT_TRUE(Position::Equals(out, Position::BeforeNodeInParent(span)));
  EXPECT_GT(StepsOf([&](ScriptedEdit* self, EditAbortFlag*) {
              out = self->PositionOutsideTabRun(Position::Make(tab_text, 1));
            }),
            0u);
  // The first half is the copy (it keeps the id); the position lies before the second.
  EXPECT_EQ(Html("e"), "a<span id=\"s\">\t</span><span>\t</span>b");
  EXPECT_EQ(span->previousSibling(), ById("s"));
  EXPECT_TRUE(Position::Equals(out, Position::BeforeNodeInParent(span)));
}

// The history keeps the newest 1000 entries in order across the wrap of its ring, whose slots
// start at 16 and grow to 21 at the sixteenth entry.
TEST_F(CompoundEditTest, TheUndoRingGrowsAndKeepsItsOrder) {
  ShowEditablePage("<div id=e contenteditable>abc</div>");
  CaretAt(TextOf("e"), 1);
  GcRootHandle<UndoHistory> root(UndoHistory::Create());
  UndoHistory& history = *root;
  std::vector<EditHistoryEntry*> entries;
  const DisplaySelection caret = SelectionOwner::Of(*frame_)->DisplaySelectionAfterUpdate();
  for (uint32_t i = 0; i < UndoHistory::kMaxUndoEntries + 20; ++i) {
    EditHistoryEntry* entry = EditHistoryEntry::Allocate();
    entry->Construct(frame_->document(), caret, caret, kInputTypeInsertText);
    entries.push_back(entry);
    history.PushUndo(entry);
    // The sixteenth entry finds the 15 a ring of 16 slots holds.
    if (i == 0 || i == 14) {
      EXPECT_EQ(history.undo_entries().capacity(), 16u) << i;
    } else if (i == 15) {
      EXPECT_EQ(history.undo_entries().capacity(), 21u);
    }
  }
  ASSERT_EQ(history.undo_size(), UndoHistory::kMaxUndoEntries);
  for (uint32_t i = 0; i < UndoHistory::kMaxUndoEntries; ++i) {
    ASSERT_EQ(history.undo_entries().at(i), entries[20 + i]) << i;
  }
  EXPECT_EQ(history.TakeNewestUndo(), entries.back());
}

// The frame's history forgets the old document: after another page is shown nothing is left to
// undo, and an entry of the old document handed to it is dropped unreplayed.
TEST_F(CompoundEditTest, AnotherDocumentLeavesNothingToUndo) {
  ShowEditablePage("<div id=e contenteditable>abc</div>");
  CaretAt(TextOf("e"), 1);
  ScriptedEdit* edit =
      Edit([&](ScriptedEdit* self, EditAbortFlag*) { self->InsertText(TextOf("e"), 0, Str("x")); });
  EXPECT_TRUE(edit->Apply());
  GcRootHandle<EditHistoryEntry> old_entry(edit->EnsureHistoryEntry());
  ASSERT_TRUE(Editor().CanUndo());
  ShowEditablePage("<div id=e contenteditable>new</div>");
  EXPECT_FALSE(Editor().CanUndo());
  EXPECT_EQ(Editor().last_command(), nullptr);
  Editor().undo_history().PushUndo(old_entry.Get());
  EXPECT_FALSE(Editor().Undo());
  EXPECT_FALSE(Editor().CanUndo());
  EXPECT_FALSE(Editor().CanRedo());
  EXPECT_EQ(Html("e"), "new");
  // A command of the old document is not registered either.
  Editor().AfterEditApplied(edit);
  EXPECT_FALSE(Editor().CanUndo());
}

// Rebalancing a run of white space: plain and no-break spaces alternate, a paragraph's edges
// (and a text's end not followed by text) take a no-break space, and a place with no white
// space beside it changes nothing.
TEST_F(CompoundEditTest, EvenedOutSpacesStayVisible) {
  struct Case {
    const char* name;
    const char* markup;
    int32_t offset;
    const char16_t* data;
    uint32_t steps;
  } cases[] = {
      {"between letters", "<div id=e contenteditable>a   b</div>", 2, u"a \u00a0 b", 1},
      {"paragraph start", "<div id=e contenteditable>  b</div>", 1, u"\u00a0 b", 1},
      {"paragraph end", "<div id=e contenteditable>a  </div>", 2, u"a \u00a0", 1},
      {"text after", "<div id=e contenteditable>a  <b>c</b></div>", 2, u"a \u00a0", 1},
      {"no white space", "<div id=e contenteditable>abc</div>", 1, u"abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowEditablePage(c.markup);
    Text* text = TextOf("e");
    CaretAt(text, 0);
    EXPECT_EQ(StepsOf([&](ScriptedEdit* self, EditAbortFlag*) {
                self->EvenOutSpacesAt(Position::Make(text, c.offset));
              }),
              c.steps);
    EXPECT_EQ(U16(text->data()), c.data);
  }
  // A following text that starts with a letter keeps the run's last space plain.
  ShowEditablePage("<div id=e contenteditable><span id=s>a  </span></div>");
  Text* first = TextOf("s");
  BindingErrorState errors;
  ById("s")->AppendChild(frame_->document()->CreateTextNode(Str("z")), &errors);
  Relayout();
  CaretAt(first, 0);
  StepsOf([&](ScriptedEdit* self, EditAbortFlag*) { self->EvenOutTextRun(first, 1, 1); });
  EXPECT_EQ(U16(first->data()), u"a \u00a0");
}

// Placeholders: a block of height 0 gets a line break, one with content none; a text no box
// shows is removed as unrendered, one whose boxes cover the range is left alone; a row of text
// children only is empty.
TEST_F(CompoundEditTest, PlaceholdersAndUnrenderedText) {
  ShowEditablePage(
      "<div id=e contenteditable><div id=z></div><div id=c>x</div>"
      "<p id=t>ab<span id=h> </span></p></div>");
  CaretAt(TextOf("c"), 0);
  Element* added = nullptr;
  StepsOf([&](ScriptedEdit* self, EditAbortFlag* abort) {
    added = self->AddPlaceholderIfNeeded(ById("z"), abort);
    EXPECT_EQ(self->AddPlaceholderIfNeeded(ById("c"), abort), nullptr);
  });
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(Html("z"), "<br>");
  EXPECT_EQ(Html("c"), "x");

  EXPECT_EQ(StepsOf([&](ScriptedEdit* self, EditAbortFlag*) {
              self->DeleteUnrenderedText(TextOf("c"), 0, 1);
            }),
            0u);
  // A space that ends its line collapses away: its text has a layout node but no box.
  BindingErrorState errors;
  Text* hidden = static_cast<Text*>(ById("h")->firstChild());
  ASSERT_NE(hidden->GetLayoutNode(), nullptr);
  EXPECT_EQ(StepsOf([&](ScriptedEdit* self, EditAbortFlag*) {
              self->DeleteUnrenderedText(hidden, 0, 1);
            }),
            1u);
  EXPECT_EQ(hidden->parentNode(), nullptr);

  ShowEditablePage("<table><tr id=r><td id=d>x</td></tr></table>");
  Element* row = ById("r");
  EXPECT_FALSE(IsTableRowEmpty(row));
  ById("d")->Remove(&errors);
  row->AppendChild(frame_->document()->CreateTextNode(Str(" ")), &errors);
  EXPECT_TRUE(IsTableRowEmpty(row));
  EXPECT_FALSE(IsTableRowEmpty(frame_->document()->Body()));
}

}  // namespace
}  // namespace engine
