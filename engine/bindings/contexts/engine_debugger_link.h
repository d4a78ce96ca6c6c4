// EngineDebuggerLink: what the binding runtime asks of the script debugger attached to an engine
// instance (stack traces, reported promise rejections, asynchronous tasks, the script contexts of
// frames and their context groups); ScriptStackTrace, one captured trace.
//
//   engine::EngineDebuggerLink* link = engine::EngineDebuggerLink::From(isolate);  // may be null
//   std::unique_ptr<engine::ScriptStackTrace> trace = link->CaptureStackTrace(false);
//   uint32_t id = link->PromiseRejected(context, message, reason, std::move(location));
//
// The link of an instance is kept in its EngineInstanceData and is not owned by it: whoever
// attaches the debugger installs it and removes it before it goes (null: no debugger). The base
// class captures traces from the script engine's own stack and keeps no rejection records; the
// inspection layer's debugger session replaces it with its own subclass. Everything runs on the
// instance's thread.

#ifndef ENGINE_BINDINGS_CONTEXTS_ENGINE_DEBUGGER_LINK_H_
#define ENGINE_BINDINGS_CONTEXTS_ENGINE_DEBUGGER_LINK_H_

#include <stdint.h>
#include <v8.h>

#include <memory>

#include "engine/heap/ref_string.h"

namespace runtime_base {
class SecurityOrigin;
}  // namespace runtime_base

namespace engine {

class ErrorEvent;
class ExecutionContext;
class ScriptContextState;
class ScriptSourceLocation;

// The frames of a captured stack, top frame first (as texts, so a trace outlives its scripts).
class ScriptStackTrace {
 public:
  struct Frame {
    RefString function_name;
    RefString source_url;
    RefString script_id;
    int32_t line = 0;    // one-based, 0 when not known
    int32_t column = 0;  // one-based, 0 when not known
  };

  // The frames of an engine stack (every frame when `full`, else the top one).
  static std::unique_ptr<ScriptStackTrace> FromEngineStack(v8::Isolate* isolate,
                                                           v8::Local<v8::StackTrace> stack,
                                                           bool full);

  bool IsEmpty() const { return frames_.empty(); }
  size_t frame_count() const { return frames_.size(); }
  const Frame& frame(size_t index) const { return frames_[index]; }
  // The top frame's fields; null strings and 0 for an empty trace.
  RefString TopSourceUrl() const { return IsEmpty() ? RefString() : frames_[0].source_url; }
  int32_t TopLineNumber() const { return IsEmpty() ? 0 : frames_[0].line; }
  int32_t TopColumnNumber() const { return IsEmpty() ? 0 : frames_[0].column; }
  RefString TopScriptId() const { return IsEmpty() ? RefString() : frames_[0].script_id; }
  RefString TopFunctionName() const { return IsEmpty() ? RefString() : frames_[0].function_name; }
  std::unique_ptr<ScriptStackTrace> Clone() const;

  void AddFrame(Frame frame) { frames_.push_back(std::move(frame)); }

 private:
  std::vector<Frame> frames_;
};

class EngineDebuggerLink {
 public:
  explicit EngineDebuggerLink(v8::Isolate* isolate) : isolate_(isolate) {}
  virtual ~EngineDebuggerLink() = default;

  // The link of `isolate`'s instance, or null.
  static EngineDebuggerLink* From(v8::Isolate* isolate);
  // Installs `link` (not owned; null removes it) on `isolate`'s instance.
  static void Install(v8::Isolate* isolate, EngineDebuggerLink* link);

  // The current stack (top frame only unless `full`); null outside script.
  virtual std::unique_ptr<ScriptStackTrace> CaptureStackTrace(bool full);
  // The trace of an engine stack (a message's).
  virtual std::unique_ptr<ScriptStackTrace> StackTraceFrom(v8::Local<v8::StackTrace> stack);
  // Reports an unhandled rejection as a console error; the id names it for revocation (0: not
  // kept). The base class keeps nothing.
  virtual uint32_t PromiseRejected(v8::Local<v8::Context> context, const RefString& message,
                                   v8::Local<v8::Value> reason,
                                   std::unique_ptr<ScriptSourceLocation> location);
  // Withdraws the report of `id`.
  virtual void PromiseRejectionRevoked(v8::Local<v8::Context> context, uint32_t id) {}

  // Asynchronous tasks, named by an address the caller keeps unique while the task exists.
  virtual void AsyncTaskScheduled(const char* name, const void* task) {}
  virtual void AsyncTaskStarted(const void* task) {}
  virtual void AsyncTaskFinished(const void* task) {}
  virtual void AsyncTaskCanceled(const void* task) {}

  // A frame's script context was made (`frame` and `origin` name its frame and the origin of its
  // document or world) or is about to go; the base class keeps no list of contexts.
  virtual void ContextCreated(ScriptContextState* context, const void* frame,
                              const runtime_base::SecurityOrigin* origin) {}
  virtual void ContextWillBeDestroyed(ScriptContextState* context) {}
  // An error event of `context` that no listener canceled went to its console; the base class
  // does nothing more.
  virtual void ErrorEventReported(ExecutionContext* context, ErrorEvent* event) {}
  // A local root frame closed: everything kept for its context group (named by the frame's id)
  // is dropped.
  virtual void ResetContextGroup(uint64_t group_id) {}

  v8::Isolate* isolate() const { return isolate_; }

 private:
  v8::Isolate* isolate_;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONTEXTS_ENGINE_DEBUGGER_LINK_H_
