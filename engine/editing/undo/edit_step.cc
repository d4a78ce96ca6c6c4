/*
 * Carries out, reverses and repeats node-tree edits on top of small helpers that call the tree
 * with errors discarded. An apply looks up the current parent or sibling, tests its conditions,
 * moves nodes and records through set_acted whether the change counts; an undo that goes through
 * calls set_undone, which arms the next redo. The inherited Redo simply applies again, so a step
 * that creates a node either overrides Redo or checks for the node it already has. Child lists are
 * copied before nodes move, and the old place is noted before it is lost.
 */
#include "engine/editing/undo/edit_step.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/elements/html_element_classes.h"

namespace engine {
namespace {

// Children taken before they move, so that moving does not disturb the walk.
using NodeList = InlineVector<Node*, 11>;

// The children of `parent` from its first up to, not including, `stop` (all with a null stop).
NodeList ChildrenBefore(const Node* parent, const Node* stop) {
  // A live walk would follow a moved child's nextSibling() into its new parent. For children A, B,
  // C and stop C the list is A, B; a stop that is not among the children yields them all.
  NodeList list;
  for (Node* child = parent->firstChild(); child != nullptr && child != stop;
       child = child->nextSibling()) {
    list.Append(child);
  }
  return list;
}

bool IsEditable(const Node* node) { return node != nullptr && node->IsEditableByStyle(); }

// A document between its first and last active lifecycle states.
bool InActiveDocument(const Node* node) {
  const Document* document = node->document();
  return node->IsConnected() && document != nullptr && document->IsActive();
}

}  // namespace

// Success is read from the tree, not just from the error record. With a null reference the last
// test asks that the node has no next sibling, which means it stands last.
bool InsertSilently(Node* parent, Node* node, Node* reference) {
  SilentBindingErrorState errors(nullptr);
  parent->InsertBefore(node, reference, &errors);
  // Events of the node's removal from an old place can undo the insertion without an error.
  return !errors.HadError() && node->parentNode() == parent && node->nextSibling() == reference;
}

namespace {

// Reports nothing; a caller that must know the outcome looks at the child's parent afterwards, as
// AppendChildStep does.
void AppendSilently(Node* parent, Node* child) {
  SilentBindingErrorState errors(nullptr);
  parent->AppendChild(child, &errors);
}

void RunStyleUpdate(Document* document) {
  if (document != nullptr) document->RunStyleUpdate();
}

// Puts `replacement` in `old`'s place with its children, attributes and class state.
void SwapElement(Element* old, Element* replacement) {
  // The replacement goes in while `old` still marks the place, and `old` leaves last; removed
  // first, it could no longer serve as the reference. Without a parent only the contents and state
  // are carried over.
  ParentNode* parent = TreeParentOf(old);
  if (parent != nullptr) InsertSilently(parent, replacement, old);
  for (Node* child : ChildrenBefore(old, nullptr)) AppendSilently(replacement, child);
  replacement->CopyAttributeStoreFrom(old);
  replacement->CopyNonAttributeState(old);
  if (parent != nullptr) {
    SilentBindingErrorState errors(nullptr);
    parent->RemoveChild(old, &errors);
  }
}

}  // namespace

void EditOperation::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(document_);
  tracer->TraceMember(parent_);
}

void EditStep::Redo() {
  // Taking the flag clears it, so a second redo without an undo in between does nothing. DoApply
  // then tests its conditions afresh and may refuse, which leaves acted() false and the next undo
  // idle.
  if (!TakeUndone()) return;
  EditAbortFlag ignored = 0;
  DoApply(&ignored);
}

ParentNode* TreeParentOf(const Node* node) {
  return node == nullptr ? nullptr : node->parentNode();
}

void RemoveFromTreeParent(Node* node) {
  ParentNode* parent = TreeParentOf(node);
  if (parent == nullptr) return;
  SilentBindingErrorState errors(nullptr);
  parent->RemoveChild(node, &errors);
}

// --- InsertBeforeStep

InsertBeforeStep::InsertBeforeStep(Node* node, Node* reference_child, EditabilityMode mode)
    : EditStep(reference_child->document()),
      node_(node),
      reference_child_(reference_child),
      mode_(mode) {}

void InsertBeforeStep::DoApply(EditAbortFlag*) {
  // The parent is looked up on each apply instead of being stored, so a redo inserts wherever the
  // reference child stands by then.
  ParentNode* parent = TreeParentOf(reference_child_);
  // Editability depends on style, so styles are brought up to date before IsEditable is asked.
  RunStyleUpdate(document());
  if (parent == nullptr) return;
  if (mode_ == kParentMustBeEditable && !IsEditable(parent)) return;
  set_acted(InsertSilently(parent, node_, reference_child_));
}

void InsertBeforeStep::Undo() {
  if (!acted()) return;
  RunStyleUpdate(document());
  // The test is on the inserted node itself, not on its parent. A refusal leaves acted() true and
  // arms no redo, since the insertion still stands.
  if (!IsEditable(node_)) return;
  RemoveFromTreeParent(node_);
  set_undone();
}

