#include "engine/dom/events/error_event_creation.h"

#include <utility>

#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/support/plain_counted.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

constexpr char kErrorEventExceptionKeyName[] = "ErrorEvent#error";

const RefString& ErrorEventType() {
  static const RefString* type = [] {
    auto* text = new RefString();
    MakeRefString(text, "error");
    return text;
  }();
  return *type;
}

ErrorEvent* MakeErrorEvent(ScriptWorld* world, const RefString& message,
                           const ErrorEvent::SourcePosition& position) {
  auto* event =
      MakeGarbageCollected<ErrorEvent>(PlainCountedPtr<ScriptWorld>(world), message, position);
  event->InitEvent(ErrorEventType(), false, true);
  return event;
}

v8::Local<v8::Private> ExceptionKey(v8::Isolate* isolate) {
  return EngineInstanceData::From(isolate)->PrivateKey(kErrorEventExceptionKeySlot,
                                                       kErrorEventExceptionKeyName);
}

}  // namespace

ErrorEvent* CreateErrorEvent(const RefString& message,
                             std::unique_ptr<ScriptSourceLocation> location, ScriptWorld* world) {
  ErrorEvent::SourcePosition position;
  if (location != nullptr) {
    position.file_name = location->url();
    position.line =
        location->line_number() > 0 ? static_cast<uint32_t>(location->line_number()) : 0;
    position.column =
        location->column_number() > 0 ? static_cast<uint32_t>(location->column_number()) : 0;
  }
  return MakeErrorEvent(world, message, position);
}

ErrorEvent* CreateSanitizedErrorEvent(ScriptWorld* world) {
  RefString message;
  MakeRefString(&message, kSanitizedScriptErrorMessage);
  return MakeErrorEvent(world, message, ErrorEvent::SourcePosition());
}

void AttachExceptionToEventWrapper(v8::Isolate* isolate, ErrorEvent* event,
                                   v8::Local<v8::Object> creation_context,
                                   v8::Local<v8::Value> exception) {
  if (exception.IsEmpty()) return;
  v8::Local<v8::Value> wrapper = WrapNative(event, creation_context, isolate);
  if (wrapper.IsEmpty() || !wrapper->IsObject()) return;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  (void)wrapper.As<v8::Object>()->SetPrivate(context, ExceptionKey(isolate), exception);
}

v8::Local<v8::Value> ExceptionOfEventWrapper(v8::Isolate* isolate, ErrorEvent* event) {
  v8::Local<v8::Object> wrapper = FindWrapperOfNative(event, isolate);
  if (wrapper.IsEmpty()) return {};
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Private> key = ExceptionKey(isolate);
  if (!wrapper->HasPrivate(context, key).FromMaybe(false)) return {};
  v8::Local<v8::Value> value;
  if (!wrapper->GetPrivate(context, key).ToLocal(&value)) return {};
  return value;
}

}  // namespace engine
