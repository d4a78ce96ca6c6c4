// The script interfaces of unparsed values: CSSUnparsedValue (length, and its segments by index:
// strings and CSSVariableReferenceValues) and CSSVariableReferenceValue (variable,
// fallback), each with its constructor; toString comes from CSSStyleValue.

#include <v8.h>

#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/css/cssom/typed_unparsed_value.h"

namespace engine {

namespace {

// Shared by the getters of both interfaces: they sit on the prototype and are installed in the
// main world and in the others.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// The cast checks nothing itself, so T must be the native type of the interface whose accessor
// table names the getter.
template <typename T>
T* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<T*>(NativeOfWrapper(info.Holder()));
}

void ReturnText(const v8::FunctionCallbackInfo<v8::Value>& info, const RefString& text) {
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(text)));
}

// A null object becomes script null, which is how a reference without a fallback answers. An empty
// wrapper leaves the return value unset.
void ReturnWrapper(const v8::FunctionCallbackInfo<v8::Value>& info, WrappableObject* object) {
  if (object == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Value> wrapper =
      WrapNative(object, isolate->GetCurrentContext()->Global(), isolate);
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// --- CSSUnparsedValue ---

// new CSSUnparsedValue(members): a sequence of strings and CSSVariableReferenceValues.
void UnparsedConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "CSSUnparsedValue", nullptr);
  // Both interfaces can only be made with new; a plain call throws a TypeError before the
  // arguments are looked at.
  if (!info.IsConstructCall()) {
    errors.ThrowTypeError(kConstructorNeedsNew);
    return;
  }
  // This counts the arguments passed, not their values: an explicit undefined gets past it and is
  // left to the sequence conversion.
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  std::vector<v8::Local<v8::Value>> members;
  // The whole sequence is gathered before any member is converted. Converting a member to a string
  // can run script, which then can no longer change the list being walked.
  if (!ConvertToScriptValueSequence(isolate, info[0], &members, errors)) return;
  EngineInstanceData* data = EngineInstanceData::From(isolate);
  UnparsedSegmentList segments;
  for (v8::Local<v8::Value> member : members) {
    // This test must come before the string conversion. Objects can be converted to strings as
    // well, so a CSSVariableReferenceValue would otherwise end up as a piece of text.
    if (data->HasInstance(&TypedVariableReference::kWrapperTypeRecord, member)) {
      segments.push_back(UnparsedSegment::Reference(
          static_cast<TypedVariableReference*>(NativeOfWrapper(member.As<v8::Object>()))));
      continue;
    }
    RefString text = ConvertToUsvString(isolate, member, errors);
    // One member that cannot be converted, such as a symbol, fails the whole constructor; the
    // segments gathered so far are dropped.
    if (errors.HadError()) return;
    segments.push_back(UnparsedSegment::Text(std::move(text)));
  }
  // In a construct call, an object set as the return value becomes the result of new, so script
  // receives the wrapper of the native value and not the receiver the call started with.
  ReturnWrapper(info, CreateTypedUnparsedValue(segments));
}

void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(
      static_cast<uint32_t>(Holder<TypedUnparsedValue>(info)->segments().size()));
}

// value[i]: the i-th segment, a string or a CSSVariableReferenceValue; past the end the lookup
// goes on as usual.
void IndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  // Holder is not used because an indexed lookup passes a PropertyCallbackInfo, a different type
  // from the one that helper takes.
  const auto* value = static_cast<TypedUnparsedValue*>(NativeOfWrapper(info.Holder()));
  if (index >= value->segments().size()) return;
  const UnparsedSegment& segment = value->segments()[index];
  v8::Isolate* isolate = info.GetIsolate();
  // The script type follows the segment kind, so with the segments "1px " and var(--x), value[0]
  // is a string and value[1] an object.
  if (segment.kind == UnparsedSegment::kText) {
    info.GetReturnValue().Set(
        RefStringToEngineString(isolate, RefStringSpan::FromRefString(segment.text)));
    return;
  }
  v8::Local<v8::Value> wrapper =
      WrapNative(segment.reference, isolate->GetCurrentContext()->Global(), isolate);
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// Only the getter is filled in, so script can read length but not set it.
const MemberEntry kUnparsedAccessors[] = {
    {"length", &LengthGetter, nullptr, nullptr, nullptr, kReader},
};

