/*
 * Answers lookups by property name for a concrete map: the name is resolved to a property id, and
 * the map's ValuesOfProperty supplies the values. Id 0 stands for a refused name whose type error
 * is already recorded, so the callers just return their empty result. Iteration takes
 * IterationEntries once and steps through that copy.
 */
#include "engine/css/cssom/typed_property_map.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/declaration_operations.h"
#include "engine/css/cssom/typed_style_value.h"
#include "engine/css/style_ids.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

// Scripts iterate the maps through a snapshot array (typed_property_map_bindings.cc); the source
// itself is never wrapped.
const WrapperTypeRecord PropertyMapIterationSource::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   nullptr, nullptr, nullptr, nullptr, "StylePropertyMapIterator",
    kWrapperClassIdOther << 1};

// Traces the single value and the list whatever the kind, so `kind` plays no part in what is kept
// alive.
void PropertyMapEntry::Trace(GcTracer* tracer) const {
  tracer->TraceMember(value);
  for (TypedStyleValue* item : values) tracer->TraceMember(item);
}

int32_t TypedPropertyMap::PropertyOfName(const RefString& name, BindingErrorState* errors) const {
  // An id with nothing left once the variable and alias flag bits are masked off counts as no
  // readable property.
  int32_t id = DeclarationPropertyId(name);
  // No property, or a custom property: custom properties are not read by name here.
  if ((id & ~(kPropertyVariable | kPropertyIdAliasBit)) == 0) {
    StringAccumulator message;
    message.AppendSpan(SpanFromCString("There is no property named "));
    message.AppendSpan(RefStringSpan::FromRefString(name));
    RefString text;
    message.ToString(&text);
    errors->ThrowTypeError(text);
    return 0;
  }
  // ValuesOfProperty expects an id without the alias bit, so an alias is looked up as the property
  // it stands for.
  return id & ~kPropertyIdAliasBit;
}

TypedStyleValue* TypedPropertyMap::Get(const RefString& name, BindingErrorState* errors) {
  int32_t property = PropertyOfName(name, errors);
  if (property == 0) return nullptr;
  TypedValueList values = ValuesOfProperty(property);
  // Null without an error means a known property that has no value; only `errors` tells this from
  // a refused name.
  return values.empty() ? nullptr : values.front();
}

TypedValueList TypedPropertyMap::GetAll(const RefString& name, BindingErrorState* errors) {
  int32_t property = PropertyOfName(name, errors);
  if (property == 0) return {};
  return ValuesOfProperty(property);
}

bool TypedPropertyMap::Has(const RefString& name, BindingErrorState* errors) {
  int32_t property = PropertyOfName(name, errors);
  if (property == 0) return false;
  return !ValuesOfProperty(property).empty();
}

PropertyMapIterationSource* TypedPropertyMap::CreateIterationSource() {
  return MakeGarbageCollected<PropertyMapIterationSource>(IterationEntries());
}

bool PropertyMapIterationSource::Next(RefString* name, PropertyMapEntry* value) {
  // Once the end is reached the position stays there, so further calls keep answering false and
  // leave both outputs untouched.
  if (position_ >= entries_.size()) return false;
  const PropertyMapEntry& entry = entries_[position_++];
  *name = entry.name;
  *value = entry;
  return true;
}

void PropertyMapIterationSource::Trace(GcTracer* tracer) const {
  for (const PropertyMapEntry& entry : entries_) entry.Trace(tracer);
}

}  // namespace engine
