// The script interface of the read-only typed property maps (StylePropertyMapReadOnly): get,
// getAll and has by property name, size, and iteration over (name, values) entries.

#include <v8.h>

#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/css/cssom/typed_property_map.h"
#include "engine/css/cssom/typed_style_value.h"

namespace engine {
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
constexpr char kInterfaceName[] = "StylePropertyMapReadOnly";

// The cast has no check of its own. It relies on the signature set in Install, with which V8
// refuses to run these callbacks on a receiver that was not made from this interface's template.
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
  // The conversion reports failure through `errors` and not through its result, so `*name` may be
  // used only when this is true.
  return !errors.HadError();
}

void GetMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kInterfaceName, "get");
  RefString name;
  if (!NameArgument(info, errors, &name)) return;
  TypedStyleValue* value = Holder(info)->Get(name, &errors);
  // Has to come before the null test: Get returns null both for a refused name and for a property
  // without a value, and only the second may be answered with undefined.
  if (errors.HadError()) return;
  if (value == nullptr) {
    info.GetReturnValue().SetUndefined();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(value, info.Holder(), isolate);
  // An empty handle means that no wrapper could be made; the return value is then left unset.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void GetAllMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kInterfaceName, "getAll");
  RefString name;
  if (!NameArgument(info, errors, &name)) return;
  TypedValueList values = Holder(info)->GetAll(name, &errors);
  if (errors.HadError()) return;
  // A known property without values gives an empty array here, where `get` gives undefined.
  v8::Local<v8::Value> array = NativeSequenceToScriptArray(isolate, values, info.Holder());
  if (!array.IsEmpty()) info.GetReturnValue().Set(array);
}

void HasMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kInterfaceName, "has");
  RefString name;
  if (!NameArgument(info, errors, &name)) return;
  bool has = Holder(info)->Has(name, &errors);
  // Has also returns false for a refused name, so the error is checked before that false can be
  // handed to the script as an answer.
  if (errors.HadError()) return;
  info.GetReturnValue().Set(has);
}

// Counts by building the full entry list at each read, so the number follows the map as it is now,
// unlike an iterator that was made earlier. Reading it in a loop repeats that work.
void SizeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnUnsigned32(info.GetReturnValue(),
                      static_cast<uint32_t>(Holder(info)->IterationEntries().size()));
}

// A snapshot of the map's entries as an array of [name, [values]] pairs (or of names alone),
// taken through the map's iteration source; empty when an array cannot be made.
v8::Local<v8::Array> EntryArray(const v8::FunctionCallbackInfo<v8::Value>& info, bool names_only) {
  v8::Isolate* isolate = info.GetIsolate();
  PropertyMapIterationSource* source = Holder(info)->CreateIterationSource();
  std::vector<v8::Local<v8::Value>> items;
  RefString name;
  PropertyMapEntry entry;
  // For a map with one value for width, this loop collects "width" when only names are wanted, and
  // otherwise the pair ["width", [value]].
  while (source->Next(&name, &entry)) {
    v8::Local<v8::Value> key = RefStringToEngineString(isolate, RefStringSpan::FromRefString(name));
    if (names_only) {
      items.push_back(key);
      continue;
    }
    // A single value is put into a list of one, so scripts get an array as the second item of a
    // pair for both kinds of entry.
    TypedValueList values =
        entry.kind == PropertyMapEntry::kSingleValue ? TypedValueList{entry.value} : entry.values;
    v8::Local<v8::Value> array = NativeSequenceToScriptArray(isolate, values, info.Holder());
    // One list that cannot be converted drops the whole snapshot, so IteratorMethod never iterates
    // over a partial one.
    if (array.IsEmpty()) return {};
    v8::Local<v8::Value> pair[] = {key, array};
    items.push_back(v8::Array::New(isolate, pair, 2));
  }
  return v8::Array::New(isolate, items.data(), items.size());
}

// entries(), keys() and the default iterator: an iterator over a snapshot of the entries.
template <bool kNamesOnly>
void IteratorMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Instead of defining an iterator object of its own, this borrows the `values` function of the
  // snapshot array and returns what it gives. The iterator therefore walks the array and not the
  // map, and later changes to the map do not show in it.
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> snapshot = EntryArray(info, kNamesOnly);
  if (snapshot.IsEmpty()) return;
  v8::Local<v8::Value> values;
  // This is an ordinary property read on a script object, so it can fail or find something that is
  // not a function; in both cases no iterator is returned.
  if (!snapshot->Get(context, MemberName(isolate, "values")).ToLocal(&values) ||
      !values->IsFunction()) {
    return;
  }
  v8::Local<v8::Value> iterator;
  // The snapshot is passed as the receiver, which is what makes the array function iterate over
  // it. An empty result means that the call threw.
  if (!values.As<v8::Function>()->Call(context, snapshot, 0, nullptr).ToLocal(&iterator)) return;
  info.GetReturnValue().Set(iterator);
}

const MemberEntry kAccessors[] = {
    {"size", &SizeGetter, nullptr, nullptr, nullptr, kReader},
};

const MethodEntry kMethods[] = {
    {"get", &GetMethod, 1, kMethod},
    {"getAll", &GetAllMethod, 1, kMethod},
    {"has", &HasMethod, 1, kMethod},
    {"entries", &IteratorMethod<false>, 0, kMethod},
    {"keys", &IteratorMethod<true>, 0, kMethod},
};

void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterfaceName, {}, 2);
  // Shared by the accessors, the methods and the iterator function below, so that Holder can rely
  // on the type of the receiver for all of them.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
  // The method table is keyed by plain names, while this key is a symbol, so it is set by hand. It
  // uses the same callback as `entries`, so a for-of loop over the map yields [name, [values]]
  // pairs; DontEnum keeps it out of property enumeration.
  t->PrototypeTemplate()->Set(
      v8::Symbol::GetIterator(isolate),
      v8::FunctionTemplate::New(isolate, &IteratorMethod<false>, {}, signature, 0), v8::DontEnum);
}

v8::Local<v8::FunctionTemplate> MapTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TypedPropertyMap::kWrapperTypeRecord,
                                       &Install);
}

}  // namespace

// Defined in this source file because it points to MapTemplate, which is local to it.
const WrapperTypeRecord TypedPropertyMap::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &MapTemplate, nullptr, nullptr, nullptr, kInterfaceName,
    kWrapperClassIdOther << 1};

}  // namespace engine
