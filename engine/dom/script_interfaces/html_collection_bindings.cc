// The script interface of HTMLCollection: length, item, namedItem, indexed and named reads and
// iteration.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/dom/collections/element_collection.h"
#include "engine/dom/names/node_sequence.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/script_interfaces/node_binding_helpers.h"
#include "engine/dom/script_interfaces/node_wrapper_values.h"

namespace engine {
namespace {

using node_bindings::HolderList;
using node_bindings::kMethod;
using node_bindings::kReader;
using node_bindings::ListIndexedGetter;
using node_bindings::ListItemMethod;
using node_bindings::ListLengthGetter;
using node_bindings::StringArgument;

// Page script reads a live element list through this interface by position, by name or by
// iteration. Length, item and indexed reads use callbacks shared with other node lists, while
// lookups by name are implemented here and both end in ElementCollection::NamedItem. The installer
// puts the members on the prototype and the indexed and named handlers on the instance template.
// It is handed to the template lookup together with the wrapper record, and the binding at the end
// ties that record to the lookup.
const MemberEntry kListAccessors[] = {
    {"length", &ListLengthGetter, nullptr, nullptr, nullptr, kReader},
};

// namedItem of an HTML collection: the first item with that id, else with that name.
void CollectionNamedItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "HTMLCollection", "namedItem");
  RefString name = StringArgument(info, 0, &errors);
  // Converting an object argument to a string can run page code that throws, so the lookup waits
  // until the conversion is known to have worked.
  if (errors.HadError()) return;
  // HolderList gives the general list type. The downcast holds because this callback is installed
  // on the HTMLCollection template alone.
  auto* collection = static_cast<ElementCollection*>(HolderList(info.Holder()));
  ReturnNode(info, collection->NamedItem(InternedString(name)));
}

// Named reads (`collection.name`): the item namedItem gives; names the interface itself has
// (length, item) and array indexes are not intercepted.
void CollectionNamedGetter(v8::Local<v8::Name> name,
                           const v8::PropertyCallbackInfo<v8::Value>& info) {
  if (!name->IsString()) return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "HTMLCollection", "namedItem");
  RefString key = ConvertToRefString(isolate, name, errors);
  // An empty key is not looked up, so collection[""] falls through to the ordinary property
  // lookup.
  if (errors.HadError() || key.IsEmpty()) return;
  auto* collection = static_cast<ElementCollection*>(HolderList(info.Holder()));
  Element* found = collection->NamedItem(InternedString(key));
  // Leaving the return value unset tells V8 that the read was not intercepted. A missing name
  // therefore ends as undefined, as on a plain object.
  if (found == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(found, info.Holder(), isolate);
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

const MethodEntry kCollectionMethods[] = {
    {"item", &ListItemMethod, 1, kMethod},
    {"namedItem", &CollectionNamedItemMethod, 1, kMethod},
};

void InstallHtmlCollection(v8::Isolate* isolate, const ScriptWorld& world,
                           v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "HTMLCollection", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kListAccessors, std::size(kListAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kCollectionMethods, std::size(kCollectionMethods));
  t->InstanceTemplate()->SetHandler(v8::IndexedPropertyHandlerConfiguration(&ListIndexedGetter));
  InstallListIteration(isolate, t, ListIteration::kIteratorOnly);
  // kNonMasking makes V8 ask this handler only after the object and its prototype chain lack the
  // name. With an element whose id is "length", collection.length is still the count, and
  // namedItem("length") is the way to reach the element. Symbols are kept out by the other flag,
  // so looking up Symbol.iterator does not come here.
  t->InstanceTemplate()->SetHandler(v8::NamedPropertyHandlerConfiguration(
      &CollectionNamedGetter, nullptr, nullptr, nullptr, nullptr, {},
      static_cast<v8::PropertyHandlerFlags>(
          static_cast<int>(v8::PropertyHandlerFlags::kOnlyInterceptStrings) |
          static_cast<int>(v8::PropertyHandlerFlags::kNonMasking))));
}

v8::Local<v8::FunctionTemplate> HtmlCollectionTemplate(v8::Isolate* isolate,
                                                       const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &HtmlCollectionWrapperRecord(),
                                       &InstallHtmlCollection);
}

}  // namespace

// A const at namespace scope has internal linkage by default; the extern declaration lets other
// translation units name the binding.
extern const WrapperTypeRecordBinding kHtmlCollectionRecordBinding;
const WrapperTypeRecordBinding kHtmlCollectionRecordBinding(HtmlCollectionWrapperRecord(),
                                                            &HtmlCollectionTemplate);

}  // namespace engine
