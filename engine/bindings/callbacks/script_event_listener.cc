#include "engine/bindings/callbacks/script_event_listener.h"

#include <atomic>
#include <new>
#include <unordered_set>

#include "base/check/check.h"
#include "engine/bindings/callbacks/current_event_scope.h"
#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/trace/instance_counters.h"

namespace engine {
namespace internal {

// What the private property holds: a weak link to the listener and the weak handle of the script
// object, freed after the script object. The handle sits in raw storage so that a link can also be
// freed without resetting it, once its engine instance is gone.
struct ListenerLink {
  ListenerLink() { new (&storage) v8::Global<v8::Object>(); }
  ListenerLink(const ListenerLink&) = delete;
  ListenerLink& operator=(const ListenerLink&) = delete;
  // The handle is reset (and so destroyed) by the weak callback, or forgotten with its instance.
  ~ListenerLink() = default;

  v8::Global<v8::Object>& object() {
    return *std::launder(reinterpret_cast<v8::Global<v8::Object>*>(&storage));
  }

  GcWeakRootHandle<ScriptEventListener> listener;
  alignas(v8::Global<v8::Object>) unsigned char storage[sizeof(v8::Global<v8::Object>)];
};

}  // namespace internal

namespace {

using internal::ListenerLink;

std::atomic<const ScriptEventListenerHooks*> g_hooks{nullptr};
std::atomic<ScriptTerminatedHandler> g_terminated_handler{nullptr};

// Live links of this thread, so that links whose objects outlive the engine instance stay
// reachable. The main thread's set is never destroyed, as a link may be freed by a late weak
// callback; another thread's set goes at the thread's end with the links left in it, whose
// handles belong to the thread's engine instance, disposed by then, and are forgotten.
struct ThreadLinks {
  std::unordered_set<ListenerLink*>* links = new std::unordered_set<ListenerLink*>;
  ~ThreadLinks() {
    if (runtime_base::IsMainThread()) return;
    for (ListenerLink* link : *links) delete link;
    delete links;
  }
};

std::unordered_set<ListenerLink*>& LiveLinks() {
  static thread_local ThreadLinks thread_links;
  return *thread_links.links;
}

void DeleteLink(const v8::WeakCallbackInfo<ListenerLink>& info) {
  ListenerLink* link = info.GetParameter();
  if (ScriptEventListener* listener = link->listener.Get()) listener->OnObjectGone();
  LiveLinks().erase(link);
  link->object().~Global();  // reset by the first pass: nothing is left to give back
  delete link;
}

// Note: the weak root may be registered with the engine heap's weak processing of the collection
// under way, so the link is freed (and the listener's own root given back) only in the second
// pass, after that collection.
void OnLinkObjectCollected(const v8::WeakCallbackInfo<ListenerLink>& info) {
  info.GetParameter()->object().Reset();
  info.SetSecondPassCallback(&DeleteLink);
}

v8::Local<v8::Private> KeyOf(v8::Isolate* isolate, bool is_attribute) {
  const char* name = is_attribute ? "kiln::attributeListener" : "kiln::listener";
  return v8::Private::ForApi(isolate, v8::String::NewFromUtf8(isolate, name).ToLocalChecked());
}

template <typename Listener>
ScriptEventListener* GetOrCreate(v8::Local<v8::Value> value, bool is_attribute,
                                 v8::Local<v8::Context> context) {
  if (value.IsEmpty() || !value->IsObject()) return nullptr;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  if (ScriptEventListener* found = FindScriptEventListener(object, is_attribute, context))
    return found;
  v8::Isolate* isolate = context->GetIsolate();
  ScriptEventListener* listener = MakeGarbageCollected<Listener>(is_attribute, context);
  auto* link = new ListenerLink;
  link->listener = listener;
  link->object().Reset(isolate, object);
  link->object().SetWeak(link, &OnLinkObjectCollected, v8::WeakCallbackType::kParameter);
  LiveLinks().insert(link);
  listener->Attach(link);
  bool stored =
      object->SetPrivate(context, KeyOf(isolate, is_attribute), v8::External::New(isolate, link))
          .FromMaybe(false);
  KILN_CHECK(stored, "a listener's cache property was refused");
  return listener;
}

}  // namespace

ScriptEventListener::ScriptEventListener(bool is_attribute, v8::Local<v8::Context> context)
    : EventListener(kScriptListener),
      is_attribute_(is_attribute),
      world_(&ScriptContextState::FromContext(context)->world()),
      isolate_(context->GetIsolate()) {
  if (runtime_base::IsMainThread()) {
    counted_ = true;
    runtime_base::RaiseInstanceCounter(runtime_base::kScriptListenerInstances);
  } else {
    worker_global_ = ResolveScriptContextOwner(context);
  }
}

ScriptEventListener::~ScriptEventListener() {
  if (counted_) runtime_base::LowerInstanceCounter(runtime_base::kScriptListenerInstances);
}

void ScriptEventListener::Attach(ListenerLink* link) {
  link_ = link;
  const ScriptEventListenerHooks* hooks = g_hooks.load(std::memory_order_acquire);
  if (worker_global_ != nullptr && hooks != nullptr &&
      hooks->register_with_worker_global != nullptr) {
    hooks->register_with_worker_global(worker_global_, this);
    return;
  }
  keep_alive_ = this;
}

void ScriptEventListener::ClearListenerObject() {
  link_ = nullptr;
  keep_alive_ = nullptr;
}

void ScriptEventListener::OnObjectGone() {
  link_ = nullptr;
  keep_alive_ = nullptr;
}

void SetScriptEventListenerHooks(const ScriptEventListenerHooks* hooks) {
  g_hooks.store(hooks, std::memory_order_release);
}

void SetScriptTerminatedHandler(ScriptTerminatedHandler handler) {
  g_terminated_handler.store(handler, std::memory_order_release);
}

void NoticeListenerException(const v8::TryCatch& try_catch, Event* event, ExecutionContext* owner) {
  if (!try_catch.HasCaught()) return;
  const ScriptListenerEventAccess* access = GetScriptListenerEventAccess();
  if (event != nullptr && access != nullptr && access->listener_threw != nullptr) {
    access->listener_threw(event);
  }
  if (try_catch.CanContinue() || owner == nullptr) return;
  ScriptTerminatedHandler handler = g_terminated_handler.load(std::memory_order_acquire);
  if (handler != nullptr) handler(owner);
}

bool ScriptEventListener::FindCallable(v8::Local<v8::Context> context, v8::Local<v8::Object> object,
                                       v8::Local<v8::Function>* function, bool* method) {
  *method = false;
  if (object->IsFunction()) {
    *function = object.As<v8::Function>();
    return true;
  }
  // Event handlers are functions; only ordinary listeners may be objects with a method.
  if (is_attribute_) return false;
  // Reading the method may run script (a getter).
  if (runtime_base::IsMainThread() && ScriptForbiddenCounter::IsScriptForbidden()) return false;
  v8::Local<v8::Value> value;
  if (!object->Get(context, EngineStringFromText(isolate_, "handleEvent")).ToLocal(&value) ||
      !value->IsFunction()) {
    return false;
  }
  *function = value.As<v8::Function>();
  *method = true;
  return true;
}

void ScriptEventListener::HandleEvent(ExecutionContext*, Event* event) {
  const ScriptListenerEventAccess* access = GetScriptListenerEventAccess();
  KILN_CHECK(access != nullptr, "a script listener ran before the event layer was installed");
  v8::HandleScope handles(isolate_);
  v8::Local<v8::Object> object = GetListenerObject();
  if (object.IsEmpty()) return;
  // The callback runs in its own context, the one its object was made in.
  v8::Local<v8::Context> context;
  if (!object->GetCreationContext().ToLocal(&context)) return;
  ScriptContextState* state = ScriptContextState::FromContext(context);
  if (!state->IsUsable()) return;
  ExecutionContext* owner = ResolveScriptContextOwner(context);
  if (owner != nullptr) {
    LifecycleNotifier* notifier = LifecycleNotifierOf(owner);
    if (notifier != nullptr && (notifier->destroyed() || notifier->paused())) return;
  }
  v8::Context::Scope in_context(context);
  // Verbose: an exception goes to the message listeners, not to the dispatching code.
  v8::TryCatch try_catch(isolate_);
  try_catch.SetVerbose(true);
  v8::Local<v8::Function> function;
  bool method = false;
  if (!FindCallable(context, object, &function, &method)) return;
  v8::Local<v8::Value> receiver = object;
  if (!method) {
    receiver = WrapNative(access->current_target(event), context->Global(), isolate_);
    if (receiver.IsEmpty()) return;
  }
  v8::Local<v8::Value> argument =
      WrapNative(access->event_object(event), context->Global(), isolate_);
  if (argument.IsEmpty()) return;
  // A window's listener sees the event as window.event while it runs.
  CurrentEventScope current(context, argument);
  v8::Local<v8::Value> result;
  if (!CallScriptFunctionGuarded(&result, function, owner, receiver, 1, &argument, isolate_)) {
    NoticeListenerException(try_catch, event, owner);
  }
}

bool ScriptEventListener::BelongsToCurrentWorld(ExecutionContext*) const {
  if (!isolate_->InContext()) return world_->IsMainWorld();
  return &ScriptContextState::FromContext(isolate_->GetCurrentContext())->world() == world_.get();
}

v8::Local<v8::Object> ScriptEventListener::GetListenerObject() const {
  if (link_ == nullptr || link_->object().IsEmpty()) return {};
  return link_->object().Get(isolate_);
}

ScriptEventListener* FindScriptEventListener(v8::Local<v8::Object> object, bool is_attribute,
                                             v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Private> key = KeyOf(isolate, is_attribute);
  bool has = false;
  KILN_CHECK(object->HasPrivate(context, key).To(&has), "a listener cache test failed");
  if (!has) return nullptr;
  v8::Local<v8::Value> held;
  if (!object->GetPrivate(context, key).ToLocal(&held) || !held->IsExternal()) return nullptr;
  auto* link = static_cast<ListenerLink*>(held.As<v8::External>()->Value());
  // Note: the weak link is emptied once the collector freed the listener.
  return link->listener.Get();
}

ScriptEventListener* GetOrCreateWindowGlobalListener(v8::Local<v8::Value> value, bool is_attribute,
                                                     v8::Local<v8::Context> context) {
  return GetOrCreate<WindowGlobalScriptEventListener>(value, is_attribute, context);
}

ScriptEventListener* GetOrCreateOtherGlobalListener(v8::Local<v8::Value> value, bool is_attribute,
                                                    v8::Local<v8::Context> context) {
  return GetOrCreate<OtherGlobalScriptEventListener>(value, is_attribute, context);
}

ScriptEventListener* GetScriptEventListener(v8::Local<v8::Context> context,
                                            v8::Local<v8::Value> value, bool is_attribute,
                                            ListenerLookupMode mode) {
  if (mode == kFindListenerOnly) {
    if (value.IsEmpty() || !value->IsObject()) return nullptr;
    return FindScriptEventListener(value.As<v8::Object>(), false, context);
  }
  if (WindowObjectOfContext(context) != nullptr)
    return GetOrCreateWindowGlobalListener(value, is_attribute, context);
  return GetOrCreateOtherGlobalListener(value, is_attribute, context);
}

int64_t ScriptEventListenerCount() {
  return runtime_base::ReadInstanceCounter(runtime_base::kScriptListenerInstances);
}

}  // namespace engine
