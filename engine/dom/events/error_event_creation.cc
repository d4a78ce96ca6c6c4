/*
 * Creates the events that report script errors, either natively from a source location or through
 * the script constructor, and keeps the thrown value with them. Message and position live on the
 * event itself and read the same from each wrapper. The thrown value is kept under a private key
 * on a wrapper, so only the world of that wrapper can read it. Natively that takes two steps:
 * create the event, then call AttachExceptionToEventWrapper with the right context current;
 * ExceptionOfEventWrapper reads the value back.
 */
#include "engine/dom/events/error_event_creation.h"

#include <utility>

#include "base/time/time_values.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

constexpr char kErrorEventExceptionKeyName[] = "ErrorEvent#error";

// The lambda runs once per thread, on first use, and the returned reference stays valid until that
// thread ends.
const RefString& ErrorEventType() {
  // Each thread its own: a text and its record belong to the thread that made them (a worker's
  // thread dispatches these events too).
  static thread_local const RefString type = [] {
    RefString text;
    MakeRefString(&text, "error");
    return text;
  }();
  return type;
}

ErrorEvent* MakeErrorEvent(ScriptWorld* world, const RefString& message,
                           const ErrorEvent::SourcePosition& position) {
  auto* event =
      MakeGarbageCollected<ErrorEvent>(PlainRefPointer<ScriptWorld>(world), message, position);
  // This constructor takes no type, so the event is initialised here: it does not bubble but can
  // be cancelled. Script-made events take both flags from their dictionary instead.
  event->InitEvent(ErrorEventType(), false, true);
  return event;
}

// Writers and readers of the error value must all go through this key, which the isolate's
// instance data hands out for a fixed slot.
v8::Local<v8::Private> ExceptionKey(v8::Isolate* isolate) {
  return EngineInstanceData::From(isolate)->PrivateKey(kErrorEventExceptionKeySlot,
                                                       kErrorEventExceptionKeyName);
}

// The members of an ErrorEventInit past the EventInit ones, read in their order; absent ones
// keep the defaults (an empty message and file name, line and column 0, no error).
struct ErrorEventInit : EventInit {
  RefString message;
  RefString filename;
  uint32_t lineno = 0;
  uint32_t colno = 0;
  // Stays an empty handle without a dictionary and becomes undefined when the dictionary lacks the
  // member; in neither case does the constructor store an error.
  v8::Local<v8::Value> error;
};

// Each member is read and converted before the next is touched. Getters and conversions can run
// script, so this order is visible to script, and the first failure stops the reading with the
// later members never touched.
bool ReadErrorEventInit(v8::Isolate* isolate, v8::Local<v8::Value> value, ErrorEventInit* init,
                        BindingErrorState& errors) {
  v8::Local<v8::Object> object;
  if (!ReadEventInit(isolate, value, "ErrorEventInit", init, errors, &object)) return false;
  if (object.IsEmpty()) return true;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // One TryCatch serves each `member` call below: the lambda moves the caught exception into
  // `errors`, and the constructor returns with it.
  v8::TryCatch try_catch(isolate);
  auto member = [&](const char* name, v8::Local<v8::Value>* out) {
    if (object->Get(context, EngineStringFromText(isolate, name)).ToLocal(out)) return true;
    errors.RethrowValue(try_catch.Exception());
    return false;
  };
  // Dictionary members in code-point order: colno, error, filename, lineno, message.
  v8::Local<v8::Value> colno;
  v8::Local<v8::Value> error;
  v8::Local<v8::Value> filename;
  v8::Local<v8::Value> lineno;
  v8::Local<v8::Value> message;
  if (!member("colno", &colno)) return false;
  // Only undefined counts as absent; null goes through the conversion like any other value.
  if (!colno->IsUndefined()) {
    // Wraps modulo 2^32 instead of throwing on out-of-range numbers: -1 becomes 4294967295.
    init->colno = ConvertToUnsigned32(isolate, colno, kWrapConversion, errors);
    if (errors.HadError()) return false;
  }
  if (!member("error", &error)) return false;
  // Taken as it is, with no conversion, since script may throw a value of any type.
  init->error = error;
  if (!member("filename", &filename)) return false;
  if (!filename->IsUndefined()) {
    init->filename = ConvertToRefString(isolate, filename, errors);
    if (errors.HadError()) return false;
  }
  if (!member("lineno", &lineno)) return false;
  if (!lineno->IsUndefined()) {
    init->lineno = ConvertToUnsigned32(isolate, lineno, kWrapConversion, errors);
    if (errors.HadError()) return false;
  }
  if (!member("message", &message)) return false;
  if (!message->IsUndefined()) {
    init->message = ConvertToRefString(isolate, message, errors);
    if (errors.HadError()) return false;
  }
  return true;
}

// Type, dictionary, event, wrapper and error value follow in that order. The error comes last
// because it is stored on the wrapper, which has to exist first.
void ErrorEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "ErrorEvent", nullptr);
  RefString type;
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  ErrorEventInit init;
  if (!ReadErrorEventInit(isolate, info[1], &init, errors)) return;
  ErrorEvent::SourcePosition position;
  position.file_name = init.filename;
  position.line = init.lineno;
  position.column = init.colno;
  ScriptContextState* state = ScriptContextState::FromContext(isolate->GetCurrentContext());
  // The event records the world that constructed it, or none when the current context has no
  // state.
  auto* event = MakeGarbageCollected<ErrorEvent>(
      PlainRefPointer<ScriptWorld>(state != nullptr ? &state->world() : nullptr), type, init,
      base::MonotonicTime::Now().ToMicroseconds(), init.message, position);
  v8::Local<v8::Object> wrapper =
      AssociateWrapperWithNative(isolate, event, &ErrorEvent::kWrapperTypeRecord, info.This());
  // A null or undefined error is not stored, and the reader answers null for both: `{error:
  // undefined}` reads back as null.
  if (!IsUndefinedOrNull(init.error)) {
    (void)wrapper->SetPrivate(isolate->GetCurrentContext(), ExceptionKey(isolate), init.error);
  }
  info.GetReturnValue().Set(wrapper);
}

ErrorEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<ErrorEvent*>(NativeOfWrapper(info.Holder()));
}

void MessageGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(RefStringToEngineString(
      info.GetIsolate(), RefStringSpan::FromRefString(HolderEvent(info)->message())));
}

void FilenameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(RefStringToEngineString(
      info.GetIsolate(), RefStringSpan::FromRefString(HolderEvent(info)->position().file_name)));
}

void LinenoGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderEvent(info)->position().line);
}

void ColnoGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderEvent(info)->position().column);
}

// The error value of the event in this world; null when it has none.
void ErrorGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Private> key = ExceptionKey(isolate);
  v8::Local<v8::Value> value;
  // The key sits on one world's wrapper, so the same event wrapped in another world lacks it and
  // reads null there. Asking HasPrivate first keeps an absent key apart from a stored undefined.
  if (info.Holder()->HasPrivate(context, key).FromMaybe(false) &&
      info.Holder()->GetPrivate(context, key).ToLocal(&value)) {
    info.GetReturnValue().Set(value);
    return;
  }
  info.GetReturnValue().SetNull();
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kErrorEventAccessors[] = {
    {"message", &MessageGetter, nullptr, nullptr, nullptr, kReader},
    {"filename", &FilenameGetter, nullptr, nullptr, nullptr, kReader},
    {"lineno", &LinenoGetter, nullptr, nullptr, nullptr, kReader},
    {"colno", &ColnoGetter, nullptr, nullptr, nullptr, kReader},
    {"error", &ErrorGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallErrorEvent(v8::Isolate* isolate, const ScriptWorld& world,
                       v8::Local<v8::FunctionTemplate> t) {
  // The returned signature is not needed, as the interface has accessors but no methods to define
  // with it.
  SetUpEventInterface(isolate, world, t, "ErrorEvent", EventTemplate(isolate, world),
                      &ErrorEventConstructor, 1, kErrorEventAccessors,
                      std::size(kErrorEventAccessors));
}

v8::Local<v8::FunctionTemplate> ErrorEventTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &ErrorEvent::kWrapperTypeRecord,
                                       &InstallErrorEvent);
}

}  // namespace

const WrapperTypeRecord ErrorEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &ErrorEventTemplate,      nullptr, nullptr, nullptr,
    "ErrorEvent",           kWrapperClassIdOther << 1};

// Takes ownership of the location, which is freed on return; what the event needs is first moved
// over into `position`. A null location leaves the default position.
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

// Carries a fixed message and the default position, so nothing about the failing script reaches
// the event. No exception is attached here either, and `error` reads null unless a caller attaches
// one.
ErrorEvent* CreateSanitizedErrorEvent(ScriptWorld* world) {
  RefString message;
  MakeRefString(&message, kSanitizedScriptErrorMessage);
  return MakeErrorEvent(world, message, ErrorEvent::SourcePosition());
}

// Stores the value on the event's wrapper, made from `creation_context` if need be. Failure is
// silent: if there is no wrapper or the store is refused, the event still stands and its `error`
// reads null.
void AttachExceptionToEventWrapper(v8::Isolate* isolate, ErrorEvent* event,
                                   v8::Local<v8::Object> creation_context,
                                   v8::Local<v8::Value> exception) {
  // With nothing to attach, no wrapper is asked for.
  if (exception.IsEmpty()) return;
  v8::Local<v8::Value> wrapper = WrapNative(event, creation_context, isolate);
  if (wrapper.IsEmpty() || !wrapper->IsObject()) return;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  (void)wrapper.As<v8::Object>()->SetPrivate(context, ExceptionKey(isolate), exception);
}

// Folds each way of having no value into one empty handle: an empty context or object, an absent
// key, a failed read and a stored undefined. Callers need a single IsEmpty test.
v8::Local<v8::Value> GetScriptMemberUnlessUndefined(v8::Local<v8::Context> context,
                                                    v8::Local<v8::Object> object,
                                                    v8::Local<v8::Private> key) {
  // Must come first, because the isolate is taken from the context on the next line.
  if (context.IsEmpty() || object.IsEmpty()) return {};
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope handles(isolate);
  // Swallows anything thrown by the lookups, so asking for a value leaves no exception pending for
  // the caller.
  v8::TryCatch try_catch(isolate);
  if (!object->HasPrivate(context, key).FromMaybe(false)) return {};
  v8::Local<v8::Value> value;
  if (!object->GetPrivate(context, key).ToLocal(&value) || value->IsUndefined()) return {};
  // The handle scope ends with this function; without Escape the returned handle would point into
  // a closed scope.
  return handles.Escape(value);
}

v8::Local<v8::Value> ExceptionOfEventWrapper(v8::Isolate* isolate, ErrorEvent* event) {
  // Looks for an existing wrapper instead of making one: an exception can only have been stored on
  // a wrapper, so an event without one has none to give.
  v8::Local<v8::Object> wrapper = FindWrapperOfNative(event, isolate);
  if (wrapper.IsEmpty()) return {};
  return GetScriptMemberUnlessUndefined(isolate->GetCurrentContext(), wrapper,
                                        ExceptionKey(isolate));
}

}  // namespace engine
