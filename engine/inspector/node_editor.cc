// NodeEditor and the node-tree edits.

#include "engine/inspector/node_editor.h"

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/dom/documents/markup_serializer.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/markup_patcher.h"
#include "engine/inspector/protocol_value.h"

namespace engine {

// Carries out changes to a node tree as edit objects that can be undone and redone. NodeEditor
// builds one edit per request, calls its Perform, and appends it to the EditHistory it was given
// only when no error was left behind. Perform also captures the old state that Undo needs, so it
// has to run before Undo or Redo, and the saved siblings only fit the tree as the edit left it.
// Replacing outer markup nests the same machinery: its edit owns a private history and editor. The
// ResponseStatus overloads run the same paths with a local error state, which the function here
// turns into a status.
ResponseStatus StatusFromEditErrorState(const BindingErrorState& errors) {
  if (!errors.HadError()) return ResponseStatus::Success();
  std::string text = DomExceptionName(errors.code());
  text += ": ";
  text += RefStringToUtf8(errors.message());
  return ResponseStatus::ServerError(MakeProtocolTextFromUtf8(text));
}

// RemoveChildEdit.

RemoveChildEdit::RemoveChildEdit(ParentNode* parent, Node* child)
    : ProtocolEdit("remove child"), parent_(parent), child_(child) {}

// Once removed, the child may be reachable from nothing but this edit, so an untraced member could
// be collected before Undo needs it. The same holds for the other edits' node members.
void RemoveChildEdit::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(parent_);
  tracer->TraceMember(child_);
  tracer->TraceMember(anchor_);
}

// Removing b from the children i, b, u saves u as the anchor, and Undo then inserts b before u. A
// last child saves a null anchor, which InsertBefore takes as "append".
bool RemoveChildEdit::Perform(BindingErrorState* errors) {
  // Read before the removal, because a detached child no longer has a next sibling.
  anchor_ = child_->nextSibling();
  return Redo(errors);
}

// Relies on the anchor being a child of the parent again, so later steps that moved the anchor
// have to be undone first.
bool RemoveChildEdit::Undo(BindingErrorState* errors) {
  parent_->InsertBefore(child_, anchor_, errors);
  return !errors->HadError();
}

// Leaves anchor_ as Perform set it: after an Undo the child is back before that same sibling.
bool RemoveChildEdit::Redo(BindingErrorState* errors) {
  parent_->RemoveChild(child_, errors);
  return !errors->HadError();
}

// InsertBeforeEdit.

InsertBeforeEdit::InsertBeforeEdit(ParentNode* parent, Node* node, Node* anchor)
    : ProtocolEdit("insert before"), parent_(parent), node_(node), anchor_(anchor) {}

void InsertBeforeEdit::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(parent_);
  tracer->TraceMember(node_);
  tracer->TraceMember(anchor_);
  tracer->TraceMember(removal_);
}

// A move is done as an explicit removal followed by an insertion. Letting the insertion detach the
// node by itself would lose the old place that Undo has to restore.
bool InsertBeforeEdit::Perform(BindingErrorState* errors) {
  // A shadow root's host is not its parent here: parentNode() is null for it.
  if (ParentNode* old_parent = node_->parentNode()) {
    removal_ = MakeGarbageCollected<RemoveChildEdit>(old_parent, node_);
    // Nothing has been inserted at this point, so a refused removal needs no rollback.
    if (!removal_->Perform(errors)) return false;
  }
  parent_->InsertBefore(node_, anchor_, errors);
  if (errors->HadError()) {
    // Put the node back where it came from, so a refused move changes nothing.
    if (removal_ != nullptr) {
      // The rollback gets its own error state so that the caller still sees the error of the
      // refused insertion.
      NonThrowingErrorState ignored;
      removal_->Undo(&ignored);
    }
    return false;
  }
  return true;
}

// Runs the two halves of a move in reverse: out of the new parent first, then back to the old one
// through removal_.
bool InsertBeforeEdit::Undo(BindingErrorState* errors) {
  parent_->RemoveChild(node_, errors);
  if (errors->HadError()) return false;
  // With no removal_ the node had no parent before the edit, and it stays detached.
  return removal_ == nullptr || removal_->Undo(errors);
}

