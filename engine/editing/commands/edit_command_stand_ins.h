// The edit commands the frame editor runs and the undo history it keeps, each doing the least real
// thing through the ordinary DOM calls. The composite editing commands / undo work replaces this
// file: its typing edit (typing runs, word-aware deletion, whitespace and block handling), its
// delete, replace and apply-style commands and its undo history. The steps the commands make and
// the history entries that replay them are already the real ones (engine/editing/undo).
//
//   TypingEdit* typing = MakeGarbageCollected<TypingEdit>(document, shown_selection);
//   typing->InsertText(text, /*select_inserted=*/false, kInputTypeInsertText, style_text);
//   editor->AfterEditApplied(typing);          // events, selection, undo registration
//   history->PopUndo()->Undo();                 // the tree as it was before the edit
//
// What each does here:
// - EditAction: the base of every command: its document, its starting and ending selection, its
//   input type, and the history entry (EditHistoryEntry) its tree changes are recorded in, each a
//   simple edit step (text inserted or deleted, a node inserted or removed, a style attribute
//   set) that the command applies and the entry keeps unless it aborted the command (nodes go in
//   and out only of editable parents).
// - TypingEdit: inserts text into the text node at the selection (or a new text node, wrapped in a
//   span carrying the typing style when one is given; no text in place of a selected range
//   removes it), a line break element, a paragraph (a split of the text with a line break; blocks
//   are not split), and deletes one character (a UTF-16 surrogate pair counts as one) or the
//   selected range. It stays open for more typing.
// - DeleteSelectionEdit: removes the selected range's contents (fully selected nodes go, the end
//   text nodes are trimmed; partly selected elements stay and blocks are not merged).
// - ReplaceSelectionEdit: deletes the selection, then inserts a fragment's children at the caret.
// - ApplyStyleEdit: inline level wraps the selected text of each text node in a span carrying the
//   style; paragraph level adds the style to the enclosing block's style attribute.
// - UndoHistory: two lists (undo and redo) of history entries; at most kMaxUndoEntries undo
//   entries (the oldest goes), and a new undo entry empties the redo list except while an entry
//   is being redone.
// Collected heap; main thread only.

#ifndef ENGINE_EDITING_COMMANDS_EDIT_COMMAND_STAND_INS_H_
#define ENGINE_EDITING_COMMANDS_EDIT_COMMAND_STAND_INS_H_

#include <stdint.h>

#include <deque>
#include <vector>

#include "engine/editing/positions/position_range.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_endpoints.h"
#include "engine/editing/undo/edit_history_entry.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class DocumentFragment;
class Element;
class EditStep;
class Node;
class Text;

class EditAction {
 public:
  EditAction(Document* document, const DisplaySelection& starting_selection, int32_t input_type);
  virtual ~EditAction() = default;
  EditAction(const EditAction&) = delete;
  EditAction& operator=(const EditAction&) = delete;

  // The virtual operations the frame editor reads.
  virtual int32_t InputType() const { return input_type_; }
  virtual RefString TextDataForInputEvent() const { return RefString(); }
  virtual bool IsTypingCommand() const { return false; }
  virtual bool IsDragAndDropCommand() const { return false; }
  virtual bool PreservesTypingStyle() const { return false; }

  // Runs the command once; false when it changed nothing (its step then stays empty).
  [[nodiscard]] bool Apply();

  Document* document() const { return document_; }
  // The selection after the edit, shown against the current layout: the edit keeps the ends it
  // made and callers validate them once style and layout caught up with the change.
  DisplaySelection ending_selection() const;
  EditHistoryEntry* undo_step() const { return undo_step_; }
  // The history entry, made on first use.
  EditHistoryEntry* EnsureUndoStep();
  // Set once a step stopped the command (its document lost its frame or document element).
  bool aborted() const { return abort_ != 0; }
  // A typing command's composition kind (non-zero while composing).
  int32_t composition_kind() const { return composition_kind_; }
  void set_composition_kind(int32_t kind) { composition_kind_ = kind; }
  void set_drag_and_drop(bool value) { drag_and_drop_ = value; }

  virtual void Trace(runtime_base::GcTracer* tracer) const;

 protected:
  virtual bool DoApply() = 0;

