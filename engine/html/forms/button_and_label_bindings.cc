// The script interfaces of buttons and labels: HTMLButtonElement (type, disabled, name, value,
// formAction, form, willValidate, validity, validationMessage, checkValidity, reportValidity,
// setCustomValidity) and HTMLLabelElement (htmlFor, control, form). Main thread only.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/forms/button_element.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/label_element.h"

namespace engine {

// The button's validity object: the ValidityState objects every form control has
// (form_bindings.cc).
void ReturnFormControlValidity(const v8::FunctionCallbackInfo<v8::Value>& info);

namespace {

using element_bindings::HolderOf;
using element_bindings::ReturnString;
using element_bindings::ReturnWrapper;
using element_bindings::SetUpHtmlElementInterface;
using element_bindings::TraceNodeWrappersOf;

// Shared by every accessor in both tables, with or without a setter: the member sits on the
// prototype and is installed in the main world and in the others.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// Named arrays rather than literals, because the interface and attribute names below are template
// arguments and C++ does not accept a string literal as one.
constexpr char kButtonInterface[] = "HTMLButtonElement";
constexpr char kLabelInterface[] = "HTMLLabelElement";
constexpr char kName[] = "name";
constexpr char kValue[] = "value";
// The content attribute behind the script property htmlFor; the two names differ, so the accessor
// table pairs them by hand.
constexpr char kFor[] = "for";
using ButtonReflected = element_bindings::ReflectedAttributes<ButtonElement, kButtonInterface>;
using LabelReflected = element_bindings::ReflectedAttributes<LabelElement, kLabelInterface>;

// HTMLButtonElement. ------------------------------------------------------------------------------

void TypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Asks the element's Type() instead of reading the attribute that TypeSetter writes, so any
  // mapping of the raw text is up to the element.
  if (ButtonElement* button = HolderOf<ButtonElement>(info)) ReturnString(info, button->Type());
}

void TypeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ButtonElement* button = HolderOf<ButtonElement>(info);
  if (button == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kButtonInterface, "type");
  // Conversion can run script, such as an object's own toString, and that script can throw. The
  // attribute is written only after the error check, so a failed conversion leaves the old type in
  // place.
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  button->SetAttribute(GetFormNames().type_attr, value);
}

void DisabledGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ButtonElement* button = HolderOf<ButtonElement>(info)) {
    // Presence alone decides: markup with disabled="false" still reads as true.
    info.GetReturnValue().Set(button->HasAttribute(GetFormNames().disabled_attr));
  }
}

void DisabledSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ButtonElement* button = HolderOf<ButtonElement>(info);
  if (button == nullptr || info.Length() < 1) return;
  // Truthiness as script defines it, which cannot throw, so no error state is needed. The string
  // "false" is truthy and sets the attribute; "", 0, null and undefined remove it.
  if (info[0]->BooleanValue(info.GetIsolate())) {
    RefString empty;
    MakeRefString(&empty, "");
    // The value is the empty text, since DisabledGetter looks only at whether the attribute
    // exists.
    button->SetAttribute(GetFormNames().disabled_attr, empty);
  } else {
    button->RemoveAttribute(GetFormNames().disabled_attr);
  }
}

void FormActionGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ButtonElement* button = HolderOf<ButtonElement>(info)) {
    // Comes from the element's FormAction(), not straight from the attribute, so the text read may
    // differ from the text FormActionSetter stored.
    ReturnString(info, button->FormAction());
  }
}

void FormActionSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ButtonElement* button = HolderOf<ButtonElement>(info);
  if (button == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kButtonInterface, "formAction");
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  // Stores the converted text as it is; no URL is parsed or resolved at this point.
  button->SetAttribute(GetFormNames().formaction_attr, value);
}

void ButtonFormGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ButtonElement* button = HolderOf<ButtonElement>(info)) {
    // The owner may be null for a button outside any form; ReturnWrapper gets the null as it is,
    // just as in LabelFormGetter.
    ReturnWrapper(info, button->form_owner());
  }
}

void WillValidateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ButtonElement* button = HolderOf<ButtonElement>(info)) {
    info.GetReturnValue().Set(button->WillValidate());
  }
}

void ValidationMessageGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ButtonElement* button = HolderOf<ButtonElement>(info)) {
    ReturnString(info, button->ValidationMessageText());
  }
}

void ButtonValidityGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The holder is tested here because the shared function serves other form controls too. It
  // receives the same call info and has to set the return value itself, as nothing is set here.
  if (HolderOf<ButtonElement>(info) != nullptr) ReturnFormControlValidity(info);
}

void CheckValidityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ButtonElement* button = HolderOf<ButtonElement>(info)) {
    // The flag asks for the invalid event to be dispatched when the check fails, so script
    // listeners may run before the result is returned.
    info.GetReturnValue().Set(button->CheckValidity(nullptr, kCheckValidityDispatchInvalidEvent));
  }
}

void ReportValidityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ButtonElement* button = HolderOf<ButtonElement>(info)) {
    info.GetReturnValue().Set(button->ReportValidity());
  }
}

void SetCustomValidityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ButtonElement* button = HolderOf<ButtonElement>(info);
  if (button == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kButtonInterface,
                           "setCustomValidity");
  // Unlike the property setters, which return quietly without an argument, this method raises a
  // TypeError. Only the count matters: setCustomValidity() raises, while
  // setCustomValidity(undefined) has a length of 1 and goes on to the conversion.
  if (info.Length() < 1) {
    // One argument is required, and the literal 0 is exact, because a length below 1 can only be
    // 0.
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  RefString message = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  // Reached only with a converted text, so a conversion that throws leaves the earlier message
  // standing.
  button->SetCustomValidationMessage(message);
}

// Each row pairs a script name with its getter and setter. A null setter makes the property
// read-only, as for form and the validation members. The rows for name and value need no functions
// of their own, since the reflecting template supplies both from the attribute name.
const MemberEntry kButtonAccessors[] = {
    {"type", &TypeGetter, &TypeSetter, nullptr, nullptr, kReader},
    {"disabled", &DisabledGetter, &DisabledSetter, nullptr, nullptr, kReader},
    {"name", &ButtonReflected::Get<kName>, &ButtonReflected::Set<kName>, nullptr, nullptr, kReader},
    {"value", &ButtonReflected::Get<kValue>, &ButtonReflected::Set<kValue>, nullptr, nullptr,
     kReader},
    {"formAction", &FormActionGetter, &FormActionSetter, nullptr, nullptr, kReader},
    {"form", &ButtonFormGetter, nullptr, nullptr, nullptr, kReader},
    {"willValidate", &WillValidateGetter, nullptr, nullptr, nullptr, kReader},
    {"validationMessage", &ValidationMessageGetter, nullptr, nullptr, nullptr, kReader},
    {"validity", &ButtonValidityGetter, nullptr, nullptr, nullptr, kReader},
};

// The number is the method's declared argument count; the 1 for setCustomValidity has to agree
// with the check in SetCustomValidityMethod, while the other two methods read no arguments.
const MethodEntry kButtonMethods[] = {
    {"checkValidity", &CheckValidityMethod, 0, kMethod},
    {"reportValidity", &ReportValidityMethod, 0, kMethod},
    {"setCustomValidity", &SetCustomValidityMethod, 1, kMethod},
};

// Passed as a callback to FindOrCreateInterfaceTemplate, to fill a template that does not exist
// yet. The table sizes come from std::size, so a new row needs no other change here.
void InstallButtonElement(v8::Isolate* isolate, const ScriptWorld& world,
                          v8::Local<v8::FunctionTemplate> t) {
  SetUpHtmlElementInterface(isolate, world, t, kButtonInterface, kButtonAccessors,
                            std::size(kButtonAccessors), kButtonMethods, std::size(kButtonMethods));
}

// Closes a loop: the wrapper record points to this function, which hands the record's address back
// together with the installer. The world is passed along as well, because members are installed
// per world.
v8::Local<v8::FunctionTemplate> ButtonElementTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &ButtonElement::kWrapperTypeRecord,
                                       &InstallButtonElement);
}

// HTMLLabelElement. -------------------------------------------------------------------------------

void ControlGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (LabelElement* label = HolderOf<LabelElement>(info)) ReturnWrapper(info, label->Control());
}

// A label's form is its control's form owner.
void LabelFormGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  LabelElement* label = HolderOf<LabelElement>(info);
  if (label == nullptr) return;
  // The cast covers two cases at once: a label without a control, as dynamic_cast of null gives
  // null, and a labelled element that is not a FormControlElement. Script gets null as the form
  // for both.
  auto* control = dynamic_cast<FormControlElement*>(label->Control());
  ReturnWrapper(info, control != nullptr ? control->form_owner() : nullptr);
}

const MemberEntry kLabelAccessors[] = {
    {"htmlFor", &LabelReflected::Get<kFor>, &LabelReflected::Set<kFor>, nullptr, nullptr, kReader},
    {"control", &ControlGetter, nullptr, nullptr, nullptr, kReader},
    {"form", &LabelFormGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallLabelElement(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> t) {
  // Labels have no methods of their own, hence the null table with a count of 0.
  SetUpHtmlElementInterface(isolate, world, t, kLabelInterface, kLabelAccessors,
                            std::size(kLabelAccessors), nullptr, 0);
}

v8::Local<v8::FunctionTemplate> LabelElementTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &LabelElement::kWrapperTypeRecord,
                                       &InstallLabelElement);
}

}  // namespace

// Ties the C++ class to its script interface: the template function, the tracer for node wrappers,
// the interface name and, last, the record of the parent interface, HtmlElement. The initializer
// is positional, so the null entries must keep their places. The shift by one leaves the lowest
// bit of the class id at 0.
const WrapperTypeRecord ButtonElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                             &ButtonElementTemplate,
                                                             nullptr,
                                                             &TraceNodeWrappersOf,
                                                             nullptr,
                                                             "HTMLButtonElement",
                                                             kWrapperClassIdNode << 1,
                                                             &HtmlElement::kWrapperTypeRecord};
// Differs from the button's record only in the template function and the interface name; tracer,
// class id and parent are shared.
const WrapperTypeRecord LabelElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                            &LabelElementTemplate,
                                                            nullptr,
                                                            &TraceNodeWrappersOf,
                                                            nullptr,
                                                            "HTMLLabelElement",
                                                            kWrapperClassIdNode << 1,
                                                            &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
