// EditOperation and EditStep: the base of every edit command and the simple steps that change the
// node tree, each able to undo and redo exactly what it did.
//
//   auto* step = MakeGarbageCollected<engine::RemoveChildStep>(node, engine::kParentMustBeEditable);
//   engine::EditAbortFlag abort = 0;
//   step->DoApply(&abort);      // the composite records the step unless `abort` became 1
//   step->Undo();               // later, from the history entry: node back where it was
//   step->Redo();
//
// A composite edit makes a step, applies it once and records it in its history entry
// (edit_history_entry.h); afterwards only Undo and Redo run, alternating and starting with Undo.
// Steps report nothing: every node-tree call runs with a silent error record that is dropped, and
// a step whose preconditions no longer hold (no parent, not editable, moved) leaves the document
// as it is. A step remembers whether its apply changed the document (acted()): undo takes back
// only a change that was made, and redo makes again only a change an undo took back. Editability is Node::IsEditableByStyle. Nodes a step creates on its first apply (a
// split's first part, a wrapper, a span) stay with it and are reused by redo. RemoveChildStep
// alone sets the abort flag, when a removal leaves its document without a frame or document
// element. Collected heap; main thread only.

#ifndef ENGINE_EDITING_UNDO_EDIT_STEP_H_
#define ENGINE_EDITING_UNDO_EDIT_STEP_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class Element;
class Node;
class ParentNode;

// The input type of an edit (the numbers of engine/html/events/input_event.h).
using EditInputType = int32_t;
// Set to 1 by an operation that stops the command applying it.
using EditAbortFlag = uint8_t;
// Whether a step that inserts or removes a node checks its parent first.
using EditabilityMode = int32_t;
inline constexpr EditabilityMode kEditabilityUnchecked = 0;
inline constexpr EditabilityMode kParentMustBeEditable = 1;

class EditOperation {
 public:
  explicit EditOperation(Document* document) : document_(document) {}
  virtual ~EditOperation() = default;
  EditOperation(const EditOperation&) = delete;
  EditOperation& operator=(const EditOperation&) = delete;

  // The composite applying the operation (always a CompoundEdit); null once a step is applied
  // and recorded.
  virtual void SetParent(EditOperation* parent) { parent_ = parent; }
  // The input type the operation reports (0: no input event).
  virtual EditInputType InputKind() const { return 0; }
  virtual bool IsSimpleStep() const { return false; }
  // Performs the operation; an operation that refuses sets `abort` to 1 (never back to 0).
  virtual void DoApply(EditAbortFlag* abort) = 0;
  // The data of the input event fired after a top-level command (null text: none).
  virtual RefString TextForInputEvent() const { return RefString(); }
  virtual void Trace(runtime_base::GcTracer* tracer) const;

  Document* document() const { return document_; }
  EditOperation* parent() const { return parent_; }

 private:
  Document* document_;
  EditOperation* parent_ = nullptr;
};

class EditStep : public EditOperation {
 public:
  using EditOperation::EditOperation;

  bool IsSimpleStep() const override { return true; }
  virtual void Undo() = 0;
  // Makes the change again when an undo took it back (a step that changed nothing redoes
  // nothing); whether that aborts is of no interest.
  virtual void Redo();
  // Whether the change of the last apply or redo stands.
  bool acted() const { return acted_; }

 protected:
  // Apply and redo say whether they changed the document.
  void set_acted(bool value) { acted_ = value; }
  // Undo took the change back.
  void set_undone() {
    acted_ = false;
    undone_ = true;
  }
  // Whether an undo took the change back, clearing it: redo goes on only then.
  bool TakeUndone() {
    const bool undone = undone_;
    undone_ = false;
    return undone;
  }

 private:
  bool acted_ = false;
  bool undone_ = false;
};

// --- Node-tree steps.

// The node's parent, none for the root of a tree scope.
ParentNode* TreeParentOf(const Node* node);
// Removes `node` from its tree parent (nothing without one).
void RemoveFromTreeParent(Node* node);
// Inserts `node` into `parent` before `reference` (at the end for a null one), with the error
// dropped; whether the node now stands there.
bool InsertSilently(Node* parent, Node* node, Node* reference);

class InsertBeforeStep final : public EditStep {
 public:
  InsertBeforeStep(Node* node, Node* reference_child, EditabilityMode mode);
  void DoApply(EditAbortFlag* abort) override;
  void Undo() override;
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  Node* node_;
  Node* reference_child_;
  EditabilityMode mode_;
};

class AppendChildStep final : public EditStep {
 public:
  AppendChildStep(Node* parent, Node* child);
  void DoApply(EditAbortFlag* abort) override;
  void Undo() override;
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  Node* parent_node_;
  Node* child_;
};

class RemoveChildStep final : public EditStep {
 public:
  RemoveChildStep(Node* node, EditabilityMode mode);
  void DoApply(EditAbortFlag* abort) override;
  void Undo() override;
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  Node* node_;
  Node* saved_parent_ = nullptr;
  Node* saved_next_sibling_ = nullptr;
  EditabilityMode mode_;
};

// Moves the children before the split child into a copy of the element placed before it; the
// copy keeps the element's id.
class SplitElementStep final : public EditStep {
 public:
  SplitElementStep(Element* element, Node* split_child);
  void DoApply(EditAbortFlag* abort) override;
  void Undo() override;
  void Redo() override;
  void Trace(runtime_base::GcTracer* tracer) const override;
  Element* first_part() const { return first_part_; }

 private:
  // Whether the copy went in before the element with the leading children.
  bool MoveLeadingChildren();

  Element* first_part_ = nullptr;
  Element* element_;
  Node* split_child_;
};

// Moves the first element's children to the front of the second and removes the first.
class MergeElementsStep final : public EditStep {
 public:
  MergeElementsStep(Element* first, Element* second);
  void DoApply(EditAbortFlag* abort) override;
  void Undo() override;
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  Element* first_;
  Element* second_;
  Node* split_child_ = nullptr;
};

// Wraps all of an element's children in a new span.
class WrapChildrenStep final : public EditStep {
 public:
  explicit WrapChildrenStep(Element* element);
  void DoApply(EditAbortFlag* abort) override;
  void Undo() override;
  void Redo() override;
  void Trace(runtime_base::GcTracer* tracer) const override;
  Element* wrapper() const { return wrapper_; }

 private:
  void WrapChildren();

  Element* element_;
  Element* wrapper_ = nullptr;
};

// Puts a span in the element's place with its children, attributes and class state.
class ReplaceWithSpanStep final : public EditStep {
 public:
  explicit ReplaceWithSpanStep(Element* element);
  void DoApply(EditAbortFlag* abort) override;
  void Undo() override;
  void Trace(runtime_base::GcTracer* tracer) const override;
  Element* span() const { return span_; }

 private:
  Element* element_;
  Element* span_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_EDITING_UNDO_EDIT_STEP_H_