// The parent's template is fetched for the same isolate and world, so that the prototype chain
// leads to CSSStyleValue, where toString comes from.
void InstallUnparsed(v8::Isolate* isolate, const ScriptWorld& world,
                     v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "CSSUnparsedValue",
                         TypedStyleValue::kWrapperTypeRecord.template_getter(isolate, world), 2);
  t->SetCallHandler(&UnparsedConstructor);
  // The constructor's own length property in script: the number of arguments it requires.
  t->SetLength(1);
  // The signature is made from this template, which ties the accessors to receivers created from
  // it; the unchecked cast in Holder depends on that.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kUnparsedAccessors, std::size(kUnparsedAccessors));
  // The handler goes on the instance template because indexes belong to each value, not to the
  // prototype. It has a getter only, so writing to an index never changes the segments.
  t->InstanceTemplate()->SetHandler(v8::IndexedPropertyHandlerConfiguration(&IndexedGetter));
  InstallListIteration(isolate, t, ListIteration::kValueIterable);
}

// The type record below points to this function, so code that holds only the record can get the
// template, as InstallUnparsed does with its parent's.
v8::Local<v8::FunctionTemplate> UnparsedTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TypedUnparsedValue::kWrapperTypeRecord,
                                       &InstallUnparsed);
}

// --- CSSVariableReferenceValue ---

// new CSSVariableReferenceValue(variable, fallback?): a custom property name ("--" and more) and
// an unparsed value or null.
void ReferenceConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "CSSVariableReferenceValue", nullptr);
  if (!info.IsConstructCall()) {
    errors.ThrowTypeError(kConstructorNeedsNew);
    return;
  }
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  RefString variable = ConvertToUsvString(isolate, info[0], errors);
  if (errors.HadError()) return;
  // The length is tested first so that both index reads stay inside the string. "--x" passes,
  // while "--" is too short and "-x1" lacks the second dash.
  if (variable.Length() < 3 || variable[0] != '-' || variable[1] != '-') {
    errors.ThrowTypeError("The name must be a custom property name, starting with '--'.");
    return;
  }
  TypedUnparsedValue* fallback = nullptr;
  // A missing argument, undefined and null all mean no fallback. Other values must be a
  // CSSUnparsedValue: a plain string is refused and not converted.
  if (info.Length() > 1 && !IsUndefinedOrNull(info[1])) {
    if (!EngineInstanceData::From(isolate)->HasInstance(&TypedUnparsedValue::kWrapperTypeRecord,
                                                        info[1])) {
      // The argument number in the message counts from one. The temporary message string lives
      // until the full call ends, so its characters stay valid while the error is raised.
      errors.ThrowTypeError(ArgumentTypeMessage(2, "CSSUnparsedValue").c_str());
      return;
    }
    fallback = static_cast<TypedUnparsedValue*>(NativeOfWrapper(info[1].As<v8::Object>()));
  }
  ReturnWrapper(info, TypedVariableReference::Create(std::move(variable), fallback));
}

void VariableGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnText(info, Holder<TypedVariableReference>(info)->name());
}

void FallbackGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnWrapper(info, Holder<TypedVariableReference>(info)->fallback());
}

// Neither entry has a setter, in line with a reference that does not change once made.
const MemberEntry kReferenceAccessors[] = {
    {"variable", &VariableGetter, nullptr, nullptr, nullptr, kReader},
    {"fallback", &FallbackGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallReference(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
  // The empty parent argument makes this a root interface: a variable reference is a part of a
  // value, not a CSSStyleValue itself.
  SetUpInterfaceTemplate(isolate, t, "CSSVariableReferenceValue", {}, 2);
  t->SetCallHandler(&ReferenceConstructor);
  // Only the variable name is required, so the optional fallback is not counted.
  t->SetLength(1);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kReferenceAccessors, std::size(kReferenceAccessors));
}

v8::Local<v8::FunctionTemplate> ReferenceTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TypedVariableReference::kWrapperTypeRecord,
                                       &InstallReference);
}

}  // namespace

// The last field links to the parent's record, matching the template inheritance set up in
// InstallUnparsed; the two have to name the same parent.
const WrapperTypeRecord TypedUnparsedValue::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &UnparsedTemplate,
    nullptr,
    nullptr,
    nullptr,
    "CSSUnparsedValue",
    kWrapperClassIdOther << 1,
    &TypedStyleValue::kWrapperTypeRecord};

// The parent field is left out and is therefore null, which agrees with the empty parent given in
// InstallReference.
const WrapperTypeRecord TypedVariableReference::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,      &ReferenceTemplate,       nullptr, nullptr, nullptr,
    "CSSVariableReferenceValue", kWrapperClassIdOther << 1};

}  // namespace engine
