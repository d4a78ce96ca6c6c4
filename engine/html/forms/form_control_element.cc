#include "engine/html/forms/form_control_element.h"

#include <utility>

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"

namespace engine {
namespace {

inline constexpr int32_t kStyleRecalcState = 3;

}  // namespace

void SchedulePseudoStateInvalidation(Element& element, int32_t pseudo_id) {
  Document* document = element.document();
  if (document == nullptr || document->lifecycle_state() == kStyleRecalcState) return;
  DomServices::Current().style->ScheduleInvalidationForPseudoState(*document, pseudo_id, element);
}

RefString FormControlName(Element& element) {
  RefString name = element.GetStoredAttribute(GetFormNames().name_attr);
  if (name.IsNull()) MakeRefString(&name, "");
  return name;
}

FormControlElement::FormControlElement(QualifiedName* tag, Document* document)
    : HtmlElement(tag, document) {}

void FormControlElement::Trace(GcTracer* tracer) const {
  TraceFormOwnerRecord(tracer);
  HtmlElement::Trace(tracer);
}

void FormControlElement::MarkValidityDirty() {
  if (validity_dirty_) return;
  validity_dirty_ = true;
  SchedulePseudoStateInvalidation(*this, kValidPseudoState);
  SchedulePseudoStateInvalidation(*this, kInvalidPseudoState);
}

void FormControlElement::SetAutofilled(bool autofilled) {
  if (autofilled_ == autofilled) return;
  autofilled_ = autofilled;
  SchedulePseudoStateInvalidation(*this, kAutofillPseudoState);
}

bool FormControlElement::IsDisabledFormControl() const {
  return !GetStoredAttribute(GetFormNames().disabled_attr).IsNull();
}

bool FormControlElement::IsReadOnly() const {
  return !GetStoredAttribute(GetFormNames().readonly_attr).IsNull();
}

void FormControlElement::AssociateWithFormWhileParsing(HtmlElement* form) {
  if (!GetStoredAttribute(GetFormNames().form_attr).IsNull() || !IsFormElement(form)) return;
  AssociateWhileParsing(static_cast<FormElement*>(form));
}

bool FormControlElement::WillValidate() const { return !IsDisabledFormControl() && !IsReadOnly(); }

int32_t FormControlElement::InsertedInto(ParentNode* insertion_point) {
  int32_t result = HtmlElement::InsertedInto(insertion_point);
  InsertedIntoTree(insertion_point);
  return result;
}

void FormControlElement::RemovedFrom(ParentNode* insertion_point) {
  HtmlElement::RemovedFrom(insertion_point);
  RemovedFromTree(insertion_point);
}

void FormControlElement::OnAttributeChanged(const AttributeChange& change) {
  HtmlElement::OnAttributeChanged(change);
  if (change.name != GetFormNames().form_attr) return;
  RecomputeFormOwner();
  RefreshFormIdObserver();
}

}  // namespace engine
