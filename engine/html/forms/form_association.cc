#include "engine/html/forms/form_association.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/tree_root_lookup.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"

namespace engine {
namespace {

// The topmost node above `node` (itself included), stopping at a tree-scope root.
const Node* TopmostAncestor(const Node* node) {
  while (node->parentNode() != nullptr) node = node->parentNode();
  return node;
}

bool HasFormAttribute(HtmlElement& element) {
  return !element.GetStoredAttribute(GetFormNames().form_attr).IsNull();
}

}  // namespace

FormElement* LocateFormOwner(HtmlElement& element) {
  // Step 1: without a `form` attribute, or disconnected, the nearest form ancestor.
  RefString form_id = element.GetStoredAttribute(GetFormNames().form_attr);
  if (form_id.IsNull() || !element.IsConnected()) return FindFormAncestor(element);
  // Step 2: an empty attribute names nothing.
  if (form_id.IsEmpty()) return nullptr;
  // Step 3: the element with that id in the tree scope, when it is a form.
  if (element.scope() == nullptr) return nullptr;
  Element* target = element.scope()->GetElementById(InternedString(form_id));
  return IsFormElement(target) ? static_cast<FormElement*>(target) : nullptr;
}

FormIdTargetObserver* FormIdTargetObserver::Create(IdTargetObserverRegistry* registry,
                                                   const InternedString& id,
                                                   FormAssociation* part) {
  return MakeGarbageCollected<FormIdTargetObserver>(registry, id, part);
}

FormIdTargetObserver::FormIdTargetObserver(IdTargetObserverRegistry* registry,
                                           const InternedString& id, FormAssociation* part)
    : registry_(registry), id_(id), part_(part) {
  registry_->Add(id_, this);
}

void FormIdTargetObserver::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(&part_->AssociatedElement());
}

void FormIdTargetObserver::IdTargetChanged() { part_->RecomputeFormOwner(); }

void FormIdTargetObserver::Unregister() {
  if (registry_ == nullptr) return;
  registry_->Remove(id_, this);
  registry_ = nullptr;
}

ValidityState* ValidityState::Allocate(FormAssociation* part) {
  return MakeGarbageCollected<ValidityState>(part);
}

void ValidityState::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(&part_->AssociatedElement());
}

bool ValidityState::badInput() const { return part_->HasBadInput(); }
bool ValidityState::customError() const { return part_->HasCustomError(); }
bool ValidityState::patternMismatch() const { return part_->PatternMismatch(); }
bool ValidityState::rangeOverflow() const { return part_->RangeOverflow(); }
bool ValidityState::rangeUnderflow() const { return part_->RangeUnderflow(); }
bool ValidityState::stepMismatch() const { return part_->StepMismatch(); }
bool ValidityState::tooLong() const { return part_->TooLong(); }
bool ValidityState::tooShort() const { return part_->TooShort(); }
bool ValidityState::typeMismatch() const { return part_->TypeMismatch(); }
bool ValidityState::valueMissing() const { return part_->ValueMissing(); }
bool ValidityState::valid() const { return part_->Valid(); }

bool FormAssociation::HasCustomError() const {
  return WillValidate() && !custom_validation_message_.IsEmpty();
}

bool FormAssociation::Valid() const {
  bool condition = HasBadInput() || PatternMismatch() || RangeOverflow() || RangeUnderflow() ||
                   StepMismatch() || TooLong() || TooShort() || TypeMismatch() || ValueMissing();
  return !condition && !HasCustomError();
}

RefString FormAssociation::ValidationMessage() const {
  if (HasCustomError()) return custom_validation_message_;
  return RefString();
}

ValidityState* FormAssociation::Validity() {
  if (validity_ == nullptr) validity_ = ValidityState::Allocate(this);
  return validity_;
}

void FormAssociation::FormOwnerChanged() {
  // The parser's associations are reported with the parsed document as a whole; a later one
  // with a connected owner tells the page that the document's forms changed, on a later task.
  if (set_by_parser_ != 0 || form_owner_ == nullptr || !form_owner_->IsConnected()) return;
  if (Document* document = AssociatedElement().document()) {
    document->DidAssociateFormControl();
  }
}

