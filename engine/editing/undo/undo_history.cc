/*
 * Keeps undoable and redoable entries in two lists with the newest at the back, where entries are
 * both added and taken. Undo and Redo take an entry off its list before replaying it and never put
 * it back themselves, so it stays in the history only if it is pushed again.
 */
#include "engine/editing/undo/undo_history.h"

#include "engine/heap/gc_allocation.h"

namespace engine {

UndoHistory* UndoHistory::Create() { return MakeGarbageCollected<UndoHistory>(); }

void UndoHistory::PushUndo(EditHistoryEntry* entry) {
  if (entry == nullptr) return;
  // Room is made before the append: at 1000 entries the oldest goes, and the new one makes 1000
  // again.
  if (undo_.size() == kMaxUndoEntries) undo_.RemoveFirst();
  if (redo_in_progress_ == 0) redo_.Clear();
  undo_.Append(entry);
}

void UndoHistory::PushRedo(EditHistoryEntry* entry) {
  if (entry != nullptr) redo_.Append(entry);
}

EditHistoryEntry* UndoHistory::TakeNewestUndo() {
  if (undo_.IsEmpty()) return nullptr;
  EditHistoryEntry* entry = undo_.Last();
  undo_.RemoveLast();
  return entry;
}

EditHistoryEntry* UndoHistory::TakeNewestRedo() {
  if (redo_.IsEmpty()) return nullptr;
  EditHistoryEntry* entry = redo_.Last();
  redo_.RemoveLast();
  return entry;
}

void UndoHistory::Clear() {
  undo_.Clear();
  redo_.Clear();
}

bool UndoHistory::Undo(const Document* document) {
  EditHistoryEntry* entry = TakeNewestUndo();
  while (entry != nullptr && entry->document() != document) entry = TakeNewestUndo();
  return entry != nullptr && entry->Undo();
}

bool UndoHistory::Redo(const Document* document) {
  EditHistoryEntry* entry = TakeNewestRedo();
  while (entry != nullptr && entry->document() != document) entry = TakeNewestRedo();
  if (entry == nullptr) return false;
  // The earlier value is restored rather than zero, so a nested redo leaves the outer one's flag
  // set.
  const uint8_t saved = redo_in_progress_;
  redo_in_progress_ = 1;
  const bool redone = entry->Redo();
  redo_in_progress_ = saved;
  return redone;
}

void UndoHistory::Trace(runtime_base::GcTracer* tracer) const {
  undo_.Trace(tracer);
  redo_.Trace(tracer);
}

}  // namespace engine
