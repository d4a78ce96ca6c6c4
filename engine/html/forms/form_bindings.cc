// The script interfaces of the form controls: HTMLInputElement (value, type, checked,
// indeterminate, name, required, min, max, step, stepUp and stepDown, validity, validationMessage,
// willValidate, checkValidity, reportValidity, setCustomValidity, form, files and labels),
// HTMLFormElement (elements, length, checkValidity, reportValidity), HTMLFormControlsCollection
// with its RadioNodeList named items, ValidityState and FileList.
//
// ValidityState objects are plain script objects that keep their input element's wrapper in a
// private property and ask the element on every read, so they stay current and the element lives
// as long as they do. A FileList wraps the control's list itself: the same object until the
// control's files change. Main thread only.

#include <v8.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/core/wrapper_edge_visitor.h"
#include "engine/dom/events/event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/fileapi/blob_file.h"
#include "engine/html/fileapi/file_blob.h"
#include "engine/html/forms/file_input_behavior.h"
#include "engine/html/forms/form_controls_collection.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/form_object_records.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/radio_node_list.h"
#include "engine/html/forms/text_area_element.h"
#include "engine/html/forms/text_control_bindings.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::ReturnString;
using element_bindings::ReturnWrapper;
using element_bindings::TraceNodeWrappersOf;

// Places a member on the prototype and makes it visible in the main script world and the others.
// Writable accessors below carry kReader too: what makes a member read-only is a null setter in
// its table entry, not this constant.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
// The same placement for methods, which have world flags of their own: accessor tables take
// kReader and method tables take kMethod.
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
constexpr int32_t kInvalidStateError = 9;

// ForApi looks the key up by name in a registry of the isolate, so two calls with one name give
// the same key and no handle has to be stored between calls. It follows that two uses on one
// wrapper need two names, or the second would overwrite the first. Script can neither read nor
// list private properties.
v8::Local<v8::Private> PrivateKey(v8::Isolate* isolate, const char* name) {
  return v8::Private::ForApi(isolate, MemberName(isolate, name));
}

// Reflected string attributes: the attribute's text, or the empty string.
template <QualifiedName* FormNames::*kName>
void ReflectedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // kName is a pointer to a member of FormNames, so each attribute gets its own instantiation with
  // its own address for the member table. The name itself is fetched from GetFormNames() when the
  // getter runs, not when the table is initialised.
  InputElement* input = HolderOf<InputElement>(info);
  if (input == nullptr) return;
  ReturnString(info, input->GetStoredAttribute(GetFormNames().*kName));
}

// Stores the assigned value as attribute text without checking it against the control's type:
// `input.min = 5` stores "5". The call without an argument, which script can make through the
// setter function itself, changes nothing.
template <QualifiedName* FormNames::*kName>
void ReflectedSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InputElement* input = HolderOf<InputElement>(info);
  if (input == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "HTMLInputElement", "attribute");
  // The conversion can run the script's own toString, which may throw. The attribute is written
  // only afterwards, so a failed conversion leaves it as it was. Null gets no special treatment
  // here, unlike in ValueSetter.
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  input->SetAttribute(GetFormNames().*kName, value);
}

// Reflected boolean attributes: present or not.
template <QualifiedName* FormNames::*kName>
void BooleanGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InputElement* input = HolderOf<InputElement>(info);
  if (input == nullptr) return;
  // IsNull tells a missing attribute from one with empty text. So `disabled=""` and even
  // `disabled="false"` read as true; only an absent attribute reads as false.
  info.GetReturnValue().Set(!input->GetStoredAttribute(GetFormNames().*kName).IsNull());
}

// JavaScript truthiness decides, not the text: `input.disabled = "false"` adds the attribute,
// because a non-empty string is true, while 0, "", null, undefined and NaN remove it. BooleanValue
// runs no script and cannot throw, so no BindingErrorState is needed.
template <QualifiedName* FormNames::*kName>
void BooleanSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InputElement* input = HolderOf<InputElement>(info);
  if (input == nullptr || info.Length() < 1) return;
  QualifiedName* name = GetFormNames().*kName;
  if (info[0]->BooleanValue(info.GetIsolate())) {
    // The text does not matter to BooleanGetter, only the presence of the attribute; setting true
    // on `disabled="disabled"` therefore replaces the text but reads the same.
    RefString empty;
    MakeRefString(&empty, "");
    input->SetAttribute(name, empty);
  } else {
    input->RemoveAttribute(name);
  }
}

// Validity. --------------------------------------------------------------------------------------

// The element behind a ValidityState or FileList object: the wrapper kept in its private
// property.
FormAssociation* AssociationOfObject(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Value> element;
  // ValidityState objects have no internal fields and their accessors no signature, so the
  // receiver can be any object. The private property is what shows that ReturnElementBoundObject
  // made it. On other objects GetPrivate yields undefined, which fails IsObject, and the caller
  // gets null.
  if (!info.Holder()
           ->GetPrivate(isolate->GetCurrentContext(), PrivateKey(isolate, "kiln.validity.element"))
           .ToLocal(&element) ||
      !element->IsObject()) {
    return nullptr;
  }
  v8::Local<v8::Object> wrapper = element.As<v8::Object>();
  // Wrappers of native objects have two internal fields, the 2 passed to SetUpInterfaceTemplate.
  // The count has to be tested before NativeOfWrapper, since V8 does not allow reading a field
  // that an object lacks.
  if (wrapper->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(wrapper);
  if (native == nullptr) return nullptr;
  // Every form control has its validity: inputs, text areas, selects, buttons, ...
  return dynamic_cast<FormControlElement*>(native);
}

}  // namespace

// The validity object of a text area, a select or a button (their bindings): the same
// ValidityState objects the inputs have.
void ReturnFormControlValidity(const v8::FunctionCallbackInfo<v8::Value>& info);

namespace {

// kFlag selects the predicate at compile time, one instantiation per table entry, and the
// predicate runs on each read. With a receiver that has no element behind it the return value
// stays unset, so script sees undefined, not false.
template <bool (ValidityState::*kFlag)() const>
void ValidityFlagGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FormAssociation* part = AssociationOfObject(info);
  if (part == nullptr) return;
  info.GetReturnValue().Set((part->Validity()->*kFlag)());
}

