/*
 * Turns tables of property entries into data properties on an interface's instance and prototype
 * templates. The flags of an entry decide its attributes, its placement and, for native properties
 * only, the worlds that get it. Both kinds share the helpers for attributes and callback data.
 */
#include "engine/bindings/core/interface_data_properties.h"

#include "engine/bindings/core/script_world.h"

namespace engine {
namespace {

// Drops the placement and world bits, which V8 must not see. Flags 0x2201 (other worlds,
// prototype, attribute 1) become 1, ReadOnly.
v8::PropertyAttribute Attributes(uint32_t flags) {
  return static_cast<v8::PropertyAttribute>(flags & kMemberAttributeMask);
}

// External takes a non-const pointer, hence the cast. Only the address is wrapped, so the data
// must live as long as callbacks can run.
v8::Local<v8::Value> DataValue(v8::Isolate* isolate, const void* data) {
  return v8::External::New(isolate, const_cast<void*>(data));
}

}  // namespace

void DefineNativeDataProperty(v8::Isolate* isolate, const ScriptWorld& world,
                              v8::Local<v8::ObjectTemplate> instance_template,
                              v8::Local<v8::ObjectTemplate> prototype_template,
                              const DataPropertyEntry& entry) {
  uint32_t world_bit = world.IsMainWorld() ? kMemberMainWorld : kMemberOtherWorlds;
  // An entry with only bit 12 set is skipped in another world, where bit 13 is tested; one with
  // neither bit is never defined.
  if ((entry.flags & world_bit) == 0) return;
  v8::Local<v8::String> name = MemberName(isolate, entry.name);
  v8::Local<v8::Value> data = DataValue(isolate, entry.data);
  v8::PropertyAttribute attributes = Attributes(entry.flags);
  // No receiver signature and the default access control on both placements.
  if ((entry.flags & kMemberOnInstance) != 0) {
    instance_template->SetNativeDataProperty(name, entry.getter, entry.setter, data, attributes);
  }
  // Not an else: an entry with both placement bits is defined on both templates.
  if ((entry.flags & kMemberOnPrototype) != 0) {
    prototype_template->SetNativeDataProperty(name, entry.getter, entry.setter, data, attributes);
  }
}

void DefineNativeDataProperties(v8::Isolate* isolate, const ScriptWorld& world,
                                v8::Local<v8::ObjectTemplate> instance_template,
                                v8::Local<v8::ObjectTemplate> prototype_template,
                                const DataPropertyEntry* entries, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    DefineNativeDataProperty(isolate, world, instance_template, prototype_template, entries[i]);
  }
}

void DefineLazyDataProperties(v8::Isolate* isolate, const ScriptWorld&,
                              v8::Local<v8::ObjectTemplate> instance_template,
                              v8::Local<v8::ObjectTemplate> prototype_template,
                              const DataPropertyEntry* entries, size_t count) {
  // Neither the world bits nor the setter of an entry is read here.
  for (size_t i = 0; i < count; ++i) {
    const DataPropertyEntry& entry = entries[i];
    v8::Local<v8::String> name = MemberName(isolate, entry.name);
    v8::Local<v8::Value> data = DataValue(isolate, entry.data);
    v8::PropertyAttribute attributes = Attributes(entry.flags);
    if ((entry.flags & kMemberOnInstance) != 0) {
      instance_template->SetLazyDataProperty(name, entry.getter, data, attributes);
    }
    if ((entry.flags & kMemberOnPrototype) != 0) {
      // On the prototype the getter's single result is shared by the objects that inherit it; on
      // the instance template each object gets its own.
      prototype_template->SetLazyDataProperty(name, entry.getter, data, attributes);
    }
  }
}

}  // namespace engine
