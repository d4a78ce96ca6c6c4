/*
 * Answers script calls on a document's all-elements collection by index or by name. A call arrives
 * at AllCollectionLegacyCall, which recovers the native collection from the wrapper, counts the
 * kind of call and looks the element up in the ordered entries. Results go back through WrapNative
 * with the collection's wrapper as the neighbour. Several matches for one name are moved into a
 * FixedElementList, which script sees as a NodeList through the reader registered here at static
 * initialization.
 */
#include "engine/html/documents/all_elements_collection.h"

#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/names/node_sequence.h"
#include "engine/dom/script_interfaces/node_list_readers.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

template <typename T>
T* NativeOf(v8::Local<v8::Object> holder) {
  // Asking V8 for an internal field an object does not have is a fatal error, so the count is
  // checked before the native is read.
  if (holder->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(holder);
  // Type records are compared by address, one per class, and that match is what makes the
  // static_cast below valid.
  if (native == nullptr || native->GetWrapperTypeRecord() != &T::kWrapperTypeRecord) return nullptr;
  return static_cast<T*>(native);
}

std::string TextOf(v8::Isolate* isolate, v8::Local<v8::String> string) {
  v8::String::Utf8Value text(isolate, string);
  // The length is passed explicitly, so a name containing a NUL character is not cut short there.
  return std::string(*text, text.length());
}

// The wrapper of `element` beside `holder`, or null for none.
v8::Local<v8::Value> WrapperOrNull(WrappableObject* element, v8::Local<v8::Object> holder,
                                   v8::Isolate* isolate) {
  if (element == nullptr) return v8::Null(isolate);
  return WrapNative(element, holder, isolate);
}

// The cast relies on the reader below pairing this function with FixedElementList's own type
// record.
uint32_t FixedListLength(WrappableObject& list) {
  return static_cast<FixedElementList&>(list).length();
}

WrappableObject* FixedListItem(WrappableObject& list, uint32_t index) {
  return static_cast<FixedElementList&>(list).Item(index);
}

void CollectionLength(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  // For a holder of another type no return value is set, so script reads undefined rather than an
  // error.
  if (auto* all = NativeOf<AllElementsCollection>(info.Holder())) {
    info.GetReturnValue().Set(all->length());
  }
}

void InstallAllElementsCollection(v8::Isolate* isolate, const ScriptWorld&,
                                  v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "HTMLAllCollection", {}, 2);
  v8::Local<v8::ObjectTemplate> instance = t->InstanceTemplate();
  instance->SetAccessor(MemberName(isolate, "length"), &CollectionLength, nullptr, {}, v8::DEFAULT,
                        v8::ReadOnly);
  // This handler makes the instances callable, so `all(...)` works on an object that is not a
  // function.
  instance->SetCallAsFunctionHandler(&AllCollectionLegacyCall);
}

}  // namespace

const WrapperTypeRecord FixedElementList::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &FixedElementListTemplate, nullptr, nullptr, nullptr, "NodeList",
    kWrapperClassIdOther << 1};

const WrapperTypeRecord AllElementsCollection::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &AllElementsCollectionTemplate, nullptr, nullptr, nullptr,
    "HTMLAllCollection",    kWrapperClassIdOther << 1};

namespace {
const NodeListReader kFixedListReader = {&FixedElementList::kWrapperTypeRecord, &FixedListLength,
                                         &FixedListItem};
// The registration keeps a pointer to the reader, so the reader has static storage too and is
// defined first.
const NodeListReaderRegistration kFixedListRegistration(&kFixedListReader);
}  // namespace

FixedElementList* FixedElementList::Adopt(std::vector<WrappableObject*>* elements) {
  auto* list = MakeGarbageCollected<FixedElementList>();
  // The new list's vector is empty, so swapping hands over the elements without copying and leaves
  // the caller's vector empty.
  list->elements_.swap(*elements);
  elements->clear();
  return list;
}

void FixedElementList::Trace(GcTracer* tracer) const {
  // The collector does not look inside a std::vector by itself; an element left out here could be
  // freed while the list still points to it.
  for (WrappableObject* element : elements_) tracer->TraceMember(element);
}

void AllElementsCollection::Trace(GcTracer* tracer) const {
  for (const auto& [element, name] : entries_) tracer->TraceMember(element);
}

void AllElementsCollection::Append(WrappableObject* element, std::string name) {
  // The position in this vector is the index script uses, so callers must append in document
  // order. Nothing is checked for duplicates: an element appended twice takes two indexes.
  entries_.emplace_back(element, std::move(name));
}

