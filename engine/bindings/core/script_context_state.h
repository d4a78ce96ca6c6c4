// ScriptContextState: the binding runtime's record of one script context (its engine instance, a
// weak handle of the context, its world and its ScriptContextData), kept in a context embedder
// slot; ContextualScriptValue, a script value tied to the context it was made in.
//
//   auto state = engine::ScriptContextState::Create(context, &engine::MainScriptWorld());
//   engine::ScriptContextState* same = engine::ScriptContextState::FromContext(context);
//   engine::ContextualScriptValue kept(state.get(), value);
//   v8::Local<v8::Value> back = kept.ToLocal(isolate);     // a trap in another world's context
//
// States are counted with plain counts and belong to the context's thread; the owner of the
// context (its window proxy, a worker's controller) holds the counted reference. The context handle
// empties when the script engine collects the context (a two-pass weak callback); a state is usable
// while that handle and the owner link are set. ScriptContextData keeps per-context caches:
// interface objects and wrapper boilerplates by WrapperTypeRecord, and the world's activity logger
// for the context.
//
// Copies into another world go through the engine's own value serializer for now; the cloned
// value data of the bindings replaces it.

#ifndef ENGINE_BINDINGS_CORE_SCRIPT_CONTEXT_STATE_H_
#define ENGINE_BINDINGS_CORE_SCRIPT_CONTEXT_STATE_H_

#include <stdint.h>
#include <v8.h>

#include <memory>
#include <unordered_map>

#include "engine/bindings/core/script_world.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/bindings/support/wrapper_type_record.h"

namespace engine {

// The context embedder slot of the state: below the runtime's range (32 to 39).
inline constexpr int kScriptContextStateSlot = 2;

class WorldActivityLogger;
class ContextualScriptValue;
class ScriptContextState;

// Called with every new interface object (record, the context's state, prototype object,
// interface object); the installers of members switched on later chain themselves in at start-up.
using InterfaceObjectHook = void (*)(const WrapperTypeRecord* record, ScriptContextState* state,
                                     v8::Local<v8::Object> prototype,
                                     v8::Local<v8::Function> interface_object);
// Installs `hook` and returns the one it replaces (a do-nothing hook at first).
InterfaceObjectHook SetInterfaceObjectHook(InterfaceObjectHook hook);

// The count of live ScriptContextData records, kept while the counting switch is on (off at
// start): leak checks switch it on, make and drop contexts, and compare the counts. A record is
// counted from its construction under the switch until its destruction, whatever the switch says
// by then. Any thread (each record lives on its engine instance's thread; the count is shared).
void SetContextDataCountingEnabled(bool enabled);
bool ContextDataCountingEnabled();
int64_t LiveContextDataCount();

// The activity logger kept in the current context's data (only a window's contexts keep one: its
// window proxy chooses it for the context's world and document), or null outside any context.
WorldActivityLogger* CurrentActivityLogger();
// The same, but only while the current context's world is an isolated world: the main world's
// own script is not logged through it.
WorldActivityLogger* CurrentIsolatedWorldActivityLogger();

class ScriptContextData {
 public:
  explicit ScriptContextData(v8::Isolate* isolate);
  ~ScriptContextData();
  ScriptContextData(const ScriptContextData&) = delete;
  ScriptContextData& operator=(const ScriptContextData&) = delete;

  // The activity logger of the context's world and document (not owned), or null.
  WorldActivityLogger* activity_logger() const { return activity_logger_; }
  void set_activity_logger(WorldActivityLogger* logger) { activity_logger_ = logger; }

  // The interface object of `record` in `context`, made and cached on first use; empty on failure.
  // A record with kWrapperPrototypeInheritsFromError gets the context's `Error.prototype` as the
  // prototype of its prototype object.
  v8::Local<v8::Function> InterfaceObject(v8::Local<v8::Context> context,
                                          const WrapperTypeRecord* record,
                                          const ScriptWorld& world);
  // The prototype object of `record`'s interface object in `context` (the interface object is made
  // and cached when it does not exist yet); empty when there is no interface object or its
  // "prototype" property is not an object.
  v8::Local<v8::Object> PrototypeOfType(v8::Local<v8::Context> context,
                                        const WrapperTypeRecord* record, const ScriptWorld& world);
  // When the interface object of `record` exists already: it and its prototype object, and true.
  // Otherwise both are empty and the answer is false; nothing is created.
  bool FindInterfaceAndPrototype(v8::Local<v8::Context> context, const WrapperTypeRecord* record,
                                 const ScriptWorld& world,
                                 v8::Local<v8::Function>* interface_object,
                                 v8::Local<v8::Object>* prototype);
  // A new empty wrapper of `record`: a clone of the cached boilerplate, made from the interface
  // template's instance template on first use; empty on failure.
  v8::Local<v8::Object> CreateWrapperFromBoilerplate(v8::Local<v8::Context> context,
                                                     const WrapperTypeRecord* record,
                                                     const ScriptWorld& world);

