// ScriptSourceLocation: where in script something happened (url, one-based line and column, the
// stack trace it came from, the script id), captured from the attached debugger's current stack,
// from an engine message, from a function's definition, or, with no script running, from the
// document being parsed or the execution context's URL.
//
//   std::unique_ptr<engine::ScriptSourceLocation> where = engine::CaptureSourceLocation(owner);
//   report(where->url(), where->line_number(), where->column_number());
//   where->WriteToTraceArgumentPayload(&traced_value, "stackTrace");
//
// Nothing fails: each missing piece (no engine instance, no debugger, no context, no parser) falls
// back to the next source of information, ending in an all-zero location. The document layer
// installs SourceLocationOwnerHooks at start-up to answer for execution contexts; without them an
// execution context has no URL and no parser. Locations are single-owner values captured and used
// on the thread that runs the script.

#ifndef ENGINE_BINDINGS_CONTEXTS_SCRIPT_SOURCE_LOCATION_H_
#define ENGINE_BINDINGS_CONTEXTS_SCRIPT_SOURCE_LOCATION_H_

#include <stdint.h>
#include <v8.h>

#include <memory>

#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/heap/ref_string.h"

namespace base {
class TracedValue;
}  // namespace base

namespace engine {

class ExecutionContext;

struct SourceLocationOwnerHooks {
  // The execution context's URL.
  RefString (*url)(const ExecutionContext* owner) = nullptr;
  // For a document: true, with `*line` the zero-based line its script-capable parser is at, or -1
  // when it has none, is not parsing at a line, or the document is being written to. False for
  // other execution contexts.
  bool (*document_parser_line)(const ExecutionContext* owner, int32_t* line) = nullptr;
};

// Installs the hooks (null restores the empty answers).
void SetSourceLocationOwnerHooks(const SourceLocationOwnerHooks* hooks);

class ScriptSourceLocation {
 public:
  static std::unique_ptr<ScriptSourceLocation> Create(RefString url, int32_t line, int32_t column,
                                                      std::unique_ptr<ScriptStackTrace> trace,
                                                      int32_t script_id);
  // The top frame of a non-empty trace, which the location keeps.
  static std::unique_ptr<ScriptSourceLocation> FromStackTrace(
      std::unique_ptr<ScriptStackTrace> trace);
  static std::unique_ptr<ScriptSourceLocation> FromMessage(v8::Isolate* isolate,
                                                           v8::Local<v8::Message> message,
                                                           const ExecutionContext* owner);
  // Where `function` is defined; all zero for an empty function.
  static std::unique_ptr<ScriptSourceLocation> FromFunction(v8::Local<v8::Function> function);

  std::unique_ptr<ScriptSourceLocation> Clone() const;

  // Writes the trace's top frame as a list of one dictionary under `key`; nothing at all without
  // a trace or for an empty one. `key` must live as long as the process.
  void WriteToTraceArgumentPayload(base::TracedValue* value, const char* key) const;

  const RefString& url() const { return url_; }
  int32_t line_number() const { return line_; }
  int32_t column_number() const { return column_; }
  int32_t script_id() const { return script_id_; }
  const ScriptStackTrace* stack_trace() const { return stack_trace_.get(); }
  std::unique_ptr<ScriptStackTrace> TakeStackTrace() { return std::move(stack_trace_); }

 private:
  RefString url_;
  int32_t line_ = 0;
  int32_t column_ = 0;
  std::unique_ptr<ScriptStackTrace> stack_trace_;
  int32_t script_id_ = 0;
};

// The current stack from the attached debugger (null without an instance, a debugger or a
// context), with the script ban lifted on the main thread while it is taken.
std::unique_ptr<ScriptStackTrace> CaptureScriptStackTrace(bool full);

// The running script's top frame; else the document's parser line or the owner's URL (above).
std::unique_ptr<ScriptSourceLocation> CaptureSourceLocation(const ExecutionContext* owner);
// The running script's top frame, else (url, line, 0).
std::unique_ptr<ScriptSourceLocation> CaptureSourceLocationOrFallback(const RefString& url,
                                                                      int32_t line);
// The full current stack's location, all zero without one.
std::unique_ptr<ScriptSourceLocation> CaptureSourceLocationWithFullStack();

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONTEXTS_SCRIPT_SOURCE_LOCATION_H_
