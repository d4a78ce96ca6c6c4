/*
 * Binds native objects to script wrappers, keeping at most one live wrapper per object and world.
 * The main world's handle sits inside the object and other worlds use a map, so lookups and
 * bindings first decide which storage applies. WrapNative ties the path together: it looks for a
 * live wrapper and otherwise calls Wrap, which creates an object in the right context and hands it
 * to AssociateWrapperWithNative. Binding stores the handle, counts it and writes the record and
 * native pointer into the wrapper. Lookups need a current script context unless the main-world
 * shortcut applies.
 */
#include "engine/bindings/core/wrappable_object.h"

#include "base/check/check.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_trace_traits.h"
#include "engine/heap/per_thread_value.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

WorldWrapperStore* CurrentWorldStore(v8::Isolate* isolate) {
  return ScriptContextState::FromContext(isolate->GetCurrentContext())->world().wrapper_store();
}

void SetClassId(v8::TracedReference<v8::Object>* handle, const WrapperTypeRecord* record) {
  handle->SetWrapperClassId(record->WrapperClassId());
}

}  // namespace

WorldWrapperMap::~WorldWrapperMap() {
  // Every disposed wrapper handle moves from the live to the released count of the heap.
  if (CurrentGcThreadDataIfAny() == nullptr) return;
  for (auto& entry : table_) {
    // An entry whose handle is already empty has no live wrapper to move between the counts.
    if (entry.second.IsEmpty()) continue;
    runtime_base::GcHeap* heap = CurrentGcThreadDataIfAny()->heap;
    heap->wrapper_count.fetch_sub(1, std::memory_order_relaxed);
    heap->collected_wrapper_count.fetch_add(1, std::memory_order_relaxed);
  }
}

v8::Local<v8::Object> WorldWrapperMap::NewLocal(const WrappableObject* object) const {
  auto found = table_.find(object);
  if (found == table_.end() || found->second.IsEmpty()) return {};
  return found->second.Get(isolate_);
}

const v8::TracedReference<v8::Object>* WorldWrapperMap::Find(const WrappableObject* object) const {
  auto found = table_.find(object);
  if (found == table_.end() || found->second.IsEmpty()) return nullptr;
  return &found->second;
}

// Binds only when no live wrapper exists. Otherwise it returns false and replaces the caller's
// wrapper with the bound one, so the caller must go on with the value passed back.
bool WorldWrapperMap::Set(const WrappableObject* object, const WrapperTypeRecord* record,
                          v8::Local<v8::Object>* wrapper) {
  auto found = table_.find(object);
  if (found != table_.end() && !found->second.IsEmpty()) {
    *wrapper = found->second.Get(isolate_);
    return false;
  }
  // Reuses the entry of a wrapper that has been collected, or inserts a new one.
  v8::TracedReference<v8::Object>& handle = table_[object];
  handle.Reset(isolate_, *wrapper);
  SetClassId(&handle, record);
  return true;
}

WorldWrapperStore::WorldWrapperStore(v8::Isolate* isolate, bool is_main_world)
    : is_main_world_(is_main_world) {
  // A main-world store has no map, so is_main_world() has to be tested before map() is used.
  if (!is_main_world) map_ = std::make_unique<WorldWrapperMap>(isolate);
}

v8::Local<v8::Object> WrappableObject::Wrap(v8::Isolate* isolate,
                                            v8::Local<v8::Object> creation_context) {
  const WrapperTypeRecord* record = GetWrapperTypeRecord();
  v8::Local<v8::Object> wrapper = CreateWrapperObject(isolate, record, creation_context);
  if (wrapper.IsEmpty()) return {};
  return AssociateWithWrapper(isolate, record, wrapper);
}

v8::Local<v8::Object> WrappableObject::AssociateWithWrapper(v8::Isolate* isolate,
                                                            const WrapperTypeRecord* record,
                                                            v8::Local<v8::Object> wrapper) {
  return AssociateWrapperWithNative(isolate, this, record, wrapper);
}

// Follows the same contract as WorldWrapperMap::Set, with the handle inside the object as storage.
bool WrappableObject::SetMainWorldWrapper(v8::Isolate* isolate, const WrapperTypeRecord* record,
                                          v8::Local<v8::Object>* wrapper) {
  if (!main_world_wrapper_.IsEmpty()) {
    *wrapper = main_world_wrapper_.Get(isolate);
    return false;
  }
  main_world_wrapper_.Reset(isolate, *wrapper);
  SetClassId(&main_world_wrapper_, record);
  return true;
}