 private:
  v8::Isolate* isolate_;
  // Whether the record entered the live count (so that it leaves it once).
  bool counted_ = false;
  WorldActivityLogger* activity_logger_ = nullptr;
  std::unordered_map<const WrapperTypeRecord*, v8::Global<v8::Function>> interface_objects_;
  std::unordered_map<const WrapperTypeRecord*, v8::Global<v8::Object>> boilerplates_;
  // The context's `Error.prototype`, read on first use.
  v8::Global<v8::Object> error_prototype_;
};

class ScriptContextState {
 public:
  // A new state for `context` in `world`, stored in the context's embedder slot (count 1, adopted
  // by the result). The context holds a reference of its own until it is collected or its
  // instance goes, so that script still running in it (a function a page kept from a removed
  // frame) finds its state and world after the frame let them go.
  static PlainRefPointer<ScriptContextState> Create(v8::Local<v8::Context> context,
                                                    ScriptWorld* world);
  // The state of `context`; a context without one, or whose state names another context, traps.
  static ScriptContextState* FromContext(v8::Local<v8::Context> context);
  // The state of `context`, or null for an empty context or one that was never given a state.
  static ScriptContextState* FromContextIfAny(v8::Local<v8::Context> context);

  virtual ~ScriptContextState();

  v8::Isolate* isolate() const { return isolate_; }
  ScriptWorld& world() const { return *world_; }
  ScriptContextData* per_context_data() const { return per_context_data_.get(); }
  // The context, or empty once it is gone.
  v8::Local<v8::Context> GetContext() const;
  bool IsUsable() const { return !context_.IsEmpty() && owner_ != nullptr; }
  void set_owner(const void* owner) { owner_ = owner; }
  const void* owner() const { return owner_; }

  void DisposePerContextData() { per_context_data_.reset(); }

  // Lets go of every engine handle of the states of `isolate` on this thread, while the instance
  // still lives: states that outlive their instance (held by collected objects) are then
  // destroyed without touching it.
  static void DetachAllOfInstance(v8::Isolate* isolate);

  // The property `name` (NUL-terminated 8-bit text; null reads as the empty name) of the
  // context's global object, tied to this state; empty when the property is absent, when its
  // read threw or when the context is gone.
  ContextualScriptValue GetGlobalProperty(const char* name);

  void AddRef() { ++count_; }
  void Release() {
    if (--count_ == 0) delete this;
  }
  // Drops the context's own reference, for a context whose maker runs no more script in it: the
  // state then goes with the maker's last reference, not when the context is collected.
  void ReleaseContextReference();

 private:
  ScriptContextState(v8::Local<v8::Context> context, ScriptWorld* world);
  // The two passes of the context handle's weak callback: the first only empties the handle (the
  // engine allows nothing more there), the second drops the per-context caches, whose handles
  // may be reset only outside the collector's first pass.
  static void OnContextCollected(const v8::WeakCallbackInfo<ScriptContextState>& info);
  static void ReleaseAfterCollection(const v8::WeakCallbackInfo<ScriptContextState>& info);

  int32_t count_ = 1;
  v8::Isolate* isolate_;
  v8::Global<v8::Context> context_;
  PlainRefPointer<ScriptWorld> world_;
  std::unique_ptr<ScriptContextData> per_context_data_;
  const void* owner_ = nullptr;
  bool held_by_context_ = false;
};

// A counted global handle of one script value.
class SharedScriptValueHolder {
 public:
  SharedScriptValueHolder(v8::Isolate* isolate, v8::Local<v8::Value> value)
      : handle_(isolate, value) {}
  v8::Local<v8::Value> Get(v8::Isolate* isolate) const { return handle_.Get(isolate); }
  bool IsEmpty() const { return handle_.IsEmpty(); }
  void Reset() { handle_.Reset(); }
  void AddRef() { ++count_; }
  void Release() {
    if (--count_ == 0) delete this;
  }

 private:
  int32_t count_ = 1;
  v8::Global<v8::Value> handle_;
};

class ContextualScriptValue {
 public:
  ContextualScriptValue() = default;
  ContextualScriptValue(ScriptContextState* state, v8::Local<v8::Value> value);
  // A value of `state`'s context holding `handle` (an empty handle gives an empty value).
  static ContextualScriptValue CreateFromHandle(ScriptContextState* state,
                                                v8::Local<v8::Value> handle);
  // CreateFromHandle with the script null value.
  static ContextualScriptValue CreateNull(ScriptContextState* state);

  // The value as a local handle; empty when there is none. The current context must belong to the
  // value's world (a trap otherwise).
  v8::Local<v8::Value> ToLocal(v8::Isolate* isolate) const;
  // The value for use in `target`'s context: itself in the same world, else a copy.
  v8::Local<v8::Value> ToLocalInContext(ScriptContextState* target) const;
  bool IsUndefined(v8::Isolate* isolate) const;
  // True when the value exists and is neither null nor undefined.
  bool IsSet(v8::Isolate* isolate) const;
  ScriptContextState* state() const { return state_.get(); }

 private:
  PlainRefPointer<ScriptContextState> state_;
  PlainRefPointer<SharedScriptValueHolder> holder_;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_SCRIPT_CONTEXT_STATE_H_
