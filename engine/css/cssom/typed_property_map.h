// TypedPropertyMap: the read operations every typed property map shares (get, getAll, has by
// property name, and iteration), built on the two operations a concrete map supplies: the typed
// values of one property, and every (name, values) entry in the map's order.
//
//   TypedStyleValue* width = map->Get(Text("width"), &errors);       // first value or null
//   std::vector<TypedStyleValue*> all = map->GetAll(Text("margin-top"), &errors);
//   PropertyMapIterationSource* entries = map->CreateIterationSource();
//   while (entries->Next(&name, &entry)) ...
//
// Names are property names (aliases stand for their property, ASCII case ignored); a name of no
// property and a custom property name ("--x") give a type error and the empty result. The
// iteration source copies the entries when it is made, so later changes to the map do not
// reach it. Collected; main thread only.

#ifndef ENGINE_CSS_CSSOM_TYPED_PROPERTY_MAP_H_
#define ENGINE_CSS_CSSOM_TYPED_PROPERTY_MAP_H_

#include <stdint.h>

#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class TypedStyleValue;

// Typed values in order. Held on the stack or inside a traced object only.
using TypedValueList = std::vector<TypedStyleValue*>;

// One entry of a map: a property name and its value, either one typed value or a list.
struct PropertyMapEntry {
  enum Kind : int32_t { kSingleValue = 0, kValueList = 1 };

  RefString name;
  Kind kind = kValueList;
  TypedStyleValue* value = nullptr;  // kSingleValue
  TypedValueList values;             // kValueList

  void Trace(GcTracer* tracer) const;
};

class PropertyMapIterationSource;

class TypedPropertyMap : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // The typed values of `property` (an id without the alias bit); empty when it has none.
  virtual TypedValueList ValuesOfProperty(int32_t property) = 0;
  // Every entry of the map, in the map's order.
  virtual std::vector<PropertyMapEntry> IterationEntries() = 0;

  // The first value of the named property, or null.
  TypedStyleValue* Get(const RefString& name, BindingErrorState* errors);
  TypedValueList GetAll(const RefString& name, BindingErrorState* errors);
  // Whether the named property has a value; a known property without one gives false and no
  // error.
  bool Has(const RefString& name, BindingErrorState* errors);
  PropertyMapIterationSource* CreateIterationSource();

 private:
  // The property id of `name`, or 0 after recording the type error.
  int32_t PropertyOfName(const RefString& name, BindingErrorState* errors) const;
};

class PropertyMapIterationSource final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  explicit PropertyMapIterationSource(std::vector<PropertyMapEntry> entries)
      : entries_(std::move(entries)) {}

  // Hands out the next entry and answers true; false once every entry was handed out.
  bool Next(RefString* name, PropertyMapEntry* value);
  uint32_t position() const { return position_; }
  uint32_t size() const { return static_cast<uint32_t>(entries_.size()); }

  void Trace(GcTracer* tracer) const override;

 private:
  std::vector<PropertyMapEntry> entries_;
  uint32_t position_ = 0;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_TYPED_PROPERTY_MAP_H_