// Each entry has a null setter, so the flags are read-only. `valid` is a predicate of its own like
// the others; it is not put together from them here, so a new flag added to this table does not by
// itself change what `valid` answers.
const MemberEntry kValidityAccessors[] = {
    {"valueMissing", &ValidityFlagGetter<&ValidityState::valueMissing>, nullptr, nullptr, nullptr,
     kReader},
    {"typeMismatch", &ValidityFlagGetter<&ValidityState::typeMismatch>, nullptr, nullptr, nullptr,
     kReader},
    {"patternMismatch", &ValidityFlagGetter<&ValidityState::patternMismatch>, nullptr, nullptr,
     nullptr, kReader},
    {"tooLong", &ValidityFlagGetter<&ValidityState::tooLong>, nullptr, nullptr, nullptr, kReader},
    {"tooShort", &ValidityFlagGetter<&ValidityState::tooShort>, nullptr, nullptr, nullptr, kReader},
    {"rangeUnderflow", &ValidityFlagGetter<&ValidityState::rangeUnderflow>, nullptr, nullptr,
     nullptr, kReader},
    {"rangeOverflow", &ValidityFlagGetter<&ValidityState::rangeOverflow>, nullptr, nullptr, nullptr,
     kReader},
    {"stepMismatch", &ValidityFlagGetter<&ValidityState::stepMismatch>, nullptr, nullptr, nullptr,
     kReader},
    {"badInput", &ValidityFlagGetter<&ValidityState::badInput>, nullptr, nullptr, nullptr, kReader},
    {"customError", &ValidityFlagGetter<&ValidityState::customError>, nullptr, nullptr, nullptr,
     kReader},
    {"valid", &ValidityFlagGetter<&ValidityState::valid>, nullptr, nullptr, nullptr, kReader},
};

// Declared ahead because of a cycle: the records below hold the addresses of these functions, and
// the functions look their templates up by the addresses of the records. The unnamed namespace is
// one and the same throughout a translation unit, so closing and reopening it still matches these
// declarations with the definitions further down.
v8::Local<v8::FunctionTemplate> ValidityStateTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world);
v8::Local<v8::FunctionTemplate> FileListTemplate(v8::Isolate* isolate, const ScriptWorld& world);

}  // namespace

// The record of the plain-object interface; the window exposes its interface object.
const WrapperTypeRecord kValidityStateRecord = {
    kEngineOwnedWrapperTag, &ValidityStateTemplate,   nullptr, nullptr, nullptr,
    "ValidityState",        kWrapperClassIdOther << 1};
// A const at namespace scope has internal linkage unless it was declared extern first, which this
// line does. The binding connects FileList's record with FileListTemplate, a function of the
// unnamed namespace that cannot be named from outside.
extern const WrapperTypeRecordBinding kFileListRecordBinding;
const WrapperTypeRecordBinding kFileListRecordBinding(FileList::kWrapperTypeRecord,
                                                      &FileListTemplate);

namespace {

void InstallValidityState(v8::Isolate* isolate, const ScriptWorld& world,
                          v8::Local<v8::FunctionTemplate> t) {
  // Zero internal fields: no native object stands behind a ValidityState, so its getters cannot
  // use HolderOf and go through AssociationOfObject. The empty signature in the next call means
  // that V8 does not check the receiver either; AssociationOfObject does that as well.
  SetUpInterfaceTemplate(isolate, t, "ValidityState", {}, 0);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, {},
                  kValidityAccessors, std::size(kValidityAccessors));
}

v8::Local<v8::FunctionTemplate> ValidityStateTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  // The template is looked up by record and world, and the installer is there to fill a newly made
  // one. An installer must therefore not depend on a particular element or call. The other
  // template functions below follow the same pattern.
  return FindOrCreateInterfaceTemplate(isolate, world, &kValidityStateRecord,
                                       &InstallValidityState);
}

// The object of `record` made for the holder's element once and kept on its wrapper under
// `cache_key`; it keeps the wrapper in its own private property.
void ReturnElementBoundObject(const v8::FunctionCallbackInfo<v8::Value>& info,
                              const WrapperTypeRecord* record, const char* cache_key) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> holder = info.Holder();
  // The first read of `input.validity` finds nothing under the key, makes the object and stores
  // it; the second finds it and returns it, so `input.validity === input.validity` holds. The
  // cache sits on the wrapper, not on the native element, so a different wrapper of the same
  // element gets an object of its own.
  v8::Local<v8::Private> key = PrivateKey(isolate, cache_key);
  v8::Local<v8::Value> cached;
  if (holder->GetPrivate(context, key).ToLocal(&cached) && cached->IsObject()) {
    info.GetReturnValue().Set(cached);
    return;
  }
  // Templates are kept per script world, and the context's state tells which world this is.
  // Without a state no template can be chosen, and the return value stays undefined.
  ScriptContextState* state = ScriptContextState::FromContext(context);
  if (state == nullptr) return;
  // The object is made from the interface's instance template, so it gets that interface's
  // prototype without a constructor being called from here. An empty result ends the call with
  // nothing cached, so a later read tries again.
  v8::Local<v8::Object> made;
  if (!record->template_getter(isolate, state->world())
           ->InstanceTemplate()
           ->NewInstance(context)
           .ToLocal(&made)) {
    return;
  }
  // The two links form a cycle: object to wrapper and wrapper to object. Both are references
  // inside V8's heap, so the garbage collector can drop the pair together once nothing else
  // reaches it; a strong persistent handle in place of either would keep both alive. The link to
  // the element is set first, so an object that reaches the cache can already find its element.
  if (!made->SetPrivate(context, PrivateKey(isolate, "kiln.validity.element"), holder)
           .FromMaybe(false) ||
      !holder->SetPrivate(context, key, made).FromMaybe(false)) {
    return;
  }
  info.GetReturnValue().Set(made);
}

// Files. -----------------------------------------------------------------------------------------

