/*
 * Calls script functions from native code and turns each failure into the engine's false value.
 * The emitters build an argument list and pass it to the overload that takes a method name; that
 * one looks the function up and passes it to the overload that takes a function, where the call is
 * made. The code runs in the receiver's creation context, not in whichever one the caller had
 * entered.
 */
#include "app/api/binding/script_function_call.h"

#include <node.h>
#include <v8-exception.h>
#include <v8-locker.h>
#include <v8-microtask-queue.h>
#include <v8-primitive.h>

#include <optional>
#include <vector>

#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "base/process/logging.h"

namespace app {

namespace {

// Callers always get a filled handle, but cannot tell a script that returned false from a call
// that failed.
v8::Local<v8::Value> ResultOrFalse(v8::Isolate* isolate, v8::MaybeLocal<v8::Value> result) {
  v8::Local<v8::Value> value;
  if (!result.ToLocal(&value) || value.IsEmpty()) return v8::False(isolate);
  return value;
}

}  // namespace

v8::Local<v8::Value> CallScriptFunction(v8::Isolate* isolate, v8::Local<v8::Object> receiver,
                                        v8::Local<v8::Function> function, int argc,
                                        v8::Local<v8::Value>* argv) {
  if (receiver.IsEmpty() || function.IsEmpty()) return v8::False(isolate);
  std::optional<v8::Locker> lock;
  // Taken before the handle scope opens, because engine work needs the lock once locks are in use.
  // The optional holds it to the end of the function, and a nested call on the same thread may
  // take it again.
  if (v8::Locker::WasEverUsed()) lock.emplace(isolate);
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context;
  if (!receiver->GetCreationContext().ToLocal(&context)) return v8::False(isolate);
  v8::Context::Scope context_scope(context);
  if (node::GetCurrentEnvironment(context) != nullptr) {
    // Note: no microtask scope here. The runtime runs the microtasks at the end of the outermost
    // callback it makes; an open scope would hold that checkpoint back, and the promise
    // continuations the function queued would wait for some later callback (or for ever).
    return scope.Escape(ResultOrFalse(
        isolate, node::MakeCallback(isolate, receiver, function, argc, argv, {0, 0})));
  }
  // Declared before the try-catch, so it closes after it: queued continuations run once the
  // exception has been logged.
  v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kRunMicrotasks);
  // A bare engine context: no runtime handles uncaught exceptions, so they are logged here.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> result =
      ResultOrFalse(isolate, function->Call(context, receiver, argc, argv));
  if (try_catch.HasCaught()) {
    KILN_LOG(base::kLogWarning) << "a script callback threw: "
                                << DescribeScriptValue(isolate, try_catch.Exception());
  }
  return scope.Escape(result);
}

v8::Local<v8::Value> CallScriptFunction(v8::Isolate* isolate, v8::Local<v8::Object> receiver,
                                        const char* method, int argc, v8::Local<v8::Value>* argv) {
  if (receiver.IsEmpty()) return v8::False(isolate);
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context;
  if (!receiver->GetCreationContext().ToLocal(&context)) return v8::False(isolate);
  v8::Context::Scope context_scope(context);
  // The lookup's try-catch ends with the block below, before the call. Were it still open, it
  // would swallow what the method itself throws, which the other overload has to handle.
  v8::Local<v8::Function> function;
  {
    v8::TryCatch lookup(isolate);  // a throwing getter counts as a missing method
    if (!ScriptDictionary(isolate, receiver).GetFunction(method, &function)) {
      return v8::False(isolate);
    }
  }
  return scope.Escape(CallScriptFunction(isolate, receiver, function, argc, argv));
}

v8::Local<v8::Value> EmitScriptEvent(v8::Isolate* isolate, v8::Local<v8::Object> receiver,
                                     std::u16string_view name, int argc,
                                     v8::Local<v8::Value>* argv) {
  v8::EscapableHandleScope scope(isolate);
  std::vector<v8::Local<v8::Value>> arguments;
  arguments.reserve(static_cast<size_t>(argc) + 1);
  arguments.push_back(MakeScriptWideString(isolate, name));
  // With argc 0 and a null argv the range is empty and nothing is added, so the method gets the
  // name alone.
  arguments.insert(arguments.end(), argv, argv + argc);
  return scope.Escape(CallScriptFunction(isolate, receiver, kEmitMethodName,
                                         static_cast<int>(arguments.size()), arguments.data()));
}

v8::Local<v8::Value> EmitProcessEvent(v8::Isolate* isolate, v8::Local<v8::Object> process) {
  v8::EscapableHandleScope scope(isolate);
  // A single argument needs no vector: the address of this handle serves as an array of one.
  v8::Local<v8::Value> name = MakeScriptString(isolate, kProcessLoadedEventName);
  return scope.Escape(CallScriptFunction(isolate, process, kEmitMethodName, 1, &name));
}

}  // namespace app
