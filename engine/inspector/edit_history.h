// Undoable edits made through the inspection protocol: ProtocolEdit (one change that performs,
// undoes and redoes itself) and EditHistory (the performed edits in order, with a position).
//
//   engine::EditHistory* history = engine::MakeGarbageCollected<engine::EditHistory>();
//   if (edit->Perform(&errors)) history->Append(edit);   // only clean steps are recorded
//   history->InsertUndoMark();                            // between user-level actions
//   history->Undo(&errors);                               // one group: back to the last mark
//
// Entries before the position are done; the rest is the redo tail, dropped by the next append.
// Consecutive edits with the same non-empty merge key merge into the earlier one (which vanishes
// once it changes nothing). Undo and redo run whole groups separated by undo marks; a failing
// step resets the history (position and entries), since the page no longer matches what the
// remaining entries expect. Collected; main thread only.

#ifndef ENGINE_INSPECTOR_EDIT_HISTORY_H_
#define ENGINE_INSPECTOR_EDIT_HISTORY_H_

#include <stdint.h>

#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class BindingErrorState;

class ProtocolEdit {
 public:
  explicit ProtocolEdit(const char* name);
  virtual ~ProtocolEdit() = default;
  ProtocolEdit(const ProtocolEdit&) = delete;
  ProtocolEdit& operator=(const ProtocolEdit&) = delete;

  virtual void Trace(runtime_base::GcTracer* tracer) const;
  // Edits with the same non-empty key merge; the empty key (the default) never merges.
  virtual RefString MergeKey() const { return RefString(); }
  // Absorbs `later`, an edit with the same key performed after this one.
  virtual void Merge(ProtocolEdit* later);
  // Each answers whether the step succeeded; errors are reported into `errors`.
  virtual bool Perform(BindingErrorState* errors) = 0;
  virtual bool Undo(BindingErrorState* errors) = 0;
  virtual bool Redo(BindingErrorState* errors) = 0;
  // After a merge: whether the edit now changes nothing.
  virtual bool IsNoOp() const { return false; }
  virtual bool IsUndoMark() const { return false; }

  const RefString& name() const { return name_; }

 private:
  RefString name_;
};

// The separator the agents insert between user-level actions: it changes nothing.
class UndoMarkEdit final : public ProtocolEdit {
 public:
  UndoMarkEdit();
  bool Perform(BindingErrorState*) override { return true; }
  bool Undo(BindingErrorState*) override { return true; }
  bool Redo(BindingErrorState*) override { return true; }
  bool IsUndoMark() const override { return true; }
};

class EditHistory {
 public:
  EditHistory() = default;
  EditHistory(const EditHistory&) = delete;
  EditHistory& operator=(const EditHistory&) = delete;

  void Trace(runtime_base::GcTracer* tracer) const;

  // Records `edit`, which was performed successfully: it merges into the last done edit when
  // both have the same non-empty key, else it joins after the done ones (the redo tail goes).
  void Append(ProtocolEdit* edit);
  void InsertUndoMark();
  // The protocol's checkpoint: an undo mark, so that one undo stops there.
  void MarkCheckpoint() { InsertUndoMark(); }
  // Undoes back to (and including) the last undo mark below the position, skipping the marks at
  // the top; true also when there is nothing to undo. False after a failing step (then reset).
  bool Undo(BindingErrorState* errors);
  // Redoes forward to (and including) the next undo mark, skipping the marks at the front of the
  // redo tail; false after a failing step (then reset).
  bool Redo(BindingErrorState* errors);
  // Empties the history; the backing is released unless the collector forbids freeing now.
  void Reset();

  uint32_t position() const { return position_; }
  uint32_t size() const { return entries_.size(); }
  ProtocolEdit* at(uint32_t index) const { return entries_.data()[index]; }

 private:
  // Drops the entries from `size` on.
  void CutTo(uint32_t size);

  GcHeapVector<ProtocolEdit*> entries_;
  uint32_t position_ = 0;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_EDIT_HISTORY_H_
