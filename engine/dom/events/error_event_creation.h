// The error events of uncaught script errors: the full event (the engine's message, where the
// error arose, the script world) with the thrown value attached to its wrapper, and the sanitised
// event that hides all of it from scripts of another origin.
//
//   engine::ErrorEvent* event = engine::CreateErrorEvent(message, std::move(location), world);
//   engine::AttachExceptionToEventWrapper(isolate, event, context->Global(), exception);
//   v8::Local<v8::Value> thrown = engine::ExceptionOfEventWrapper(isolate, event, global);
//   engine::ErrorEvent* hidden = engine::CreateSanitizedErrorEvent(world);  // "Script error."
//
// Events are "error" events, cancelable and not bubbling, made on the collected heap of the
// calling thread. The wrapper functions run in an entered context of that thread's engine
// instance.

#ifndef ENGINE_DOM_EVENTS_ERROR_EVENT_CREATION_H_
#define ENGINE_DOM_EVENTS_ERROR_EVENT_CREATION_H_

#include <v8.h>

#include <memory>

#include "engine/bindings/contexts/script_source_location.h"
#include "engine/dom/events/event_stand_ins.h"
#include "engine/heap/ref_string.h"

namespace engine {

class ScriptWorld;

// The message of a sanitised error event.
inline constexpr char kSanitizedScriptErrorMessage[] = "Script error.";

// An error event with `message` and the position of `location` (null: an all-zero position),
// recording `world` (may be null).
ErrorEvent* CreateErrorEvent(const RefString& message,
                             std::unique_ptr<ScriptSourceLocation> location, ScriptWorld* world);
// The event that tells only that an error happened: the fixed message, no position, no value.
ErrorEvent* CreateSanitizedErrorEvent(ScriptWorld* world);

// Keeps `exception` on the event's wrapper in the current world (made in the creation context of
// `creation_context` when it has none yet); nothing for an empty value or when no wrapper can be
// made.
void AttachExceptionToEventWrapper(v8::Isolate* isolate, ErrorEvent* event,
                                   v8::Local<v8::Object> creation_context,
                                   v8::Local<v8::Value> exception);
// The member `key` of `object` in `context`; empty when it is missing, undefined or cannot be
// read (a throwing read is caught).
v8::Local<v8::Value> GetScriptMemberUnlessUndefined(v8::Local<v8::Context> context,
                                                    v8::Local<v8::Object> object,
                                                    v8::Local<v8::Private> key);
// The value attached to the event's wrapper in the current world; empty when there is none.
v8::Local<v8::Value> ExceptionOfEventWrapper(v8::Isolate* isolate, ErrorEvent* event);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_ERROR_EVENT_CREATION_H_
