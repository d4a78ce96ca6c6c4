/*
 * Gives script access to the selection and length limits of text controls by turning V8 calls into
 * calls on the native element. A callback first finds its element through the wrapper; setters and
 * the two range methods then convert their arguments from left to right, stop at the first error,
 * and call the element last, so a failed conversion changes nothing. Getters pass the element's
 * answer straight back. Two static tables tie script names to callbacks, and the install function
 * puts them on an interface's template. No state is kept here between calls.
 */
#include "engine/html/forms/text_control_bindings.h"

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/text_control_element.h"

namespace engine {
namespace {

using element_bindings::ReturnString;

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// Null means the wrapper has fewer than two internal fields or its native object is not a text
// control. Callers then return without setting a result, so script sees undefined instead of an
// exception.
TextControlElement* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> holder = info.Holder();
  if (holder->InternalFieldCount() < 2) return nullptr;
  return dynamic_cast<TextControlElement*>(NativeOfWrapper(holder));
}

// Used only for the text of errors. Whatever is not an InputElement is reported as a text area, so
// a further kind of text control would need its own branch here.
const char* InterfaceName(const TextControlElement* control) {
  return dynamic_cast<const InputElement*>(control) != nullptr ? "HTMLInputElement"
                                                               : "HTMLTextAreaElement";
}

// An input whose type has no selection interface refuses the selection members with
// InvalidStateError naming its type.
bool RefusedByType(const TextControlElement* control, BindingErrorState* errors) {
  // A control that is not an input passes without being asked. On true the error is already
  // recorded in `errors`, so the caller has only to return.
  const auto* input = dynamic_cast<const InputElement*>(control);
  return input != nullptr && !input->CheckSelectionApi(errors);
}

// Unlike the setter, the getter does not ask RefusedByType: whatever SelectionStart answers goes
// to script.
void SelectionStartGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextControlElement* control = Holder(info))
    info.GetReturnValue().Set(control->SelectionStart());
}

void SelectionStartSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextControlElement* control = Holder(info);
  if (control == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, InterfaceName(control),
                           "selectionStart");
  // The type is checked before the argument is converted, since converting an object can run its
  // valueOf. A refused control therefore runs no script of the caller's.
  if (RefusedByType(control, &errors)) return;
  // The wrapping conversion turns -1 into 4294967295 instead of refusing it, so the element must
  // cope with offsets far past the end of the text.
  uint32_t start = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  control->SetSelectionStart(start);
}

void SelectionEndGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextControlElement* control = Holder(info))
    info.GetReturnValue().Set(control->SelectionEnd());
}

void SelectionEndSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextControlElement* control = Holder(info);
  if (control == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, InterfaceName(control),
                           "selectionEnd");
  if (RefusedByType(control, &errors)) return;
  uint32_t end = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  control->SetSelectionEnd(end);
}

void SelectionDirectionGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextControlElement* control = Holder(info))
    ReturnString(info, control->SelectionDirection().string());
}

void SelectionDirectionSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextControlElement* control = Holder(info);
  if (control == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, InterfaceName(control),
                           "selectionDirection");
  if (RefusedByType(control, &errors)) return;
  RefString direction = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  control->SetSelectionDirection(direction);
}

// One body serves both members, with kMax fixed by the table entry. The element answers -1 when
// the attribute is absent, negative or not a number, and script sees that -1.
template <bool kMax>
void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextControlElement* control = Holder(info))
    info.GetReturnValue().Set(kMax ? control->maxLength() : control->minLength());
}

template <bool kMax>
void LengthSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextControlElement* control = Holder(info);
  if (control == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, InterfaceName(control),
                           kMax ? "maxLength" : "minLength");
  // The conversion is signed so that -1 arrives at the element as -1, where it raises
  // IndexSizeError. An unsigned conversion would make it a huge limit.
  int32_t value = ConvertToInt32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  if (kMax) {
    control->SetMaxLength(value, &errors);
  } else {
    control->SetMinLength(value, &errors);
  }
}

void SetSelectionRangeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextControlElement* control = Holder(info);
  if (control == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, InterfaceName(control),
                           "setSelectionRange");
  // An input type without a selection is refused before arguments are counted, so even a call with
  // no arguments reports InvalidStateError there and not a TypeError.
  if (RefusedByType(control, &errors)) return;
  if (info.Length() < 2) {
    errors.ThrowTypeError(BuildArgumentCountMessage(2, info.Length()));
    return;
  }
  uint32_t start = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  uint32_t end = ConvertToUnsigned32(info.GetIsolate(), info[1], kWrapConversion, errors);
  if (errors.HadError()) return;
  // Stays a null string when the third argument is left out or undefined, which lets the element
  // tell "not given" from a given direction. Any other value, null included, goes through string
  // conversion.
  RefString direction;
  if (info.Length() >= 3 && !info[2]->IsUndefined()) {
    direction = ConvertToRefString(info.GetIsolate(), info[2], errors);
    if (errors.HadError()) return;
  }
  control->SetSelectionRangeForBinding(start, end, direction);
}

void SetRangeTextMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextControlElement* control = Holder(info);
  if (control == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, InterfaceName(control), "setRangeText");
  if (RefusedByType(control, &errors)) return;
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, info.Length()));
    return;
  }
  RefString replacement = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  // The one-argument form names no range and uses the element's overload without offsets. The
  // replacement has already been converted at this point, before the count is examined further.
  if (info.Length() == 1) {
    control->SetRangeText(replacement, &errors);
    return;
  }
  // Two arguments fit neither form: setRangeText("x", 1) reports that 3 are needed and 2 were
  // given.
  if (info.Length() < 3) {
    errors.ThrowTypeError(BuildArgumentCountMessage(3, info.Length()));
    return;
  }
  uint32_t start = ConvertToUnsigned32(isolate, info[1], kWrapConversion, errors);
  if (errors.HadError()) return;
  uint32_t end = ConvertToUnsigned32(isolate, info[2], kWrapConversion, errors);
  if (errors.HadError()) return;
  RefString mode;
  if (info.Length() >= 4 && !info[3]->IsUndefined()) {
    mode = ConvertToRefString(isolate, info[3], errors);
    if (errors.HadError()) return;
  }
  control->SetRangeText(replacement, start, end, mode, &errors);
}

void SelectMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextControlElement* control = Holder(info)) control->Select();
}

// A new accessor needs a row here and nothing else in the install step, because the table's size
// is computed. The two length rows share templates and differ only in the flag.
const MemberEntry kTextControlAccessors[] = {
    {"selectionStart", &SelectionStartGetter, &SelectionStartSetter, nullptr, nullptr, kReader},
    {"selectionEnd", &SelectionEndGetter, &SelectionEndSetter, nullptr, nullptr, kReader},
    {"selectionDirection", &SelectionDirectionGetter, &SelectionDirectionSetter, nullptr, nullptr,
     kReader},
    {"maxLength", &LengthGetter<true>, &LengthSetter<true>, nullptr, nullptr, kReader},
    {"minLength", &LengthGetter<false>, &LengthSetter<false>, nullptr, nullptr, kReader},
};

// The number in a row matches the fewest arguments its callback accepts: setRangeText has 1
// because of its short form, although its long form needs 3.
const MethodEntry kTextControlMethods[] = {
    {"setSelectionRange", &SetSelectionRangeMethod, 2, kMethod},
    {"setRangeText", &SetRangeTextMethod, 1, kMethod},
    {"select", &SelectMethod, 0, kMethod},
};

}  // namespace

void InstallTextControlMembers(v8::Isolate* isolate, const ScriptWorld& world,
                               v8::Local<v8::FunctionTemplate> t) {
  // The signature makes V8 reject a receiver that was not created from `t` or a template
  // inheriting from it, before a callback runs. Install on the template before objects are created
  // from it.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kTextControlAccessors, std::size(kTextControlAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kTextControlMethods, std::size(kTextControlMethods));
}

}  // namespace engine
