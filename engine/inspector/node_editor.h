// NodeEditor: the changes the inspection protocol makes to the node tree, each one an undoable
// ProtocolEdit recorded into an EditHistory once it performed cleanly.
//
//   engine::NodeEditor* editor = engine::MakeGarbageCollected<engine::NodeEditor>(history);
//   editor->RemoveChild(parent, child, &errors);            // false, nothing recorded, on error
//   ResponseStatus status;
//   editor->SetAttribute(element, name, value, &status);    // the agents' form: -32000 on error
//
// An edit is recorded only when it left no error in the error state, so undo never replays a
// step that did not happen. Moving a node that has a parent records its removal with the
// insertion: undo puts it back before its old next sibling. SetOuterMarkup patches a node from
// markup (MarkupPatcher: old nodes whose content reappears stay) through a private history of its
// own, so the whole patch undoes and redoes as one step; one that fails undoes what it did and
// records nothing.
// Collected; main thread only.

#ifndef ENGINE_INSPECTOR_NODE_EDITOR_H_
#define ENGINE_INSPECTOR_NODE_EDITOR_H_

#include "engine/heap/ref_string.h"
#include "engine/inspector/edit_history.h"
#include "engine/inspector/protocol_messages.h"

namespace engine {

class BindingErrorState;
class Element;
class Node;
class ParentNode;
class Text;

// Success when `errors` holds no error, else -32000 "<exception name>: <message>" (names of the
// DOM exception table; the fixed default name for other kinds).
ResponseStatus StatusFromEditErrorState(const BindingErrorState& errors);

class RemoveChildEdit final : public ProtocolEdit {
 public:
  RemoveChildEdit(ParentNode* parent, Node* child);
  void Trace(runtime_base::GcTracer* tracer) const override;
  bool Perform(BindingErrorState* errors) override;
  bool Undo(BindingErrorState* errors) override;
  bool Redo(BindingErrorState* errors) override;

 private:
  ParentNode* parent_;
  Node* child_;
  Node* anchor_ = nullptr;
};

class InsertBeforeEdit final : public ProtocolEdit {
 public:
  InsertBeforeEdit(ParentNode* parent, Node* node, Node* anchor);
  void Trace(runtime_base::GcTracer* tracer) const override;
  bool Perform(BindingErrorState* errors) override;
  bool Undo(BindingErrorState* errors) override;
  bool Redo(BindingErrorState* errors) override;

 private:
  ParentNode* parent_;
  Node* node_;
  Node* anchor_;
  // The node's removal from its old parent, when it had one.
  RemoveChildEdit* removal_ = nullptr;
};

// A fragment as the new child puts its children in the old child's place; undo takes them all
// out again (back into the fragment, for redo) and puts the old child back.
class ReplaceChildEdit final : public ProtocolEdit {
 public:
  ReplaceChildEdit(ParentNode* parent, Node* new_child, Node* old_child);
  void Trace(runtime_base::GcTracer* tracer) const override;
  bool Perform(BindingErrorState* errors) override;
  bool Undo(BindingErrorState* errors) override;
  bool Redo(BindingErrorState* errors) override { return Perform(errors); }

 private:
  ParentNode* parent_;
  Node* new_child_;
  Node* old_child_;
  // The fragment's children as it handed them over, and the old child's next sibling then (a
  // fragment as the new child only).
  GcHeapVector<Node*> inserted_;
  Node* anchor_ = nullptr;
};

class SetAttributeEdit final : public ProtocolEdit {
 public:
  SetAttributeEdit(Element* element, RefString name, RefString value);
  void Trace(runtime_base::GcTracer* tracer) const override;
  bool Perform(BindingErrorState* errors) override;
  bool Undo(BindingErrorState* errors) override;
  bool Redo(BindingErrorState* errors) override;

 private:
  Element* element_;
  RefString name_;
  RefString value_;
  bool had_attribute_ = false;
  RefString old_value_;
};

class RemoveAttributeEdit final : public ProtocolEdit {
 public:
  RemoveAttributeEdit(Element* element, RefString name);
  void Trace(runtime_base::GcTracer* tracer) const override;
  bool Perform(BindingErrorState* errors) override;
  bool Undo(BindingErrorState* errors) override;
  bool Redo(BindingErrorState* errors) override;

