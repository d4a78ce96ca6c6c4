#include "engine/html/forms/stateful_form_control_element.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"

namespace engine {
namespace {

// Whether `node`'s tree scope is rooted at a shadow root.
bool InShadowTree(const Node& node) {
  NodeScope* scope = node.scope();
  return scope != nullptr && scope->root_node() != nullptr && scope->root_node()->IsShadowRoot();
}

}  // namespace

StatefulFormControlElement::StatefulFormControlElement(QualifiedName* tag, Document* document)
    : FormControlElement(tag, document) {}

int32_t StatefulFormControlElement::InsertedInto(ParentNode* insertion_point) {
  if (insertion_point->IsConnected() && !InShadowTree(*this) && document() != nullptr)
    EnsureFormController(*document())->AddControl(this);
  return FormControlElement::InsertedInto(insertion_point);
}

void StatefulFormControlElement::RemovedFrom(ParentNode* insertion_point) {
  if (insertion_point->IsConnected() && !InShadowTree(*this) && !InShadowTree(*insertion_point) &&
      document() != nullptr) {
    // Note: a control that was never registered (inserted while its tree was still being set
    // up outside the document) is simply not there; removing it is not an error.
    FormStateController* controller = FormControllerOf(*document());
    if (controller != nullptr && controller->IsRegistered(this)) controller->RemoveControl(this);
  }
  FormControlElement::RemovedFrom(insertion_point);
}

void StatefulFormControlElement::FinishParsingChildren() {
  finished_parsing_children_ = true;
  FormControlElement::FinishParsingChildren();
  if (!ShouldSaveAndRestoreFormControlState()) return;
  // Controls the parser gave a form owner are restored by that form when it is complete.
  if (!HasFormAttribute() && form_owner() != nullptr) return;
  FormStateController* controller = document() != nullptr ? FormControllerOf(*document()) : nullptr;
  if (controller == nullptr) return;
  SavedControlState state = controller->TakeSavedState(*this);
  if (state.value_count() > 0) RestoreFormControlState(state);
}

bool StatefulFormControlElement::ShouldAutocomplete() const {
  FormElement* form = form_owner();
  return form == nullptr || form->ShouldAutocomplete();
}

bool StatefulFormControlElement::ShouldSaveAndRestoreFormControlState() const {
  return IsConnected() && ShouldAutocomplete();
}

RefString StatefulFormControlElement::Name() const {
  return FormControlName(const_cast<StatefulFormControlElement&>(*this));
}

StatefulForm* StatefulFormControlElement::FormOwner() const { return form_owner(); }

bool StatefulFormControlElement::HasFormAttribute() const {
  return !GetStoredAttribute(GetFormNames().form_attr).IsNull();
}

}  // namespace engine