bool InsertBeforeEdit::Redo(BindingErrorState* errors) {
  // Detaches the node from its old parent again first, so that the tree matches what the insertion
  // met in Perform.
  if (removal_ != nullptr && !removal_->Redo(errors)) return false;
  parent_->InsertBefore(node_, anchor_, errors);
  return !errors->HadError();
}

// ReplaceChildEdit.

ReplaceChildEdit::ReplaceChildEdit(ParentNode* parent, Node* new_child, Node* old_child)
    : ProtocolEdit("replace child"),
      parent_(parent),
      new_child_(new_child),
      old_child_(old_child) {}

void ReplaceChildEdit::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(parent_);
  tracer->TraceMember(new_child_);
  tracer->TraceMember(old_child_);
  tracer->TraceMember(anchor_);
  TraceVectorMember(inserted_, tracer);
}

// Also serves as Redo, so everything captured here is captured afresh on each run, and the list
// from an earlier run is emptied first.
bool ReplaceChildEdit::Perform(BindingErrorState* errors) {
  // Inserting a fragment moves its children out and leaves it empty, so they have to be listed
  // before the replacement. Any other node needs no list, because Undo can name it directly.
  if (new_child_->nodeType() == Node::kDocumentFragmentNode) {
    while (inserted_.size() > 0) inserted_.RemoveLast();
    for (Node* child = new_child_->firstChild(); child != nullptr; child = child->nextSibling()) {
      inserted_.Append(child);
    }
    // Saved while the old child is still in the tree. The fragment itself never becomes a child,
    // so Undo cannot use it to find the place.
    anchor_ = old_child_->nextSibling();
  }
  parent_->ReplaceChild(new_child_, old_child_, errors);
  return !errors->HadError();
}

// Take a fragment holding p and s that replaces b in front of u: inserted_ is p, s and anchor_ is
// u. Undo removes p and s, inserts b before u, and appends p and s to the fragment. An empty
// fragment leaves inserted_ empty, so only b is put back.
bool ReplaceChildEdit::Undo(BindingErrorState* errors) {
  if (new_child_->nodeType() != Node::kDocumentFragmentNode) {
    // A single node is undone by the same call with the two children swapped.
    parent_->ReplaceChild(old_child_, new_child_, errors);
    return !errors->HadError();
  }
  ParentNode* fragment = static_cast<ParentNode*>(new_child_);
  for (Node* node : inserted_) {
    parent_->RemoveChild(node, errors);
    if (errors->HadError()) return false;
  }
  parent_->InsertBefore(old_child_, anchor_, errors);
  if (errors->HadError()) return false;
  // Refills the fragment in the original order, because Redo reads its children from there again.
  for (Node* node : inserted_) {
    fragment->AppendChild(node, errors);
    if (errors->HadError()) return false;
  }
  return true;
}

// SetAttributeEdit.

SetAttributeEdit::SetAttributeEdit(Element* element, RefString name, RefString value)
    : ProtocolEdit("set attribute"),
      element_(element),
      name_(std::move(name)),
      value_(std::move(value)) {}

void SetAttributeEdit::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(element_);
}

bool SetAttributeEdit::Perform(BindingErrorState* errors) {
  old_value_ = element_->GetAttributeByName(name_);
  // A null value means the attribute was missing, while an empty one means it was present with no
  // text. Undo removes it in the first case and sets it back to empty in the second.
  had_attribute_ = !old_value_.IsNull();
  return Redo(errors);
}

bool SetAttributeEdit::Undo(BindingErrorState* errors) {
  if (had_attribute_) {
    element_->SetAttributeByName(name_, old_value_, errors);
  } else {
    element_->RemoveAttributeByName(name_);
  }
  return !errors->HadError();
}

bool SetAttributeEdit::Redo(BindingErrorState* errors) {
  element_->SetAttributeByName(name_, value_, errors);
  return !errors->HadError();
}