// The script File of a chosen file (the same object on every read).
v8::Local<v8::Value> FileObject(v8::Local<v8::Object> holder, v8::Isolate* isolate,
                                BlobFile* file) {
  // What gets wrapped is the object that ScriptFile() hands out, not the BlobFile itself. Both
  // `item(i)` and `list[i]` come through here, so they agree on the File they return.
  return WrapNative(file->ScriptFile(), holder, isolate);
}

void FileListLengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* files = HolderOf<FileList>(info)) info.GetReturnValue().Set(files->length());
}

// Past the end this returns null, where `list[i]` gives undefined. The conversion wraps modulo
// 2^32: `item(-1)` asks for index 4294967295, and `item(4294967296)` asks for index 0.
void FileListItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* files = HolderOf<FileList>(info);
  if (files == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "FileList", "item");
  // A missing argument is an error, but an explicit undefined is not: it converts to 0, so
  // `item(undefined)` asks for the first file. Hence the test on the argument count and not on the
  // value.
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  uint32_t index = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  BlobFile* file = files->item(index);
  if (file == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(FileObject(info.Holder(), info.GetIsolate(), file));
}

// Answers `list[i]`. Returning without setting a value tells V8 that the handler did not find the
// property; the lookup then goes on as for an ordinary one, so `list[list.length]` ends as
// undefined.
void FileListIndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> holder = info.Holder();
  if (holder->InternalFieldCount() < 2) return;
  WrappableObject* native = NativeOfWrapper(holder);
  // A property handler gets no signature check, so the holder is checked by hand. The static_cast
  // below verifies nothing at run time and relies on this comparison with FileList's own record.
  if (native == nullptr || native->GetWrapperTypeRecord() != &FileList::kWrapperTypeRecord) return;
  BlobFile* file = static_cast<FileList*>(native)->item(index);
  if (file == nullptr) return;
  // An empty handle means that no wrapper could be made; the return value is then left alone.
  v8::Local<v8::Value> made = FileObject(holder, info.GetIsolate(), file);
  if (!made.IsEmpty()) info.GetReturnValue().Set(made);
}

const MemberEntry kFileListAccessors[] = {
    {"length", &FileListLengthGetter, nullptr, nullptr, nullptr, kReader}};
const MethodEntry kFileListMethods[] = {{"item", &FileListItemMethod, 1, kMethod}};

void InstallFileList(v8::Isolate* isolate, const ScriptWorld& world,
                     v8::Local<v8::FunctionTemplate> t) {
  // The 2 is the number of internal fields. It must agree with the `InternalFieldCount() < 2`
  // tests in the callbacks, which would turn away instances with fewer.
  SetUpInterfaceTemplate(isolate, t, "FileList", {}, 2);
  // With this signature V8 throws a TypeError for a receiver that was not made from `t`, before
  // the callback runs. It covers the accessors and methods defined with it, not the indexed
  // handler.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kFileListAccessors, std::size(kFileListAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kFileListMethods, std::size(kFileListMethods));
  t->InstanceTemplate()->SetHandler(
      v8::IndexedPropertyHandlerConfiguration(&FileListIndexedGetter));
  // kValueIterable is the variant for lists that iterate over their values; in Web IDL such an
  // interface has forEach, keys, values and entries besides the iterator. The form and its
  // controls collection ask for kIteratorOnly instead.
  InstallListIteration(isolate, t, ListIteration::kValueIterable);
}

v8::Local<v8::FunctionTemplate> FileListTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FileList::kWrapperTypeRecord,
                                       &InstallFileList);
}

// Constraint validation shared by inputs and forms. ----------------------------------------------

// Fires `invalid` (cancelable, not bubbling) at the control; answers whether it is valid.
bool CheckControlValidity(InputElement& input) {
  // The null first argument means that the controls whose event was not cancelled are not
  // collected; FormReportValidityMethod passes a list for that. Listeners run during this call, so
  // script may have changed the control or the document by the time it returns.
  return input.CheckValidity(nullptr, kCheckValidityDispatchInvalidEvent);
}

// HTMLInputElement. ------------------------------------------------------------------------------

void ValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Reads the control's current value. The `value` attribute is a separate thing, reached through
  // `defaultValue` in the accessor table.
  if (InputElement* input = HolderOf<InputElement>(info)) ReturnString(info, input->Value());
}

void ValueSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InputElement* input = HolderOf<InputElement>(info);
  if (input == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "HTMLInputElement", "value");
  // The value is a nullable string treated as empty for null.
  RefString value;
  // Without this branch null would go through the string conversion and come out as the text
  // "null". Undefined is not caught here and still becomes "undefined".
  if (info[0]->IsNull()) {
    MakeRefString(&value, "");
  } else {
    value = ConvertToRefString(info.GetIsolate(), info[0], errors);
    if (errors.HadError()) return;
  }
  // The error state goes along so that the control can refuse the value with an exception; in HTML
  // a file control does so for any text but the empty one.
  input->SetValueFromScript(value, &errors);
}

// Reads the keyword the element has settled on, while the setter in the table writes the `type`
// attribute as given. What script reads back can therefore differ from what it assigned.
void TypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (InputElement* input = HolderOf<InputElement>(info)) {
    ReturnString(info, input->type_keyword().string());
  }
}

// The current state, which a user or script can change. The `checked` attribute is exposed as
// `defaultChecked`, through the reflected boolean accessors.
void CheckedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (InputElement* input = HolderOf<InputElement>(info)) {
    info.GetReturnValue().Set(input->checked());
  }
}

void CheckedSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InputElement* input = HolderOf<InputElement>(info);
  if (input == nullptr || info.Length() < 1) return;
  input->SetCheckedFromScript(info[0]->BooleanValue(info.GetIsolate()));
}

void IndeterminateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (InputElement* input = HolderOf<InputElement>(info)) {
    info.GetReturnValue().Set(input->indeterminate());
  }
}

void IndeterminateSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InputElement* input = HolderOf<InputElement>(info);
  if (input == nullptr || info.Length() < 1) return;
  input->SetIndeterminate(info[0]->BooleanValue(info.GetIsolate()));
}

