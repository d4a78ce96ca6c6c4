// The script interface of the output element, HTMLOutputElement: htmlFor (setting it sets the
// list's value), form, name, type, value, defaultValue, willValidate and validationMessage.
// Main thread only.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/output_element.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::ReturnString;
using element_bindings::ReturnWrapper;
using element_bindings::TraceNodeWrappersOf;

// Shared by every row of kAccessors, so the accessors all sit on the prototype and are offered in
// the main world and the others alike.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
// Names the interface in setter errors and in the template set-up. The wrapper type record at the
// end repeats the name as its own literal, so a change must be made in both places.
constexpr char kInterface[] = "HTMLOutputElement";

// The setter's text; false with the error recorded.
bool SetterText(const v8::FunctionCallbackInfo<v8::Value>& info, const char* attribute,
                RefString* text) {
  // The interface and attribute names give a failed conversion its context. Converting can run
  // script, such as an object's toString, and that script can throw.
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, attribute);
  *text = ConvertToRefString(info.GetIsolate(), info[0], errors);
  return !errors.HadError();
}

void HtmlForGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Without a matching holder no return value is set, so script reads undefined. The other getters
  // follow the same pattern.
  if (auto* output = HolderOf<OutputElement>(info)) ReturnWrapper(info, output->HtmlFor());
}

void HtmlForSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* output = HolderOf<OutputElement>(info);
  RefString text;
  // The order of the tests matters: the holder and the argument count are checked first, so the
  // conversion, which may run script, happens only when there is an element to change. A failed
  // conversion leaves the element as it was.
  if (output == nullptr || info.Length() < 1 || !SetterText(info, "htmlFor", &text)) return;
  // Assigning to htmlFor does not replace the list object. The text goes into the existing list,
  // which notifies the element, and that writes the for attribute.
  output->HtmlFor()->SetValue(text);
}

void FormGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* output = HolderOf<OutputElement>(info)) ReturnWrapper(info, output->form_owner());
}

void NameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* output = HolderOf<OutputElement>(info)) {
    // The name is not kept on the element separately; getter and setter both work on the content
    // attribute.
    ReturnString(info, output->GetStoredAttribute(GetFormNames().name_attr));
  }
}

void NameSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* output = HolderOf<OutputElement>(info);
  RefString text;
  if (output == nullptr || info.Length() < 1 || !SetterText(info, "name", &text)) return;
  output->SetAttribute(GetFormNames().name_attr, text);
}

void TypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Type is static, but the holder is still checked, so a call on some other object returns
  // nothing.
  if (HolderOf<OutputElement>(info) != nullptr) ReturnString(info, OutputElement::Type());
}

void ValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* output = HolderOf<OutputElement>(info)) ReturnString(info, output->Value());
}

void ValueSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* output = HolderOf<OutputElement>(info);
  RefString text;
  if (output == nullptr || info.Length() < 1 || !SetterText(info, "value", &text)) return;
  // Ends default-value mode even when the text equals the current one; from then on changes to the
  // children no longer alter defaultValue.
  output->SetValue(text);
}

void DefaultValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* output = HolderOf<OutputElement>(info)) ReturnString(info, output->DefaultValue());
}

void DefaultValueSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* output = HolderOf<OutputElement>(info);
  RefString text;
  if (output == nullptr || info.Length() < 1 || !SetterText(info, "defaultValue", &text)) return;
  // In default-value mode this replaces the visible text too; after script has set value, only the
  // stored default changes.
  output->SetDefaultValue(text);
}

void WillValidateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* output = HolderOf<OutputElement>(info)) {
    info.GetReturnValue().Set(output->WillValidate());
  }
}

void ValidationMessageGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* output = HolderOf<OutputElement>(info)) {
    ReturnString(info, output->ValidationMessageText());
  }
}

// Each row gives the script name, the getter and the setter. A null setter makes the attribute
// read-only, as for form, type, willValidate and validationMessage.
const MemberEntry kAccessors[] = {
    {"htmlFor", &HtmlForGetter, &HtmlForSetter, nullptr, nullptr, kReader},
    {"form", &FormGetter, nullptr, nullptr, nullptr, kReader},
    {"name", &NameGetter, &NameSetter, nullptr, nullptr, kReader},
    {"type", &TypeGetter, nullptr, nullptr, nullptr, kReader},
    {"defaultValue", &DefaultValueGetter, &DefaultValueSetter, nullptr, nullptr, kReader},
    {"value", &ValueGetter, &ValueSetter, nullptr, nullptr, kReader},
    {"willValidate", &WillValidateGetter, nullptr, nullptr, nullptr, kReader},
    {"validationMessage", &ValidationMessageGetter, nullptr, nullptr, nullptr, kReader},
};

void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  // The count comes from the array itself, so a new row in kAccessors needs no other change here.
  // The second table is empty.
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, kInterface, kAccessors,
                                              std::size(kAccessors), nullptr, 0);
}

v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
  // Install is handed over as a callback and runs when no template for this record and world
  // exists yet; later requests get the one already made.
  return FindOrCreateInterfaceTemplate(isolate, world, &OutputElement::kWrapperTypeRecord,
                                       &Install);
}

}  // namespace

// Ties the class to its script interface: Template supplies the function template, and the last
// entry points to HtmlElement's record as the parent. The entries are positional, so their order
// must match the record's fields.
const WrapperTypeRecord OutputElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                             &Template,
                                                             nullptr,
                                                             &TraceNodeWrappersOf,
                                                             nullptr,
                                                             "HTMLOutputElement",
                                                             kWrapperClassIdNode << 1,
                                                             &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
