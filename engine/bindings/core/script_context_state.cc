/*
 * Ties each script context to one counted state, reached through an embedder slot of the context,
 * and builds that context's interface objects and wrappers on first use. The state owns a data
 * record whose caches start empty: asking for a wrapper makes the interface object, which first
 * makes its parent's, and later requests are served from the caches. A per-thread table of live
 * states lets an instance's states be detached together before the instance goes. Script values
 * are kept in shared global handles beside their state, and pass to another world only as a
 * serialized copy.
 */
#include "engine/bindings/core/script_context_state.h"

#include <stdlib.h>

#include <atomic>
#include <unordered_set>
#include <utility>

#include "base/check/check.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {

namespace {
void IgnoreInterfaceObject(const WrapperTypeRecord*, ScriptContextState*, v8::Local<v8::Object>,
                           v8::Local<v8::Function>) {}
// Called without a null test for each interface object made, so it must point at a function at all
// times. It is a plain pointer shared by all threads, with no locking of its own.
InterfaceObjectHook g_interface_object_hook = &IgnoreInterfaceObject;
}  // namespace

namespace {
// The states alive on this thread; the table goes with the last of them.
thread_local std::unordered_set<ScriptContextState*>* t_live_states = nullptr;

// Creates the table on demand, for the constructor's insert. Code that only looks or erases tests
// the pointer itself, so that it does not bring an empty table into being.
std::unordered_set<ScriptContextState*>& LiveStates() {
  if (t_live_states == nullptr) t_live_states = new std::unordered_set<ScriptContextState*>;
  return *t_live_states;
}
}  // namespace

void ScriptContextState::DetachAllOfInstance(v8::Isolate* isolate) {
  if (t_live_states == nullptr) return;
  v8::HandleScope scope(isolate);
  std::vector<ScriptContextState*> states;
  for (ScriptContextState* state : *t_live_states) {
    // One thread may hold states of several instances; those of the others stay attached.
    if (state->isolate_ != isolate) continue;
    if (!state->context_.IsEmpty()) {
      // The slot is cleared while the handle can still reach the context. Afterwards a lookup from
      // this context finds null instead of a pointer to a state that may be gone.
      state->context_.Get(isolate)->SetAlignedPointerInEmbedderData(kScriptContextStateSlot,
                                                                    nullptr);
      // Resetting the handle also cancels its weak callback, so the collector will not drop the
      // context's reference for this state any more; the loop at the end has to do it.
      state->context_.Reset();
    }
    state->per_context_data_.reset();
    states.push_back(state);
  }
  // The contexts' own references go last: releasing one may destroy its state, which leaves the
  // table being walked above.
  for (ScriptContextState* state : states) state->ReleaseContextReference();
}

void ScriptContextState::ReleaseContextReference() {
  // The flag makes a second call harmless: the explicit call, the detaching and the weak callback
  // may each come here, but the reference is dropped once. It is cleared before Release, which may
  // delete this object.
  if (!held_by_context_) return;
  held_by_context_ = false;
  Release();
}

// The caller must keep the returned hook and call it from its own if both are to run; nothing here
// chains them. Interface objects cached before the change are not reported to the new hook.
InterfaceObjectHook SetInterfaceObjectHook(InterfaceObjectHook hook) {
  return std::exchange(g_interface_object_hook, hook);
}

namespace {

std::atomic<bool> g_count_context_data{false};
std::atomic<int64_t> g_live_context_data{0};

}  // namespace

void SetContextDataCountingEnabled(bool enabled) {
  g_count_context_data.store(enabled, std::memory_order_relaxed);
}
bool ContextDataCountingEnabled() { return g_count_context_data.load(std::memory_order_relaxed); }
int64_t LiveContextDataCount() { return g_live_context_data.load(std::memory_order_relaxed); }

// The switch is read once and remembered in the record, so construction and destruction agree even
// if it is flipped between them. A record made while it is off never changes the count.
ScriptContextData::ScriptContextData(v8::Isolate* isolate)
    : isolate_(isolate), counted_(ContextDataCountingEnabled()) {
  if (counted_) g_live_context_data.fetch_add(1, std::memory_order_relaxed);
}

ScriptContextData::~ScriptContextData() {
  if (counted_) g_live_context_data.fetch_sub(1, std::memory_order_relaxed);
}

