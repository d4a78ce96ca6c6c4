// EditHistory and the base of the protocol's edits.

#include "engine/inspector/edit_history.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {

ProtocolEdit::ProtocolEdit(const char* name) { MakeRefString(&name_, name); }

void ProtocolEdit::Trace(runtime_base::GcTracer*) const {}

void ProtocolEdit::Merge(ProtocolEdit*) {}

UndoMarkEdit::UndoMarkEdit() : ProtocolEdit("undo mark") {}

void EditHistory::Trace(runtime_base::GcTracer* tracer) const {
  TraceVectorMember(entries_, tracer);
}

void EditHistory::CutTo(uint32_t size) {
  while (entries_.size() > size) entries_.RemoveLast();
}

void EditHistory::Append(ProtocolEdit* edit) {
  RefString key = edit->MergeKey();
  if (!key.IsEmpty() && position_ > 0) {
    ProtocolEdit* previous = entries_[position_ - 1];
    if (previous->MergeKey() == key) {
      previous->Merge(edit);
      if (previous->IsNoOp()) --position_;
      CutTo(position_);
      return;
    }
  }
  CutTo(position_);
  entries_.Append(edit);
  ++position_;
}

void EditHistory::InsertUndoMark() {
  NonThrowingErrorState errors;
  UndoMarkEdit* mark = MakeGarbageCollected<UndoMarkEdit>();
  mark->Perform(&errors);
  Append(mark);
}

bool EditHistory::Undo(BindingErrorState* errors) {
  while (position_ > 0 && entries_[position_ - 1]->IsUndoMark()) --position_;
  while (position_ > 0) {
    ProtocolEdit* edit = entries_[position_ - 1];
    if (!edit->Undo(errors)) {
      Reset();
      return false;
    }
    --position_;
    if (edit->IsUndoMark()) break;
  }
  return true;
}

bool EditHistory::Redo(BindingErrorState* errors) {
  while (position_ < entries_.size() && entries_[position_]->IsUndoMark()) ++position_;
  while (position_ < entries_.size()) {
    ProtocolEdit* edit = entries_[position_];
    if (!edit->Redo(errors)) {
      Reset();
      return false;
    }
    ++position_;
    if (edit->IsUndoMark()) break;
  }
  return true;
}

void EditHistory::Reset() {
  position_ = 0;
  entries_.Clear();
}

}  // namespace engine
