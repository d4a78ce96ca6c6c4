// AllElementsCollection: the document's collection of all its elements as the legacy script
// interface shows it, callable as a function: `all(i)` and `all("3")` give the element at that
// index, `all(name)` the one element of that name or a FixedElementList of them all,
// `all(name, i)` the i-th element of that name. FixedElementList: a list of elements fixed when
// it was made, with `length`, `item(i)` and indexed reads.
//
//   auto* all = engine::MakeGarbageCollected<engine::AllElementsCollection>();
//   all->Append(element, "menu");          // in document order
//   // script: all("menu") is that element's wrapper; all() is undefined
//
// Calls count features: no argument kAllCallWithoutArguments; any other call kAllCall, then one
// argument kAllNamedLookup for a name, or kAllIndexedLookup (with kAllIndexFromString when the
// index was not given as a number), two or more kAllCallWithTwoArguments. This is the least real
// collection: its elements and their names are given to it in order instead of being the live
// elements of a document tree with their name and id attributes; the document object model's
// element collections replace it. Both live on the collected heap of their thread.

#ifndef ENGINE_HTML_DOCUMENTS_ALL_ELEMENTS_COLLECTION_H_
#define ENGINE_HTML_DOCUMENTS_ALL_ELEMENTS_COLLECTION_H_

#include <stdint.h>
#include <v8.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/bindings/core/wrappable_object.h"

namespace engine {

class ScriptWorld;

inline constexpr uint16_t kAllCall = 150;
inline constexpr uint16_t kAllCallWithoutArguments = 1256;
inline constexpr uint16_t kAllNamedLookup = 1257;
inline constexpr uint16_t kAllIndexedLookup = 1258;
inline constexpr uint16_t kAllIndexFromString = 1259;
inline constexpr uint16_t kAllCallWithTwoArguments = 1260;

class FixedElementList final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // A new list that takes the elements of `elements` (left empty).
  static FixedElementList* Adopt(std::vector<WrappableObject*>* elements);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  uint32_t length() const { return static_cast<uint32_t>(elements_.size()); }
  // The element at `index`, or null past the end.
  WrappableObject* Item(uint32_t index) const {
    return index < elements_.size() ? elements_[index] : nullptr;
  }

 private:
  std::vector<WrappableObject*> elements_;
};

class AllElementsCollection final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  // Adds `element` after the others; `name` is its name or id (empty: none).
  void Append(WrappableObject* element, std::string name);
  uint32_t length() const { return static_cast<uint32_t>(entries_.size()); }
  WrappableObject* Item(uint32_t index) const {
    return index < entries_.size() ? entries_[index].first : nullptr;
  }
  // The elements named `name`, in order (none for the empty name).
  std::vector<WrappableObject*> NamedItems(const std::string& name) const;

 private:
  std::vector<std::pair<WrappableObject*, std::string>> entries_;
};

v8::Local<v8::FunctionTemplate> FixedElementListTemplate(v8::Isolate* isolate,
                                                         const ScriptWorld& world);
v8::Local<v8::FunctionTemplate> AllElementsCollectionTemplate(v8::Isolate* isolate,
                                                              const ScriptWorld& world);

// The call handler of the collection's wrappers (see above).
void AllCollectionLegacyCall(const v8::FunctionCallbackInfo<v8::Value>& info);
// An index gives the element there (or null), a name the element or list of that name (or
// undefined); counts `named`, `indexed` and `index_from_string` as the header says. Empty with an
// exception pending when the value cannot be read as a name.
v8::Local<v8::Value> AllCollectionItemOrNamedItem(AllElementsCollection* collection,
                                                  v8::Local<v8::Value> value,
                                                  const v8::FunctionCallbackInfo<v8::Value>& info,
                                                  uint16_t named, uint16_t indexed,
                                                  uint16_t index_from_string);

}  // namespace engine

#endif  // ENGINE_HTML_DOCUMENTS_ALL_ELEMENTS_COLLECTION_H_
