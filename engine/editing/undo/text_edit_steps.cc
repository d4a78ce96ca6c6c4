/*
 * Edits text, attributes and inline style, keeping in the step what is needed to put the old state
 * back. Old text and values are read just before they are overwritten, and a redo through the
 * inherited Redo reads them again. Offsets are stored as plain numbers, so an undo fits only when
 * later edits of the same node were undone first, as the history's last-to-first order ensures.
 * Splitting a text node is the exception in its redo: it reuses the node it created and moves
 * markers along with the text.
 */
#include "engine/editing/undo/text_edit_steps.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/inline_style_declaration.h"
#include "engine/css/properties/property_predicates.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/editing/markers/document_markers.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

bool IsEditable(const Node* node) { return node != nullptr && node->IsEditableByStyle(); }

void RunStyleUpdate(Document* document) {
  if (document != nullptr) document->RunStyleUpdate();
}

void RunStyleAndLayoutUpdate(Document* document) {
  if (document != nullptr) document->RunStyleAndLayoutUpdate();
}

// Hands over the markers in the first `length` characters of `source`; without a document or a
// marker store there is nothing to do.
void MoveMarkers(Document* document, Node* source, uint32_t length, Node* destination) {
  if (document == nullptr) return;
  if (DocumentMarkers* markers = DocumentMarkers::Of(*document)) {
    markers->MoveMarkers(source, static_cast<int32_t>(length), destination);
  }
}

// The priority argument of SetProperty is the bare word, without the exclamation mark used in
// style sheets.
RefString ImportantPriority() {
  RefString text;
  MakeRefString(&text, "important");
  return text;
}

}  // namespace

// --- InsertTextStep

InsertTextStep::InsertTextStep(Text* node, uint32_t offset, const RefString& text)
    : EditStep(node->document()), node_(node), offset_(offset), text_(text) {}

void InsertTextStep::DoApply(EditAbortFlag*) {
  if (!IsEditable(node_)) return;
  SilentBindingErrorState errors(nullptr);
  // An offset past the end of the text is an error, so acted() stays false and undo will not
  // delete characters that never went in.
  node_->InsertData(offset_, text_, &errors);
  set_acted(!errors.HadError());
}

void InsertTextStep::Undo() {
  // Only text that went in comes out again.
  if (!acted() || !IsEditable(node_)) return;
  SilentBindingErrorState errors(nullptr);
  // Inserting "XY" at 2 into "hello" gives "heXYllo"; undo deletes 2 characters at 2.
  node_->DeleteData(offset_, text_.Length(), &errors);
  set_undone();
}

void InsertTextStep::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(node_);
  EditStep::Trace(tracer);
}

// --- DeleteTextStep

DeleteTextStep::DeleteTextStep(Text* node, uint32_t offset, uint32_t count)
    : EditStep(node->document()), node_(node), offset_(offset), count_(count) {}

void DeleteTextStep::DoApply(EditAbortFlag*) {
  RunStyleUpdate(document());
  if (!IsEditable(node_)) return;
  SilentBindingErrorState errors(nullptr);
  // The text is saved before it is deleted, and the saved text may be shorter than count_: from
  // "hello", offset 3 and count 10 yield "lo", which is just what undo inserts again. A failed
  // read ends the step before anything is deleted.
  deleted_text_ = node_->SubstringData(offset_, count_, &errors);
  if (errors.HadError()) return;
  node_->DeleteData(offset_, count_, &errors);
  set_acted(!errors.HadError());
}

void DeleteTextStep::Undo() {
  if (!acted() || !IsEditable(node_)) return;
  SilentBindingErrorState errors(nullptr);
  node_->InsertData(offset_, deleted_text_, &errors);
  set_undone();
}

void DeleteTextStep::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(node_);
  EditStep::Trace(tracer);
}

// --- ReplaceTextStep

ReplaceTextStep::ReplaceTextStep(Text* node, uint32_t offset, uint32_t count,
                                 const RefString& replacement)
    : EditStep(node->document()),
      node_(node),
      offset_(offset),
      count_(count),
      replacement_(replacement) {}

void ReplaceTextStep::DoApply(EditAbortFlag*) {
  RunStyleUpdate(document());
  if (!IsEditable(node_)) return;
  SilentBindingErrorState errors(nullptr);
  // Read before the replacement, since undo has no other source for the old text.
  replaced_text_ = node_->SubstringData(offset_, count_, &errors);
  if (errors.HadError()) return;
  node_->ReplaceData(offset_, count_, replacement_, &errors);
  set_acted(!errors.HadError());
}

void ReplaceTextStep::Undo() {
  if (!acted()) return;
  RunStyleUpdate(document());
  if (!IsEditable(node_)) return;
  SilentBindingErrorState errors(nullptr);
  // The range to take out is as long as the replacement, not count_. Replacing 3 characters at 1
  // of "hello" by "a" gives "hao"; undo replaces 1 character at 1 by "ell".
  node_->ReplaceData(offset_, replacement_.Length(), replaced_text_, &errors);
  set_undone();
}

void ReplaceTextStep::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(node_);
  EditStep::Trace(tracer);
}

// --- SplitTextStep

SplitTextStep::SplitTextStep(Text* node, uint32_t offset)
    : EditStep(node->document()), node_(node), offset_(offset) {}

bool SplitTextStep::CanSplit() const {
  // The parent is what must be editable, because the split adds a node to it.
  ParentNode* parent = TreeParentOf(node_);
  return parent != nullptr && IsEditable(parent);
}

