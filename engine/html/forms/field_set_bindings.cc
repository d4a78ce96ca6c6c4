// The script interfaces of the grouping elements of forms: HTMLFieldSetElement (disabled, name,
// type, form, elements, willValidate, validity, validationMessage, checkValidity, reportValidity,
// setCustomValidity), HTMLLegendElement (form: its field set's form owner) and
// HTMLDataListElement (options). Main thread only.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/collections/element_collection.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/forms/field_set_element.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"

namespace engine {

// The validity object every form control has (form_bindings.cc).
void ReturnFormControlValidity(const v8::FunctionCallbackInfo<v8::Value>& info);

namespace {

using element_bindings::HolderOf;
using element_bindings::ReturnString;
using element_bindings::ReturnWrapper;
using element_bindings::SetUpHtmlElementInterface;
using element_bindings::TraceNodeWrappersOf;

// Puts an accessor on the prototype, for the main world and for the others. Despite the name it
// also serves the accessors that have a setter, such as disabled and name.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
// The same placement and worlds for methods, which have world flags of their own.
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// HTMLFieldSetElement. ----------------------------------------------------------------------------

void DisabledGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Without a field set behind the receiver no return value is set, so script gets undefined; the
  // other getters here follow the same pattern.
  if (FieldSetElement* field_set = HolderOf<FieldSetElement>(info)) {
    // Presence alone decides: disabled="false" in the markup still reads as true.
    info.GetReturnValue().Set(field_set->HasAttribute(GetFormNames().disabled_attr));
  }
}

void DisabledSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FieldSetElement* field_set = HolderOf<FieldSetElement>(info);
  if (field_set == nullptr || info.Length() < 1) return;
  // This is JavaScript truthiness, so the string "false" disables the field set, while 0, null and
  // an empty string enable it.
  if (info[0]->BooleanValue(info.GetIsolate())) {
    RefString empty;
    MakeRefString(&empty, "");
    field_set->SetAttribute(GetFormNames().disabled_attr, empty);
  } else {
    // The attribute has to go entirely, since the getter would report true for any value left
    // behind.
    field_set->RemoveAttribute(GetFormNames().disabled_attr);
  }
}

void NameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FieldSetElement* field_set = HolderOf<FieldSetElement>(info)) {
    // Reads the attribute straight from the element, so it shows what NameSetter or the markup
    // last stored.
    ReturnString(info, field_set->GetStoredAttribute(GetFormNames().name_attr));
  }
}

void NameSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FieldSetElement* field_set = HolderOf<FieldSetElement>(info);
  if (field_set == nullptr || info.Length() < 1) return;
  // The interface and property names given here are the context for errors raised during the
  // conversion.
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "HTMLFieldSetElement", "name");
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  // After a failed conversion the attribute keeps its old value.
  if (errors.HadError()) return;
  field_set->SetAttribute(GetFormNames().name_attr, value);
}

void TypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FieldSetElement* field_set = HolderOf<FieldSetElement>(info)) {
    // The answer comes from the element's control type and not from an attribute, and the accessor
    // table gives it no setter.
    ReturnString(info, field_set->FormControlType());
  }
}

void FieldSetFormGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FieldSetElement* field_set = HolderOf<FieldSetElement>(info)) {
    // The owner can be null, for a field set that belongs to no form.
    ReturnWrapper(info, field_set->form_owner());
  }
}

void ElementsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FieldSetElement* field_set = HolderOf<FieldSetElement>(info)) {
    ReturnWrapper(info, field_set->Elements());
  }
}

void WillValidateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FieldSetElement* field_set = HolderOf<FieldSetElement>(info)) {
    info.GetReturnValue().Set(field_set->WillValidate());
  }
}

void FieldSetValidityGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // This function only makes sure that the receiver is a field set; the shared form-control
  // function gets the same call info and sets the return value itself.
  if (HolderOf<FieldSetElement>(info) != nullptr) ReturnFormControlValidity(info);
}

void ValidationMessageGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FieldSetElement* field_set = HolderOf<FieldSetElement>(info)) {
    ReturnString(info, field_set->ValidationMessageText());
  }
}

void CheckValidityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FieldSetElement* field_set = HolderOf<FieldSetElement>(info)) {
    // The flag asks for the invalid event to be dispatched as part of the check, so listeners may
    // run before the result reaches script.
    info.GetReturnValue().Set(
        field_set->CheckValidity(nullptr, kCheckValidityDispatchInvalidEvent));
  }
}

void ReportValidityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FieldSetElement* field_set = HolderOf<FieldSetElement>(info)) {
    info.GetReturnValue().Set(field_set->ReportValidity());
  }
}

void SetCustomValidityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FieldSetElement* field_set = HolderOf<FieldSetElement>(info);
  // The receiver is checked before the arguments, so a call on something that is no field set
  // returns quietly even when the argument is missing too.
  if (field_set == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "HTMLFieldSetElement",
                           "setCustomValidity");
  // A missing argument throws here, whereas the setters above simply return. An explicit undefined
  // counts as an argument: setCustomValidity() throws a TypeError for 1 required and 0 given, but
  // setCustomValidity(undefined) goes on to the conversion.
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  RefString message = ConvertToRefString(info.GetIsolate(), info[0], errors);
  // The earlier custom message stays in place when the conversion failed.
  if (errors.HadError()) return;
  field_set->SetCustomValidationMessage(message);
}