// RemoveAttributeEdit.

RemoveAttributeEdit::RemoveAttributeEdit(Element* element, RefString name)
    : ProtocolEdit("remove attribute"), element_(element), name_(std::move(name)) {}

void RemoveAttributeEdit::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(element_);
}

// Removing an attribute that is not there still counts as a clean step. The null old_value_ then
// tells Undo to leave the element alone.
bool RemoveAttributeEdit::Perform(BindingErrorState* errors) {
  old_value_ = element_->GetAttributeByName(name_);
  return Redo(errors);
}

bool RemoveAttributeEdit::Undo(BindingErrorState* errors) {
  // Nothing to restore when the attribute was not there.
  if (old_value_.IsNull()) return !errors->HadError();
  element_->SetAttributeByName(name_, old_value_, errors);
  return !errors->HadError();
}

bool RemoveAttributeEdit::Redo(BindingErrorState* errors) {
  element_->RemoveAttributeByName(name_);
  return !errors->HadError();
}

// SetNodeValueEdit.

SetNodeValueEdit::SetNodeValueEdit(Node* node, RefString value)
    : ProtocolEdit("set node value"), node_(node), value_(std::move(value)) {}

void SetNodeValueEdit::Trace(runtime_base::GcTracer* tracer) const { tracer->TraceMember(node_); }

// The old value has to be read before Redo overwrites it.
bool SetNodeValueEdit::Perform(BindingErrorState* errors) {
  old_value_ = node_->nodeValue();
  return Redo(errors);
}

bool SetNodeValueEdit::Undo(BindingErrorState* errors) {
  node_->SetNodeValue(old_value_);
  // SetNodeValue takes no error state, so this is false only if the error state already held an
  // error on entry.
  return !errors->HadError();
}

bool SetNodeValueEdit::Redo(BindingErrorState* errors) {
  node_->SetNodeValue(value_);
  return !errors->HadError();
}

// ReplaceWholeTextEdit.

ReplaceWholeTextEdit::ReplaceWholeTextEdit(Text* text_node, RefString text)
    : ProtocolEdit("replace whole text"), text_node_(text_node), text_(std::move(text)) {}

void ReplaceWholeTextEdit::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(text_node_);
  tracer->TraceMember(removed_from_);
  tracer->TraceMember(removed_before_);
}

// Shared by Perform, Undo and Redo. A non-null removed_from_ means that an earlier empty text took
// the node out of the tree. For a lone text "2" in b, replacing by the empty text sets
// removed_from_ to b. Undo then inserts the node into b again and gives it "2", and Redo takes it
// out once more.
bool ReplaceWholeTextEdit::ReplaceWith(const RefString& text, BindingErrorState* errors) {
  // The node goes back in before its text is set, and the saved place is cleared so that a later
  // call does not insert it a second time.
  if (removed_from_ != nullptr && !text.IsEmpty()) {
    removed_from_->InsertBefore(text_node_, removed_before_, errors);
    if (errors->HadError()) return false;
    removed_from_ = nullptr;
    removed_before_ = nullptr;
  }
  // Parent and sibling are read first, because ReplaceWholeText may detach the node.
  ParentNode* parent = text_node_->parentNode();
  Node* next = text_node_->nextSibling();
  // A null result means the node was taken out. If it had no parent to begin with, there is no new
  // place to save and an earlier one is kept.
  if (text_node_->ReplaceWholeText(text) == nullptr && parent != nullptr) {
    removed_from_ = parent;
    removed_before_ = next != nullptr && next->parentNode() == parent ? next : nullptr;
  }
  return !errors->HadError();
}

bool ReplaceWholeTextEdit::Perform(BindingErrorState* errors) {
  // Takes the text of the whole run of adjacent text nodes, not just this node's data, since the
  // replacement covers the run.
  old_text_ = text_node_->WholeText();
  return ReplaceWith(text_, errors);
}

bool ReplaceWholeTextEdit::Undo(BindingErrorState* errors) {
  return ReplaceWith(old_text_, errors);
}