// The new node takes the text before the offset and node_ keeps the rest, so pointers to node_ now
// mean the tail: "hello" split at 2 becomes a new "he" followed by node_ with "llo".
void SplitTextStep::DoApply(EditAbortFlag*) {
  if (!CanSplit()) return;
  SilentBindingErrorState errors(nullptr);
  RefString prefix = node_->SubstringData(0, offset_, &errors);
  // A split at offset 0 has no prefix; the step ends without creating a node and acted() stays
  // false.
  if (prefix.IsEmpty()) return;
  prefix_node_ = Text::Create(document(), prefix);
  HeapWriteBarrier(this, prefix_node_);
  set_acted(InsertPrefix());
}

// Shared by apply and redo; prefix_node_ must already be set. False means that the prefix node did
// not get into place, and node_ still has its whole text.
bool SplitTextStep::InsertPrefix() {
  ParentNode* parent = TreeParentOf(node_);
  if (parent == nullptr) return false;
  if (!InsertSilently(parent, prefix_node_, node_)) return false;
  SilentBindingErrorState errors(nullptr);
  // The markers move only once the prefix node is in place (a failed insertion keeps them), and
  // before the trim, which would drop those that lie in the trimmed text.
  MoveMarkers(document(), node_, offset_, prefix_node_);
  // Trimmed only after the insertion held, so a refused insertion cannot lose the prefix.
  node_->DeleteData(0, offset_, &errors);
  RunStyleAndLayoutUpdate(document());
  return true;
}

void SplitTextStep::Undo() {
  if (!acted() || prefix_node_ == nullptr || !IsEditable(prefix_node_)) return;
  set_undone();
  // Taken from the prefix node as it is now, so the length used for the markers below matches the
  // text really put back.
  const RefString prefix = prefix_node_->data();
  SilentBindingErrorState errors(nullptr);
  // The text returns first so that node_ has the characters the markers are moved onto; the prefix
  // node is removed last, when both have been taken from it.
  node_->InsertData(0, prefix, &errors);
  RunStyleAndLayoutUpdate(document());
  MoveMarkers(document(), prefix_node_, prefix.Length(), node_);
  RemoveFromTreeParent(prefix_node_);
}

void SplitTextStep::Redo() {
  // DoApply would create another text node, while later steps may hold the first one; putting the
  // same node back keeps them valid when they are redone.
  if (!TakeUndone() || prefix_node_ == nullptr || !CanSplit()) return;
  set_acted(InsertPrefix());
}

void SplitTextStep::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(prefix_node_);
  tracer->TraceMember(node_);
  EditStep::Trace(tracer);
}

// --- SetAttributeStep

SetAttributeStep::SetAttributeStep(Element* element, QualifiedName* name, const RefString& value)
    : EditStep(element->document()), element_(element), name_(name), value_(value) {}

void SetAttributeStep::DoApply(EditAbortFlag*) {
  // Read before the write. No editability is asked for, and the step counts as acted even if the
  // value was the same already.
  old_value_ = element_->GetAttributeByQualifiedName(name_.get());
  element_->SetAttribute(name_.get(), value_);
  set_acted(true);
}

void SetAttributeStep::Undo() {
  if (!acted()) return;
  element_->SetAttribute(name_.get(), old_value_);
  // May be dropped, because a redo runs DoApply and reads the current value again.
  old_value_ = RefString();
  set_undone();
}

void SetAttributeStep::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(element_);
  EditStep::Trace(tracer);
}

// --- RemoveInlineStylePropertyStep

RemoveInlineStylePropertyStep::RemoveInlineStylePropertyStep(Document* document, Element* element,
                                                             int32_t property)
    : EditStep(document), element_(element), property_(property) {}

// Without an inline style there is nothing to remove and acted() stays false. Otherwise value,
// priority and the whole attribute text are read first, since SetProperty changes all that they
// come from.
void RemoveInlineStylePropertyStep::DoApply(EditAbortFlag*) {
  const PropertySet* style = element_->InlineStyle();
  if (style == nullptr) return;
  old_value_ = style->GetPropertyText(property_);
  old_important_ = style->IsImportant(property_) ? 1 : 0;
  old_attribute_ = element_->GetStoredAttribute(GetDomNames().style_attr);
  if (InlineStyleDeclaration* declaration = InlineStyleDeclaration::For(*element_)) {
    declaration->SetProperty(PropertyNameString(property_), RefString());
  }
  set_acted(true);
}

void RemoveInlineStylePropertyStep::Undo() {
  if (!acted()) return;
  InlineStyleDeclaration* declaration = InlineStyleDeclaration::For(*element_);
  // Returning before set_undone leaves the step acted, and a redo then does nothing.
  if (declaration == nullptr) return;
  set_undone();
  // The steps after this one are undone already, so the attribute is as the removal left it:
  // its old text is exactly what it held before.
  if (!old_attribute_.IsNull()) {
    element_->SetAttribute(GetDomNames().style_attr, old_attribute_);
    return;
  }
  // Reached when no style attribute text was stored before the removal. The property alone is set
  // again, with its priority, so an important declaration comes back as important.
  declaration->SetProperty(PropertyNameString(property_), old_value_,
                           old_important_ != 0 ? ImportantPriority() : RefString());
}

void RemoveInlineStylePropertyStep::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(element_);
  EditStep::Trace(tracer);
}

}  // namespace engine
