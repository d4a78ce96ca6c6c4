// The edit commands the frame editor runs, each a composite edit (CompoundEdit) doing the least
// real thing through the composite's own node and text operations. The composite editing
// commands replace this file: the typing edit (typing runs, word-aware deletion, whitespace and
// block handling), the replace-selection edit and the styling edit. Deleting a range goes through
// the range deletion edit (engine/editing/edits/range_deletion_edit.h).
//
//   TypingEdit* typing = MakeGarbageCollected<TypingEdit>(document, shown, kInputTypeInsertText);
//   typing->InsertText(shown, text, /*select_inserted=*/false, kInputTypeInsertText, style_text);
//   editor->AfterEditApplied(typing);          // a typing edit tells its editor itself
//
// What each does here:
// - TypingEdit: inserts text into the text node at the selection (or a new text node, wrapped in a
//   span carrying the typing style when one is given, over a selected range the one its deletion
//   leaves; no text in place of a selected range removes it), a line break (the line-break
//   insertion edit in rich content, a line break element in plain text), a paragraph (the paragraph split edit; an empty quoted paragraph is left), and
//   deletes one character (a UTF-16 surrogate pair counts as one) or the selected range. Its first
//   operation applies it (CompoundEdit::Apply); later ones run on the open command. It stays open
//   for more typing.
// - ReplaceSelectionEdit: deletes the selection, then inserts a fragment's children at the caret.
// - ApplyStyleEdit: inline level wraps the selected text of each text node in a span carrying the
//   style; paragraph level adds the style to the enclosing block's style attribute.
// Collected heap; main thread only.

#ifndef ENGINE_EDITING_COMMANDS_EDIT_COMMAND_STAND_INS_H_
#define ENGINE_EDITING_COMMANDS_EDIT_COMMAND_STAND_INS_H_

#include <stdint.h>

#include <functional>

#include "engine/editing/edits/compound_edit.h"
#include "engine/editing/positions/position_range.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class DocumentFragment;
class Element;
class EditStep;
class Node;
class Text;

class TypingEdit final : public CompoundEdit {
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

  EditInputType InputKind() const override { return last_input_type_; }
  RefString TextForInputEvent() const override { return last_text_; }
  bool IsTypingEdit() const override { return true; }
  bool PreservesTypingStyle() const override { return true; }
  bool open_for_typing() const { return open_for_typing_; }
  void CloseForTyping() { open_for_typing_ = false; }
  // A typing command's composition kind (non-zero while composing).
  int32_t composition_kind() const { return composition_kind_; }
  void set_composition_kind(int32_t kind) { composition_kind_ = kind; }

  // Runs the pending operation of the first apply.
  void DoApply(EditAbortFlag* abort) override;

 private:
  using Operation = std::function<bool(EditAbortFlag*)>;
  // Runs `operation` at `selection`: through Apply the first time, on the open command after.
  bool Run(const DisplaySelection& selection, int32_t input_type, const Operation& operation);
  bool DoInsertText(const RefString& text, bool select_inserted, const RefString& style_text,
                    EditAbortFlag* abort);
  bool DoInsertLineBreak(EditAbortFlag* abort);
  bool DoDelete(bool forward, EditAbortFlag* abort);
  uint32_t StepCount();

  RefString last_text_;
  int32_t last_input_type_;
  int32_t composition_kind_ = 0;
  bool open_for_typing_ = true;
  bool applied_ = false;
  const Operation* pending_ = nullptr;
  bool pending_result_ = false;
};

class ReplaceSelectionEdit final : public CompoundEdit {
 public:
  // Options: 1 select the replacement (the others are taken and ignored here).
  ReplaceSelectionEdit(Document* document, const DisplaySelection& selection,
                       DocumentFragment* fragment, uint32_t options, int32_t input_type);
  EditInputType InputKind() const override { return input_type_; }
  RefString TextForInputEvent() const override { return text_; }
  void DoApply(EditAbortFlag* abort) override;
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  DocumentFragment* fragment_;
  uint32_t options_;
  int32_t input_type_;
  RefString text_;
};

class ApplyStyleEdit final : public CompoundEdit {
 public:
  // Level 0 inline, 1 paragraph.
  ApplyStyleEdit(Document* document, const DisplaySelection& selection, const RefString& style_text,
                 int32_t level, int32_t input_type);
  EditInputType InputKind() const override { return input_type_; }
  // Styling keeps the typing style (a paragraph style at a caret leaves the inline part waiting).
  bool PreservesTypingStyle() const override { return true; }
  void DoApply(EditAbortFlag* abort) override;

 private:
  RefString style_text_;
  int32_t level_;
  int32_t input_type_;
};

// A fragment of `document` holding `text` as one text node (null for a null document).
DocumentFragment* FragmentFromPlainText(Document* document, const RefString& text);

}  // namespace engine

#endif  // ENGINE_EDITING_COMMANDS_EDIT_COMMAND_STAND_INS_H_
