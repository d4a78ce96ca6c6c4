// History entries in laid-out pages: undo replays the steps backwards and redo forwards, folded
// entries keep their steps' order, every undo and redo ends in the frame editor's notices, shown
// selection and list change (an entry without steps too), a recorded selection that left the
// document is not shown, and an entry whose document left its frame does nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/undo/edit_history_entry.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/events/input_event.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

// A step that only tells when it is undone and redone.
class RecordingStep final : public EditStep {
 public:
  RecordingStep(Document* document, std::vector<std::string>* log, std::string name)
      : EditStep(document), log_(log), name_(std::move(name)) {}
  void DoApply(EditAbortFlag*) override {}
  void Undo() override { log_->push_back("undo " + name_); }
  void Redo() override { log_->push_back("redo " + name_); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

class EditHistoryEntryTest : public LaidOutPageTest {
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
  SelectionOwner& Owner() { return *SelectionOwner::Of(*frame_); }
  // Shows `markup` with a listener logging the input types that reach the document.
  void ShowEditablePage(const std::string& markup) {
    ShowTextPage(markup);
    Run("window.log = [];"
        "document.addEventListener('input', e => log.push(e.inputType))");
  }
  DisplaySelection CaretAt(Node* node, int32_t offset) {
    SelectionEndpoints endpoints;
    endpoints.base = endpoints.extent = Position::Make(node, offset);
    Owner().SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
    return Owner().DisplaySelectionAfterUpdate();
  }
  std::string Caret() {
    const DisplaySelection& shown = Owner().DisplaySelectionAfterUpdate();
    if (shown.IsNone()) return "none";
    return NodeName(shown.start().ContainerNode()) + "@" +
           std::to_string(shown.start().OffsetInContainer());
  }
  EditHistoryEntry* NewEntry(const DisplaySelection& start, const DisplaySelection& end) {
    EditHistoryEntry* entry = EditHistoryEntry::Allocate();
    entry->Construct(frame_->document(), start, end, kInputTypeInsertText);
    return entry;
  }
  void AddSteps(EditHistoryEntry* entry, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      entry->AppendStep(MakeGarbageCollected<RecordingStep>(frame_->document(), &steps_, name));
    }
  }

  std::vector<std::string> steps_;
};

using Strings = std::vector<std::string>;

TEST_F(EditHistoryEntryTest, AnEntryWithoutStepsStillShowsItsSelectionAndChangesLists) {
  ShowEditablePage("<div id=e contenteditable>abc</div>");
  Node* text = ById("e")->firstChild();
  const DisplaySelection before = CaretAt(text, 1);
  const DisplaySelection after = CaretAt(text, 3);
  EditHistoryEntry* entry = NewEntry(before, after);
  EXPECT_EQ(entry->starting_root(), ById("e"));
  EXPECT_EQ(entry->ending_root(), ById("e"));
  Editor().undo_history().PushUndo(entry);

  ASSERT_TRUE(Editor().Undo());
  EXPECT_EQ(Caret(), "\"abc\" in e@1");
  EXPECT_FALSE(Editor().CanUndo());
  EXPECT_TRUE(Editor().CanRedo());
  ASSERT_TRUE(Editor().Redo());
  EXPECT_EQ(Caret(), "\"abc\" in e@3");
  EXPECT_TRUE(Editor().CanUndo());
  EXPECT_FALSE(Editor().CanRedo());
  EXPECT_EQ(Run("log.join()"), "historyUndo,historyRedo");
}

// Undo runs the steps last to first and redo first to last; a folded entry's steps come where it
// was folded in, and folding an entry into itself repeats its steps.
TEST_F(EditHistoryEntryTest, StepsRunBackwardsOnUndoAndForwardsOnRedo) {
  ShowEditablePage("<div id=e contenteditable>abc</div>");
  const DisplaySelection caret = CaretAt(ById("e")->firstChild(), 1);
  EditHistoryEntry* entry = NewEntry(caret, caret);
  EditHistoryEntry* nested = NewEntry(caret, caret);
  EXPECT_EQ(nested->sequence_number(), entry->sequence_number() + 1);
  AddSteps(entry, {"1", "2"});
  AddSteps(nested, {"3"});
  entry->AppendStepsOf(*nested);
  EXPECT_EQ(nested->steps().size(), 1u);
  ASSERT_TRUE(entry->Undo());
  ASSERT_TRUE(entry->Redo());
  EXPECT_EQ(steps_, (Strings{"undo 3", "undo 2", "undo 1", "redo 1", "redo 2", "redo 3"}));

  // Growing past the capacity while copying from its own backing.
  steps_.clear();
  for (int i = 0; i < 3; ++i) entry->AppendStepsOf(*entry);
  ASSERT_EQ(entry->steps().size(), 24u);
  ASSERT_TRUE(entry->Redo());
  for (size_t i = 0; i < steps_.size(); ++i) EXPECT_EQ(steps_[i], "redo " + std::to_string(i % 3 + 1));
}

TEST_F(EditHistoryEntryTest, ASelectionThatLeftTheDocumentIsNotShown) {
  ShowEditablePage("<div id=e contenteditable>ab<b id=b>cd</b></div>");
  const DisplaySelection inside = CaretAt(ById("b")->firstChild(), 1);
  const DisplaySelection outside = CaretAt(ById("e")->firstChild(), 1);
  EditHistoryEntry* entry = NewEntry(inside, outside);
  Run("document.getElementById('b').remove()");
  Editor().undo_history().PushUndo(entry);
  ASSERT_TRUE(Editor().Undo());
  EXPECT_EQ(Caret(), "none");
  EXPECT_TRUE(Editor().CanRedo());
}

// The entry of a document its frame no longer shows is dropped: no step runs, and the editor
// neither shows its selection nor keeps it.
TEST_F(EditHistoryEntryTest, AnEntryWhoseDocumentLeftItsFrameDoesNothing) {
  ShowEditablePage("<div id=e contenteditable>abc</div>");
  const DisplaySelection caret = CaretAt(ById("e")->firstChild(), 1);
  GcRootHandle<EditHistoryEntry> entry(NewEntry(caret, caret));
  AddSteps(entry.Get(), {"1"});
  GcRootHandle<Document> old_document(frame_->document());
  ShowEditablePage("<p id=p>new</p>");
  ASSERT_NE(frame_->document(), old_document.Get());
  ASSERT_EQ(old_document->frame(), nullptr);

  EXPECT_FALSE(entry->Undo());
  EXPECT_FALSE(entry->Redo());
  Editor().undo_history().PushUndo(entry.Get());
  EXPECT_FALSE(Editor().Undo());
  EXPECT_FALSE(Editor().CanUndo());
  EXPECT_FALSE(Editor().CanRedo());
  EXPECT_TRUE(steps_.empty());
  EXPECT_EQ(Run("log.join()"), "");
}

// The history keeps the latest entries up to its bound; a new entry ends what could be redone,
// except the one a redo puts back.
TEST_F(EditHistoryEntryTest, TheHistoryKeepsTheLatestEntriesAndANewOneEndsRedo) {
  ShowEditablePage("<div id=e contenteditable>abc</div>");
  const DisplaySelection caret = CaretAt(ById("e")->firstChild(), 1);
  // Rooted, so that the entries it holds live through collections the allocations may start.
  GcRootHandle<UndoHistory> root(UndoHistory::Create());
  UndoHistory& history = *root;
  std::vector<EditHistoryEntry*> entries;
  for (uint32_t i = 0; i <= UndoHistory::kMaxUndoEntries; ++i) {
    entries.push_back(NewEntry(caret, caret));
    history.PushUndo(entries.back());
  }
  EXPECT_EQ(history.undo_size(), UndoHistory::kMaxUndoEntries);
  EXPECT_EQ(history.undo_entries().First(), entries[1]);
  EditHistoryEntry* last = history.TakeNewestUndo();
  EXPECT_EQ(last, entries.back());
  uint32_t kept = 1;
  while (history.TakeNewestUndo() != nullptr) ++kept;
  EXPECT_EQ(kept, UndoHistory::kMaxUndoEntries);

  // A redo's return to the undo list (through the frame's editor) keeps the rest of the redo
  // list; a new entry then ends it.
  UndoHistory& editors = Editor().undo_history();
  editors.PushRedo(entries[0]);
  editors.PushRedo(entries[1]);
  EXPECT_TRUE(Editor().Redo());
  EXPECT_EQ(editors.undo_size(), 1u);
  EXPECT_EQ(editors.redo_size(), 1u);
  editors.PushUndo(entries[2]);
  EXPECT_FALSE(editors.CanRedo());
}

}  // namespace
}  // namespace engine
