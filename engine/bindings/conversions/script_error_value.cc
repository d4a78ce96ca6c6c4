/*
 * Turns an error code and message into the value script receives. Codes 1000 to 1004 become the
 * engine's built-in errors, and other codes become a wrapped DomException. A wrapper gets its
 * stack from a companion Error made at the same moment: accessor functions on the wrapper forward
 * reads and writes of "stack" to that companion. Two smaller helpers throw a type error and build
 * iterator results.
 */
#include "engine/bindings/conversions/script_error_value.h"

#include "base/check/check.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/wrappable_object.h"

namespace engine {
namespace {

constexpr char kStackName[] = "stack";

// The companion arrives as the function's data, so the receiver of the call plays no part. If the
// read fails, no return value is set.
void CompanionStackGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Object> companion = info.Data().As<v8::Object>();
  v8::Local<v8::Value> stack;
  if (companion->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, kStackName))
          .ToLocal(&stack)) {
    info.GetReturnValue().Set(stack);
  }
}

// Writes to the companion, so a later read through the getter gives the new value. A call without
// arguments changes nothing.
void CompanionStackSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Object> companion = info.Data().As<v8::Object>();
  if (info.Length() < 1) return;
  companion->Set(isolate->GetCurrentContext(), EngineStringFromText(isolate, kStackName), info[0])
      .FromMaybe(false);
}

// A null message is the empty string.
v8::Local<v8::String> MessageString(v8::Isolate* isolate, const RefString& message) {
  if (message.IsNull()) return v8::String::Empty(isolate);
  return RefStringToEngineString(isolate, RefStringSpan::FromRefString(message));
}

}  // namespace

// The code must be one of 1000 to 1004; CreateScriptErrorValue tests that range before calling.
v8::Local<v8::Value> MakeNativeEngineError(v8::Isolate* isolate, int32_t code,
                                           const RefString& message) {
  switch (code) {
    case 1000:
      return v8::Exception::Error(MessageString(isolate, message));
    case 1001:
      return v8::Exception::TypeError(MessageString(isolate, message));
    case 1002:
      return v8::Exception::RangeError(MessageString(isolate, message));
    case 1003:
      return v8::Exception::SyntaxError(MessageString(isolate, message));
    case 1004:
      return v8::Exception::ReferenceError(MessageString(isolate, message));
    default:
      KILN_NOTREACHED("not a native error code");
  }
}

v8::Local<v8::Value> CreateScriptErrorValue(v8::Isolate* isolate, int32_t code,
                                            const RefString& message,
                                            const RefString& unsanitized_message) {
  // Comes first so that no engine object is made during termination; callers must be ready for an
  // empty handle.
  if (isolate->IsExecutionTerminating()) return {};
  if (code >= 1000 && code <= 1004) return MakeNativeEngineError(isolate, code, message);

  // Temporary handles end with this scope; only the wrapper is carried out to the caller's scope
  // by Escape.
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  DomException* exception = CreateErrorFromCode(code, message, unsanitized_message);
  v8::Local<v8::Value> wrapped = WrapNative(exception, context->Global(), isolate);
  if (wrapped.IsEmpty() || !wrapped->IsObject()) return {};
  v8::Local<v8::Object> wrapper = wrapped.As<v8::Object>();

  // Takes the message from the finished exception, not from the argument, so the companion repeats
  // what the exception itself reports.
  GiveErrorCompanionStack(isolate, wrapper, exception->message());
  return scope.Escape(wrapper);
}

void GiveErrorCompanionStack(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                             const RefString& message) {
  // The companion error carries the stack of the place the exception was made.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> companion =
      v8::Exception::Error(MessageString(isolate, message)).As<v8::Object>();
  EngineInstanceData* data = EngineInstanceData::From(isolate);
  // Check aborts the process if the private property cannot be set.
  wrapper->SetPrivate(context, data->ErrorCompanionKey(), companion).Check();
  // Passing the companion as data is what lets the accessor find it through info.Data(), and it
  // also keeps the companion alive as long as the function.
  v8::Local<v8::Function> getter =
      v8::Function::New(context, &CompanionStackGetter, companion).ToLocalChecked();
  v8::Local<v8::Function> setter =
      v8::Function::New(context, &CompanionStackSetter, companion).ToLocalChecked();
  // DontEnum keeps "stack" out of for-in loops and Object.keys on the wrapper.
  wrapper->SetAccessorProperty(EngineStringFromText(isolate, kStackName), getter, setter,
                               v8::DontEnum);
}

void ThrowScriptTypeError(v8::Isolate* isolate, const RefString& message) {
  if (isolate->IsExecutionTerminating()) return;
  // This only schedules the exception; native code goes on running, so the caller must return to
  // script for it to take effect.
  isolate->ThrowException(MakeNativeEngineError(isolate, 1001, message));
}

v8::Local<v8::Object> CreateIteratorResultObject(v8::Isolate* isolate, bool done,
                                                 v8::Local<v8::Value> value) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> result = v8::Object::New(isolate);
  // CreateDataProperty defines an own property directly, so a setter that a page put on
  // Object.prototype does not run.
  result
      ->CreateDataProperty(context, EngineStringFromText(isolate, "done"),
                           v8::Boolean::New(isolate, done))
      .FromMaybe(false);
  // An empty handle is replaced by undefined before it reaches the engine, so a finished step can
  // be made with done true and no value.
  result
      ->CreateDataProperty(context, EngineStringFromText(isolate, "value"),
                           value.IsEmpty() ? v8::Undefined(isolate).As<v8::Value>() : value)
      .FromMaybe(false);
  return result;
}

}  // namespace engine
