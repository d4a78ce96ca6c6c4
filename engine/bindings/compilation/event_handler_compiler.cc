#include "engine/bindings/compilation/event_handler_compiler.h"

#include "engine/bindings/core/script_string_cache.h"

namespace engine {

v8::MaybeLocal<v8::Function> CompileEventHandlerFunction(
    v8::Local<v8::Context> context, const RefString& body, const char* parameter_name,
    v8::Local<v8::Object>* scopes, size_t scope_count, const std::string& url, int32_t line) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::String> source_text =
      RefStringToEngineString(isolate, RefStringSpan::FromRefString(body));
  v8::ScriptOrigin origin(isolate, EngineStringFromText(isolate, url.c_str()), line, 0);
  v8::ScriptCompiler::Source source(source_text, origin);
  v8::Local<v8::String> parameter = EngineStringFromText(isolate, parameter_name);
  return v8::ScriptCompiler::CompileFunction(context, &source, 1, &parameter, scope_count, scopes);
}

}  // namespace engine
