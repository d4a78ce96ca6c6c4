// The script interface of DOMStringMap (element.dataset): every string-named read, write, `in`
// test, delete and enumeration goes to the element's data-* attributes. The named properties win
// over the prototype's members, as the interface asks.

#include <v8.h>

#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/custom/custom_element_reactions_stack.h"
#include "engine/dom/nodes/dom_string_map.h"

namespace engine {
namespace {

// Lets script use an element's data attributes as if they were ordinary properties of one object.
// V8 calls the five named handlers, each of which turns the property name into engine text, asks
// the native map and either sets a result or leaves it unset. An unset result with no exception
// tells V8 to carry on with its ordinary property handling, so that choice decides whether a name
// belongs to the map.
constexpr char kInterface[] = "DOMStringMap";

DOMStringMap* HolderMap(v8::Local<v8::Object> holder) {
  return static_cast<DOMStringMap*>(NativeOfWrapper(holder));
}

// The property name as engine text; false for a name that is not a string or does not convert.
bool PropertyName(v8::Isolate* isolate, v8::Local<v8::Name> name, RefString* out) {
  // Symbols stop here, so lookups such as Symbol.toStringTag reach the ordinary properties.
  if (!name->IsString()) return false;
  BindingErrorState ignored(isolate, kGetterContext, kInterface, "property");
  *out = ConvertToRefString(isolate, name, ignored);
  // A failed conversion is reported as false rather than as an error, and the handlers then treat
  // the name as not theirs.
  return !ignored.HadError() && !out->IsNull();
}

void NamedGetter(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
  RefString property;
  if (!PropertyName(info.GetIsolate(), name, &property)) return;
  RefString value = HolderMap(info.Holder())->Item(property);
  // No attribute of that name: the lookup goes on to the prototype chain, so inherited members
  // such as toString stay reachable until an attribute hides them.
  if (value.IsNull()) return;
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(value)));
}

void NamedSetter(v8::Local<v8::Name> name, v8::Local<v8::Value> value,
                 const v8::PropertyCallbackInfo<v8::Value>& info) {
  RefString property;
  if (!PropertyName(info.GetIsolate(), name, &property)) return;
  // Declared before the error state and the change, so it is destroyed last and the custom element
  // reactions queued by SetItem run as the setter ends.
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, "property");
  // The value is converted before the map is touched, so a toString that throws leaves the
  // attribute as it was.
  RefString text = ConvertToRefString(info.GetIsolate(), value, errors);
  if (errors.HadError()) return;
  HolderMap(info.Holder())->SetItem(property, text, &errors);
  if (errors.HadError()) return;
  // Setting a result marks the write as handled; otherwise V8 would also store an ordinary
  // property on the wrapper.
  info.GetReturnValue().Set(value);
}

void NamedQuery(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Integer>& info) {
  RefString property;
  if (!PropertyName(info.GetIsolate(), name, &property)) return;
  if (!HolderMap(info.Holder())->Contains(property)) return;
  // None means no restricting attribute, so the property is writable, enumerable and deletable.
  // Leaving the result unset above makes the `in` test fall back to the ordinary lookup.
  info.GetReturnValue().Set(static_cast<int32_t>(v8::None));
}

void NamedDeleter(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Boolean>& info) {
  RefString property;
  if (!PropertyName(info.GetIsolate(), name, &property)) return;
  ReactionsStackScope reactions;
  // A name with no attribute behind it is left to the ordinary delete (which succeeds).
  if (HolderMap(info.Holder())->DeleteItem(property)) info.GetReturnValue().Set(true);
}

void NamedEnumerator(const v8::PropertyCallbackInfo<v8::Array>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::vector<RefString> names;
  HolderMap(info.Holder())->GetNames(&names);
  v8::Local<v8::Array> array;
  // If the array cannot be made the result stays unset.
  if (RefStringsToEngineArray(isolate, names).ToLocal(&array)) info.GetReturnValue().Set(array);
}

void InstallMap(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterface, {}, 2);
  // The handlers sit on the instance template because the properties belong to each map object,
  // not to the prototype. The flag keeps symbol keys away from them.
  t->InstanceTemplate()->SetHandler(v8::NamedPropertyHandlerConfiguration(
      &NamedGetter, &NamedSetter, &NamedQuery, &NamedDeleter, &NamedEnumerator, {},
      v8::PropertyHandlerFlags::kOnlyInterceptStrings));
}

v8::Local<v8::FunctionTemplate> MapTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &DOMStringMap::kWrapperTypeRecord,
                                       &InstallMap);
}

}  // namespace

// Gives the const record below external linkage, which a namespace-scope const lacks by default.
extern const WrapperTypeRecordBinding kDOMStringMapRecordBinding;
const WrapperTypeRecordBinding kDOMStringMapRecordBinding(DOMStringMap::kWrapperTypeRecord, &MapTemplate);

}  // namespace engine