// Each row starts with the script name, the getter and the setter; a null setter makes the
// property read-only, which leaves disabled and name as the writable ones. The row count is taken
// with std::size where the table is used, so a new row needs no other change.
const MemberEntry kFieldSetAccessors[] = {
    {"disabled", &DisabledGetter, &DisabledSetter, nullptr, nullptr, kReader},
    {"name", &NameGetter, &NameSetter, nullptr, nullptr, kReader},
    {"type", &TypeGetter, nullptr, nullptr, nullptr, kReader},
    {"form", &FieldSetFormGetter, nullptr, nullptr, nullptr, kReader},
    {"elements", &ElementsGetter, nullptr, nullptr, nullptr, kReader},
    {"willValidate", &WillValidateGetter, nullptr, nullptr, nullptr, kReader},
    {"validity", &FieldSetValidityGetter, nullptr, nullptr, nullptr, kReader},
    {"validationMessage", &ValidationMessageGetter, nullptr, nullptr, nullptr, kReader},
};

// The number in each row is the count of required arguments. The 1 for setCustomValidity agrees
// with the check inside SetCustomValidityMethod, and the two should change together.
const MethodEntry kFieldSetMethods[] = {
    {"checkValidity", &CheckValidityMethod, 0, kMethod},
    {"reportValidity", &ReportValidityMethod, 0, kMethod},
    {"setCustomValidity", &SetCustomValidityMethod, 1, kMethod},
};

// Fills in a template for one isolate and world; it is not called directly but passed to
// FindOrCreateInterfaceTemplate below.
void InstallFieldSetElement(v8::Isolate* isolate, const ScriptWorld& world,
                            v8::Local<v8::FunctionTemplate> t) {
  SetUpHtmlElementInterface(isolate, world, t, "HTMLFieldSetElement", kFieldSetAccessors,
                            std::size(kFieldSetAccessors), kFieldSetMethods,
                            std::size(kFieldSetMethods));
}

// The address of the wrapper type record identifies the interface in the lookup, together with the
// isolate and the world. The record at the end of the file points back to this function, so
// record, template function and install function must stay matched.
v8::Local<v8::FunctionTemplate> FieldSetElementTemplate(v8::Isolate* isolate,
                                                        const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FieldSetElement::kWrapperTypeRecord,
                                       &InstallFieldSetElement);
}

// HTMLLegendElement. ------------------------------------------------------------------------------

void LegendFormGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  LegendElement* legend = HolderOf<LegendElement>(info);
  if (legend == nullptr) return;
  // A legend's form is its field set's form owner.
  auto* field_set = dynamic_cast<FieldSetElement*>(legend->parentNode());
  // A legend outside a field set and one whose field set has no form owner both return the null
  // case to script.
  ReturnWrapper(info, field_set != nullptr ? field_set->form_owner() : nullptr);
}

const MemberEntry kLegendAccessors[] = {
    {"form", &LegendFormGetter, nullptr, nullptr, nullptr, kReader},
};

// The interface has no methods of its own, hence the null table with a count of 0.
void InstallLegendElement(v8::Isolate* isolate, const ScriptWorld& world,
                          v8::Local<v8::FunctionTemplate> t) {
  SetUpHtmlElementInterface(isolate, world, t, "HTMLLegendElement", kLegendAccessors,
                            std::size(kLegendAccessors), nullptr, 0);
}

// Works like FieldSetElementTemplate, keyed by the legend's own record.
v8::Local<v8::FunctionTemplate> LegendElementTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &LegendElement::kWrapperTypeRecord,
                                       &InstallLegendElement);
}

// HTMLDataListElement. ----------------------------------------------------------------------------

void OptionsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (DataListElement* data_list = HolderOf<DataListElement>(info)) {
    // The collection is supplied by the element itself; the binding keeps no state and only wraps
    // it.
    ReturnWrapper(info, data_list->Options());
  }
}

const MemberEntry kDataListAccessors[] = {
    {"options", &OptionsGetter, nullptr, nullptr, nullptr, kReader},
};

// As with the legend, there is one accessor table and no method table.
void InstallDataListElement(v8::Isolate* isolate, const ScriptWorld& world,
                            v8::Local<v8::FunctionTemplate> t) {
  SetUpHtmlElementInterface(isolate, world, t, "HTMLDataListElement", kDataListAccessors,
                            std::size(kDataListAccessors), nullptr, 0);
}

// Must be paired with the data list's record, or script would see another interface's members on
// the element.
v8::Local<v8::FunctionTemplate> DataListElementTemplate(v8::Isolate* isolate,
                                                        const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &DataListElement::kWrapperTypeRecord,
                                       &InstallDataListElement);
}

}  // namespace

// The initialisers are positional, so their order has to follow the fields of WrapperTypeRecord.
// The last one names the parent interface's record, which places HTMLFieldSetElement under
// HTMLElement. The record's address serves as the identity of the type, so there must be just this
// one definition.
const WrapperTypeRecord FieldSetElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                               &FieldSetElementTemplate,
                                                               nullptr,
                                                               &TraceNodeWrappersOf,
                                                               nullptr,
                                                               "HTMLFieldSetElement",
                                                               kWrapperClassIdNode << 1,
                                                               &HtmlElement::kWrapperTypeRecord};
// Differs from the field set's record only in the template function and the interface name; the
// tracing function, class id and parent are shared.
const WrapperTypeRecord LegendElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                             &LegendElementTemplate,
                                                             nullptr,
                                                             &TraceNodeWrappersOf,
                                                             nullptr,
                                                             "HTMLLegendElement",
                                                             kWrapperClassIdNode << 1,
                                                             &HtmlElement::kWrapperTypeRecord};
// The interface name here repeats the one passed in InstallDataListElement, so a rename has to
// touch both.
const WrapperTypeRecord DataListElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                               &DataListElementTemplate,
                                                               nullptr,
                                                               &TraceNodeWrappersOf,
                                                               nullptr,
                                                               "HTMLDataListElement",
                                                               kWrapperClassIdNode << 1,
                                                               &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
