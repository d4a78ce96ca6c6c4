// The script interface of the dialog element: HTMLDialogElement with open, returnValue, show,
// showModal and close. Main thread only.

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/elements/dialog_element.h"
#include "engine/html/element_binding_helpers.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::ReturnString;
using element_bindings::TraceNodeWrappersOf;

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
constexpr char kInterface[] = "HTMLDialogElement";

// The name is looked up on the first call and the pointer kept in a function static, so later uses
// of the setter skip the lookup.
QualifiedName* OpenName() {
  static QualifiedName* const name = AttributeName("open");
  return name;
}

// When HolderOf yields no dialog the return value is left unset, which a script sees as undefined
// rather than false.
void OpenGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (DialogElement* dialog = HolderOf<DialogElement>(info)) {
    info.GetReturnValue().Set(dialog->IsOpen());
  }
}

void OpenSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  DialogElement* dialog = HolderOf<DialogElement>(info);
  if (dialog == nullptr || info.Length() < 1) return;
  // Only the attribute changes here: setting true neither joins the top layer nor moves the focus,
  // and setting false queues no close event, though a modal dialog still leaves the top layer
  // through OnAttributeChanged. BooleanValue follows script truthiness and cannot throw, so no
  // error state is needed; the string "false" is non-empty and therefore opens the dialog.
  dialog->SetBooleanAttribute(OpenName(), info[0]->BooleanValue(info.GetIsolate()));
}

void ReturnValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (DialogElement* dialog = HolderOf<DialogElement>(info)) {
    ReturnString(info, dialog->return_value());
  }
}

void ReturnValueSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  DialogElement* dialog = HolderOf<DialogElement>(info);
  if (dialog == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, "returnValue");
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  // Converting an object can run its own toString, which may throw. Returning here keeps the
  // previously stored value in that case.
  if (errors.HadError()) return;
  dialog->set_return_value(value);
}

void ShowMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (DialogElement* dialog = HolderOf<DialogElement>(info)) dialog->Show();
}

void ShowModalMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  DialogElement* dialog = HolderOf<DialogElement>(info);
  if (dialog == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface, "showModal");
  // An already open or disconnected dialog is reported through the error state, and ShowModal then
  // returns before it touches the top layer or the attribute.
  dialog->ShowModal(&errors);
}

// close(optional DOMString returnValue): an absent (or undefined) value keeps the stored one.
void CloseMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  DialogElement* dialog = HolderOf<DialogElement>(info);
  if (dialog == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface, "close");
  // This starts as a null string, which Close reads as "keep the stored value". So close() leaves
  // an earlier "ok" in place, while close("") passes an empty but non-null string and replaces it.
  RefString value;
  if (info.Length() >= 1 && !info[0]->IsUndefined()) {
    value = ConvertToRefString(info.GetIsolate(), info[0], errors);
    // A failed conversion leaves before Close runs, so the dialog stays open, keeps its return
    // value and queues no close event.
    if (errors.HadError()) return;
  }
  dialog->Close(value);
}

const MemberEntry kAccessors[] = {
    {"open", &OpenGetter, &OpenSetter, nullptr, nullptr, kReader},
    {"returnValue", &ReturnValueGetter, &ReturnValueSetter, nullptr, nullptr, kReader},
};
const MethodEntry kMethods[] = {
    {"show", &ShowMethod, 0, kMethod},
    {"showModal", &ShowModalMethod, 0, kMethod},
    {"close", &CloseMethod, 0, kMethod},
};

void InstallDialog(v8::Isolate* isolate, const ScriptWorld& world,
                   v8::Local<v8::FunctionTemplate> t) {
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, kInterface, kAccessors,
                                              std::size(kAccessors), kMethods, std::size(kMethods));
}

// The record and this function refer to each other: the record holds this function's address, and
// this function passes the record's address to the template lookup along with the installer to
// run.
v8::Local<v8::FunctionTemplate> DialogTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &DialogElement::kWrapperTypeRecord,
                                       &InstallDialog);
}

}  // namespace

// Defines the static member that GetWrapperTypeRecord hands out. The last entry links to the HTML
// element's record as the parent interface. The interface name is written out here as well as in
// kInterface, so the two must be changed together.
const WrapperTypeRecord DialogElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                             &DialogTemplate,
                                                             nullptr,
                                                             &TraceNodeWrappersOf,
                                                             nullptr,
                                                             "HTMLDialogElement",
                                                             kWrapperClassIdNode << 1,
                                                             &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
