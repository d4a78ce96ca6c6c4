#include "engine/html/forms/form_element.h"

#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/radio_group.h"

namespace engine {

FormElement* FormElement::Create(Document& document) { return MakeNode<FormElement>(&document); }

FormElement::FormElement(Document* document) : HtmlElement(GetFormNames().form_tag, document) {}

void FormElement::Trace(GcTracer* tracer) const {
  for (Element* control : associated_controls_) tracer->TraceMember(control);
  for (const auto& [name, element] : past_names_) tracer->TraceMember(element);
  tracer->TraceMember(radio_button_groups_);
  HtmlElement::Trace(tracer);
}

RadioGroupRegistry* FormElement::EnsureRadioButtonGroups() {
  if (radio_button_groups_ == nullptr)
    radio_button_groups_ = MakeGarbageCollected<RadioGroupRegistry>();
  return radio_button_groups_;
}

void FormElement::RememberPastName(const RefString& name, Element* element) {
  for (auto& entry : past_names_) {
    if (entry.first == name) {
      entry.second = element;
      return;
    }
  }
  past_names_.emplace_back(name, element);
}

Element* FormElement::PastNameElement(const RefString& name) const {
  for (const auto& [key, element] : past_names_) {
    if (key == name) return element;
  }
  return nullptr;
}

void FormElement::ForgetPastName(Element* element) {
  std::erase_if(past_names_, [element](const auto& entry) { return entry.second == element; });
}

Element* FormElement::CreateBareClone() { return MakeNode<FormElement>(document()); }

bool FormElement::NoValidate() { return HasAttribute(GetFormNames().novalidate_attr); }

void FormElement::FinishParsingChildren() {
  HtmlElement::FinishParsingChildren();
  SetStateBit(kFinishedParsingChildren);
}

int32_t FormElement::InsertedInto(ParentNode* insertion_point) {
  int32_t result = HtmlElement::InsertedInto(insertion_point);
  ReportToActivityLogWithTwoAttributes("form", GetFormNames().method_attr,
                                       GetFormNames().action_attr);
  return result;
}

void FormElement::OnAttributeChanged(const AttributeChange& change) {
  if (change.name == GetFormNames().action_attr) ReportToWorldActivityLog("form", change);
  HtmlElement::OnAttributeChanged(change);
}

bool IsFormElement(const Node* node) { return dynamic_cast<const FormElement*>(node) != nullptr; }

FormElement* FindFormAncestor(const Element& element) {
  for (Node* node = element.parentNode(); node != nullptr; node = node->parentNode()) {
    if (auto* form = dynamic_cast<FormElement*>(node)) return form;
  }
  return nullptr;
}

}  // namespace engine