// Shared by stepUp and stepDown. `sign` turns a step down into a negative step up: `stepDown(3)`
// calls StepUp(-3.0) and `stepDown(-2)` calls StepUp(2.0). `name` serves only to label errors.
void Step(const v8::FunctionCallbackInfo<v8::Value>& info, const char* name, int32_t sign) {
  InputElement* input = HolderOf<InputElement>(info);
  if (input == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "HTMLInputElement", name);
  int32_t count = 1;
  // A missing argument and an explicit undefined both mean one step. Null is not treated so: it
  // converts to 0 and asks for zero steps.
  if (info.Length() >= 1 && !info[0]->IsUndefined()) {
    count = ConvertToInt32(info.GetIsolate(), info[0], kWrapConversion, errors);
    if (errors.HadError()) return;
  }
  // The count is widened to double before the multiplication. `stepDown(-2147483648)` gives
  // 2147483648.0, which int32_t cannot hold; negating the integer itself would be signed overflow,
  // which is undefined in C++.
  input->behavior()->StepUp(static_cast<double>(count) * sign, &errors);
}

void StepUpMethod(const v8::FunctionCallbackInfo<v8::Value>& info) { Step(info, "stepUp", 1); }
void StepDownMethod(const v8::FunctionCallbackInfo<v8::Value>& info) { Step(info, "stepDown", -1); }

void ValueAsNumberGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (InputElement* input = HolderOf<InputElement>(info)) {
    info.GetReturnValue().Set(input->behavior()->ValueAsDouble());
  }
}

void ValueAsNumberSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InputElement* input = HolderOf<InputElement>(info);
  if (input == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "HTMLInputElement", "valueAsNumber");
  v8::Local<v8::Number> number;
  // ToNumber can run the script's valueOf, and it throws for symbols and BigInts. The exception is
  // then already pending in V8, so returning is enough and `errors` is not involved. NaN and the
  // infinities are numbers and pass on to the element.
  if (!info[0]->ToNumber(info.GetIsolate()->GetCurrentContext()).ToLocal(&number)) return;
  // kNone is passed as the event behaviour because the change comes from script; `errors` lets the
  // element reject the number with an exception.
  input->SetValueAsNumber(number->Value(), ValueChangeEventBehavior::kNone, &errors);
}

void SizeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (InputElement* input = HolderOf<InputElement>(info)) info.GetReturnValue().Set(input->size());
}

// size = n: 0 is an IndexSizeError (1); any other unsigned number becomes the attribute.
void SizeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InputElement* input = HolderOf<InputElement>(info);
  if (input == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "HTMLInputElement", "size");
  uint32_t size = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  // The test looks at the converted number, so values that become 0 throw as well: null, "", "abc"
  // and 4294967296, which wraps to 0. `size = -1` wraps the other way and is written as
  // "4294967295".
  if (size == 0) {
    errors.ThrowDomException(1, "The size must be more than zero.");
    return;
  }
  RefString text;
  MakeRefString(&text, std::to_string(size).c_str());
  input->SetAttribute(AttributeName("size"), text);
}

// The holder is checked first because ReturnElementBoundObject takes it as it comes and would
// store its private property on it.
void ValidityGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (HolderOf<InputElement>(info) == nullptr) return;
  ReturnElementBoundObject(info, &kValidityStateRecord, "kiln.input.validity");
}

void FilesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InputElement* input = HolderOf<InputElement>(info);
  if (input == nullptr) return;
  // Only file controls have a list; the control keeps it until its files change.
  auto* control = dynamic_cast<FileInputBehavior*>(input->behavior());
  // The failed cast covers controls that are not file inputs, the second test a file control
  // without a list. Script sees null for both.
  if (control == nullptr || control->files() == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  ReturnWrapper(info, control->files());
}

// Setting a FileList makes it the control's list; null, other values and other controls are
// ignored.
void FilesSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InputElement* input = HolderOf<InputElement>(info);
  if (input == nullptr || info.Length() < 1 || !info[0]->IsObject()) return;
  // The cast doubles as the type test: for an input whose behavior is not that of a file control
  // the assignment ends here without an error, as it does for the unsuitable values below.
  auto* control = dynamic_cast<FileInputBehavior*>(input->behavior());
  if (control == nullptr) return;
  v8::Local<v8::Object> value = info[0].As<v8::Object>();
  // A plain object such as `{}` has no internal fields and must be turned away before
  // NativeOfWrapper reads them. The record comparison then separates a FileList from the wrappers
  // of other natives, which the static_cast at the end depends on.
  if (value->InternalFieldCount() < 2) return;
  WrappableObject* native = NativeOfWrapper(value);
  if (native == nullptr || native->GetWrapperTypeRecord() != &FileList::kWrapperTypeRecord) return;
  control->SetFiles(static_cast<FileList*>(native));
}

void LabelsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InputElement* input = HolderOf<InputElement>(info);
  if (input == nullptr) return;
  // A hidden input has no labels list.
  ReturnWrapper(info, input->Labels());
}

void ValidationMessageGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InputElement* input = HolderOf<InputElement>(info);
  if (input == nullptr) return;
  // This test comes before the custom message, so a control that is barred from validation reports
  // no message even if setCustomValidity has given it one.
  if (!input->WillValidate()) {
    ReturnString(info, RefString());
    return;
  }
  // The custom message comes first; then the type's message for the first failing condition.
  RefString custom = input->ValidationMessage();
  if (!custom.IsEmpty()) {
    ReturnString(info, custom);
    return;
  }
  ReturnString(info, input->behavior()->ValidationMessages().first);
}

void WillValidateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (InputElement* input = HolderOf<InputElement>(info)) {
    info.GetReturnValue().Set(input->WillValidate());
  }
}

void FormGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (InputElement* input = HolderOf<InputElement>(info)) ReturnWrapper(info, input->form_owner());
}

void CheckValidityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The answer comes back only after the `invalid` listeners have run. Cancelling the event does
  // not turn the answer into true; it matters only to reporting.
  if (InputElement* input = HolderOf<InputElement>(info)) {
    info.GetReturnValue().Set(CheckControlValidity(*input));
  }
}

