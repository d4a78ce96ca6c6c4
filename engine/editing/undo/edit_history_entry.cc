#include "engine/editing/undo/edit_history_entry.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/frame/frame_editor_source.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// Entries are numbered in creation order across the process (main thread only).
uint64_t g_entry_counter = 0;

}  // namespace

EditHistoryEditor* EditHistoryEditorOf(InProcessFrame& frame) {
  return dynamic_cast<EditHistoryEditor*>(frame.editing());
}

EditHistoryEntry* EditHistoryEntry::Allocate() { return MakeGarbageCollected<EditHistoryEntry>(); }

void EditHistoryEntry::Construct(Document* document, const DisplaySelection& starting_selection,
                                 const DisplaySelection& ending_selection,
                                 EditInputType input_type) {
  document_ = document;
  HeapWriteBarrier(this, document_);
  steps_.Clear();
  RecordStartSelection(starting_selection);
  RecordEndSelection(ending_selection);
  input_type_ = input_type;
  sequence_number_ = ++g_entry_counter;
}

void EditHistoryEntry::RecordStartSelection(const DisplaySelection& selection) {
  starting_selection_ = selection;
  starting_root_ = EditingRootOfPosition(selection.start());
  HeapWriteBarrier(this, starting_selection_.base().AnchorNode());
  HeapWriteBarrier(this, starting_selection_.extent().AnchorNode());
  HeapWriteBarrier(this, starting_selection_.start().AnchorNode());
  HeapWriteBarrier(this, starting_selection_.end().AnchorNode());
  HeapWriteBarrier(this, starting_root_);
}

void EditHistoryEntry::RecordEndSelection(const DisplaySelection& selection) {
  ending_selection_ = selection;
  ending_root_ = EditingRootOfPosition(selection.start());
  HeapWriteBarrier(this, ending_selection_.base().AnchorNode());
  HeapWriteBarrier(this, ending_selection_.extent().AnchorNode());
  HeapWriteBarrier(this, ending_selection_.start().AnchorNode());
  HeapWriteBarrier(this, ending_selection_.end().AnchorNode());
  HeapWriteBarrier(this, ending_root_);
}

void EditHistoryEntry::AppendStep(EditStep* step) {
  steps_.Append(step);
  HeapWriteBarrier(this, step);
}

void EditHistoryEntry::AppendStepsOf(const EditHistoryEntry& other) {
  const uint32_t count = other.steps_.size();
  if (count == 0) return;
  const uint64_t total = uint64_t{steps_.size()} + count;
  EditStep* const* source = other.steps_.data();
  // Appending an entry to itself: its steps are found again in the grown backing.
  if (total > steps_.capacity()) source = steps_.ExpandCapacityKeepingPointer(total, source);
  for (uint32_t i = 0; i < count; ++i) AppendStep(source[i]);
}

EditHistoryEditor* EditHistoryEntry::PrepareReplay() {
  InProcessFrame* frame = document_ != nullptr ? document_->frame() : nullptr;
  if (frame == nullptr) return nullptr;
  EditHistoryEditor* editor = EditHistoryEditorOf(*frame);
  if (editor == nullptr) return nullptr;
  document_->RunStyleUpdateForPendingSheets();
  document_->RunStyleAndLayoutUpdate();
  return editor;
}

bool EditHistoryEntry::Undo() {
  EditHistoryEditor* editor = PrepareReplay();
  if (editor == nullptr) return false;
  InProcessFrame* frame = document_->frame();
  const uint32_t count = steps_.size();
  for (uint32_t i = count; i-- > 0;) steps_.At(i)->Undo();
  // A step's mutation may have taken the document out of its frame: nothing is left to tell.
  if (document_->frame() != frame) return false;
  editor->AfterUndo(this);
  return true;
}

bool EditHistoryEntry::Redo() {
  EditHistoryEditor* editor = PrepareReplay();
  if (editor == nullptr) return false;
  InProcessFrame* frame = document_->frame();
  const uint32_t count = steps_.size();
  for (uint32_t i = 0; i < count; ++i) steps_.At(i)->Redo();
  if (document_->frame() != frame) return false;
  editor->AfterRedo(this);
  return true;
}

void EditHistoryEntry::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(document_);
  starting_selection_.Trace(tracer);
  ending_selection_.Trace(tracer);
  TraceVectorMember(steps_, tracer);
  tracer->TraceMember(starting_root_);
  tracer->TraceMember(ending_root_);
}

}  // namespace engine