  // Applies `step` and records it in the entry unless it aborted the command.
  void ApplyStep(EditStep* step);
  // The DOM calls every command makes its changes through, each as a step (ApplyStep).
  void InsertText(Text* text, uint32_t offset, const RefString& data);
  void RemoveText(Text* text, uint32_t offset, uint32_t count);
  void InsertNode(Node* node, Node* parent, Node* next_sibling);
  void RemoveNode(Node* node);
  void SetStyleAttribute(Element* element, const RefString& value);
  // Removes the contents of `range` (see the file comment); the position where it was.
  Position DeleteRangeContents(const PositionRange& range);
  // Inserts `node` at `position`, splitting a text node there; false when nothing can hold it.
  bool InsertNodeAt(Node* node, const Position& position);
  // Sets the ending selection (and the step's) to a caret at `position` or a range.
  void SetEndingCaret(const Position& position);
  void SetEndingRange(const Position& start, const Position& end);

  DisplaySelection starting_selection_;
  bool drag_and_drop_ = false;

 private:
  Document* document_;
  SelectionEndpoints ending_endpoints_;
  EditHistoryEntry* undo_step_ = nullptr;
  int32_t input_type_;
  EditAbortFlag abort_ = 0;
  int32_t composition_kind_ = 0;
};

class TypingEdit final : public EditAction {
 public:
  TypingEdit(Document* document, const DisplaySelection& starting_selection, int32_t input_type);

  // Each runs one typing operation at the command's current (ending) selection, after taking
  // `selection` as that selection; false when it changed nothing.
  [[nodiscard]] bool InsertText(const DisplaySelection& selection, const RefString& text,
                                bool select_inserted, int32_t input_type,
                                const RefString& style_text);
  [[nodiscard]] bool InsertLineBreak(const DisplaySelection& selection, int32_t input_type);
  [[nodiscard]] bool InsertParagraph(const DisplaySelection& selection, int32_t input_type);
  // The selected range, or one character before (backward) or after (forward) a caret.
  [[nodiscard]] bool Delete(const DisplaySelection& selection, bool forward, int32_t input_type);

  int32_t InputType() const override { return last_input_type_; }
  RefString TextDataForInputEvent() const override { return last_text_; }
  bool IsTypingCommand() const override { return true; }
  bool IsDragAndDropCommand() const override { return drag_and_drop_; }
  bool PreservesTypingStyle() const override { return true; }
  bool open_for_typing() const { return open_for_typing_; }
  void CloseForTyping() { open_for_typing_ = false; }

 private:
  bool DoApply() override { return true; }
  bool Begin(const DisplaySelection& selection, int32_t input_type);

  RefString last_text_;
  int32_t last_input_type_;
  bool open_for_typing_ = true;
};

class DeleteSelectionEdit final : public EditAction {
 public:
  DeleteSelectionEdit(Document* document, const DisplaySelection& selection, int32_t input_type)
      : EditAction(document, selection, input_type) {}
  bool IsDragAndDropCommand() const override { return drag_and_drop_; }

 private:
  bool DoApply() override;
};

class ReplaceSelectionEdit final : public EditAction {
 public:
  // Options: 1 select the replacement (the others are taken and ignored here).
  ReplaceSelectionEdit(Document* document, const DisplaySelection& selection,
                       DocumentFragment* fragment, uint32_t options, int32_t input_type);
  RefString TextDataForInputEvent() const override { return text_; }
  bool IsDragAndDropCommand() const override { return drag_and_drop_; }
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  bool DoApply() override;

  DocumentFragment* fragment_;
  uint32_t options_;
  RefString text_;
};

class ApplyStyleEdit final : public EditAction {
 public:
  // Level 0 inline, 1 paragraph.
  ApplyStyleEdit(Document* document, const DisplaySelection& selection, const RefString& style_text,
                 int32_t level, int32_t input_type);
  // Styling keeps the typing style (a paragraph style at a caret leaves the inline part waiting).
  bool PreservesTypingStyle() const override { return true; }

 private:
  bool DoApply() override;

  RefString style_text_;
  int32_t level_;
};

class UndoHistory final {
 public:
  static constexpr size_t kMaxUndoEntries = 1000;

  void PushUndo(EditHistoryEntry* entry);
  void PushRedo(EditHistoryEntry* entry) { redo_.push_back(entry); }
  // The latest step, taken off its list; null when the list is empty.
  EditHistoryEntry* PopUndo();
  EditHistoryEntry* PopRedo();
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  void Clear();
  // Set around a redo, whose push keeps the rest of the redo list.
  void set_in_redo(bool value) { in_redo_ = value; }
  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  bool in_redo_ = false;
  std::deque<EditHistoryEntry*> undo_;
  std::deque<EditHistoryEntry*> redo_;
};

// A fragment of `document` holding `text` as one text node (null for a null document).
DocumentFragment* FragmentFromPlainText(Document* document, const RefString& text);

}  // namespace engine

#endif  // ENGINE_EDITING_COMMANDS_EDIT_COMMAND_STAND_INS_H_