// Works up the parent chain by recursion: for a child with an uncached parent, the parent is
// finished and cached before the child is linked to it. The child is cached only at the very end,
// so a failure on the way leaves no entry for it and the next call tries again. The context must
// already have its state, because the hook call looks it up with a trapping check.
v8::Local<v8::Function> ScriptContextData::InterfaceObject(v8::Local<v8::Context> context,
                                                           const WrapperTypeRecord* record,
                                                           const ScriptWorld& world) {
  auto found = interface_objects_.find(record);
  if (found != interface_objects_.end() && !found->second.IsEmpty()) {
    return found->second.Get(isolate_);
  }
  v8::Local<v8::FunctionTemplate> interface_template = record->template_getter(isolate_, world);
  v8::Local<v8::Function> function;
  if (!interface_template->GetFunction(context).ToLocal(&function)) return {};
  // The parent's interface object (made first when needed) is this one's prototype.
  if (record->parent != nullptr) {
    v8::Local<v8::Function> parent = InterfaceObject(context, record->parent, world);
    if (parent.IsEmpty() || !function->SetPrototype(context, parent).FromMaybe(false)) return {};
  }
  // The prototype object must be an object, or the interface object is unusable.
  v8::Local<v8::Value> value;
  if (!function->Get(context, EngineStringFromText(isolate_, "prototype")).ToLocal(&value) ||
      !value->IsObject()) {
    return {};
  }
  v8::Local<v8::Object> prototype = value.As<v8::Object>();
  // The context's own `Error.prototype` is looked up through its global object and then kept, so
  // later records with this flag link to the same object without reading the global again.
  if ((record->flags & kWrapperPrototypeInheritsFromError) != 0) {
    if (error_prototype_.IsEmpty()) {
      v8::Local<v8::Value> error;
      v8::Local<v8::Value> error_prototype;
      if (!context->Global()
               ->Get(context, EngineStringFromText(isolate_, "Error"))
               .ToLocal(&error) ||
          !error->IsObject() ||
          !error.As<v8::Object>()
               ->Get(context, EngineStringFromText(isolate_, "prototype"))
               .ToLocal(&error_prototype) ||
          !error_prototype->IsObject()) {
        return {};
      }
      error_prototype_.Reset(isolate_, error_prototype.As<v8::Object>());
    }
    if (!prototype->SetPrototype(context, error_prototype_.Get(isolate_)).FromMaybe(false)) {
      return {};
    }
  } else if (prototype->InternalFieldCount() == 1) {
    // A prototype object with one internal field carries its interface's record there.
    prototype->SetAlignedPointerInInternalField(0, const_cast<WrapperTypeRecord*>(record));
  }
  // Members are installed once the prototype links are in place, and the hook runs after that, so
  // it sees an interface object that already has what the record installs.
  if (record->install != nullptr) {
    record->install(context, world, prototype, function, interface_template);
  }
  g_interface_object_hook(record, ScriptContextState::FromContext(context), prototype, function);
  // The map is looked up afresh because the recursion, the installer or the hook may have added
  // entries since the first search. If one of them already cached this record, that entry is kept.
  v8::Global<v8::Function>& slot = interface_objects_[record];
  if (slot.IsEmpty()) slot.Reset(isolate_, function);
  return function;
}

// Only the interface object is cached; its "prototype" property is read again on each call.
v8::Local<v8::Object> ScriptContextData::PrototypeOfType(v8::Local<v8::Context> context,
                                                         const WrapperTypeRecord* record,
                                                         const ScriptWorld& world) {
  v8::Local<v8::Function> interface_object = InterfaceObject(context, record, world);
  if (interface_object.IsEmpty()) return {};
  v8::Local<v8::Value> value;
  if (!interface_object->Get(context, EngineStringFromText(isolate_, "prototype"))
           .ToLocal(&value) ||
      !value->IsObject()) {
    return {};
  }
  return value.As<v8::Object>();
}

bool ScriptContextData::FindInterfaceAndPrototype(v8::Local<v8::Context> context,
                                                  const WrapperTypeRecord* record,
                                                  const ScriptWorld& world,
                                                  v8::Local<v8::Function>* interface_object,
                                                  v8::Local<v8::Object>* prototype) {
  *interface_object = {};
  *prototype = {};
  // Checking the cache first is what keeps this call from creating anything: past this point
  // PrototypeOfType finds the interface object ready.
  auto found = interface_objects_.find(record);
  if (found == interface_objects_.end() || found->second.IsEmpty()) return false;
  *interface_object = found->second.Get(isolate_);
  *prototype = PrototypeOfType(context, record, world);
  // True speaks for the interface object alone; the prototype is still empty if its property could
  // not be read as an object.
  return true;
}

