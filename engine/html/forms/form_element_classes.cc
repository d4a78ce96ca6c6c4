/*
 * Connects the form classes to element creation and to code that works only with plain elements.
 * Each factory adapts a class's Create to one untyped signature, and the installer pairs the
 * factories with tag names through Register. Fieldset, button, label and textarea elements have
 * installers of their own, called from the same place. The last steps hand over plain functions
 * for saved file paths, dialog focus and demoted forms.
 */
#include "engine/html/forms/form_element_classes.h"

#include <string>

#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/parser/dom_tree_sink.h"
#include "engine/html/elements/dialog_element.h"
#include "engine/html/forms/button_element.h"
#include "engine/html/forms/field_set_element.h"
#include "engine/html/forms/file_input_behavior.h"
#include "engine/html/forms/form_control_element.h"
#include "engine/html/forms/form_controller.h"
#include "engine/html/forms/form_controls_collection.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/option_element.h"
#include "engine/html/forms/option_group_element.h"
#include "engine/html/forms/output_element.h"
#include "engine/html/forms/select_collections.h"
#include "engine/html/forms/select_element.h"
#include "engine/html/forms/text_area_element.h"
#include "runtime_base/markup/html_element_factory.h"

namespace engine {
namespace {

// The cast from void* is unchecked, so the caller must pass a pointer to the Document itself. Of
// these factories only this one reads the flags, and it compares the whole value: kCreatedByParser
// combined with another bit would count as not made by the parser.
void* MakeInputElement(void*, void* document, int32_t flags) {
  return InputElement::Create(*static_cast<Document*>(document), flags == kCreatedByParser);
}

void* MakeFormElement(void*, void* document, int32_t) {
  return FormElement::Create(*static_cast<Document*>(document));
}

void* MakeSelectElement(void*, void* document, int32_t) {
  return SelectElement::Create(*static_cast<Document*>(document));
}

void* MakeOptionElement(void*, void* document, int32_t) {
  return OptionElement::Create(*static_cast<Document*>(document));
}

void* MakeOptionGroupElement(void*, void* document, int32_t) {
  return OptionGroupElement::Create(*static_cast<Document*>(document));
}

void* MakeOutputElement(void*, void* document, int32_t) {
  return OutputElement::Create(*static_cast<Document*>(document));
}

void* MakeHorizontalRuleElement(void*, void* document, int32_t) {
  return HorizontalRuleElement::Create(*static_cast<Document*>(document));
}

// What a dialog's focusing steps prefer: a form control with an autofocus attribute it honours.
bool IsAutofocusControl(const Element& element) {
  // The type test has to come first, because the static_cast is unchecked and a dialog may also
  // hold elements that are not form controls.
  return IsFormControlElement(&element) &&
         static_cast<const FormControlElement&>(element).IsAutofocusable();
}

void Register(const char16_t* tag, runtime_base::HtmlElementFactoryFunction factory) {
  // The length counts char16_t units without the terminating null, so u"input" gives 5.
  runtime_base::MarkupName name = runtime_base::InternMarkupName(
      tag, static_cast<uint32_t>(std::char_traits<char16_t>::length(tag)));
  runtime_base::RegisterHtmlElementFactory(name, factory);
}

// The parser opened the form inside a table: it boxes itself only as a table part there.
void DemoteForm(Element& form) {
  // An element of another class makes the cast null and is left unchanged.
  if (auto* element = dynamic_cast<FormElement*>(&form))
    element->SetStateBit(FormElement::kDemoted);
}

}  // namespace

// No element is made here; only function addresses are passed on.
void InstallFormElementClasses() {
  Register(u"input", &MakeInputElement);
  Register(u"form", &MakeFormElement);
  Register(u"select", &MakeSelectElement);
  Register(u"option", &MakeOptionElement);
  Register(u"optgroup", &MakeOptionGroupElement);
  Register(u"hr", &MakeHorizontalRuleElement);
  Register(u"output", &MakeOutputElement);
  InstallFieldSetElementClasses();
  InstallButtonAndLabelElementClasses();
  InstallTextAreaElementClass();
  RegisterFormCollectionCreators();
  RegisterSelectCollectionCreators();
  SetFileSelectionPathReader(&FileInputBehavior::PathsFromControlState);
  SetDialogAutofocusControlTest(&IsAutofocusControl);
  SetDemotedFormHook(&DemoteForm);
}

}  // namespace engine