bool ReplaceWholeTextEdit::Redo(BindingErrorState* errors) { return ReplaceWith(text_, errors); }

// SetOuterMarkupEdit.

SetOuterMarkupEdit::SetOuterMarkupEdit(Node* node, RefString markup)
    : ProtocolEdit("set outer markup"),
      node_(node),
      next_sibling_(node != nullptr ? node->nextSibling() : nullptr),
      markup_(std::move(markup)),
      history_(MakeGarbageCollected<EditHistory>()),
      editor_(MakeGarbageCollected<NodeEditor>(history_)) {}

void SetOuterMarkupEdit::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(node_);
  tracer->TraceMember(next_sibling_);
  tracer->TraceMember(new_node_);
  tracer->TraceMember(history_);
  tracer->TraceMember(editor_);
}

bool SetOuterMarkupEdit::Perform(BindingErrorState* errors) {
  // Serialised before the patch, while the node still has its old content.
  old_markup_ = node_ != nullptr ? CreateMarkup(*node_, MarkupScope::kIncludeNode) : RefString();
  Document* document = node_ == nullptr          ? nullptr
                       : node_->IsDocumentNode() ? static_cast<Document*>(node_)
                                                 : node_->document();
  if (document == nullptr) {
    errors->ThrowDomException(kNotFoundErrorCode, "There is no node to replace.");
    return false;
  }
  // The patcher works through the private editor_, so its steps land in history_ and stay out of
  // the history that will hold this edit.
  MarkupPatcher patcher(editor_, document);
  new_node_ = patcher.PatchNodeFromMarkup(node_, markup_, errors);
  // Copied out because the patcher lives only for this call, while the caller reads the flag
  // afterwards to decide whether the edit can be recorded.
  rewrote_document_ = patcher.document_rewritten();
  if (errors->HadError()) {
    // Whatever the patch did before it failed is taken back: the edit is not recorded, so
    // nothing else would ever undo it.
    NonThrowingErrorState ignored;
    // Uses a separate error state so that the patch's own error is the one reported.
    history_->Undo(&ignored);
    history_->Reset();
    return false;
  }
  return true;
}

// Hands over to the private history, so the outer history sees a single step however many the
// patch took.
bool SetOuterMarkupEdit::Undo(BindingErrorState* errors) { return history_->Undo(errors); }

bool SetOuterMarkupEdit::Redo(BindingErrorState* errors) { return history_->Redo(errors); }

// NodeEditor.

void NodeEditor::Trace(runtime_base::GcTracer* tracer) const { tracer->TraceMember(history_); }

// Expects an error state without an error in it. A leftover error makes this return false and
// leaves the edit unrecorded even where Perform changed the tree.
bool NodeEditor::PerformAndRecord(ProtocolEdit* edit, BindingErrorState* errors) {
  // Only a step that left no error is recorded: undo must never replay one that did not happen.
  if (!edit->Perform(errors) || errors->HadError()) return false;
  history_->Append(edit);
  return true;
}

bool NodeEditor::InsertBefore(ParentNode* parent, Node* node, Node* anchor,
                              BindingErrorState* errors) {
  return PerformAndRecord(MakeGarbageCollected<InsertBeforeEdit>(parent, node, anchor), errors);
}

bool NodeEditor::RemoveChild(ParentNode* parent, Node* node, BindingErrorState* errors) {
  return PerformAndRecord(MakeGarbageCollected<RemoveChildEdit>(parent, node), errors);
}

bool NodeEditor::SetAttribute(Element* element, const RefString& name, const RefString& value,
                              BindingErrorState* errors) {
  return PerformAndRecord(MakeGarbageCollected<SetAttributeEdit>(element, name, value), errors);
}

bool NodeEditor::RemoveAttribute(Element* element, const RefString& name,
                                 BindingErrorState* errors) {
  return PerformAndRecord(MakeGarbageCollected<RemoveAttributeEdit>(element, name), errors);
}

