// The script interfaces of the typed style values: CSSStyleValue (toString), CSSKeywordValue
// (new CSSKeywordValue(value), value), CSSNumericValue and CSSUnitValue (new CSSUnitValue(value,
// unit), value, unit, type()), with add and sub on lengths. Values of other kinds wrap as their
// nearest interface.

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/css/cssom/typed_style_value.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Both flag sets place a member on the prototype and cover the main world and the other worlds.
// Accessor tables take kReader and method tables kMethod, because the two kinds use different
// world flags.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The cast is unchecked, so T must match the interface whose template carries the callback. The
// v8::Signature handed to DefineMethods and DefineAccessors limits receivers to instances of that
// template or of one inheriting from it; a callback installed without it could read a foreign
// object as T.
template <typename T>
T* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<T*>(NativeOfWrapper(info.Holder()));
}

void ReturnText(const v8::FunctionCallbackInfo<v8::Value>& info, const RefString& text) {
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(text)));
}

// A null object sets no return value, so the result of a factory that has reported an error
// through BindingErrorState can be passed straight in, as both constructors do.
void ReturnWrapper(const v8::FunctionCallbackInfo<v8::Value>& info, WrappableObject* object) {
  if (object == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Value> wrapper =
      WrapNative(object, isolate->GetCurrentContext()->Global(), isolate);
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// There is no IsConstructCall test, so a call with new and one without end in the same error.
void IllegalConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kConstructorContext, "CSSStyleValue", nullptr);
  errors.ThrowTypeError(kNoScriptConstructor);
}

// --- CSSStyleValue ---

// toString(): the value's style text (empty when it has no parsed form).
void ToStringMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // ToText is virtual, so this one method also serves the derived interfaces, which inherit it
  // through the prototype chain.
  ReturnText(info, Holder<TypedStyleValue>(info)->ToText());
}

const MethodEntry kStyleValueMethods[] = {
    {"toString", &ToStringMethod, 0, kMethod},
};

void InstallStyleValue(v8::Isolate* isolate, const ScriptWorld& world,
                       v8::Local<v8::FunctionTemplate> t) {
  // The empty parent handle makes this the root of the interface chain; the other installers pass
  // their parent's template in this place.
  SetUpInterfaceTemplate(isolate, t, "CSSStyleValue", {}, 2);
  t->SetCallHandler(&IllegalConstructor);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kStyleValueMethods, std::size(kStyleValueMethods));
}

v8::Local<v8::FunctionTemplate> StyleValueTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TypedStyleValue::kWrapperTypeRecord,
                                       &InstallStyleValue);
}

// --- CSSKeywordValue ---

void KeywordConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "CSSKeywordValue", nullptr);
  // A plain call such as CSSKeywordValue("auto") is refused before an argument is read, so no
  // conversion runs for it.
  if (!info.IsConstructCall()) {
    errors.ThrowTypeError(kConstructorNeedsNew);
    return;
  }
  if (info.Length() < 1) {
    // The length is below 1 here, so the received count can only be 0.
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  // Converting an object to text can run its toString in script and can fail, so the error test
  // has to come before the keyword is used.
  RefString keyword = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  // CreateChecked refuses an empty text: new CSSKeywordValue("") ends in a type error and
  // ReturnWrapper gets null.
  ReturnWrapper(info, TypedKeywordValue::CreateChecked(keyword, &errors));
}

void KeywordGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnText(info, Holder<TypedKeywordValue>(info)->keyword());
}

// The getter is the only callback given, in keeping with typed values being immutable.
const MemberEntry kKeywordAccessors[] = {
    {"value", &KeywordGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallKeyword(v8::Isolate* isolate, const ScriptWorld& world,
                    v8::Local<v8::FunctionTemplate> t) {
  // Asking for the parent template here creates it first when it does not exist yet, so installers
  // can run in whatever order the interfaces are first used.
  SetUpInterfaceTemplate(isolate, t, "CSSKeywordValue", StyleValueTemplate(isolate, world), 2);
  t->SetCallHandler(&KeywordConstructor);
  t->SetLength(1);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kKeywordAccessors, std::size(kKeywordAccessors));
}

v8::Local<v8::FunctionTemplate> KeywordTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TypedKeywordValue::kWrapperTypeRecord,
                                       &InstallKeyword);
}