v8::Local<v8::Object> ScriptContextData::CreateWrapperFromBoilerplate(
    v8::Local<v8::Context> context, const WrapperTypeRecord* record, const ScriptWorld& world) {
  auto found = boilerplates_.find(record);
  if (found != boilerplates_.end() && !found->second.IsEmpty()) {
    return found->second.Get(isolate_)->Clone();
  }
  // The interface object first, so that the wrapper's prototype is the context's prototype
  // object of the interface.
  if (InterfaceObject(context, record, world).IsEmpty()) return {};
  v8::Local<v8::FunctionTemplate> interface_template = record->template_getter(isolate_, world);
  v8::Local<v8::Object> boilerplate;
  if (!interface_template->InstanceTemplate()->NewInstance(context).ToLocal(&boilerplate)) {
    return {};
  }
  // The boilerplate itself is never handed out, not even on the first call. Properties set on one
  // wrapper therefore cannot show up in the clones made later.
  boilerplates_[record].Reset(isolate_, boilerplate);
  return boilerplate->Clone();
}

// Leaves the count at 2: the initial 1, which Create adopts, and one for the context, given back
// through ReleaseContextReference. The handle is weak, so the state does not keep its context
// alive.
ScriptContextState::ScriptContextState(v8::Local<v8::Context> context, ScriptWorld* world)
    : isolate_(context->GetIsolate()),
      context_(isolate_, context),
      world_(world),
      per_context_data_(std::make_unique<ScriptContextData>(isolate_)) {
  context_.SetWeak(this, &OnContextCollected, v8::WeakCallbackType::kParameter);
  context->SetAlignedPointerInEmbedderData(kScriptContextStateSlot, this);
  LiveStates().insert(this);
  AddRef();
  held_by_context_ = true;
}

ScriptContextState::~ScriptContextState() {
  if (t_live_states != nullptr) {
    t_live_states->erase(this);
    if (t_live_states->empty()) {
      delete t_live_states;
      t_live_states = nullptr;
    }
  }
  // Reached with a live context when the last reference went before collection; the slot must not
  // keep pointing at the freed state.
  if (!context_.IsEmpty()) {
    v8::HandleScope scope(isolate_);
    context_.Get(isolate_)->SetAlignedPointerInEmbedderData(kScriptContextStateSlot, nullptr);
  }
}

void ScriptContextState::OnContextCollected(const v8::WeakCallbackInfo<ScriptContextState>& info) {
  ScriptContextState* state = info.GetParameter();
  // From here GetContext answers empty, and the destructor leaves the collected context alone.
  state->context_.Reset();
  info.SetSecondPassCallback(&ReleaseAfterCollection);
}

void ScriptContextState::ReleaseAfterCollection(
    const v8::WeakCallbackInfo<ScriptContextState>& info) {
  ScriptContextState* state = info.GetParameter();
  // The caches go before the reference, since dropping that may delete the state.
  state->per_context_data_.reset();
  state->ReleaseContextReference();
}

