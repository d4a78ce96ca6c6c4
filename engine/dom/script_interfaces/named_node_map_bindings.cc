// The script interface of NamedNodeMap: length, item() and indexed reads, the named lookups,
// setNamedItem and the two removals; element.attributes reaches an element's map.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/custom/custom_element_reactions_stack.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/named_node_map.h"

namespace engine {
namespace {

// Used for the error messages, the template's class name and the wrapper record alike, so the
// three cannot drift apart.
constexpr char kInterface[] = "NamedNodeMap";

// The cast is unchecked. Methods and accessors are covered by the signature set in InstallMap, and
// the indexed handler sits on the instance template, so its holder is a map as well.
NamedNodeMap* HolderMap(v8::Local<v8::Object> holder) {
  return static_cast<NamedNodeMap*>(NativeOfWrapper(holder));
}

// A null attribute becomes script null. A failed wrap leaves the return value unset, as an empty
// handle must not be stored.
template <typename Info>
void ReturnAttr(const Info& info, Attr* attr) {
  if (attr == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(attr, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// Converts the argument at `index`, or records a count error when too few were passed: index 1
// with one argument reports 2 needed and 1 given. A failure is signalled through `errors`, so
// callers test that and not the returned string.
RefString StringArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                         BindingErrorState* errors) {
  if (info.Length() <= index) {
    errors->ThrowTypeError(BuildArgumentCountMessage(index + 1, info.Length()));
    return RefString();
  }
  return ConvertToRefString(info.GetIsolate(), info[index], *errors);
}

// The namespace argument: null and undefined stand for no namespace.
bool NamespaceArgument(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState* errors,
                       RefString* out) {
  // The length test matters, because a missing argument also reads as undefined. Without it
  // `getNamedItemNS()` would pass as "no namespace" rather than go on to StringArgument and its
  // count error.
  if (info.Length() > 0 && info[0]->IsNullOrUndefined()) {
    *out = RefString();
    return true;
  }
  *out = StringArgument(info, 0, errors);
  return !errors->HadError();
}

void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderMap(info.Holder())->Length());
}

// Returns null for an index past the end, where the indexed read `map[i]` gives undefined.
void ItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface, "item");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, info.Length()));
    return;
  }
  uint32_t index = 0;
  // The conversion wraps as ToUint32 does: 1.9 becomes 1 and -1 becomes 4294967295. It fails only
  // when script threw during the conversion, and that exception is then already pending, so
  // nothing is recorded here.
  if (!info[0]->Uint32Value(info.GetIsolate()->GetCurrentContext()).To(&index)) return;
  ReturnAttr(info, HolderMap(info.Holder())->Item(index));
}

void GetNamedItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface, "getNamedItem");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  ReturnAttr(info, HolderMap(info.Holder())->GetNamedItem(name));
}

// The namespace is converted before the local name, and a failure there returns before the second
// conversion can run page code.
void GetNamedItemNsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface, "getNamedItemNS");
  RefString namespace_uri;
  if (!NamespaceArgument(info, &errors, &namespace_uri)) return;
  RefString local_name = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  ReturnAttr(info, HolderMap(info.Holder())->GetNamedItemNs(namespace_uri, local_name));
}

// Accepts only a real Attr wrapper, and returns the attribute that was replaced, or null when
// there was none.
void SetNamedItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Declared before `errors`, so it is destroyed after it. The methods that change attributes open
  // this scope, since custom element reactions may be queued by the change; the lookups need none.
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface, "setNamedItem");
  Node* node = nullptr;
  // This must come before the internal field is read: a primitive cannot be cast to an object, and
  // an ordinary page object has no such field.
  if (info.Length() > 0 && IsWrapperObject(info.GetIsolate(), info[0])) {
    v8::Local<v8::Object> object = info[0].As<v8::Object>();
    auto* record =
        static_cast<const WrapperTypeRecord*>(object->GetAlignedPointerFromInternalField(0));
    // The record's address identifies the interface, so an element's wrapper is refused here
    // although it is a node wrapper too. This test is also what makes the later cast to Attr
    // valid.
    if (record == &Attr::kWrapperTypeRecord) node = static_cast<Node*>(NativeOfWrapper(object));
  }
  if (node == nullptr) {
    errors.ThrowTypeError(ArgumentTypeMessage(1, "Attr").c_str());
    return;
  }
  Attr* old_attr = HolderMap(info.Holder())->SetNamedItem(static_cast<Attr*>(node), &errors);
  // On an error the result is ignored and no return value is set, as the call ends in an
  // exception.
  if (!errors.HadError()) ReturnAttr(info, old_attr);
}

// Unlike getNamedItem, the native call takes the error state, so a removal can fail with an
// exception and not just answer null. The removed attribute is returned on success.
void RemoveNamedItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface, "removeNamedItem");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  Attr* removed = HolderMap(info.Holder())->RemoveNamedItem(name, &errors);
  if (!errors.HadError()) ReturnAttr(info, removed);
}

// Both arguments are converted before the map is touched, so a conversion that throws removes
// nothing.
void RemoveNamedItemNsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface, "removeNamedItemNS");
  RefString namespace_uri;
  if (!NamespaceArgument(info, &errors, &namespace_uri)) return;
  RefString local_name = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  Attr* removed = HolderMap(info.Holder())->RemoveNamedItemNs(namespace_uri, local_name, &errors);
  if (!errors.HadError()) ReturnAttr(info, removed);
}

void IndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  Attr* attr = HolderMap(info.Holder())->Item(index);
  // Leaving the return value unset tells V8 that the property was not intercepted, and the
  // ordinary lookup goes on. That is why ReturnAttr, which would answer null, is not used here.
  if (attr == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(attr, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

const MemberEntry kAccessors[] = {
    {"length", &LengthGetter, nullptr, nullptr, nullptr, kReader},
};
// setNamedItem and setNamedItemNS share one callback, so a change to it affects both. The NS
// lookups and removals have their own, because they take a namespace as a further required
// argument, hence their length of 2.
const MethodEntry kMethods[] = {
    {"item", &ItemMethod, 1, kMethod},
    {"getNamedItem", &GetNamedItemMethod, 1, kMethod},
    {"getNamedItemNS", &GetNamedItemNsMethod, 2, kMethod},
    {"setNamedItem", &SetNamedItemMethod, 1, kMethod},
    {"setNamedItemNS", &SetNamedItemMethod, 1, kMethod},
    {"removeNamedItem", &RemoveNamedItemMethod, 1, kMethod},
    {"removeNamedItemNS", &RemoveNamedItemNsMethod, 2, kMethod},
};

// Sets up the template for one world. Both tables get the same signature, on which HolderMap
// relies.
void InstallMap(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterface, {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
  // Only a getter is given, so indexed writes, deletes and enumeration are not intercepted by this
  // handler. It goes on the instance template because the indices belong to each map and not to
  // the prototype.
  t->InstanceTemplate()->SetHandler(v8::IndexedPropertyHandlerConfiguration(&IndexedGetter));
  InstallListIteration(isolate, t, ListIteration::kIteratorOnly);
}

v8::Local<v8::FunctionTemplate> MapTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &NamedNodeMap::kWrapperTypeRecord,
                                       &InstallMap);
}

}  // namespace

// MapTemplate is reached through this record and in turn uses the record's address as its lookup
// key, so there must be exactly one such object for the interface.
const WrapperTypeRecord NamedNodeMap::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &MapTemplate, nullptr, nullptr, nullptr, kInterface,
    kWrapperClassIdOther << 1};

}  // namespace engine
