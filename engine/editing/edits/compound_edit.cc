/*
 * Runs editing commands and collects their steps in one history entry. Apply checks the content,
 * makes the entry and calls DoApply; inside it, ApplyChild links each child to its parent before
 * running it, so that EnsureHistoryEntry reaches the same entry from any depth. Selections flow
 * both ways along these links: a child starts from its parent's ending selection, and the setters
 * write changes back up.
 */
#include "engine/editing/edits/compound_edit.h"

#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/edits/applied_edit_editor.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/frame_editor_source.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/events/input_event.h"

namespace engine {
namespace {

// Input kinds that need richly editable content: lists, rules, history and formatting; text,
// line breaks, paragraphs, pastes, drops and deletions pass in plain-text content too.
bool NeedsRichContent(EditInputType kind) {
  // Both tests rely on the order of the enumerators, so a kind added inside the first range or
  // after kInputTypeDeleteByDrag needs rich content automatically.
  return (kind >= kInputTypeInsertOrderedList && kind <= kInputTypeInsertHorizontalRule) ||
         kind > kInputTypeDeleteByDrag;
}

// A selection is stored by value, so its four anchor nodes must be reported to the collector by
// hand after it is written into a heap object.
void BarrierSelection(const void* holder, const DisplaySelection& selection) {
  HeapWriteBarrier(holder, selection.base().AnchorNode());
  HeapWriteBarrier(holder, selection.extent().AnchorNode());
  HeapWriteBarrier(holder, selection.start().AnchorNode());
  HeapWriteBarrier(holder, selection.end().AnchorNode());
}

}  // namespace

// Null when the frame's editing object is of another type; Apply then skips the notice.
AppliedEditEditor* AppliedEditEditorOf(InProcessFrame& frame) {
  return dynamic_cast<AppliedEditEditor*>(frame.editing());
}

bool SelectionStartIsRichlyEditable(const DisplaySelection& selection) {
  Node* container = selection.start().ContainerNode();
  if (container == nullptr) return false;
  // A rendered table answers for the content around it.
  if (IsSpecialTagHtmlElement(container) && container->GetLayoutNode() != nullptr) {
    container = container->parentNode();
  }
  return container != nullptr && container->IsRichlyEditableByStyle();
}

CompoundEdit::CompoundEdit(Document* document) : EditOperation(document) {
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  SelectionOwner* owner = frame != nullptr ? SelectionOwner::Of(*frame) : nullptr;
  DisplaySelection current;
  // The owner brings style and layout up to date and refreshes its cache first.
  if (owner != nullptr) current = owner->DisplaySelectionAfterUpdate();
  SetStartingSelection(current);
  SetEndingSelection(starting_selection_);
}

void CompoundEdit::StyleAndLayoutUpdate() {
  if (Document* owner = document()) {
    owner->RunStyleUpdateForPendingSheets();
    owner->RunStyleAndLayoutUpdate();
  }
}

bool CompoundEdit::Apply() {
  if (!SelectionStartIsRichlyEditable(ending_selection_) && NeedsRichContent(InputKind())) {
    return false;
  }
  // Made before DoApply so that the entry records the selections as they were before the change.
  EnsureHistoryEntry();
  StyleAndLayoutUpdate();
  InProcessFrame* frame = document() != nullptr ? document()->frame() : nullptr;
  EditAbortFlag abort = 0;
  {
    // Events the mutations raise wait for the outermost command and the editor's notice.
    DeferredEventScope hold_events;
    DoApply(&abort);
    // What was applied before a refusal is registered like any other edit.
    if (!IsTypingEdit() && frame != nullptr) {
      if (AppliedEditEditor* editor = AppliedEditEditorOf(*frame)) editor->DidApply(this);
    }
    // Still inside the event scope, so handlers of the held events run only after this call.
    AfterApply(false);
  }
  return abort == 0;
}

void CompoundEdit::ApplyChild(EditOperation* child, EditAbortFlag* abort) {
  // Linking comes first: it hands over the selection and lets a composite child find the root's
  // entry while it runs.
  child->SetParent(this);
  child->DoApply(abort);
  // Only the child is dropped; steps that its own children recorded before the refusal stay in the
  // entry.
  if (*abort != 0) {
    child->SetParent(nullptr);
    return;
  }
  // A composite adds nothing here, since its steps entered the entry through its own ApplyChild
  // calls. A simple step is appended after it ran, which keeps the entry in order of application.
  if (child->IsSimpleStep()) {
    child->SetParent(nullptr);
    EnsureHistoryEntry()->AppendStep(static_cast<EditStep*>(child));
  }
  children_.Append(child);
  HeapWriteBarrier(this, child);
}

void CompoundEdit::ApplyWithLocalFlag(EditOperation* child) {
  EditAbortFlag ignored = 0;
  ApplyChild(child, &ignored);
}

EditHistoryEntry* CompoundEdit::EnsureHistoryEntry() {
  CompoundEdit* root = this;
  while (root->parent() != nullptr) root = root->parent();
  if (root->history_entry_ != nullptr) return root->history_entry_;
  EditHistoryEntry* entry = EditHistoryEntry::Allocate();
  root->history_entry_ = entry;
  HeapWriteBarrier(root, entry);
  entry->Construct(document(), starting_selection_, ending_selection_, InputKind());
  return entry;
}

void CompoundEdit::AbsorbCommand(CompoundEdit* other) {
  EditHistoryEntry* entry = EnsureHistoryEntry();
  // Must come before the linking below: once `other` has a parent, its EnsureHistoryEntry would
  // climb to this command's entry instead of its own.
  entry->AppendStepsOf(*other->EnsureHistoryEntry());
  other->history_entry_ = nullptr;
  // This also overwrites both selections of `other` with this command's ending selection.
  other->SetParent(this);
  children_.Append(other);
  HeapWriteBarrier(this, other);
}

void CompoundEdit::SetParent(EditOperation* parent_operation) {
  EditOperation::SetParent(parent_operation);
  HeapWriteBarrier(this, parent_operation);
  // Unlinking leaves the selections as they are.
  if (parent_operation == nullptr) return;
  CompoundEdit* parent = static_cast<CompoundEdit*>(parent_operation);
  starting_selection_ = parent->ending_selection_;
  ending_selection_ = parent->ending_selection_;
  // One call is enough, as both fields now hold the same selection.
  BarrierSelection(this, starting_selection_);
}

void CompoundEdit::SetStartingSelection(const DisplaySelection& selection) {
  for (CompoundEdit* at = this; at != nullptr;) {
    if (at->history_entry_ != nullptr) at->history_entry_->RecordStartSelection(selection);
    at->starting_selection_ = selection;
    BarrierSelection(at, selection);
    CompoundEdit* parent = at->parent();
    if (parent == nullptr) break;
    if (parent->children_.size() != 0 && parent->children_.data()[0] == at) break;
    at = parent;
  }
}

void CompoundEdit::SetEndingSelection(const DisplaySelection& selection) {
  // Every ancestor is moved, so the next child linked at any level starts from the new selection.
  for (CompoundEdit* at = this; at != nullptr; at = at->parent()) {
    if (at->history_entry_ != nullptr) at->history_entry_->RecordEndSelection(selection);
    at->ending_selection_ = selection;
    BarrierSelection(at, selection);
  }
}

void CompoundEdit::SetEndingSelectionFromEndpoints(const SelectionEndpoints& endpoints) {
  // Display positions are worked out from layout, which earlier steps may have made stale.
  StyleAndLayoutUpdate();
  SetEndingSelection(DisplaySelection::FromEndpoints(endpoints));
}

// A new field that refers to heap objects has to be traced here too, or the collector may free
// what it points to.
void CompoundEdit::Trace(runtime_base::GcTracer* tracer) const {
  TraceVectorMember(children_, tracer);
  starting_selection_.Trace(tracer);
  ending_selection_.Trace(tracer);
  tracer->TraceMember(history_entry_);
  EditOperation::Trace(tracer);
}

}  // namespace engine
