/*
 * Wraps handler text in a function by handing it to the engine's function compiler with its
 * parameter names, scope objects and origin. The single-parameter form passes the address of its
 * one name as an array of one, so both forms take the same path.
 */
#include "engine/bindings/compilation/event_handler_compiler.h"

#include <vector>

#include "engine/bindings/core/script_string_cache.h"

namespace engine {

v8::MaybeLocal<v8::Function> CompileEventHandlerFunction(
    v8::Local<v8::Context> context, const RefString& body, const char* parameter_name,
    v8::Local<v8::Object>* scopes, size_t scope_count, const std::string& url, int32_t line) {
  return CompileEventHandlerFunction(context, body, &parameter_name, 1, scopes, scope_count, url,
                                     line);
}

v8::MaybeLocal<v8::Function> CompileEventHandlerFunction(
    v8::Local<v8::Context> context, const RefString& body, const char* const* parameter_names,
    size_t parameter_count, v8::Local<v8::Object>* scopes, size_t scope_count,
    const std::string& url, int32_t line) {
  v8::Isolate* isolate = context->GetIsolate();
  // No handle scope is opened here, so the strings and the returned function live in the caller's
  // scope.
  v8::Local<v8::String> source_text =
      RefStringToEngineString(isolate, RefStringSpan::FromRefString(body));
  v8::ScriptOrigin origin(isolate, EngineStringFromText(isolate, url.c_str()), line, 0);
  v8::ScriptCompiler::Source source(source_text, origin);
  std::vector<v8::Local<v8::String>> parameters;
  parameters.reserve(parameter_count);
  for (size_t i = 0; i < parameter_count; ++i) {
    parameters.push_back(EngineStringFromText(isolate, parameter_names[i]));
  }
  // Later scopes are inner ones: with {document, element}, a name is sought on the element, then
  // the document, then the global.
  return v8::ScriptCompiler::CompileFunction(context, &source, parameters.size(), parameters.data(),
                                             scope_count, scopes);
}

}  // namespace engine
