// The script interface of the read-only typed property maps (StylePropertyMapReadOnly): get,
// getAll and has by property name, and size.

#include <v8.h>

#include "engine/bindings/binding_error_state.h"
#include "engine/bindings/interface_template.h"
#include "engine/bindings/script_value_conversion.h"
#include "engine/bindings/wrappable_object.h"
#include "engine/css/cssom/typed_property_map.h"
#include "engine/css/cssom/typed_style_value.h"

namespace engine {
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
constexpr char kInterfaceName[] = "StylePropertyMapReadOnly";

TypedPropertyMap* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<TypedPropertyMap*>(NativeOfWrapper(info.Holder()));
}

// The property name argument; false after a thrown error.
bool NameArgument(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState& errors,
                  RefString* name) {
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return false;
  }
  *name = ConvertToRefString(info.GetIsolate(), info[0], errors);
  return !errors.HadError();
}

void GetMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kInterfaceName, "get");
  RefString name;
  if (!NameArgument(info, errors, &name)) return;
  TypedStyleValue* value = Holder(info)->Get(name, &errors);
  if (errors.HadError()) return;
  if (value == nullptr) {
    info.GetReturnValue().SetUndefined();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(value, info.Holder(), isolate);
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void GetAllMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kInterfaceName, "getAll");
  RefString name;
  if (!NameArgument(info, errors, &name)) return;
  TypedValueList values = Holder(info)->GetAll(name, &errors);
  if (errors.HadError()) return;
  v8::Local<v8::Value> array = NativeSequenceToScriptArray(isolate, values, info.Holder());
  if (!array.IsEmpty()) info.GetReturnValue().Set(array);
}

void HasMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kInterfaceName, "has");
  RefString name;
  if (!NameArgument(info, errors, &name)) return;
  bool has = Holder(info)->Has(name, &errors);
  if (errors.HadError()) return;
  info.GetReturnValue().Set(has);
}

void SizeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnUnsigned32(info.GetReturnValue(),
                      static_cast<uint32_t>(Holder(info)->IterationEntries().size()));
}

const MemberEntry kAccessors[] = {
    {"size", &SizeGetter, nullptr, nullptr, nullptr, kReader},
};

const MethodEntry kMethods[] = {
    {"get", &GetMethod, 1, kMethod},
    {"getAll", &GetAllMethod, 1, kMethod},
    {"has", &HasMethod, 1, kMethod},
};

void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterfaceName, {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

v8::Local<v8::FunctionTemplate> MapTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TypedPropertyMap::kWrapperTypeRecord,
                                       &Install);
}

}  // namespace

const WrapperTypeRecord TypedPropertyMap::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &MapTemplate, nullptr, nullptr, nullptr, kInterfaceName,
    kWrapperClassIdOther << 1};

}  // namespace engine
