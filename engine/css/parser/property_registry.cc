/*
 * Keeps registrations in a hash table keyed by the name's interned record, and ties two kinds of
 * lifetime together. The registry and its registrations are garbage collected and reached through
 * Trace, while the initial tokens are reference counted and given back when a registration is
 * destroyed.
 */
#include "engine/css/parser/property_registry.h"

#include <utility>

#include "base/check/check.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/token_sequence.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

RegisteredCustomProperty::RegisteredCustomProperty(PropertySyntax syntax, bool inherits,
                                                   const StyleValue* initial_value,
                                                   TokenSequenceData* initial_tokens)
    : syntax_(std::move(syntax)),
      inherits_(inherits ? 1 : 0),
      initial_value_(initial_value),
      initial_tokens_(initial_tokens) {}

RegisteredCustomProperty::~RegisteredCustomProperty() {
  if (initial_tokens_ != nullptr) initial_tokens_->Release();
}

void RegisteredCustomProperty::Trace(GcTracer* tracer) const {
  // The tokens are not traced: they are counted, and the destructor releases them.
  tracer->TraceMember(initial_value_);
}

PropertyRegistry* PropertyRegistry::Create() { return MakeGarbageCollected<PropertyRegistry>(); }

RegisteredCustomProperty* PropertyRegistry::Set(const InternedString& name, PropertySyntax syntax,
                                                bool inherits, const StyleValue* initial_value,
                                                TokenSequenceData* initial_tokens) {
  KILN_CHECK(!name.IsNull(), "a registered property needs a name");
  auto* registration = MakeGarbageCollected<RegisteredCustomProperty>(
      std::move(syntax), inherits, initial_value, initial_tokens);
  auto [bucket, is_new] = table_.Add(name.record(), registration);
  // Add leaves an existing bucket's value alone, so a repeated name needs this store. The replaced
  // registration is not destroyed here.
  if (!is_new) bucket->value = registration;
  // Runs after the table holds the pointer, so a collection in progress learns of the new edge
  // from the registry.
  HeapWriteBarrier(this, registration);
  return registration;
}

const RegisteredCustomProperty* PropertyRegistry::Find(const InternedString& name) const {
  // Set refuses a null name, so none can be stored.
  if (name.IsNull()) return nullptr;
  const Table::Bucket* bucket = table_.Find(name.record());
  return bucket == nullptr ? nullptr : bucket->value;
}

void PropertyRegistry::Trace(GcTracer* tracer) const {
  const_cast<Table&>(table_).ForEach(
      [&](const Table::Bucket& bucket) { tracer->TraceMember(bucket.value); });
}

}  // namespace engine
