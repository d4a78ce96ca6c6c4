// Native and lazy data properties of interface templates: members that scripts see as plain data
// properties while a native getter (and, for native data properties, a setter) produces or takes
// their value.
//
//   const engine::DataPropertyEntry kVersion[] = {
//       {"version", &VersionGetter, nullptr, nullptr, nullptr,
//        engine::kMemberOnPrototype | engine::kMemberMainWorld | engine::kMemberOtherWorlds}};
//   engine::DefineNativeDataProperties(isolate, world, t->InstanceTemplate(),
//                                      t->PrototypeTemplate(), kVersion, 1);
//
// Entries have the layout of MemberEntry (name, getter, setter, an unused cache-key slot, data,
// flags), with the callbacks typed as the engine's property callbacks; the flags are read as for
// accessors: bits 0-7 the attributes, 8 instance, 9 prototype, and for native data properties the
// world bits 12 (main world) and 13 (other worlds). Lazy data properties exist in every world; the
// engine runs their getter once, on first access, and keeps the result as a plain data property.
// The data pointer reaches the callbacks as an engine external value. Called by interface
// installers on the instance's thread; a name that cannot be made is fatal.

#ifndef ENGINE_BINDINGS_CORE_INTERFACE_DATA_PROPERTIES_H_
#define ENGINE_BINDINGS_CORE_INTERFACE_DATA_PROPERTIES_H_

#include <stddef.h>
#include <stdint.h>
#include <v8.h>

#include "engine/bindings/core/interface_template.h"

namespace engine {

class ScriptWorld;

struct DataPropertyEntry {
  const char* name;
  v8::AccessorNameGetterCallback getter;
  v8::AccessorNameSetterCallback setter;  // may be null; lazy data properties have none
  CacheKeyProvider cache_key;             // not read: data properties are never cached
  const void* data;
  uint32_t flags;
};

void DefineNativeDataProperties(v8::Isolate* isolate, const ScriptWorld& world,
                                v8::Local<v8::ObjectTemplate> instance_template,
                                v8::Local<v8::ObjectTemplate> prototype_template,
                                const DataPropertyEntry* entries, size_t count);
void DefineNativeDataProperty(v8::Isolate* isolate, const ScriptWorld& world,
                              v8::Local<v8::ObjectTemplate> instance_template,
                              v8::Local<v8::ObjectTemplate> prototype_template,
                              const DataPropertyEntry& entry);

// `world` is not consulted: lazy data properties are defined in every world.
void DefineLazyDataProperties(v8::Isolate* isolate, const ScriptWorld& world,
                              v8::Local<v8::ObjectTemplate> instance_template,
                              v8::Local<v8::ObjectTemplate> prototype_template,
                              const DataPropertyEntry* entries, size_t count);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_INTERFACE_DATA_PROPERTIES_H_