// reportValidity: as checkValidity, and an invalid control shows its message (or, without a box
// to show it at, is named on the console).
void ReportValidityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (InputElement* input = HolderOf<InputElement>(info)) {
    info.GetReturnValue().Set(input->ReportValidity());
  }
}

void SetCustomValidityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InputElement* input = HolderOf<InputElement>(info);
  if (input == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "HTMLInputElement",
                           "setCustomValidity");
  // The argument is required, and an explicit undefined is not a missing one:
  // `setCustomValidity(undefined)` gets past this test and is converted to text like other values.
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  RefString message = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  // An empty message is how script clears a custom error; ValidationMessageGetter likewise takes
  // an empty custom message as none and goes on to the message of the type.
  input->SetCustomValidationMessage(message);
}

// Three kinds of accessor meet here. The Reflected pairs copy attribute text, the Boolean pairs
// look at the attribute's presence, and the others ask the element or its behavior. `type` is
// mixed: its own getter with a reflected setter. An attribute such as `required` must use the
// Boolean pair, since its text carries no meaning.
const MemberEntry kInputAccessors[] = {
    {"value", &ValueGetter, &ValueSetter, nullptr, nullptr, kReader},
    {"type", &TypeGetter, &ReflectedSetter<&FormNames::type_attr>, nullptr, nullptr, kReader},
    {"checked", &CheckedGetter, &CheckedSetter, nullptr, nullptr, kReader},
    {"indeterminate", &IndeterminateGetter, &IndeterminateSetter, nullptr, nullptr, kReader},
    {"defaultChecked", &BooleanGetter<&FormNames::checked_attr>,
     &BooleanSetter<&FormNames::checked_attr>, nullptr, nullptr, kReader},
    {"defaultValue", &ReflectedGetter<&FormNames::value_attr>,
     &ReflectedSetter<&FormNames::value_attr>, nullptr, nullptr, kReader},
    {"name", &ReflectedGetter<&FormNames::name_attr>, &ReflectedSetter<&FormNames::name_attr>,
     nullptr, nullptr, kReader},
    {"min", &ReflectedGetter<&FormNames::min_attr>, &ReflectedSetter<&FormNames::min_attr>, nullptr,
     nullptr, kReader},
    {"max", &ReflectedGetter<&FormNames::max_attr>, &ReflectedSetter<&FormNames::max_attr>, nullptr,
     nullptr, kReader},
    {"step", &ReflectedGetter<&FormNames::step_attr>, &ReflectedSetter<&FormNames::step_attr>,
     nullptr, nullptr, kReader},
    {"pattern", &ReflectedGetter<&FormNames::pattern_attr>,
     &ReflectedSetter<&FormNames::pattern_attr>, nullptr, nullptr, kReader},
    {"required", &BooleanGetter<&FormNames::required_attr>,
     &BooleanSetter<&FormNames::required_attr>, nullptr, nullptr, kReader},
    {"disabled", &BooleanGetter<&FormNames::disabled_attr>,
     &BooleanSetter<&FormNames::disabled_attr>, nullptr, nullptr, kReader},
    {"readOnly", &BooleanGetter<&FormNames::readonly_attr>,
     &BooleanSetter<&FormNames::readonly_attr>, nullptr, nullptr, kReader},
    {"multiple", &BooleanGetter<&FormNames::multiple_attr>,
     &BooleanSetter<&FormNames::multiple_attr>, nullptr, nullptr, kReader},
    {"valueAsNumber", &ValueAsNumberGetter, &ValueAsNumberSetter, nullptr, nullptr, kReader},
    {"size", &SizeGetter, &SizeSetter, nullptr, nullptr, kReader},
    {"validity", &ValidityGetter, nullptr, nullptr, nullptr, kReader},
    {"validationMessage", &ValidationMessageGetter, nullptr, nullptr, nullptr, kReader},
    {"willValidate", &WillValidateGetter, nullptr, nullptr, nullptr, kReader},
    {"form", &FormGetter, nullptr, nullptr, nullptr, kReader},
    {"files", &FilesGetter, &FilesSetter, nullptr, nullptr, kReader},
    {"labels", &LabelsGetter, nullptr, nullptr, nullptr, kReader},
};

// The number is the count of required arguments: setCustomValidity needs one, while the argument
// of stepUp and stepDown is optional and so counts as 0. The callbacks still test info.Length()
// themselves, because V8 calls them with however many arguments script passed.
const MethodEntry kInputMethods[] = {
    {"stepUp", &StepUpMethod, 0, kMethod},
    {"stepDown", &StepDownMethod, 0, kMethod},
    {"checkValidity", &CheckValidityMethod, 0, kMethod},
    // Without a user interface to show the message in, reporting is checking.
    {"reportValidity", &ReportValidityMethod, 0, kMethod},
    {"setCustomValidity", &SetCustomValidityMethod, 1, kMethod},
};

// Sets up `t` as the interface `name`, inheriting HTMLElement, with its members.
template <size_t kAccessorCount, size_t kMethodCount>
void InstallHtmlElementInterface(v8::Isolate* isolate, const ScriptWorld& world,
                                 v8::Local<v8::FunctionTemplate> t, const char* name,
                                 const MemberEntry (&accessors)[kAccessorCount],
                                 const MethodEntry (&methods)[kMethodCount]) {
  // The parent template is asked for in the same world, so that instances inherit the HTMLElement
  // members of that world. The array references in the parameters let the compiler work out both
  // counts, which therefore cannot drift from the tables.
  SetUpInterfaceTemplate(isolate, t, name,
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  // V8 checks the receiver against `t` or a template inheriting from it, so taking a getter off
  // one interface and calling it on an unrelated object throws before HolderOf is reached.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  accessors, kAccessorCount);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                methods, kMethodCount);
}

void InstallInputElement(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> t) {
  InstallHtmlElementInterface(isolate, world, t, "HTMLInputElement", kInputAccessors,
                              kInputMethods);
  // Adds further members to the same template, after those of the two tables; they come from
  // text_control_bindings.h and not from kInputAccessors.
  InstallTextControlMembers(isolate, world, t);
}

v8::Local<v8::FunctionTemplate> InputElementTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &InputElement::kWrapperTypeRecord,
                                       &InstallInputElement);
}

