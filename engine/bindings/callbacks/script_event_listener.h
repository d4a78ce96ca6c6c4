// ScriptEventListener: the native listener of a script function or object passed as an event
// listener, one per (script object, kind) so that adding the same function twice finds the same
// listener and removing it finds it again. Attribute listeners (event-handler attributes) and
// ordinary listeners are kept apart.
//
//   engine::ScriptEventListener* listener = engine::GetScriptEventListener(
//       context, info[1], /*is_attribute=*/false, engine::kFindOrCreateListener);
//   if (listener == nullptr) return;                    // not an object
//   target->AddListener(type, listener);                // the target traces it
//
// The listener is cached on the script object under a private key per kind. The cached value is
// a weak link to the listener, checked on every lookup: once the collector has freed the listener
// the lookup answers null (and a new one is made in find-or-create mode) rather than a dangling
// pointer. The listener holds its script object weakly: when the script engine collects the
// object, GetListenerObject answers empty. A new listener is kept alive as long as its script
// object: on the main thread by a root handle of its own, let go once the script engine collects
// the object (or ClearListenerObject drops it); off the main thread by the worker global it was
// made for, through the registration hook the worker layer installs (without one, by the root
// handle as on the main thread). Two classes exist, one for contexts whose global is a window and
// one for every other global. Listeners are made and used on one thread, the thread of their
// engine instance; those made on the main thread are counted process-wide while they live.
//
// Running a listener (HandleEvent) calls the function, or the object's handleEvent method, in the
// script object's own context with the event's wrapper as the one argument; a function's receiver
// is the wrapper of the event's current target, a method's the object. Nothing runs once the
// object is collected, when that context is unusable or its execution context is destroyed or
// paused, or while script is forbidden; an exception is reported to the engine's message
// listeners and not passed on, and the event's target is told of it (NoticeListenerException).
// Attribute listeners run only functions. Two listeners are the same registration only when they
// are one object (the cache makes one per script object and kind).

#ifndef ENGINE_BINDINGS_CALLBACKS_SCRIPT_EVENT_LISTENER_H_
#define ENGINE_BINDINGS_CALLBACKS_SCRIPT_EVENT_LISTENER_H_

#include <stdint.h>
#include <v8.h>

#include "engine/bindings/callbacks/current_event_scope.h"
#include "engine/bindings/callbacks/event_listener.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

class Event;
class ExecutionContext;
namespace internal {
struct ListenerLink;
}

enum ListenerLookupMode : int32_t {
  kFindListenerOnly = 0,
  kFindOrCreateListener = 1,
};

class ScriptEventListener : public EventListener {
 public:
  enum class GlobalKind { kWindow, kOther };

  ScriptEventListener(bool is_attribute, v8::Local<v8::Context> context);
  ~ScriptEventListener() override;

  virtual GlobalKind global_kind() const = 0;
  bool is_attribute() const { return is_attribute_; }

  void HandleEvent(ExecutionContext* context, Event* event) override;
  bool BelongsToCurrentWorld(ExecutionContext* context) const override;
  bool IsAttributeListener() const override { return is_attribute_; }
  ScriptWorld& world() const { return *world_; }
  v8::Isolate* isolate() const { return isolate_; }
  // The execution context when made off the main thread, else null.
  ExecutionContext* worker_global() const { return worker_global_; }
  // The script object, or empty once the script engine collected it.
  v8::Local<v8::Object> GetListenerObject() const;
  // Joins the listener to the link that caches it on its script object, then registers it with
  // its worker global or roots it by its own handle.
  void Attach(internal::ListenerLink* link);
  // True while the listener roots itself.
  bool keeps_itself_alive() const { return keep_alive_.Get() != nullptr; }
  // Drops the script object and the listener's own root (the listener dies in a later
  // collection unless something else holds it, and from then on the object's cache reads as
  // absent).
  void ClearListenerObject();
  // Called when the script engine has collected the script object.
  void OnObjectGone();

  void Trace(GcTracer*) const override {}

 private:
  // The function to call in `context` and its receiver; false when there is nothing to call.
  bool FindCallable(v8::Local<v8::Context> context, v8::Local<v8::Object> object,
                    v8::Local<v8::Function>* function, bool* method);

  bool is_attribute_;
  PlainRefPointer<ScriptWorld> world_;
  v8::Isolate* isolate_;
  ExecutionContext* worker_global_ = nullptr;
  // Made on the main thread: the live-instance counter of script listeners counts it.
  bool counted_ = false;
  // Note: the script object's weak handle lives in the link, which the script engine's weak
  // callback frees, so that a listener finalized after its engine instance touches no handle.
  internal::ListenerLink* link_ = nullptr;
  GcRootHandle<ScriptEventListener> keep_alive_;
};

// Installed by the worker layer: keeps `listener` alive for as long as the worker global `owner`
// lives (the worker global traces it).
struct ScriptEventListenerHooks {
  void (*register_with_worker_global)(ExecutionContext* owner,
                                      ScriptEventListener* listener) = nullptr;
};
// Installs the hooks (null removes them).
void SetScriptEventListenerHooks(const ScriptEventListenerHooks* hooks);

// After a listener or event handler was called for `event` under `try_catch`, in a context whose
// execution context is `owner` (may be null): when the call threw, the event's target is told;
// when the engine is stopping script altogether, the handler the frame layer installs is told of
// `owner` (it marks a document's frame as having had its script terminated; other execution
// contexts it leaves alone). Nothing when nothing threw.
void NoticeListenerException(const v8::TryCatch& try_catch, Event* event, ExecutionContext* owner);
// Installed by the frame layer: when `owner` is a document, marks its frame as having had its
// script terminated by the engine while a listener ran (null removes it).
using ScriptTerminatedHandler = void (*)(ExecutionContext* owner);
void SetScriptTerminatedHandler(ScriptTerminatedHandler handler);

class WindowGlobalScriptEventListener final : public ScriptEventListener {
 public:
  using ScriptEventListener::ScriptEventListener;
  GlobalKind global_kind() const override { return GlobalKind::kWindow; }
};

class OtherGlobalScriptEventListener final : public ScriptEventListener {
 public:
  using ScriptEventListener::ScriptEventListener;
  GlobalKind global_kind() const override { return GlobalKind::kOther; }
};

// Find-only mode: the ordinary listener cached on an object value (the attribute flag is not
// read), else null. Find-or-create mode: the cached listener of the kind, else a new one of the
// class the context's global asks for; null for a value that is not an object.
ScriptEventListener* GetScriptEventListener(v8::Local<v8::Context> context,
                                            v8::Local<v8::Value> value, bool is_attribute,
                                            ListenerLookupMode mode);
// The live listener of the kind cached on `object`, or null.
ScriptEventListener* FindScriptEventListener(v8::Local<v8::Object> object, bool is_attribute,
                                             v8::Local<v8::Context> context);
ScriptEventListener* GetOrCreateWindowGlobalListener(v8::Local<v8::Value> value, bool is_attribute,
                                                     v8::Local<v8::Context> context);
ScriptEventListener* GetOrCreateOtherGlobalListener(v8::Local<v8::Value> value, bool is_attribute,
                                                    v8::Local<v8::Context> context);

// Listeners made on the main thread and not yet destroyed (the live-instance counter of script
// listeners).
int64_t ScriptEventListenerCount();

}  // namespace engine

#endif  // ENGINE_BINDINGS_CALLBACKS_SCRIPT_EVENT_LISTENER_H_
