// UndoHistory: a frame editor's two lists of history entries: the edits that can be undone
// (oldest first, at most kMaxUndoEntries: the oldest goes when a new one comes) and the undone
// edits that can be redone (unbounded). A new undoable edit empties the redo list, except while
// a redo re-registers its own entry. The history only stores and hands out entries; replaying
// them is EditHistoryEntry's work, and the editor decides what is pushed.
//
//   UndoHistory* history = UndoHistory::Create();
//   history->PushUndo(entry);
//   EditHistoryEntry* newest = history->TakeNewestUndo();   // null when empty
//   history->PushRedo(newest);
//
// Both lists are collected ring buffers of entries (their slots grow to 16, then by a quarter
// plus one, keeping their order across the wrap). Collected heap, traced by its editor; main
// thread only.

#ifndef ENGINE_EDITING_UNDO_UNDO_HISTORY_H_
#define ENGINE_EDITING_UNDO_UNDO_HISTORY_H_

#include <stdint.h>

#include "engine/editing/undo/edit_history_entry.h"
#include "engine/heap/pointer_ring_deque.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;

class UndoHistory final {
 public:
  static constexpr uint32_t kMaxUndoEntries = 1000;

  static UndoHistory* Create();
  UndoHistory() = default;
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;

  // Registers a new undoable edit: drops the oldest at the bound, empties the redo list unless a
  // redo is in progress, then appends `entry` as the newest.
  void PushUndo(EditHistoryEntry* entry);
  // Registers an undone edit as the newest to redo; the undo list is not touched.
  void PushRedo(EditHistoryEntry* entry);
  bool CanUndo() const { return !undo_.IsEmpty(); }
  bool CanRedo() const { return !redo_.IsEmpty(); }
  // The newest entry, taken off its list; null when the list is empty.
  EditHistoryEntry* TakeNewestUndo();
  EditHistoryEntry* TakeNewestRedo();
  // Empties both lists and gives their storage back (the frame moved to another document).
  void Clear();

  // Undoes the newest entry of `document`: nothing with an empty list. Newer entries of another
  // document (one its frame showed before) are dropped unreplayed. The entry's replay ends in the
  // editor, which puts it on the redo list. False when there was none or it could not be
  // replayed.
  bool Undo(const Document* document);
  // Redoes the newest undone entry likewise, with the redo-in-progress flag set, so that its
  // return to the undo list keeps the rest of the redo list.
  bool Redo(const Document* document);

  bool redo_in_progress() const { return redo_in_progress_ != 0; }
  uint32_t undo_size() const { return undo_.size(); }
  uint32_t redo_size() const { return redo_.size(); }
  const PointerRingDeque<EditHistoryEntry>& undo_entries() const { return undo_; }

  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  uint8_t redo_in_progress_ = 0;
  PointerRingDeque<EditHistoryEntry> undo_;
  PointerRingDeque<EditHistoryEntry> redo_;
};

}  // namespace engine

#endif  // ENGINE_EDITING_UNDO_UNDO_HISTORY_H_
