// ScopedUserCallback: marks a callback a page registered while the engine runs it (a timer's
// action, an animation-frame or idle callback, an event listener), so that the layer above that
// measures script (the violation monitor of the page's frame tree) can tell slow callbacks apart
// by what ran them.
//
//   {
//     engine::ScopedUserCallback callback(context, "setInterval", /*recurring=*/true);
//     action->Execute();   // script function calls inside are measured against the callback
//   }
//   engine::ScopedUserCallback listener(context, event->interned_type().string(), target);
//
// The scope's record names the callback by a fixed text or, when there is none, by an interned
// name (an event's type) with the listener's event target, and says whether the callback comes
// again by itself (an interval). Opening a scope also tells the thread's DOM probes. The
// record lives on the scope's stack frame: the hooks may keep a pointer to it until they are told
// the scope closed. Scopes nest; without hooks they do nothing. Main thread of the page.

#ifndef ENGINE_DOM_HOOKS_USER_CALLBACK_PROBE_H_
#define ENGINE_DOM_HOOKS_USER_CALLBACK_PROBE_H_

#include "engine/heap/ref_string.h"

namespace engine {

class EventTarget;
class ExecutionContext;

struct UserCallbackRecord {
  ExecutionContext* context = nullptr;
  // A fixed text (static storage), or null: then `interned_name` names the callback.
  const char* name = nullptr;
  RefString interned_name;
  bool recurring = false;
  // The target whose listener this is; null for callbacks without one (timers, frame callbacks).
  EventTarget* target = nullptr;
};

// What the measuring layer installs: `enter` answers a token that `leave` gets back with the same
// record. Null members do nothing.
struct UserCallbackHooks {
  void* (*enter)(const UserCallbackRecord* record) = nullptr;
  void (*leave)(void* token, const UserCallbackRecord* record) = nullptr;
};

// Installs `hooks` (null: none), once at start-up or by tests; they must outlive their use.
void SetUserCallbackHooks(const UserCallbackHooks* hooks);

class ScopedUserCallback {
 public:
  ScopedUserCallback(ExecutionContext* context, const char* name, bool recurring);
  ScopedUserCallback(ExecutionContext* context, RefString interned_name, bool recurring);
  // An event listener of `target` run for an event of type `interned_name`.
  ScopedUserCallback(ExecutionContext* context, RefString interned_name, EventTarget* target);
  ~ScopedUserCallback();
  ScopedUserCallback(const ScopedUserCallback&) = delete;
  ScopedUserCallback& operator=(const ScopedUserCallback&) = delete;

 private:
  void Enter();

  UserCallbackRecord record_;
  const UserCallbackHooks* hooks_ = nullptr;
  void* token_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_DOM_HOOKS_USER_CALLBACK_PROBE_H_