// True when the caller runs on the main thread's stack and no other world exists, which lets
// callers skip the context lookup. The address of a local variable stands for the current stack
// position.
bool CanUseMainWorldWrapper() {
  char probe = 0;
  uintptr_t here = reinterpret_cast<uintptr_t>(&probe);
  uintptr_t start = runtime_base::g_main_thread_stack_start.load(std::memory_order_relaxed);
  uintptr_t size = runtime_base::g_main_thread_stack_size.load(std::memory_order_relaxed);
  // One unsigned comparison checks both ends of the stack. With start 0x8000 and size 0x1000, an
  // address of 0x7F00 gives 0x100 and passes; an address of 0x9000 wraps to a huge number and
  // fails.
  if (!(start - here < size)) return false;
  return NonMainWorldCount() == 0;
}

// False means that the caller still has to create a wrapper. On that path the main-world branch
// sets the result to undefined, while the map branch leaves it untouched.
bool SetReturnValueToExistingWrapper(v8::ReturnValue<v8::Value> result, WrappableObject* object) {
  v8::Isolate* isolate = result.GetIsolate();
  WorldWrapperStore* store = CanUseMainWorldWrapper() ? nullptr : CurrentWorldStore(isolate);
  if (store == nullptr || store->is_main_world()) {
    if (object->main_world_wrapper().IsEmpty()) {
      result.SetUndefined();
      return false;
    }
    result.Set(object->main_world_wrapper().Get(isolate));
    return true;
  }
  v8::Local<v8::Object> wrapper = store->map()->NewLocal(object);
  if (wrapper.IsEmpty()) return false;
  result.Set(wrapper);
  return true;
}

bool SetReturnValueToExistingWrapperForHolder(v8::ReturnValue<v8::Value> result,
                                              WrappableObject* object, v8::Local<v8::Object> holder,
                                              WrappableObject* holder_object) {
  const v8::TracedReference<v8::Object>& holder_handle = holder_object->main_world_wrapper();
  // If the holder is its native object's main-world wrapper, the call comes from the main world,
  // and the object's inline handle can be used without looking up the current context. An empty
  // handle matches only an empty holder.
  bool holder_is_main_wrapper =
      holder_handle.IsEmpty() ? holder.IsEmpty() : holder_handle == holder;
  if (!CanUseMainWorldWrapper() && !holder_is_main_wrapper) {
    return SetReturnValueToExistingWrapper(result, object);
  }
  if (object->main_world_wrapper().IsEmpty()) {
    result.SetUndefined();
    return false;
  }
  result.Set(object->main_world_wrapper().Get(result.GetIsolate()));
  return true;
}

v8::Local<v8::Object> FindWrapperOfNative(WrappableObject* object, v8::Isolate* isolate) {
  WorldWrapperStore* store = CanUseMainWorldWrapper() ? nullptr : CurrentWorldStore(isolate);
  if (store != nullptr && !store->is_main_world()) return store->map()->NewLocal(object);
  if (object->main_world_wrapper().IsEmpty()) return {};
  return object->main_world_wrapper().Get(isolate);
}

v8::Local<v8::Value> WrapNative(WrappableObject* object, v8::Local<v8::Object> creation_context,
                                v8::Isolate* isolate) {
  // A null native becomes script null, so an empty result means that no wrapper could be made.
  if (object == nullptr) return v8::Null(isolate);
  v8::Local<v8::Object> wrapper = FindWrapperOfNative(object, isolate);
  if (!wrapper.IsEmpty()) return wrapper;
  return object->Wrap(isolate, creation_context);
}

