/*
 * Owns or borrows the V8 isolate that page scripts run in. The constructor either enters the
 * isolate left by AdoptInstance or starts the engine support if needed and creates one, and the
 * destructor undoes only what that choice requires. NewDocumentContext and RunScript then work in
 * the entered isolate, with script failures handed back as text and a line number.
 */
#include "runtime_base/page/page_script_engine.h"

#include <node.h>
#include <uv.h>

#include "base/check/check.h"
#include "runtime_base/process/script_engine_support.h"

namespace runtime_base {

namespace {

PageScriptEngine* g_engine = nullptr;
v8::Isolate* g_adopted = nullptr;

}  // namespace

PageScriptEngine::PageScriptEngine() {
  KILN_CHECK(g_engine == nullptr, "one page script engine per process");
  // An adopted isolate comes from a running engine, so this path returns before any platform or
  // engine set-up.
  if (g_adopted != nullptr) {
    isolate_ = g_adopted;
    adopted_ = true;
    isolate_->Enter();
    g_engine = this;
    return;
  }
  // Engine support outlives a single engine object, so a later engine in the same process skips
  // this. V8 needs its platform in place before it is initialised, hence the order.
  if (!IsEngineSupportInitialized()) {
    StartEnginePlatform();
    InstallEngineEntropySource();
    InitializeEngineSupport(ScriptMode::kSloppy, GcExposure::kHidden,
                            GetSharedArrayBufferAllocator());
  }
  isolate_ =
      node::NewIsolate(GetSharedArrayBufferAllocator(), uv_default_loop(), GetEnginePlatform());
  KILN_CHECK(isolate_ != nullptr, "the script engine could not create an instance");
  // The instance stays entered on the page process's main thread for its whole life.
  isolate_->Enter();
  g_engine = this;
}

PageScriptEngine::~PageScriptEngine() {
  g_engine = nullptr;
  isolate_->Exit();
  // The flag recorded at construction decides, not g_adopted, which may have changed since. An
  // adopted isolate is only exited, balancing the Enter, and stays with its maker.
  if (adopted_) return;
  GetEnginePlatform()->UnregisterIsolate(isolate_);
  isolate_->Dispose();
}

PageScriptEngine* PageScriptEngine::Get() { return g_engine; }

void PageScriptEngine::AdoptInstance(v8::Isolate* isolate) { g_adopted = isolate; }

v8::Local<v8::Context> PageScriptEngine::NewDocumentContext() { return v8::Context::New(isolate_); }

bool PageScriptEngine::RunScript(v8::Local<v8::Context> context, std::string_view source,
                                 const std::string& name, std::string* error, int32_t line_offset,
                                 int32_t* error_line) {
  // Cleared first, so success and the early failure below both leave 0. In contrast, *error is
  // written only on failure and must not be null.
  if (error_line != nullptr) *error_line = 0;
  v8::Context::Scope context_scope(context);
  // Keeps a compile error or an uncaught exception from reaching the caller's own handlers, and
  // holds it for the report below.
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::String> text;
  v8::Local<v8::String> script_name;
  if (!v8::String::NewFromUtf8(isolate_, source.data(), v8::NewStringType::kNormal,
                               static_cast<int>(source.size()))
           .ToLocal(&text) ||
      !v8::String::NewFromUtf8(isolate_, name.data(), v8::NewStringType::kNormal,
                               static_cast<int>(name.size()))
           .ToLocal(&script_name)) {
    *error = "the script is too long";
    return false;
  }
  v8::ScriptOrigin origin(isolate_, script_name, line_offset);
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> result;
  if (v8::Script::Compile(context, text, &origin).ToLocal(&script) &&
      script->Run(context).ToLocal(&result)) {
    return true;
  }
  *error = "the script did not finish";
  if (try_catch.HasCaught()) {
    v8::String::Utf8Value message(isolate_, try_catch.Exception());
    // The conversion yields null when the exception cannot be turned into a string, for instance
    // when its toString throws; the general message then stays.
    if (*message != nullptr) *error = *message;
    v8::Local<v8::Message> place = try_catch.Message();
    if (error_line != nullptr && !place.IsEmpty()) {
      *error_line = place->GetLineNumber(context).FromMaybe(0);
    }
  }
  return false;
}

}  // namespace runtime_base
