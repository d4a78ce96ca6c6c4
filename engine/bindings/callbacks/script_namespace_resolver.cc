/*
 * Answers a prefix query by entering the stored context, choosing a function from the script
 * object, calling it through the guarded call helper and turning its result into a native string.
 * The function is looked up afresh on each query, so a method that script replaces takes effect at
 * the next lookup. A missing context, a missing function, a failed call or a failed conversion
 * each end in the null string.
 */
#include "engine/bindings/callbacks/script_namespace_resolver.h"

#include "engine/bindings/callbacks/script_error_reporting.h"
#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

namespace {

constexpr char kLookupMethodName[] = "lookupNamespaceURI";
constexpr char kNotAResolverMessage[] = "The namespace resolver has no lookupNamespaceURI method.";

}  // namespace

ScriptNamespaceResolver::ScriptNamespaceResolver(ScriptContextState* state,
                                                 v8::Local<v8::Object> object)
    : state_(state), isolate_(state->isolate()) {
  object_.Set(isolate_, object);
}

ScriptNamespaceResolver* CreateScriptNamespaceResolver(ScriptContextState* state,
                                                       v8::Local<v8::Object> object) {
  return MakeGarbageCollected<ScriptNamespaceResolver>(state, object);
}

RefString ScriptNamespaceResolver::LookupNamespaceUri(const RefString& prefix) {
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Context> context = state_->GetContext();
  v8::Local<v8::Value> held = object_.Get(isolate_);
  if (context.IsEmpty() || held.IsEmpty()) return RefString();
  v8::Context::Scope enter(context);
  v8::Local<v8::Object> object = held.As<v8::Object>();

  // The lookup method, else the object itself when it is callable.
  v8::Local<v8::Function> function;
  {
    // Swallows the exception of a throwing getter, so that the choice falls through to the
    // callable test below. The block ends before the call, whose own errors must reach the verbose
    // try-catch instead.
    v8::TryCatch quiet(isolate_);
    v8::Local<v8::Value> method;
    if (object
            ->Get(context, v8::String::NewFromUtf8Literal(isolate_, kLookupMethodName,
                                                          v8::NewStringType::kInternalized))
            .ToLocal(&method) &&
        method->IsFunction()) {
      function = method.As<v8::Function>();
    }
  }
  // The method wins when the object is both callable and has one. The receiver of the call is the
  // object in either case.
  if (function.IsEmpty() && object->IsFunction()) function = object.As<v8::Function>();
  ExecutionContext* owner = ResolveScriptContextOwner(context);
  if (function.IsEmpty()) {
    RefString text;
    MakeRefString(&text, kNotAResolverMessage);
    ReportConsoleMessage(owner, kConsoleSourceScript, kConsoleError, text,
                         CaptureSourceLocation(owner));
    return RefString();
  }

  v8::TryCatch reported(isolate_);
  // Verbose makes the engine pass a caught exception on to its message listeners. The scope lasts
  // through the ToString below, so a result whose toString throws is reported too.
  reported.SetVerbose(true);
  // The null prefix reaches script as the empty string.
  v8::Local<v8::Value> argument =
      RefStringToEngineString(isolate_, RefStringSpan::FromRefString(prefix));
  v8::Local<v8::Value> result;
  if (!CallScriptFunctionGuarded(&result, function, owner, object, 1, &argument, isolate_) ||
      result.IsEmpty()) {
    return RefString();
  }
  v8::Local<v8::String> text;
  // Conversion follows script rules: a returned null becomes the four-letter text "null", not the
  // null string, and 5 becomes "5".
  if (!result->ToString(context).ToLocal(&text)) return RefString();
  return ScriptStringToNativeString(isolate_, text, kCopyString);
}

}  // namespace engine