// HTMLFormElement. -------------------------------------------------------------------------------

FormControlsCollection* ElementsOf(FormElement* form) {
  // The downcast is right only because kFormControlsCollection is the type asked for; the two must
  // be changed together. The form keeps the collection, so callers share one list and do not own
  // it.
  return static_cast<FormControlsCollection*>(
      form->EnsureCachedCollectionOfType(kFormControlsCollection));
}

void ElementsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FormElement* form = HolderOf<FormElement>(info)) ReturnWrapper(info, ElementsOf(form));
}

void FormLengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FormElement* form = HolderOf<FormElement>(info)) {
    // Counts the same collection that `form.elements` returns, so `form.length` and
    // `form.elements.length` agree.
    info.GetReturnValue().Set(ElementsOf(form)->Length());
  }
}

// Checks every control of the form that validates (each invalid one gets its `invalid` event);
// true when none is invalid. The invalid controls whose event was not cancelled are appended to
// `unhandled` when it is given.
bool CheckFormValidity(FormElement* form, std::vector<FormControlElement*>* unhandled) {
  FormControlsCollection* controls = ElementsOf(form);
  bool valid = true;
  // Note: the controls are read from the live list one at a time, so that an invalid listener
  // that removes a control leaves nothing behind that a collection could free; a control it
  // removes is then not checked.
  for (uint32_t i = 0; i < controls->Length(); ++i) {
    // Items that are not FormControlElements have no validity to check; they are passed over and
    // do not affect the result.
    if (auto* control = dynamic_cast<FormControlElement*>(controls->Item(i))) {
      // CheckValidity stands to the left of && on purpose. With `valid` first, the check would be
      // skipped after the first invalid control, and later ones would get no event. For an invalid
      // control followed by a valid one the steps are false && true = false, then true && false =
      // false: both are checked and the result stays false.
      valid = control->CheckValidity(unhandled, kCheckValidityDispatchInvalidEvent) && valid;
    }
  }
  return valid;
}

void FormCheckValidityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FormElement* form = HolderOf<FormElement>(info)) {
    info.GetReturnValue().Set(CheckFormValidity(form, nullptr));
  }
}

// reportValidity on a form: as checkValidity; then the first unhandled invalid control that can
// take the focus shows its message, and those before it that cannot are named on the console.
void FormReportValidityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FormElement* form = HolderOf<FormElement>(info);
  if (form == nullptr) return;
  // Two passes: first each control is checked and its event fired, then the messages are dealt
  // with. A listener can thus cancel its own control's event before any message is shown.
  std::vector<FormControlElement*> unhandled;
  bool valid = CheckFormValidity(form, &unhandled);
  for (FormControlElement* control : unhandled) {
    // True from ReportInvalidity ends the pass, so at most one control shows its message. The
    // result returned to script was settled in the first pass and does not depend on this loop.
    if (control->ReportInvalidity()) break;
  }
  info.GetReturnValue().Set(valid);
}

// submit(): the form's submission without validation or submit event.
void FormSubmitMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FormElement* form = HolderOf<FormElement>(info)) form->Submit(nullptr, nullptr);
}

void FormResetMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FormElement* form = HolderOf<FormElement>(info)) form->Reset();
}

// requestSubmit(submitter): the submitter must be a submit button of this form (a TypeError
// otherwise, NotFoundError (8) for another form's); then as a click on it.
void FormRequestSubmitMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FormElement* form = HolderOf<FormElement>(info);
  if (form == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "HTMLFormElement",
                           "requestSubmit");
  // Stays null for `requestSubmit()`, `requestSubmit(undefined)` and `requestSubmit(null)`, which
  // skip the checks below and request a submission with no submitter.
  FormControlElement* submitter = nullptr;
  if (info.Length() >= 1 && !info[0]->IsUndefined() && !info[0]->IsNull()) {
    // A number, a string or a plain object gives a null native here. The casts pass null through,
    // so such arguments end in the TypeError below without a branch of their own.
    WrappableObject* native =
        info[0]->IsObject() && info[0].As<v8::Object>()->InternalFieldCount() >= 2
            ? NativeOfWrapper(info[0].As<v8::Object>())
            : nullptr;
    submitter = dynamic_cast<FormControlElement*>(native);
    bool is_submit_button = submitter != nullptr && submitter->CanBeSuccessfulSubmitButton();
    // For an input the type keyword replaces the answer of CanBeSuccessfulSubmitButton: only
    // "submit" and "image" pass. Other controls keep the answer they gave.
    if (auto* input = dynamic_cast<InputElement*>(submitter)) {
      const RefString& type = input->type_keyword().string();
      is_submit_button = type.EqualsCString("submit") || type.EqualsCString("image");
    }
    if (!is_submit_button) {
      errors.ThrowTypeError("requestSubmit takes a submit button.");
      return;
    }
    // `submitter` cannot be null here, since a null one has failed the button test. The order also
    // decides the error: a text field of another form gets the TypeError, not the DOM exception.
    if (submitter->form_owner() != form) {
      errors.ThrowDomException(8, "The submit button given belongs to another form.");
      return;
    }
  }
  form->RequestSubmit(submitter);
}

const MemberEntry kFormAccessors[] = {
    {"elements", &ElementsGetter, nullptr, nullptr, nullptr, kReader},
    {"length", &FormLengthGetter, nullptr, nullptr, nullptr, kReader},
};

const MethodEntry kFormMethods[] = {
    {"checkValidity", &FormCheckValidityMethod, 0, kMethod},
    {"reportValidity", &FormReportValidityMethod, 0, kMethod},
    {"submit", &FormSubmitMethod, 0, kMethod},
    {"reset", &FormResetMethod, 0, kMethod},
    {"requestSubmit", &FormRequestSubmitMethod, 0, kMethod},
};

