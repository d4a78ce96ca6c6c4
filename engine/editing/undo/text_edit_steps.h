// The simple edit steps that change text, split a text node, set or remove an attribute and remove
// one property of an element's inline style. They follow edit_step.h: apply once, then undo and
// redo in alternation; silent error records; editability by Node::IsEditableByStyle (the attribute
// and style steps test none); none of them aborts the command.
//
//   auto* step = MakeGarbageCollected<engine::DeleteTextStep>(text, 2, 3);
//   step->DoApply(&abort);      // saves the three deleted code units
//   step->Undo();               // puts them back at offset 2
//
// Offsets and counts are UTF-16 code units of the node's data; one outside the data makes the
// character-data call fail, and its error is dropped (a failed deletion changes nothing).
// SplitTextStep moves the document markers of the split-off text with it to the new node, and back
// on undo, once the new node is in the tree. Collected heap; main thread only.
//
// FIXME: the secure-text echo (the last typed character of a hidden-text field shown for a moment)
// waits for the page setting and for layout to draw hidden text.

#ifndef ENGINE_EDITING_UNDO_TEXT_EDIT_STEPS_H_
#define ENGINE_EDITING_UNDO_TEXT_EDIT_STEPS_H_

#include <stdint.h>

#include "engine/dom/names/qualified_name.h"
#include "engine/editing/undo/edit_step.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Text;

class InsertTextStep final : public EditStep {
 public:
  InsertTextStep(Text* node, uint32_t offset, const RefString& text);
  void DoApply(EditAbortFlag* abort) override;
  void Undo() override;
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  Text* node_;
  uint32_t offset_;
  RefString text_;
};

class DeleteTextStep final : public EditStep {
 public:
  DeleteTextStep(Text* node, uint32_t offset, uint32_t count);
  void DoApply(EditAbortFlag* abort) override;
  void Undo() override;
  void Trace(runtime_base::GcTracer* tracer) const override;
  const RefString& deleted_text() const { return deleted_text_; }

 private:
  Text* node_;
  uint32_t offset_;
  uint32_t count_;
  RefString deleted_text_;
};

class ReplaceTextStep final : public EditStep {
 public:
  ReplaceTextStep(Text* node, uint32_t offset, uint32_t count, const RefString& replacement);
  void DoApply(EditAbortFlag* abort) override;
  void Undo() override;
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  Text* node_;
  uint32_t offset_;
  uint32_t count_;
  RefString replaced_text_;
  RefString replacement_;
};

// Moves the first `offset` code units of a text node into a new text node placed before it.
class SplitTextStep final : public EditStep {
 public:
  SplitTextStep(Text* node, uint32_t offset);
  void DoApply(EditAbortFlag* abort) override;
  void Undo() override;
  void Redo() override;
  void Trace(runtime_base::GcTracer* tracer) const override;
  Text* prefix_node() const { return prefix_node_; }

 private:
  // The node can be split: it has a parent (it is no tree-scope root) and that parent is editable.
  bool CanSplit() const;
  // Inserts the prefix node; only then moves the markers and trims the text node. Whether it
  // went in.
  bool InsertPrefix();

  Text* prefix_node_ = nullptr;
  Text* node_;
  uint32_t offset_;
};

// Sets an attribute (a null value removes it); undo restores the old value or absence.
class SetAttributeStep final : public EditStep {
 public:
  SetAttributeStep(Element* element, QualifiedName* name, const RefString& value);
  void DoApply(EditAbortFlag* abort) override;
  void Undo() override;
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  Element* element_;
  QualifiedNameRef name_;
  RefString value_;
  RefString old_value_;
};

// Removes one property from the inline style, keeping its text and importance for undo; undo
// puts back the style attribute's whole text as it was, so the declarations keep their order.
class RemoveInlineStylePropertyStep final : public EditStep {
 public:
  RemoveInlineStylePropertyStep(Document* document, Element* element, int32_t property);
  void DoApply(EditAbortFlag* abort) override;
  void Undo() override;
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  Element* element_;
  int32_t property_;
  RefString old_value_;
  uint8_t old_important_ = 0;
  RefString old_attribute_;
};

}  // namespace engine

#endif  // ENGINE_EDITING_UNDO_TEXT_EDIT_STEPS_H_
