// CompileEventHandlerFunction: makes the function of an event-handler content attribute, the
// HTML Standard's event handler processing: the attribute's text is the body of a function of
// one named parameter (or of several: the window's error handler takes five), whose scope chain
// holds the given objects (outermost first: the document,
// the form owner, the element) in front of the context's global.
//
//   v8::Local<v8::Object> scopes[] = {document_wrapper, element_wrapper};
//   v8::MaybeLocal<v8::Function> f = engine::CompileEventHandlerFunction(
//       context, body, "event", scopes, 2, "https://a.example/", 3);
//
// A body that does not compile gives an empty result, with the syntax error left in the
// caller's try-catch (or reported to the message listeners when it is verbose). The caller is
// in `context`; main thread or the context's thread only.

#ifndef ENGINE_BINDINGS_COMPILATION_EVENT_HANDLER_COMPILER_H_
#define ENGINE_BINDINGS_COMPILATION_EVENT_HANDLER_COMPILER_H_

#include <stddef.h>
#include <stdint.h>
#include <v8.h>

#include <string>

#include "engine/heap/ref_string.h"

namespace engine {

v8::MaybeLocal<v8::Function> CompileEventHandlerFunction(
    v8::Local<v8::Context> context, const RefString& body, const char* parameter_name,
    v8::Local<v8::Object>* scopes, size_t scope_count, const std::string& url, int32_t line);
// The same with `parameter_count` parameters named by `parameter_names`, in order.
v8::MaybeLocal<v8::Function> CompileEventHandlerFunction(
    v8::Local<v8::Context> context, const RefString& body, const char* const* parameter_names,
    size_t parameter_count, v8::Local<v8::Object>* scopes, size_t scope_count,
    const std::string& url, int32_t line);

}  // namespace engine

#endif  // ENGINE_BINDINGS_COMPILATION_EVENT_HANDLER_COMPILER_H_