// form[name]: the control of that name or id (a RadioNodeList for several), else the one the
// name found before (the past-names map). Note: the named controls do not hide the interface's
// own members, so that `form.elements` and the like stay what they are.
void FormNamedGetter(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
  // Symbol lookups, such as the one for the iterator, must not be taken for control names. The
  // handler's flags keep them out as well.
  if (!name->IsString()) return;
  v8::Local<v8::Object> holder = info.Holder();
  if (holder->InternalFieldCount() < 2) return;
  WrappableObject* native = NativeOfWrapper(holder);
  if (native == nullptr || native->GetWrapperTypeRecord() != &FormElement::kWrapperTypeRecord)
    return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "HTMLFormElement", "namedItem");
  RefString key = ConvertToRefString(isolate, name, errors);
  // An empty name is not looked up, so a control with an empty name or id cannot be reached as
  // `form[""]`.
  if (errors.HadError() || key.IsEmpty()) return;
  FormNamedItem item = static_cast<FormElement*>(native)->NamedItem(InternedString(key));
  // The element wins when it is set; otherwise the list is used, and null in both means no match.
  // The two casts are needed because the branches of ?: have different pointer types, and
  // WrappableObject is their common base.
  WrappableObject* found = item.element != nullptr ? static_cast<WrappableObject*>(item.element)
                                                   : static_cast<WrappableObject*>(item.list);
  if (found == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(found, holder, isolate);
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// form[i]: the i-th control of `elements`.
void FormIndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  // Like FormNamedGetter, this runs without a signature check, so fields and record are tested
  // before the cast. An index past the end leaves the value unset, and `form[form.length]` is
  // undefined.
  v8::Local<v8::Object> holder = info.Holder();
  if (holder->InternalFieldCount() < 2) return;
  WrappableObject* native = NativeOfWrapper(holder);
  if (native == nullptr || native->GetWrapperTypeRecord() != &FormElement::kWrapperTypeRecord)
    return;
  Node* item = ElementsOf(static_cast<FormElement*>(native))->Item(index);
  if (item == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(item, holder, info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void InstallFormElement(v8::Isolate* isolate, const ScriptWorld& world,
                        v8::Local<v8::FunctionTemplate> t) {
  InstallHtmlElementInterface(isolate, world, t, "HTMLFormElement", kFormAccessors, kFormMethods);
  // V8 sends integer-like keys to the indexed handler and other strings to the named one.
  // `form["0"]` is therefore the first control, and a control whose name is "0" is not found by
  // that route.
  t->InstanceTemplate()->SetHandler(v8::IndexedPropertyHandlerConfiguration(&FormIndexedGetter));
  InstallListIteration(isolate, t, ListIteration::kIteratorOnly);
  // With kNonMasking the handler is asked only when the form and its prototypes have no such
  // property. There is no setter among the null callbacks, so `form.foo = 1` makes an ordinary
  // property, which from then on hides a control named foo. The flags are a scoped enum, hence the
  // casts through int.
  t->InstanceTemplate()->SetHandler(v8::NamedPropertyHandlerConfiguration(
      &FormNamedGetter, nullptr, nullptr, nullptr, nullptr, {},
      static_cast<v8::PropertyHandlerFlags>(
          static_cast<int>(v8::PropertyHandlerFlags::kOnlyInterceptStrings) |
          static_cast<int>(v8::PropertyHandlerFlags::kNonMasking))));
}

v8::Local<v8::FunctionTemplate> FormElementTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FormElement::kWrapperTypeRecord,
                                       &InstallFormElement);
}

// HTMLFormControlsCollection and RadioNodeList. ---------------------------------------------------

void ControlsLengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* list = HolderOf<FormControlsCollection>(info)) {
    info.GetReturnValue().Set(list->Length());
  }
}

void ControlsItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* list = HolderOf<FormControlsCollection>(info);
  if (list == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "HTMLFormControlsCollection",
                           "item");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  uint32_t index = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  // Item returns a Node; the collection holds elements, so the downcast is valid. A null from an
  // index past the end stays null through it.
  ReturnWrapper(info, static_cast<Element*>(list->Item(index)));
}

