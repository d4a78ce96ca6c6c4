// Interface templates: the machinery every interface's installer calls to describe the interface
// to the script engine from static member tables, one template per interface and world class.
//
//   const engine::MemberEntry kAccessors[] = {
//       {"width", &WidthGetter, &WidthSetter, nullptr, nullptr,
//        engine::kMemberOnPrototype | engine::kMemberMainWorld | engine::kMemberOtherWorlds}};
//   void InstallWidget(v8::Isolate* isolate, const engine::ScriptWorld& world,
//                      v8::Local<v8::FunctionTemplate> t) {
//     engine::SetUpInterfaceTemplate(isolate, t, "Widget", {}, 2);
//     v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
//     engine::DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t,
//                             signature, kAccessors, 1);
//   }
//   v8::Local<v8::FunctionTemplate> WidgetTemplate(v8::Isolate* i, const engine::ScriptWorld& w) {
//     return engine::FindOrCreateInterfaceTemplate(i, w, &kWidgetRecord, &InstallWidget);
//   }
//
// Member flags give the property attributes (bits 0-7: 1 read-only, 2 not enumerable, 4 not
// deletable), the placement (8 instance, 9 prototype, 10 interface object), 11 no receiver check,
// and the worlds (members: 12 main, 13 others; methods: 13 main, 14 others, and 12 no access
// check). A member whose world bit is clear for the world is skipped. Templates live as long as
// the engine instance. Names are NUL-terminated 8-bit texts; a failure to make a name, a function
// or a property ends the process through the engine's fatal checks. Runs on the instance's thread.
// Native and lazy data properties are defined by interface_data_properties.h.

#ifndef ENGINE_BINDINGS_CORE_INTERFACE_TEMPLATE_H_
#define ENGINE_BINDINGS_CORE_INTERFACE_TEMPLATE_H_

#include <stddef.h>
#include <stdint.h>
#include <v8.h>

#include "engine/bindings/support/wrapper_type_record.h"

