// CurrentEventScope: while a listener or an event handler of a window's context runs, the
// window's global keeps the event's wrapper as its current event (window.event); what was there
// before (an outer dispatch's event, or undefined) comes back when the scope ends.
//
//   v8::Context::Scope in_context(context);
//   engine::CurrentEventScope current(context, event_wrapper);
//   CallScriptFunctionGuarded(...);
//
// A context whose global is no window keeps no current event: the scope does nothing. Nor is
// anything restored once the script engine is terminating execution: no script may run, and
// writing the slot would be a script engine call at a time it refuses them. The caller has
// entered `context` and keeps a handle scope open around the scope. Context thread only.

#ifndef ENGINE_BINDINGS_CALLBACKS_CURRENT_EVENT_SCOPE_H_
#define ENGINE_BINDINGS_CALLBACKS_CURRENT_EVENT_SCOPE_H_

#include <v8.h>

namespace engine {

// The private key under which a window's global object keeps the event its listener is handling
// (window.event); undefined outside a listener.
v8::Local<v8::Private> CurrentEventKey(v8::Isolate* isolate);

class CurrentEventScope {
 public:
  CurrentEventScope(v8::Local<v8::Context> context, v8::Local<v8::Value> event_wrapper);
  ~CurrentEventScope();
  CurrentEventScope(const CurrentEventScope&) = delete;
  CurrentEventScope& operator=(const CurrentEventScope&) = delete;

  // Whether the window's slot holds the event (false for other globals and refused writes).
  bool active() const { return !window_.IsEmpty(); }

 private:
  v8::Isolate* isolate_;
  v8::Local<v8::Context> context_;
  v8::Local<v8::Object> window_;
  v8::Local<v8::Value> outer_event_;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_CALLBACKS_CURRENT_EVENT_SCOPE_H_