void InsertBeforeStep::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(node_);
  tracer->TraceMember(reference_child_);
  EditStep::Trace(tracer);
}

// --- AppendChildStep

AppendChildStep::AppendChildStep(Node* parent, Node* child)
    : EditStep(parent->document()), parent_node_(parent), child_(child) {}

void AppendChildStep::DoApply(EditAbortFlag*) {
  // A parent still being built (outside an active document) takes the child untested.
  if (!IsEditable(parent_node_) && InActiveDocument(parent_node_)) return;
  AppendSilently(parent_node_, child_);
  // AppendSilently gives no result, so the child's parent tells whether the append held.
  set_acted(child_->parentNode() == parent_node_);
}

void AppendChildStep::Undo() {
  if (!acted() || !IsEditable(parent_node_)) return;
  RemoveFromTreeParent(child_);
  set_undone();
}

void AppendChildStep::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(parent_node_);
  tracer->TraceMember(child_);
  EditStep::Trace(tracer);
}

// --- RemoveChildStep

RemoveChildStep::RemoveChildStep(Node* node, EditabilityMode mode)
    : EditStep(node->document()), node_(node), mode_(mode) {}

// Removes the node and notes where it stood. Unlike InsertBeforeStep, the checked mode lets a
// non-editable parent pass when it lies outside an active document.
void RemoveChildStep::DoApply(EditAbortFlag* abort) {
  ParentNode* parent = TreeParentOf(node_);
  RunStyleUpdate(document());
  if (parent == nullptr) return;
  if (mode_ == kParentMustBeEditable && !IsEditable(parent) && InActiveDocument(parent)) return;
  // Both links must be read before the removal, which clears them on the node. Removing B from A,
  // B, C saves the parent and C, and undo puts B back before C; a null sibling means B was last.
  saved_parent_ = parent;
  saved_next_sibling_ = node_->nextSibling();
  // The step already exists on the collected heap when these pointers are stored, so the collector
  // has to be told of them.
  HeapWriteBarrier(this, saved_parent_);
  HeapWriteBarrier(this, saved_next_sibling_);
  RemoveFromTreeParent(node_);
  set_acted(node_->parentNode() == nullptr);
  // Looked at after the removal, because its effects are what may have cost the document its frame
  // or root element. Taking out the document element itself, for instance, sets the flag.
  const Document* owner = node_->document();
  if (owner == nullptr || owner->frame() == nullptr || owner->documentElement() == nullptr) {
    *abort = 1;
  }
}

void RemoveChildStep::Undo() {
  if (!acted()) return;
  Node* parent = saved_parent_;
  Node* next_sibling = saved_next_sibling_;
  // Cleared before any check, as the saved place serves one undo; a redo goes through DoApply and
  // records a new one.
  saved_parent_ = nullptr;
  saved_next_sibling_ = nullptr;
  if (parent == nullptr || !IsEditable(parent)) return;
  InsertSilently(parent, node_, next_sibling);
  set_undone();
}

void RemoveChildStep::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(node_);
  tracer->TraceMember(saved_parent_);
  tracer->TraceMember(saved_next_sibling_);
  EditStep::Trace(tracer);
}

// --- SplitElementStep

SplitElementStep::SplitElementStep(Element* element, Node* split_child)
    : EditStep(element->document()), element_(element), split_child_(split_child) {}

void SplitElementStep::DoApply(EditAbortFlag*) {
  // The copy is made here and not in MoveLeadingChildren, so that redo puts back the same element,
  // to which later steps may refer.
  first_part_ = element_->CreateBareClone();
  HeapWriteBarrier(this, first_part_);
  first_part_->CopyAttributeStoreFrom(element_);
  first_part_->CopyNonAttributeState(element_);
  set_acted(MoveLeadingChildren());
}

bool SplitElementStep::MoveLeadingChildren() {
  // Splitting A, B, C at C leaves A, B in the first part and C in the element. The split child
  // must still be a direct child: ChildrenBefore would otherwise never meet its stop and take
  // everything.
  if (TreeParentOf(split_child_) != static_cast<Node*>(element_)) return false;
  NodeList children = ChildrenBefore(element_, split_child_);
  ParentNode* parent = TreeParentOf(element_);
  if (parent == nullptr || !IsEditable(parent)) return false;
  if (!InsertSilently(parent, first_part_, element_)) return false;
  // The first part keeps the identifier, so that it stays unique.
  element_->RemoveAttribute(GetDomNames().id_attr);
  for (Node* child : children) AppendSilently(first_part_, child);
  return true;
}

void SplitElementStep::Undo() {
  if (!acted() || first_part_ == nullptr || !IsEditable(first_part_) || !IsEditable(element_)) {
    return;
  }
  // Past this point the undo counts as done, and the id and children travel back. The first part
  // keeps its own attributes, id included, so redo need not copy them again.
  set_undone();
  NodeList children = ChildrenBefore(first_part_, nullptr);
  // Fixed before the moves: inserting A and then B before the same C gives A, B, C. A null
  // reference, for an element left empty, appends them in order.
  Node* reference = element_->firstChild();
  for (Node* child : children) InsertSilently(element_, child, reference);
  RefString id = first_part_->GetAttributeByQualifiedName(GetDomNames().id_attr);
  // A null id means the first part has none, and then the element is given none either.
  if (!id.IsNull()) element_->SetAttribute(GetDomNames().id_attr, id);
  RemoveFromTreeParent(first_part_);
}