// namedItem: null for no match, the element for one, a RadioNodeList for several.
void ReturnNamedControl(const v8::FunctionCallbackInfo<v8::Value>& info,
                        FormControlsCollection* list, const RefString& name) {
  // An empty name answers null without a search, so that controls without a name or id are not
  // matched by it.
  WrappableObject* found = name.IsEmpty() ? nullptr : list->NamedGetter(InternedString(name));
  if (found == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  ReturnWrapper(info, found);
}

// elements[name]: as namedItem, but a name nothing answers is left to the object's own members.
void ControlsNamedGetter(v8::Local<v8::Name> name,
                         const v8::PropertyCallbackInfo<v8::Value>& info) {
  if (!name->IsString()) return;
  v8::Local<v8::Object> holder = info.Holder();
  if (holder->InternalFieldCount() < 2) return;
  WrappableObject* native = NativeOfWrapper(holder);
  if (native == nullptr ||
      native->GetWrapperTypeRecord() != &FormControlsCollection::kWrapperTypeRecord)
    return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "HTMLFormControlsCollection", "namedItem");
  RefString key = ConvertToRefString(isolate, name, errors);
  if (errors.HadError() || key.IsEmpty()) return;
  // The difference from namedItem shows with a control named "length":
  // `elements.namedItem("length")` finds the control, but `elements.length` stays the number,
  // because the handler is installed as non-masking and the prototype's member wins. For a name
  // with no match, this leaves undefined where namedItem returns null.
  WrappableObject* found =
      static_cast<FormControlsCollection*>(native)->NamedGetter(InternedString(key));
  if (found == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(found, holder, isolate);
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void ControlsNamedItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* list = HolderOf<FormControlsCollection>(info);
  if (list == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "HTMLFormControlsCollection",
                           "namedItem");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  // Runs the argument's toString if it has one, so `namedItem(5)` looks for the name "5" and an
  // exception thrown there ends the call before any search.
  RefString name = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  ReturnNamedControl(info, list, name);
}

// The `list[i]` handler for both FormControlsCollection and RadioNodeList. List must have a static
// kWrapperTypeRecord and an Item(index) returning a Node pointer. FileList has a handler of its
// own, since its items are not nodes and are wrapped through FileObject.
template <typename List>
void ListIndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> holder = info.Holder();
  if (holder->InternalFieldCount() < 2) return;
  WrappableObject* native = NativeOfWrapper(holder);
  // The record must be exactly that of List. This is what keeps the static_cast in the next line
  // valid when the handler is reached with another kind of holder.
  if (native == nullptr || native->GetWrapperTypeRecord() != &List::kWrapperTypeRecord) return;
  Node* item = static_cast<List*>(native)->Item(index);
  if (item == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(item, holder, info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

const MemberEntry kControlsAccessors[] = {
    {"length", &ControlsLengthGetter, nullptr, nullptr, nullptr, kReader}};
const MethodEntry kControlsMethods[] = {
    {"item", &ControlsItemMethod, 1, kMethod},
    {"namedItem", &ControlsNamedItemMethod, 1, kMethod},
};

void InstallFormControlsCollection(v8::Isolate* isolate, const ScriptWorld& world,
                                   v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "HTMLFormControlsCollection", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kControlsAccessors, std::size(kControlsAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kControlsMethods, std::size(kControlsMethods));
  t->InstanceTemplate()->SetHandler(
      v8::IndexedPropertyHandlerConfiguration(&ListIndexedGetter<FormControlsCollection>));
  // The same flags as on the form: string names only, and the collection's own members come before
  // controls of the same name. Without an enumerator callback the handler reports no control names
  // when script lists the properties.
  t->InstanceTemplate()->SetHandler(v8::NamedPropertyHandlerConfiguration(
      &ControlsNamedGetter, nullptr, nullptr, nullptr, nullptr, {},
      static_cast<v8::PropertyHandlerFlags>(
          static_cast<int>(v8::PropertyHandlerFlags::kOnlyInterceptStrings) |
          static_cast<int>(v8::PropertyHandlerFlags::kNonMasking))));
  InstallListIteration(isolate, t, ListIteration::kIteratorOnly);
}

v8::Local<v8::FunctionTemplate> FormControlsCollectionTemplate(v8::Isolate* isolate,
                                                               const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FormControlsCollection::kWrapperTypeRecord,
                                       &InstallFormControlsCollection);
}

void RadioLengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* list = HolderOf<RadioNodeList>(info)) info.GetReturnValue().Set(list->Length());
}

void RadioItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* list = HolderOf<RadioNodeList>(info);
  if (list == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "RadioNodeList", "item");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  // The same wrapping conversion as in the other item methods, so `item(-1)` asks for index
  // 4294967295 and not for the last entry.
  uint32_t index = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  ReturnWrapper(info, static_cast<Element*>(list->Item(index)));
}

void RadioValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* list = HolderOf<RadioNodeList>(info);
  if (list == nullptr) return;
  // No checked button reads as the empty string.
  ReturnString(info, list->Value());
}

void RadioValueSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* list = HolderOf<RadioNodeList>(info);
  if (list == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "RadioNodeList", "value");
  // Converted before the list is touched, so a throwing toString leaves the checked button as it
  // was. Null has no branch of its own here, in contrast to the value of an input.
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  list->SetValue(value);
}

const MemberEntry kRadioAccessors[] = {
    {"length", &RadioLengthGetter, nullptr, nullptr, nullptr, kReader},
    {"value", &RadioValueGetter, &RadioValueSetter, nullptr, nullptr, kReader},
};
const MethodEntry kRadioMethods[] = {{"item", &RadioItemMethod, 1, kMethod}};

void InstallRadioNodeList(v8::Isolate* isolate, const ScriptWorld& world,
                          v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "RadioNodeList", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kRadioAccessors, std::size(kRadioAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kRadioMethods, std::size(kRadioMethods));
  // Only an indexed handler is set: a RadioNodeList is the result of a lookup by name and offers
  // none itself.
  t->InstanceTemplate()->SetHandler(
      v8::IndexedPropertyHandlerConfiguration(&ListIndexedGetter<RadioNodeList>));
  InstallListIteration(isolate, t, ListIteration::kValueIterable);
}

v8::Local<v8::FunctionTemplate> RadioNodeListTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &RadioNodeList::kWrapperTypeRecord,
                                       &InstallRadioNodeList);
}

}  // namespace

// The record is an identity as well as data: its address is the key for the template and what the
// handlers compare with. The element records name a function for tracing node wrappers and, as
// their last field, HTMLElement's record as parent.
const WrapperTypeRecord InputElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                            &InputElementTemplate,
                                                            nullptr,
                                                            &TraceNodeWrappersOf,
                                                            nullptr,
                                                            "HTMLInputElement",
                                                            kWrapperClassIdNode << 1,
                                                            &HtmlElement::kWrapperTypeRecord};
const WrapperTypeRecord FormElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                           &FormElementTemplate,
                                                           nullptr,
                                                           &TraceNodeWrappersOf,
                                                           nullptr,
                                                           "HTMLFormElement",
                                                           kWrapperClassIdNode << 1,
                                                           &HtmlElement::kWrapperTypeRecord};
// The two list records have no tracing function, use the class id for non-node objects and give no
// parent record, in line with the empty parent passed by their installers.
const WrapperTypeRecord FormControlsCollection::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,       &FormControlsCollectionTemplate, nullptr, nullptr, nullptr,
    "HTMLFormControlsCollection", kWrapperClassIdOther << 1};
const WrapperTypeRecord RadioNodeList::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &RadioNodeListTemplate,   nullptr, nullptr, nullptr,
    "RadioNodeList",        kWrapperClassIdOther << 1};

// The holder's type is not checked here, so the calling binding has to do that first. With a
// holder that is no FormControlElement, AssociationOfObject would later find no control and the
// flags would read as undefined. The cache key differs from that of ValidityGetter, but the
// private property leading back to the element is the same, which is why the same getters serve
// both.
void ReturnFormControlValidity(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnElementBoundObject(info, &kValidityStateRecord, "kiln.control.validity");
}

}  // namespace engine