 private:
  Element* element_;
  RefString name_;
  RefString old_value_;
};

class SetNodeValueEdit final : public ProtocolEdit {
 public:
  SetNodeValueEdit(Node* node, RefString value);
  void Trace(runtime_base::GcTracer* tracer) const override;
  bool Perform(BindingErrorState* errors) override;
  bool Undo(BindingErrorState* errors) override;
  bool Redo(BindingErrorState* errors) override;

 private:
  Node* node_;
  RefString value_;
  RefString old_value_;
};

class ReplaceWholeTextEdit final : public ProtocolEdit {
 public:
  ReplaceWholeTextEdit(Text* text_node, RefString text);
  void Trace(runtime_base::GcTracer* tracer) const override;
  bool Perform(BindingErrorState* errors) override;
  bool Undo(BindingErrorState* errors) override;
  bool Redo(BindingErrorState* errors) override;

 private:
  // Replaces the run's text by `text`; an empty text takes the node out, and a later non-empty
  // one puts it back where it was.
  bool ReplaceWith(const RefString& text, BindingErrorState* errors);

  Text* text_node_;
  RefString text_;
  RefString old_text_;
  ParentNode* removed_from_ = nullptr;
  Node* removed_before_ = nullptr;
};

class NodeEditor;

class SetOuterMarkupEdit final : public ProtocolEdit {
 public:
  SetOuterMarkupEdit(Node* node, RefString markup);
  void Trace(runtime_base::GcTracer* tracer) const override;
  bool Perform(BindingErrorState* errors) override;
  bool Undo(BindingErrorState* errors) override;
  bool Redo(BindingErrorState* errors) override;

  Node* new_node() const { return new_node_; }
  const RefString& old_markup() const { return old_markup_; }
  // The patch rewrote the whole document past the editor: nothing of it can be undone.
  bool rewrote_document() const { return rewrote_document_; }

 private:
  Node* node_;
  Node* next_sibling_;
  RefString markup_;
  RefString old_markup_;
  Node* new_node_ = nullptr;
  bool rewrote_document_ = false;
  EditHistory* history_;
  NodeEditor* editor_;
};

class NodeEditor {
 public:
  explicit NodeEditor(EditHistory* history) : history_(history) {}
  NodeEditor(const NodeEditor&) = delete;
  NodeEditor& operator=(const NodeEditor&) = delete;

  void Trace(runtime_base::GcTracer* tracer) const;
  EditHistory* history() const { return history_; }

  // Each performs one edit and records it when it succeeded cleanly.
  bool InsertBefore(ParentNode* parent, Node* node, Node* anchor, BindingErrorState* errors);
  bool RemoveChild(ParentNode* parent, Node* node, BindingErrorState* errors);
  bool SetAttribute(Element* element, const RefString& name, const RefString& value,
                    BindingErrorState* errors);
  bool RemoveAttribute(Element* element, const RefString& name, BindingErrorState* errors);
  bool SetOuterMarkup(Node* node, const RefString& markup, Node** new_node,
                      BindingErrorState* errors);
  bool ReplaceWholeText(Text* text_node, const RefString& text, BindingErrorState* errors);
  bool ReplaceChild(ParentNode* parent, Node* new_child, Node* old_child,
                    BindingErrorState* errors);
  bool SetNodeValue(Node* node, const RefString& value, BindingErrorState* errors);

  // The agents' forms: the outcome as a status, the error never raised into script.
  bool InsertBefore(ParentNode* parent, Node* node, Node* anchor, ResponseStatus* status);
  bool RemoveChild(ParentNode* parent, Node* node, ResponseStatus* status);
  bool SetAttribute(Element* element, const RefString& name, const RefString& value,
                    ResponseStatus* status);
  bool RemoveAttribute(Element* element, const RefString& name, ResponseStatus* status);
  bool SetOuterMarkup(Node* node, const RefString& markup, Node** new_node, ResponseStatus* status);
  bool ReplaceWholeText(Text* text_node, const RefString& text, ResponseStatus* status);
  bool SetNodeValue(Node* node, const RefString& value, ResponseStatus* status);

 private:
  bool PerformAndRecord(ProtocolEdit* edit, BindingErrorState* errors);

  EditHistory* history_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_NODE_EDITOR_H_