void SplitElementStep::Redo() {
  // TakeUndone stands first so that the flag is cleared even when the rest refuses.
  if (TakeUndone() && first_part_ != nullptr) set_acted(MoveLeadingChildren());
}

void SplitElementStep::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(first_part_);
  tracer->TraceMember(element_);
  tracer->TraceMember(split_child_);
  EditStep::Trace(tracer);
}

// --- MergeElementsStep

MergeElementsStep::MergeElementsStep(Element* first, Element* second)
    : EditStep(first->document()), first_(first), second_(second) {}

void MergeElementsStep::DoApply(EditAbortFlag*) {
  // The two must be direct neighbours; even a text node between them makes the step do nothing.
  if (first_->nextSibling() != static_cast<Node*>(second_) || !IsEditable(first_) ||
      !IsEditable(second_)) {
    return;
  }
  set_acted(true);
  // Marks the border for undo. Merging A, B into an element holding C gives A, B, C with C
  // remembered. If the second element was empty the mark is null, and undo moves all of its
  // children back.
  split_child_ = second_->firstChild();
  HeapWriteBarrier(this, split_child_);
  for (Node* child : ChildrenBefore(first_, nullptr)) {
    InsertSilently(second_, child, split_child_);
  }
  RemoveFromTreeParent(first_);
}

void MergeElementsStep::Undo() {
  Node* split_child = split_child_;
  split_child_ = nullptr;
  if (!acted()) return;
  // Set before the parent checks, so a redo may follow even if they stop the undo; DoApply then
  // tests again that the elements are neighbours.
  set_undone();
  ParentNode* parent = TreeParentOf(second_);
  if (parent == nullptr || !IsEditable(parent)) return;
  // The first element returns to its place before the children are handed back, so a failed
  // insertion leaves them in the second.
  if (!InsertSilently(parent, first_, second_)) return;
  for (Node* child : ChildrenBefore(second_, split_child)) AppendSilently(first_, child);
}

void MergeElementsStep::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(first_);
  tracer->TraceMember(second_);
  tracer->TraceMember(split_child_);
  EditStep::Trace(tracer);
}

// --- WrapChildrenStep

WrapChildrenStep::WrapChildrenStep(Element* element)
    : EditStep(element->document()), element_(element) {}

void WrapChildrenStep::DoApply(EditAbortFlag*) {
  if (document() == nullptr) return;
  wrapper_ = SpanElement::Create(*document());
  HeapWriteBarrier(this, wrapper_);
  WrapChildren();
  set_acted(true);
}

void WrapChildrenStep::WrapChildren() {
  // The children move while the wrapper is still outside the element. Appended earlier, the
  // wrapper would be in the list of children to be put into itself.
  for (Node* child : ChildrenBefore(element_, nullptr)) AppendSilently(wrapper_, child);
  AppendSilently(element_, wrapper_);
}

void WrapChildrenStep::Undo() {
  if (!acted() || wrapper_ == nullptr || !IsEditable(element_)) return;
  // Children are appended behind the wrapper, giving wrapper, A, B, and removing the wrapper
  // leaves A, B in their old order.
  for (Node* child : ChildrenBefore(wrapper_, nullptr)) AppendSilently(element_, child);
  RemoveFromTreeParent(wrapper_);
  set_undone();
}

void WrapChildrenStep::Redo() {
  // Overrides the inherited Redo because DoApply would create a second span. Editability is tested
  // here and in Undo, though not on the first apply.
  if (!TakeUndone() || wrapper_ == nullptr || !IsEditable(element_)) return;
  WrapChildren();
  set_acted(true);
}

void WrapChildrenStep::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(element_);
  tracer->TraceMember(wrapper_);
  EditStep::Trace(tracer);
}

// --- ReplaceWithSpanStep

ReplaceWithSpanStep::ReplaceWithSpanStep(Element* element)
    : EditStep(element->document()), element_(element) {}

void ReplaceWithSpanStep::DoApply(EditAbortFlag*) {
  if (!element_->IsConnected()) return;
  // Redo is the inherited one and comes through here again, so the span is created once and then
  // reused.
  if (span_ == nullptr) {
    Document* owner = element_->document();
    if (owner == nullptr) return;
    span_ = SpanElement::Create(*owner);
    HeapWriteBarrier(this, span_);
  }
  SwapElement(element_, span_);
  set_acted(true);
}

void ReplaceWithSpanStep::Undo() {
  if (!acted() || span_ == nullptr || !span_->IsConnected()) return;
  // The same swap with the roles reversed: the span's present children and attributes go to the
  // element, including changes made since the apply.
  SwapElement(span_, element_);
  set_undone();
}

void ReplaceWithSpanStep::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(element_);
  tracer->TraceMember(span_);
  EditStep::Trace(tracer);
}

}  // namespace engine