ContextualScriptValue ScriptContextState::GetGlobalProperty(const char* name) {
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Context> context = GetContext();
  if (context.IsEmpty()) return {};
  v8::Local<v8::String> key = EngineStringFromText(isolate_, name);
  v8::Context::Scope enter(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Object> global = context->Global();
  bool present = false;
  // Has separates an absent property from one that holds undefined: the first gives an empty
  // result, the second a value for which IsUndefined is true.
  if (!global->Has(context, key).To(&present) || !present) return {};
  v8::Local<v8::Value> value;
  if (!global->Get(context, key).ToLocal(&value)) return {};
  return ContextualScriptValue(this, value);
}

PlainRefPointer<ScriptContextState> ScriptContextState::Create(v8::Local<v8::Context> context,
                                                               ScriptWorld* world) {
  return PlainRefPointer<ScriptContextState>::Adopt(new ScriptContextState(context, world));
}

ScriptContextState* ScriptContextState::FromContextIfAny(v8::Local<v8::Context> context) {
  // The field count is tested before the slot is read, as reading a field the context does not
  // have is an error in the engine. With slot 2, a context needs at least 3 fields.
  if (context.IsEmpty() ||
      context->GetNumberOfEmbedderDataFields() <= static_cast<uint32_t>(kScriptContextStateSlot)) {
    return nullptr;
  }
  return static_cast<ScriptContextState*>(
      context->GetAlignedPointerFromEmbedderData(kScriptContextStateSlot));
}

ScriptContextState* ScriptContextState::FromContext(v8::Local<v8::Context> context) {
  KILN_CHECK(!context.IsEmpty(), "no script context");
  ScriptContextState* state = FromContextIfAny(context);
  KILN_CHECK(state != nullptr, "a script context without its binding state");
  KILN_CHECK(state->GetContext() == context, "a context state of another context");
  return state;
}

v8::Local<v8::Context> ScriptContextState::GetContext() const {
  if (context_.IsEmpty()) return {};
  return context_.Get(isolate_);
}

// An empty handle leaves the holder null while the state is still recorded. Copies of the object
// share one holder, and so one global handle.
ContextualScriptValue::ContextualScriptValue(ScriptContextState* state, v8::Local<v8::Value> value)
    : state_(state) {
  if (!value.IsEmpty()) {
    holder_ = PlainRefPointer<SharedScriptValueHolder>::Adopt(
        new SharedScriptValueHolder(state->isolate(), value));
  }
}

ContextualScriptValue ContextualScriptValue::CreateFromHandle(ScriptContextState* state,
                                                              v8::Local<v8::Value> handle) {
  return ContextualScriptValue(state, handle);
}

ContextualScriptValue ContextualScriptValue::CreateNull(ScriptContextState* state) {
  return CreateFromHandle(state, v8::Null(state->isolate()));
}

v8::Local<v8::Value> ContextualScriptValue::ToLocal(v8::Isolate* isolate) const {
  // An empty value returns before the world check, so it may be read without a current context.
  if (!holder_ || holder_->IsEmpty()) return {};
  ScriptContextState* current = ScriptContextState::FromContext(isolate->GetCurrentContext());
  // Worlds are compared, not contexts: a value made in one main-world context can be read in
  // another.
  KILN_CHECK(&current->world() == &state_->world(),
             "a script value read in a context of another world");
  return holder_->Get(isolate);
}

v8::Local<v8::Value> ContextualScriptValue::ToLocalInContext(ScriptContextState* target) const {
  if (!holder_ || holder_->IsEmpty()) return {};
  v8::Isolate* isolate = state_->isolate();
  // Within one world the same object is returned, not a copy, and identity is kept. The path below
  // gives a new object: {a: 1} arrives as a separate {a: 1}, while a function, which cannot be
  // serialized, gives an empty result.
  if (&target->world() == &state_->world()) return holder_->Get(isolate);

  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> source_context = state_->GetContext();
  v8::Local<v8::Context> target_context = target->GetContext();
  if (source_context.IsEmpty() || target_context.IsEmpty()) return {};
  v8::TryCatch try_catch(isolate);  // a value that cannot be copied gives an empty result
  v8::ValueSerializer serializer(isolate);
  {
    v8::Context::Scope enter(source_context);
    serializer.WriteHeader();
    if (!serializer.WriteValue(source_context, holder_->Get(isolate)).FromMaybe(false)) return {};
  }
  // Release hands the buffer to this function, which must free it. The early return above needs no
  // free, because the serializer still owns its buffer there.
  std::pair<uint8_t*, size_t> bytes = serializer.Release();
  v8::Local<v8::Value> copy;
  {
    v8::Context::Scope enter(target_context);
    v8::ValueDeserializer deserializer(isolate, bytes.first, bytes.second);
    if (deserializer.ReadHeader(target_context).FromMaybe(false) &&
        !deserializer.ReadValue(target_context).ToLocal(&copy)) {
      copy = v8::Local<v8::Value>();
    }
  }
  // Only after the block above, since the deserializer reads straight from these bytes.
  free(bytes.first);
  return scope.EscapeMaybe(v8::MaybeLocal<v8::Value>(copy)).FromMaybe(v8::Local<v8::Value>());
}

bool ContextualScriptValue::IsUndefined(v8::Isolate* isolate) const {
  if (!holder_ || holder_->IsEmpty()) return false;
  return holder_->Get(isolate)->IsUndefined();
}

// False for an empty value, null and undefined; true for 0, false and the empty string.
bool ContextualScriptValue::IsSet(v8::Isolate* isolate) const {
  if (!holder_ || holder_->IsEmpty()) return false;
  return !holder_->Get(isolate)->IsNullOrUndefined();
}

namespace {

// Having no instance or no entered context is an ordinary null answer, but an entered context
// without a state traps.
ScriptContextState* CurrentContextState() {
  v8::Isolate* isolate = runtime_base::CurrentScriptIsolateIfAny();
  if (isolate == nullptr || !isolate->InContext()) return nullptr;
  return ScriptContextState::FromContext(isolate->GetCurrentContext());
}

}  // namespace

WorldActivityLogger* CurrentActivityLogger() {
  ScriptContextState* state = CurrentContextState();
  // The data is null once the state's per-context data was disposed of, even if script still runs
  // in the context.
  ScriptContextData* data = state != nullptr ? state->per_context_data() : nullptr;
  return data != nullptr ? data->activity_logger() : nullptr;
}

WorldActivityLogger* CurrentIsolatedWorldActivityLogger() {
  ScriptContextState* state = CurrentContextState();
  if (state == nullptr || state->world().kind() != kScriptWorldKindIsolated) return nullptr;
  return CurrentActivityLogger();
}

}  // namespace engine