void FormAssociation::RecomputeFormOwner() {
  set_by_parser_ = 0;
  owner_is_nearest_form_ancestor_ = 0;
  HtmlElement& element = AssociatedElement();
  if (!HasFormAttribute(element) || !element.IsConnected()) {
    // The rules give the nearest form ancestor (an owner that already is it stays as it is).
    SetForm(FindFormAncestor(element));
    owner_is_nearest_form_ancestor_ = 1;
    return;
  }
  SetForm(LocateFormOwner(element));
}

void FormAssociation::SetForm(FormElement* form) {
  if (form == form_owner_) return;
  WillChangeForm();
  HtmlElement& element = AssociatedElement();
  if (form_owner_ != nullptr) {
    form_owner_->SetStateBit(FormElement::kAssociatedListDirty);
    form_owner_->ClearAssociatedControls();
    form_owner_->ForgetPastName(&element);
  }
  form_owner_ = form;
  if (form != nullptr) {
    form->SetStateBit(FormElement::kAssociatedListDirty);
    form->ClearAssociatedControls();
    if (HasFormAttribute(element)) form->SetStateBit(FormElement::kAssociatedThroughFormAttribute);
  }
  DidChangeForm();
}

void FormAssociation::AssociateByParser(FormElement* form) {
  if (form == nullptr || !form->IsConnected()) return;
  set_by_parser_ = 1;
  owner_is_nearest_form_ancestor_ = 0;
  SetForm(form);
  if (form->HasStateBit(FormElement::kFinishedParsingChildren)) {
    form->SetStateBit(FormElement::kAssociatedByParser);
    if (form->document() != nullptr)
      form->document()->CountFeatureUse(kFormAssociationByParserFeature);
  }
}

void FormAssociation::InsertedIntoTree(ParentNode* insertion_point) {
  HtmlElement& element = AssociatedElement();
  // The insertion point takes no part in this insertion, and a form owner inside the inserted
  // subtree whose own steps have not run yet still reads as detached, so both roots may come
  // from the nodes' scopes.
  bool keeps_owner = set_by_parser_ != 0 && form_owner_ != nullptr &&
                     TreeRootOf(*insertion_point) == TreeRootOf(*form_owner_);
  if (!keeps_owner) RecomputeFormOwner();
  if (insertion_point->IsConnected() && HasFormAttribute(element)) RefreshFormIdObserver();
}

void FormAssociation::RemovedFromTree(ParentNode* insertion_point) {
  HtmlElement& element = AssociatedElement();
  if (observer_ != nullptr && !element.IsConnected()) RefreshFormIdObserver();
  // An owner left in another tree is given up even when the parser chose it: the parser's choice
  // holds only while the two stay in one tree.
  if (form_owner_ == nullptr) return;
  bool same_tree;
  if (owner_is_nearest_form_ancestor_ != 0 && insertion_point->IsConnected()) {
    // The owner was an ancestor: it is in the element's tree still when it left the document
    // with the element (its own removal steps ran before the element's), else it stayed behind.
    same_tree = !form_owner_->IsConnected();
  } else {
    same_tree = TopmostAncestor(&element) == TopmostAncestor(form_owner_);
  }
  if (!same_tree) RecomputeFormOwner();
}

void FormAssociation::RefreshFormIdObserver() {
  HtmlElement& element = AssociatedElement();
  RefString form_id = element.GetStoredAttribute(GetFormNames().form_attr);
  FormIdTargetObserver* previous = observer_;
  observer_ = nullptr;
  if (!form_id.IsNull() && element.IsConnected() && element.scope() != nullptr) {
    observer_ = FormIdTargetObserver::Create(&element.scope()->EnsureIdTargetObservers(),
                                             InternedString(form_id), this);
  }
  if (previous != nullptr) previous->Unregister();
}

void FormAssociation::TraceFormOwnerRecord(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(observer_);
  tracer->TraceMember(form_owner_);
  tracer->TraceMember(validity_);
}

}  // namespace engine