void SetReturnValueToWrapper(const v8::FunctionCallbackInfo<v8::Value>& info,
                             WrappableObject* object) {
  v8::Local<v8::Value> wrapper = WrapNative(object, info.Holder(), info.GetIsolate());
  // On failure the return value is left alone; a null object still sets it, because script null is
  // not an empty handle.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

v8::Local<v8::Object> AssociateWrapperWithNative(v8::Isolate* isolate, WrappableObject* object,
                                                 const WrapperTypeRecord* record,
                                                 v8::Local<v8::Object> wrapper) {
  WorldWrapperStore* store = CanUseMainWorldWrapper() ? nullptr : CurrentWorldStore(isolate);
  bool main_world = store == nullptr || store->is_main_world();
  // Either call may swap `wrapper` for one that was bound earlier, for example while the new
  // object was being created. The new object is then dropped and `bound` is false.
  bool bound = main_world ? object->SetMainWorldWrapper(isolate, record, &wrapper)
                          : store->map()->Set(object, record, &wrapper);
  // Counting and field set-up happen once per stored handle; an earlier wrapper already went
  // through them.
  if (bound) {
    CurrentGcThreadData()->heap->wrapper_count.fetch_add(1, std::memory_order_relaxed);
    SetWrapperNativeInfo(isolate, wrapper, record, object);
    // Other worlds' wrappers are found through their world maps.
    if (main_world) EngineInstanceData::From(isolate)->RegisterWrappedNative(object);
  }
  // Also covers the swapped case: the earlier wrapper must carry this same native pointer.
  KILN_CHECK(NativeOfWrapper(wrapper) == object, "a wrapper bound to another native object");
  return wrapper;
}

void SetWrapperNativeInfo(v8::Isolate*, v8::Local<v8::Object> wrapper,
                          const WrapperTypeRecord* record, WrappableObject* object) {
  // Field 0 holds the record and field 1 the native object; IsWrapperObject reads field 0 by this
  // layout. V8 requires both pointers to be aligned, with the lowest bit clear.
  int indices[] = {0, 1};
  void* values[] = {const_cast<WrapperTypeRecord*>(record), object};
  wrapper->SetAlignedPointerInInternalFields(2, indices, values);
}

namespace {

const WrapperCreationHooks* g_creation_hooks = nullptr;

}  // namespace

void SetWrapperCreationHooks(const WrapperCreationHooks* hooks) { g_creation_hooks = hooks; }

// Chooses the context in which a wrapper is made. The current context stays in use when there is
// no creation object, when that object has no creation context, or when both contexts are the
// same. A different context is entered only if the hook allows it or no such hook is set.
CreationContextScope::CreationContextScope(v8::Isolate* isolate, const WrapperTypeRecord* record,
                                           v8::Local<v8::Object> object)
    : context_(isolate->GetCurrentContext()), try_catch_(isolate), record_(record) {
  if (object.IsEmpty()) return;
  v8::Local<v8::Context> creation;
  if (!object->GetCreationContext().ToLocal(&creation) || creation == context_) return;
  if (g_creation_hooks != nullptr && g_creation_hooks->allow_creation != nullptr &&
      !g_creation_hooks->allow_creation(isolate, context_, creation, record_)) {
    refused_ = true;
    // Passes an exception thrown by the hook on to the caller's handler; otherwise this scope's
    // own try-catch would swallow it.
    try_catch_.ReThrow();
    return;
  }
  context_ = creation;
  context_->Enter();
  entered_ = true;
}

CreationContextScope::~CreationContextScope() { Leave(); }

// Can be called more than once: the flag makes sure that Exit matches Enter exactly once, whether
// the call comes early or from the destructor.
void CreationContextScope::Leave() {
  if (!entered_) return;
  context_->Exit();
  entered_ = false;
}

v8::Local<v8::Object> CreateWrapperObject(v8::Isolate* isolate, const WrapperTypeRecord* record,
                                          v8::Local<v8::Object> creation_context) {
  v8::EscapableHandleScope scope(isolate);
  CreationContextScope creation(isolate, record, creation_context);
  if (creation.refused()) return {};
  v8::Local<v8::Context> context = creation.context();
  KILN_CHECK(!context.IsEmpty(), "a wrapper needs a script context");
  ScriptContextState* state = ScriptContextState::FromContext(context);
  v8::Local<v8::Object> wrapper;
  // With per-context data the wrapper comes from that context's boilerplate; without it, a new
  // instance is made from the interface template.
  if (ScriptContextData* data = state->per_context_data()) {
    wrapper = data->CreateWrapperFromBoilerplate(context, record, state->world());
  } else {
    v8::Local<v8::FunctionTemplate> interface_template =
        record->template_getter(isolate, state->world());
    wrapper = interface_template->InstanceTemplate()->NewInstance(context).ToLocalChecked();
  }
  if (!creation.entered()) {
    if (creation.try_catch().HasCaught()) creation.try_catch().ReThrow();
  } else {
    // The creation context is left before any error is handled, so the exception is raised again
    // in the caller's context.
    creation.Leave();
    if (creation.try_catch().HasCaught()) {
      v8::Local<v8::Value> exception = creation.try_catch().Exception();
      // Clears the caught exception, so that the one raised next, by the hook or by
      // ThrowException, is what the try-catch holds when ReThrow passes it outward.
      creation.try_catch().Reset();
      if (g_creation_hooks != nullptr && g_creation_hooks->rethrow_creation_error != nullptr) {
        g_creation_hooks->rethrow_creation_error(isolate, context, record, exception);
      } else {
        isolate->ThrowException(exception);
      }
      creation.try_catch().ReThrow();
    }
  }
  if (wrapper.IsEmpty()) return {};
  return scope.Escape(wrapper);
}

// Expects a non-empty handle. The checks run from cheap to costly, and each makes the next one
// possible.
bool IsWrapperObject(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (!value->IsObject()) return false;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  // Reading an internal field that does not exist is an error in V8, so the count is tested before
  // field 0 is read.
  if (object->InternalFieldCount() < 2) return false;
  auto* record =
      static_cast<const WrapperTypeRecord*>(object->GetAlignedPointerFromInternalField(0));
  if (record == nullptr) return false;
  // A non-null record is not enough; the value must also count as an instance of that record's
  // interface.
  return EngineInstanceData::From(isolate)->HasInstance(record, value);
}

}  // namespace engine
