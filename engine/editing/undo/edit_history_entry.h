// EditHistoryEntry: the record of one user-level edit, the simple steps its commands applied in
// order with the selections before and after it; the undo history keeps entries, and Undo and Redo
// replay the steps backwards or forwards as one unit.
//
//   EditHistoryEntry* entry = EditHistoryEntry::Allocate();
//   entry->Construct(document, before, before, kInputTypeInsertText);
//   entry->AppendStep(step);              // each step the command applied without aborting
//   entry->RecordEndSelection(after);
//   entry->Undo();                        // steps last to first, then the editor's after-undo
//
// Undo and Redo end in the editor of the entry document's frame (EditHistoryEditor, which the
// frame's editor implements): it sends the history input notices to the two editing roots, shows
// the recorded selection when its ends are still connected, and moves the entry to the other list
// of its undo history. An entry whose document has no frame (or whose frame has no such editor)
// does nothing and answers false: the caller drops it. The editing roots are those of the
// selections as recorded. Holds its document, steps and roots; collected heap; main thread only.

#ifndef ENGINE_EDITING_UNDO_EDIT_HISTORY_ENTRY_H_
#define ENGINE_EDITING_UNDO_EDIT_HISTORY_ENTRY_H_

#include <stdint.h>

#include "engine/editing/selection/display_selection.h"
#include "engine/editing/undo/edit_step.h"
#include "engine/heap/gc_heap_vector.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class Element;
class EditHistoryEntry;
class InProcessFrame;

using EditStepList = GcHeapVector<EditStep*>;

// What a frame's editor does once an entry was undone or redone; the frame's editor object
// (InProcessFrame::editing) implements it.
class EditHistoryEditor {
 public:
  virtual void AfterUndo(EditHistoryEntry* entry) = 0;
  virtual void AfterRedo(EditHistoryEntry* entry) = 0;

 protected:
  virtual ~EditHistoryEditor() = default;
};

// The history editor of `frame`, null when its editor is none.
EditHistoryEditor* EditHistoryEditorOf(InProcessFrame& frame);

class EditHistoryEntry final {
 public:
  static EditHistoryEntry* Allocate();
  EditHistoryEntry() = default;
  EditHistoryEntry(const EditHistoryEntry&) = delete;
  EditHistoryEntry& operator=(const EditHistoryEntry&) = delete;

  void Construct(Document* document, const DisplaySelection& starting_selection,
                 const DisplaySelection& ending_selection, EditInputType input_type);

  void RecordStartSelection(const DisplaySelection& selection);
  void RecordEndSelection(const DisplaySelection& selection);
  void AppendStep(EditStep* step);
  // `other`'s steps after this entry's own, in their order; `other` is left as it was.
  void AppendStepsOf(const EditHistoryEntry& other);

  // Undoes the steps last to first (redoes them first to last), then hands the entry to the
  // frame's editor. False, with nothing done, when the document has no frame or editor.
  bool Undo();
  bool Redo();

  Document* document() const { return document_; }
  const DisplaySelection& starting_selection() const { return starting_selection_; }
  const DisplaySelection& ending_selection() const { return ending_selection_; }
  Element* starting_root() const { return starting_root_; }
  Element* ending_root() const { return ending_root_; }
  const EditStepList& steps() const { return steps_; }
  EditInputType input_type() const { return input_type_; }
  uint64_t sequence_number() const { return sequence_number_; }

  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  // The editor the entry ends in, after the updates; null without a frame or editor.
  EditHistoryEditor* PrepareReplay();

  Document* document_ = nullptr;
  DisplaySelection starting_selection_;
  DisplaySelection ending_selection_;
  EditStepList steps_;
  Element* starting_root_ = nullptr;
  Element* ending_root_ = nullptr;
  EditInputType input_type_ = 0;
  uint64_t sequence_number_ = 0;
};

}  // namespace engine

#endif  // ENGINE_EDITING_UNDO_EDIT_HISTORY_ENTRY_H_