namespace engine {

class ScriptWorld;

inline constexpr uint32_t kMemberAttributeMask = 0xFF;
inline constexpr uint32_t kMemberOnInstance = 1u << 8;
inline constexpr uint32_t kMemberOnPrototype = 1u << 9;
inline constexpr uint32_t kMemberOnInterface = 1u << 10;
inline constexpr uint32_t kMemberNoReceiverCheck = 1u << 11;
inline constexpr uint32_t kMemberMainWorld = 1u << 12;
inline constexpr uint32_t kMemberOtherWorlds = 1u << 13;
inline constexpr uint32_t kMethodNoAccessCheck = 1u << 12;
inline constexpr uint32_t kMethodMainWorld = 1u << 13;
inline constexpr uint32_t kMethodOtherWorlds = 1u << 14;

enum ConstantKind : int32_t {
  kConstantInt8 = 0,
  kConstantInt16 = 1,
  kConstantInt32 = 2,
  kConstantUnsigned32 = 3,
  kConstantFloat = 4,
  kConstantDouble = 5,
};

struct ConstantEntry {
  const char* name;
  int32_t integer_value;
  double number_value;
  int32_t kind;
};

using CacheKeyProvider = v8::Local<v8::Private> (*)(v8::Isolate*);

struct MemberEntry {
  const char* name;
  v8::FunctionCallback getter;
  v8::FunctionCallback setter;
  CacheKeyProvider cache_key;
  const void* data;
  uint32_t flags;
};

struct MethodEntry {
  const char* name;
  v8::FunctionCallback callback;
  int32_t length;
  uint32_t flags;
};

// An operation under a computed key (a well-known symbol, say); its world bits are not read.
struct KeyedMethodEntry {
  v8::Local<v8::Name> (*key)(v8::Isolate*);
  v8::FunctionCallback callback;
  int32_t length;
  uint32_t flags;
};

using InterfaceInstaller = void (*)(v8::Isolate*, const ScriptWorld&,
                                    v8::Local<v8::FunctionTemplate>);

// The cached template of `record` for `world`'s class; made with `installer` on a miss.
v8::Local<v8::FunctionTemplate> FindOrCreateInterfaceTemplate(v8::Isolate* isolate,
                                                              const ScriptWorld& world,
                                                              const WrapperTypeRecord* record,
                                                              InterfaceInstaller installer);

void SetUpInterfaceTemplate(v8::Isolate* isolate,
                            v8::Local<v8::FunctionTemplate> interface_template,
                            const char* class_name, v8::Local<v8::FunctionTemplate> parent,
                            int internal_field_count);

void DefineConstants(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> interface_template,
                     v8::Local<v8::ObjectTemplate> prototype_template, const ConstantEntry* entries,
                     size_t count);

void DefineAccessors(v8::Isolate* isolate, const ScriptWorld& world,
                     v8::Local<v8::ObjectTemplate> instance_template,
                     v8::Local<v8::ObjectTemplate> prototype_template,
                     v8::Local<v8::FunctionTemplate> interface_template,
                     v8::Local<v8::Signature> signature, const MemberEntry* entries, size_t count);

void DefineMethods(v8::Isolate* isolate, const ScriptWorld& world,
                   v8::Local<v8::ObjectTemplate> instance_template,
                   v8::Local<v8::ObjectTemplate> prototype_template,
                   v8::Local<v8::FunctionTemplate> interface_template,
                   v8::Local<v8::Signature> signature, const MethodEntry* entries, size_t count);

void DefineKeyedMethod(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> instance_template,
                       v8::Local<v8::ObjectTemplate> prototype_template,
                       v8::Local<v8::FunctionTemplate> interface_template,
                       v8::Local<v8::Signature> signature, const KeyedMethodEntry& entry);

// The same on live objects of the current context (members switched on after the context was
// set up); an empty object is skipped. A refused definition is fatal.
void DefineAccessorOnObjects(v8::Isolate* isolate, v8::Local<v8::Object> instance,
                             v8::Local<v8::Object> prototype, v8::Local<v8::Function> interface,
                             v8::Local<v8::Signature> signature, const MemberEntry& entry,
                             const ScriptWorld& world);
void DefineMethodOnObjects(v8::Isolate* isolate, v8::Local<v8::Object> instance,
                           v8::Local<v8::Object> prototype, v8::Local<v8::Function> interface,
                           v8::Local<v8::Signature> signature, const MethodEntry& entry,
                           const ScriptWorld& world);
// Exposes the interface object of the entry's record (its data field) as a data property.
void DefineInterfaceObjectProperty(v8::Isolate* isolate, v8::Local<v8::Object> instance,
                                   v8::Local<v8::Object> prototype, const MemberEntry& entry,
                                   const ScriptWorld& world);
// One accessor half as a function of the current context; empty for a null callback.
v8::Local<v8::Function> CreateAccessorFunction(v8::Isolate* isolate, v8::FunctionCallback callback,
                                               v8::Local<v8::Value> data,
                                               v8::Local<v8::Signature> signature, int length);

// One accessor half: a cached-result template when a cache key provider is given.
v8::Local<v8::FunctionTemplate> CreateAccessorFunctionTemplate(
    v8::Isolate* isolate, v8::FunctionCallback callback, CacheKeyProvider cache_key,
    v8::Local<v8::Value> data, v8::Local<v8::Signature> signature, int length);

// The name of a table entry as an internalized engine string (null or empty: the empty string).
v8::Local<v8::String> MemberName(v8::Isolate* isolate, const char* name);

// The interface object of `record` in the current context (cached per context).
v8::Local<v8::Function> CreateInterfaceObject(v8::Isolate* isolate,
                                              const WrapperTypeRecord* record);

// How a list interface with an indexed getter and a length iterates: every such interface's
// objects are iterable (`for (const node of list)`, spread), its iterator the script engine's own
// array values function, which reads the length and the indexed properties as an array's would;
// an interface declared iterable over its values (NodeList, DOMTokenList) also has forEach,
// entries, keys and values, the engine's array functions of those names.
enum class ListIteration { kIteratorOnly, kValueIterable };
void InstallListIteration(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> interface_template,
                          ListIteration iteration);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_INTERFACE_TEMPLATE_H_
