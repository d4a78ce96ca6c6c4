/*
 * Copies the engine's stack traces into ScriptStackTrace objects and finds the debugger link kept
 * in an isolate's instance data. CaptureStackTrace takes the current stack and StackTraceFrom one
 * it is given; both build the result through FromEngineStack.
 */
#include "engine/bindings/contexts/engine_debugger_link.h"

#include <string>

#include "engine/bindings/contexts/script_source_location.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_string_cache.h"

namespace engine {

namespace {

constexpr int kMaxCapturedFrames = 200;

RefString TextOf(v8::Isolate* isolate, v8::Local<v8::String> string) {
  // The engine gives an empty handle for a name it does not have, such as that of an anonymous
  // function.
  if (string.IsEmpty()) return RefString();
  return ScriptStringToNativeString(isolate, string, kCopyString);
}

}  // namespace

std::unique_ptr<ScriptStackTrace> ScriptStackTrace::FromEngineStack(v8::Isolate* isolate,
                                                                    v8::Local<v8::StackTrace> stack,
                                                                    bool full) {
  auto trace = std::make_unique<ScriptStackTrace>();
  // No stack gives a trace without frames, not null.
  if (stack.IsEmpty()) return trace;
  v8::HandleScope scope(isolate);
  int count = stack->GetFrameCount();
  // Without `full` only the top frame is kept: 5 frames become 1, and 0 stays 0.
  if (!full && count > 1) count = 1;
  for (int i = 0; i < count; ++i) {
    v8::Local<v8::StackFrame> frame = stack->GetFrame(isolate, static_cast<uint32_t>(i));
    Frame copied;
    copied.function_name = TextOf(isolate, frame->GetFunctionName());
    copied.source_url = TextOf(isolate, frame->GetScriptNameOrSourceURL());
    copied.script_id = IntegerToRefString(static_cast<uint32_t>(frame->GetScriptId()));
    copied.line = frame->GetLineNumber() > 0 ? frame->GetLineNumber() : 0;
    copied.column = frame->GetColumn() > 0 ? frame->GetColumn() : 0;
    trace->AddFrame(std::move(copied));
  }
  return trace;
}

std::unique_ptr<ScriptStackTrace> ScriptStackTrace::Clone() const {
  auto copy = std::make_unique<ScriptStackTrace>();
  copy->frames_ = frames_;
  return copy;
}

EngineDebuggerLink* EngineDebuggerLink::From(v8::Isolate* isolate) {
  EngineInstanceData* data = isolate == nullptr ? nullptr : EngineInstanceData::From(isolate);
  return data == nullptr ? nullptr : data->debugger_link();
}

// The isolate must already have its EngineInstanceData; unlike From, this does not check for it.
void EngineDebuggerLink::Install(v8::Isolate* isolate, EngineDebuggerLink* link) {
  EngineInstanceData::From(isolate)->set_debugger_link(link);
}

std::unique_ptr<ScriptStackTrace> EngineDebuggerLink::CaptureStackTrace(bool full) {
  // Null means that no context is entered, which callers can tell from a trace without frames.
  if (!isolate_->InContext()) return nullptr;
  v8::HandleScope scope(isolate_);
  // The limit is passed to the engine, so a short capture collects one frame instead of up to 200.
  v8::Local<v8::StackTrace> stack = v8::StackTrace::CurrentStackTrace(
      isolate_, full ? kMaxCapturedFrames : 1, v8::StackTrace::kDetailed);
  return ScriptStackTrace::FromEngineStack(isolate_, stack, full);
}

std::unique_ptr<ScriptStackTrace> EngineDebuggerLink::StackTraceFrom(
    v8::Local<v8::StackTrace> stack) {
  return ScriptStackTrace::FromEngineStack(isolate_, stack, /*full=*/true);
}

// Reports 0 for every rejection. The location is owned by the call and is destroyed when it ends.
uint32_t EngineDebuggerLink::PromiseRejected(v8::Local<v8::Context>, const RefString&,
                                             v8::Local<v8::Value>,
                                             std::unique_ptr<ScriptSourceLocation>) {
  return 0;
}

}  // namespace engine