// --- CSSNumericValue ---

// The value as a length (a simple or calc length), or null.
TypedLengthValue* AsLength(TypedStyleValue* value) {
  if (value == nullptr) return nullptr;
  TypedValueKind kind = value->Kind();
  if (kind != TypedValueKind::kSimpleLength && kind != TypedValueKind::kCalcLength) return nullptr;
  return static_cast<TypedLengthValue*>(value);
}

// add(length) and sub(length) on lengths: the sum or difference as a new length.
void CombineLengths(const v8::FunctionCallbackInfo<v8::Value>& info, bool subtract) {
  v8::Isolate* isolate = info.GetIsolate();
  // The method name passed along follows the flag, so the error context names the method that
  // script called.
  BindingErrorState errors(isolate, kOperationContext, "CSSNumericValue", subtract ? "sub" : "add");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  // CSSUnitValue inherits add and sub from this prototype, so the receiver may be a typed value
  // that is no length. It is therefore read as the base type and then tested by kind.
  TypedLengthValue* self = AsLength(Holder<TypedStyleValue>(info));
  TypedLengthValue* other = nullptr;
  // The argument can be any script value. HasInstance has to come first, since both
  // As<v8::Object>() and the cast of the native pointer rely on it. Anything else, such as the
  // number 5, leaves other null and ends in the type error below.
  if (EngineInstanceData::From(isolate)->HasInstance(&TypedStyleValue::kWrapperTypeRecord,
                                                     info[0])) {
    other = AsLength(static_cast<TypedStyleValue*>(NativeOfWrapper(info[0].As<v8::Object>())));
  }
  if (self == nullptr || other == nullptr) {
    errors.ThrowTypeError("Only lengths can be added or subtracted.");
    return;
  }
  // Subtracting 4px from 10px gives the simple length 6px, while adding 3em to 10px gives a calc
  // length. Both operands stay as they were.
  TypedLengthValue* result =
      subtract ? TypedLengthValue::Subtract(self, other) : TypedLengthValue::Add(self, other);
  // Passing the kind test is not enough: a simple length read from a parsed value can carry a unit
  // that has no term, such as a plain number, and then cannot join a sum.
  if (result == nullptr) {
    errors.ThrowTypeError("The lengths cannot be combined.");
    return;
  }
  ReturnWrapper(info, result);
}

void AddMethod(const v8::FunctionCallbackInfo<v8::Value>& info) { CombineLengths(info, false); }
void SubMethod(const v8::FunctionCallbackInfo<v8::Value>& info) { CombineLengths(info, true); }

const MethodEntry kNumericMethods[] = {
    {"add", &AddMethod, 1, kMethod},
    {"sub", &SubMethod, 1, kMethod},
};

void InstallNumeric(v8::Isolate* isolate, const ScriptWorld& world,
                    v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "CSSNumericValue", StyleValueTemplate(isolate, world), 2);
  t->SetCallHandler(&IllegalConstructor);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kNumericMethods, std::size(kNumericMethods));
}

v8::Local<v8::FunctionTemplate> NumericTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TypedNumericValue::kWrapperTypeRecord,
                                       &InstallNumeric);
}

// --- CSSUnitValue ---

void UnitConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "CSSUnitValue", nullptr);
  if (!info.IsConstructCall()) {
    errors.ThrowTypeError(kConstructorNeedsNew);
    return;
  }
  if (info.Length() < 2) {
    // The length can be 0 or 1 here, so the real count goes into the message.
    errors.ThrowTypeError(BuildArgumentCountMessage(2, static_cast<uint32_t>(info.Length())));
    return;
  }
  // Arguments are converted from left to right and the first failure ends the call, so the unit's
  // conversion, which may run script, does not start after a bad value.
  double value = ConvertToRestrictedDouble(isolate, info[0], errors);
  if (errors.HadError()) return;
  RefString unit = ConvertToRefString(isolate, info[1], errors);
  if (errors.HadError()) return;
  // The unit is checked only here: new CSSUnitValue(1, "bogus") reports a type error and gives
  // ReturnWrapper null.
  ReturnWrapper(info, TypedUnitValue::CreateFromUnitName(value, unit, &errors));
}

void UnitValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnDouble(info.GetReturnValue(), Holder<TypedUnitValue>(info)->value());
}

void UnitGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  int32_t unit = Holder<TypedUnitValue>(info)->unit();
  RefString name;
  // TypedUnitName writes suffixes and a plain number has none, so its name is supplied here. It is
  // a name the constructor accepts, so new CSSUnitValue(2, "number").unit reads back as "number".
  // A unit given as "%" reads back as "percent".
  if (unit == kUnitNumber) {
    MakeRefString(&name, "number");
  } else {
    name = TypedUnitName(unit);
  }
  ReturnText(info, name);
}

// type(): the name of the unit's base type.
void TypeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RefString name;
  // This is coarser than the unit getter: for a value in px, unit reads "px" and type() gives
  // "length".
  MakeRefString(&name, Holder<TypedUnitValue>(info)->TypeName());
  ReturnText(info, name);
}

const MemberEntry kUnitAccessors[] = {
    {"value", &UnitValueGetter, nullptr, nullptr, nullptr, kReader},
    {"unit", &UnitGetter, nullptr, nullptr, nullptr, kReader},
};

const MethodEntry kUnitMethods[] = {
    {"type", &TypeMethod, 0, kMethod},
};

void InstallUnit(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  // With this parent the chain is CSSUnitValue, CSSNumericValue, CSSStyleValue, which is how a
  // unit value gets toString, add and sub without listing them.
  SetUpInterfaceTemplate(isolate, t, "CSSUnitValue", NumericTemplate(isolate, world), 2);
  t->SetCallHandler(&UnitConstructor);
  t->SetLength(2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kUnitAccessors, std::size(kUnitAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kUnitMethods, std::size(kUnitMethods));
}

v8::Local<v8::FunctionTemplate> UnitTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TypedUnitValue::kWrapperTypeRecord,
                                       &InstallUnit);
}

}  // namespace

// This is the root record and names no parent. The address of each record is also the key under
// which its template is found.
const WrapperTypeRecord TypedStyleValue::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &StyleValueTemplate,      nullptr, nullptr, nullptr,
    "CSSStyleValue",        kWrapperClassIdOther << 1};

const WrapperTypeRecord TypedKeywordValue::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &KeywordTemplate,
    nullptr,
    nullptr,
    nullptr,
    "CSSKeywordValue",
    kWrapperClassIdOther << 1,
    &TypedStyleValue::kWrapperTypeRecord};

// TypedNumberValue, TypedLengthValue and TypedSimpleLength declare no record of their own, so
// their GetWrapperTypeRecord gives this one and scripts see them as CSSNumericValue.
const WrapperTypeRecord TypedNumericValue::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &NumericTemplate,
    nullptr,
    nullptr,
    nullptr,
    "CSSNumericValue",
    kWrapperClassIdOther << 1,
    &TypedStyleValue::kWrapperTypeRecord};

// The parent record has to agree with the parent template that InstallUnit passes, as both
// describe the same inheritance.
const WrapperTypeRecord TypedUnitValue::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &UnitTemplate,
    nullptr,
    nullptr,
    nullptr,
    "CSSUnitValue",
    kWrapperClassIdOther << 1,
    &TypedNumericValue::kWrapperTypeRecord};

}  // namespace engine