bool NodeEditor::SetOuterMarkup(Node* node, const RefString& markup, Node** new_node,
                                BindingErrorState* errors) {
  // Does not go through PerformAndRecord, because whether to append the edit or drop the history
  // depends on what Perform did.
  SetOuterMarkupEdit* edit = MakeGarbageCollected<SetOuterMarkupEdit>(node, markup);
  if (!edit->Perform(errors) || errors->HadError()) return false;
  if (edit->rewrote_document()) {
    // The document was written anew: no recorded step finds its nodes any more.
    history_->Reset();
  } else {
    history_->Append(edit);
  }
  // Written only on success, so after a failure the caller's variable keeps its old value. Callers
  // may pass null, and the node handed back can itself be null after a success, as when a whole
  // document was patched.
  if (new_node != nullptr) *new_node = edit->new_node();
  return true;
}

bool NodeEditor::ReplaceWholeText(Text* text_node, const RefString& text,
                                  BindingErrorState* errors) {
  return PerformAndRecord(MakeGarbageCollected<ReplaceWholeTextEdit>(text_node, text), errors);
}

bool NodeEditor::ReplaceChild(ParentNode* parent, Node* new_child, Node* old_child,
                              BindingErrorState* errors) {
  return PerformAndRecord(MakeGarbageCollected<ReplaceChildEdit>(parent, new_child, old_child),
                          errors);
}

bool NodeEditor::SetNodeValue(Node* node, const RefString& value, BindingErrorState* errors) {
  return PerformAndRecord(MakeGarbageCollected<SetNodeValueEdit>(node, value), errors);
}

namespace {

// Runs the operation with a fresh error state, which meets PerformAndRecord's need for a clean
// one. The status must not be null.
template <typename Operation>
bool WithStatus(ResponseStatus* status, Operation&& operation) {
  NonThrowingErrorState errors;
  bool result = operation(&errors);
  *status = StatusFromEditErrorState(errors);
  return result;
}

}  // namespace

bool NodeEditor::InsertBefore(ParentNode* parent, Node* node, Node* anchor,
                              ResponseStatus* status) {
  // The lambda's BindingErrorState* argument picks the other overload; passing the status on would
  // call this one again. Capturing by reference works because WithStatus calls the lambda before
  // it returns.
  return WithStatus(status,
                    [&](BindingErrorState* e) { return InsertBefore(parent, node, anchor, e); });
}

// Removing a node that is not a child of the parent gives false and code -32000, with a message
// that starts with "NotFoundError: ", and the history stays as it was.
bool NodeEditor::RemoveChild(ParentNode* parent, Node* node, ResponseStatus* status) {
  return WithStatus(status, [&](BindingErrorState* e) { return RemoveChild(parent, node, e); });
}

bool NodeEditor::SetAttribute(Element* element, const RefString& name, const RefString& value,
                              ResponseStatus* status) {
  return WithStatus(status,
                    [&](BindingErrorState* e) { return SetAttribute(element, name, value, e); });
}

// The removal reports no errors and the error state starts out clean, so the status is a success
// even for an attribute that was not there.
bool NodeEditor::RemoveAttribute(Element* element, const RefString& name, ResponseStatus* status) {
  return WithStatus(status,
                    [&](BindingErrorState* e) { return RemoveAttribute(element, name, e); });
}

bool NodeEditor::SetOuterMarkup(Node* node, const RefString& markup, Node** new_node,
                                ResponseStatus* status) {
  return WithStatus(
      status, [&](BindingErrorState* e) { return SetOuterMarkup(node, markup, new_node, e); });
}

bool NodeEditor::ReplaceWholeText(Text* text_node, const RefString& text, ResponseStatus* status) {
  return WithStatus(status,
                    [&](BindingErrorState* e) { return ReplaceWholeText(text_node, text, e); });
}

// Setting a node value likewise reports no errors, so this status is a success and the step is
// recorded.
bool NodeEditor::SetNodeValue(Node* node, const RefString& value, ResponseStatus* status) {
  return WithStatus(status, [&](BindingErrorState* e) { return SetNodeValue(node, value, e); });
}

}  // namespace engine