std::vector<WrappableObject*> AllElementsCollection::NamedItems(const std::string& name) const {
  std::vector<WrappableObject*> items;
  // Elements without a name are stored with an empty one, so without this test a lookup of ""
  // would return all of them.
  if (name.empty()) return items;
  for (const auto& [element, element_name] : entries_) {
    // The match is exact and case-sensitive: with entries named "x", "" and "X", looking up "x"
    // finds one element.
    if (element_name == name) items.push_back(element);
  }
  return items;
}

// The lists are NodeLists to script: their wrappers share the node tree's NodeList interface,
// which reads them through the reader registered below.
v8::Local<v8::FunctionTemplate> FixedElementListTemplate(v8::Isolate* isolate,
                                                         const ScriptWorld& world) {
  return NodeListWrapperRecord().template_getter(isolate, world);
}

v8::Local<v8::FunctionTemplate> AllElementsCollectionTemplate(v8::Isolate* isolate,
                                                              const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &AllElementsCollection::kWrapperTypeRecord,
                                       &InstallAllElementsCollection);
}

v8::Local<v8::Value> AllCollectionItemOrNamedItem(AllElementsCollection* collection,
                                                  v8::Local<v8::Value> value,
                                                  const v8::FunctionCallbackInfo<v8::Value>& info,
                                                  uint16_t named, uint16_t indexed,
                                                  uint16_t index_from_string) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> holder = info.Holder();
  v8::Local<v8::Uint32> index;
  // The index test comes first, so an element named "3" cannot be reached by that name here.
  // Values that are not array indexes, such as -1, 1.5 or "03", go on to the name lookup.
  if (value->ToArrayIndex(context).ToLocal(&index)) {
    CountFeatureUseInCurrentContext(isolate, indexed);
    if (!value->IsNumber()) CountFeatureUseInCurrentContext(isolate, index_from_string);
    return WrapperOrNull(collection->Item(index->Value()), holder, isolate);
  }
  CountFeatureUseInCurrentContext(isolate, named);
  v8::Local<v8::String> name;
  // The conversion may run script and throw; the empty result tells the caller to leave that
  // exception pending.
  if (!value->ToString(context).ToLocal(&name)) return {};
  std::vector<WrappableObject*> items = collection->NamedItems(TextOf(isolate, name));
  if (items.empty()) return v8::Undefined(isolate);
  if (items.size() == 1) return WrapNative(items[0], holder, isolate);
  // The list is a new snapshot for this call: elements appended later do not appear in it, and two
  // equal calls give two different lists.
  return WrapNative(FixedElementList::Adopt(&items), holder, isolate);
}

void AllCollectionLegacyCall(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  auto* collection = NativeOf<AllElementsCollection>(info.Holder());
  if (collection == nullptr) return;
  if (info.Length() == 0) {
    CountFeatureUseInCurrentContext(isolate, kAllCallWithoutArguments);
    info.GetReturnValue().SetUndefined();
    return;
  }
  CountFeatureUseInCurrentContext(isolate, kAllCall);
  if (info.Length() == 1) {
    v8::Local<v8::Value> result = AllCollectionItemOrNamedItem(
        collection, info[0], info, kAllNamedLookup, kAllIndexedLookup, kAllIndexFromString);
    // An empty handle means an exception is pending, so no return value is set over it.
    if (!result.IsEmpty()) info.GetReturnValue().Set(result);
    return;
  }
  CountFeatureUseInCurrentContext(isolate, kAllCallWithTwoArguments);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> name;
  // The name is converted before the index, an order script can observe through toString methods
  // with side effects. Arguments after the second are ignored.
  if (!info[0]->ToString(context).ToLocal(&name)) return;
  v8::Local<v8::Uint32> index;
  if (!info[1]->ToArrayIndex(context).ToLocal(&index)) return;
  std::vector<WrappableObject*> items = collection->NamedItems(TextOf(isolate, name));
  // The index counts among the matches, not in the whole collection: with two elements named "x",
  // all("x", 1) gives the second and all("x", 2) returns undefined, where a single index past the
  // end gives null.
  if (index->Value() >= items.size()) return;
  v8::Local<v8::Value> item = WrapNative(items[index->Value()], info.Holder(), isolate);
  if (!item.IsEmpty()) info.GetReturnValue().Set(item);
}

}  // namespace engine
