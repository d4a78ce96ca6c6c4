/*
 * Builds source locations from a message, a function or the script running now, each ending in
 * Create. A capture prefers the top frame of a debugger trace and falls back to the owner's url, a
 * given url or an empty location when no usable trace exists. Zero-based positions are shifted by
 * one, which leaves 0 free to mean unknown.
 */
#include "engine/bindings/contexts/script_source_location.h"

#include <string>

#include "base/trace/traced_value.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {

namespace {

const SourceLocationOwnerHooks* g_hooks = nullptr;

// Answers the null string when there is no owner or no hook, so callers need no test of their own.
RefString OwnerUrl(const ExecutionContext* owner) {
  if (owner == nullptr || g_hooks == nullptr || g_hooks->url == nullptr) return RefString();
  return g_hooks->url(owner);
}

// The resource name of a script origin when it is a string, else the null string.
RefString ResourceName(v8::Isolate* isolate, v8::Local<v8::Value> name) {
  if (name.IsEmpty() || !name->IsString()) return RefString();
  return ScriptStringToNativeString(isolate, name.As<v8::String>(), kCopyString);
}

// Appends to the output without clearing it. Walks UTF-16 units, joining a surrogate pair into one
// code point before choosing a length of one to four bytes.
void AppendUtf8(const RefString& text, std::string* out) {
  for (uint32_t i = 0; i < text.Length(); ++i) {
    uint32_t unit = text[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.Length() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // For 0xD83D 0xDE00 this gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The ++i consumes the
      // second unit, so the loop does not visit it again.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (unit < 0x80) {
      out->push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
      // Two bytes: 0xE9 becomes 0xC3 0xA9.
      out->push_back(static_cast<char>(0xC0 | (unit >> 6)));
      out->push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else if (unit < 0x10000) {
      // Three bytes: 0x20AC becomes 0xE2 0x82 0xAC.
      out->push_back(static_cast<char>(0xE0 | (unit >> 12)));
      out->push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
      // Four bytes, reached by joined pairs: 0x1F600 becomes 0xF0 0x9F 0x98 0x80.
      out->push_back(static_cast<char>(0xF0 | (unit >> 18)));
      out->push_back(static_cast<char>(0x80 | ((unit >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
  }
}

std::string Utf8(const RefString& text) {
  std::string out;
  AppendUtf8(text, &out);
  return out;
}

}  // namespace

void SetSourceLocationOwnerHooks(const SourceLocationOwnerHooks* hooks) { g_hooks = hooks; }

std::unique_ptr<ScriptSourceLocation> ScriptSourceLocation::Create(
    RefString url, int32_t line, int32_t column, std::unique_ptr<ScriptStackTrace> trace,
    int32_t script_id) {
  auto location = std::make_unique<ScriptSourceLocation>();
  location->url_ = std::move(url);
  location->line_ = line;
  location->column_ = column;
  location->stack_trace_ = std::move(trace);
  location->script_id_ = script_id;
  return location;
}

// The trace must not be null. Its top frame is read into locals before the move, since the order
// in which a call's arguments are evaluated is not fixed and the trace could be gone by then.
std::unique_ptr<ScriptSourceLocation> ScriptSourceLocation::FromStackTrace(
    std::unique_ptr<ScriptStackTrace> trace) {
  RefString url = trace->TopSourceUrl();
  int32_t line = trace->TopLineNumber();
  int32_t column = trace->TopColumnNumber();
  return Create(std::move(url), line, column, std::move(trace), 0);
}

// Chooses between the message's own position and the top of the debugger's trace. The message wins
// when it has a line and names a script other than the top frame's; the trace is then still
// attached to the location.
std::unique_ptr<ScriptSourceLocation> ScriptSourceLocation::FromMessage(
    v8::Isolate* isolate, v8::Local<v8::Message> message, const ExecutionContext* owner) {
  v8::HandleScope scope(isolate);
  // The debugger's trace of the message's own stack, when a debugger is attached.
  v8::Local<v8::StackTrace> stack = message->GetStackTrace();
  std::unique_ptr<ScriptStackTrace> trace;
  if (EngineDebuggerLink* link = EngineDebuggerLink::From(isolate); link != nullptr) {
    if (!stack.IsEmpty()) trace = link->StackTraceFrom(stack);
  }

  // A script id that the stack's top frame already names adds nothing.
  int32_t script_id = message->GetScriptOrigin().ScriptId();
  if (!stack.IsEmpty() && stack->GetFrameCount() > 0 &&
      stack->GetFrame(isolate, 0)->GetScriptId() == script_id) {
    // Zero also steers the test below towards the trace.
    script_id = 0;
  }

  int32_t line = 0;
  int32_t column = 0;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (!context.IsEmpty()) {
    // The line already counts from 1, while the start column counts from 0: a start of 4 is stored
    // as 5. The column is read just when the line is known, so there is no column without a line.
    if (v8::Maybe<int> number = message->GetLineNumber(context); number.IsJust()) {
      line = number.FromJust();
      v8::Maybe<int> start = message->GetStartColumn(context);
      column = start.IsJust() ? start.FromJust() + 1 : 0;
    }
  }
  // An empty trace is no help here, so the message's data is used even with a zero id or line.
  if ((script_id == 0 || line == 0) && trace != nullptr && !trace->IsEmpty()) {
    return FromStackTrace(std::move(trace));
  }

  RefString url = ResourceName(isolate, message->GetScriptOrigin().ResourceName());
  if (url.IsNull()) url = OwnerUrl(owner);
  return Create(std::move(url), line, column, std::move(trace), script_id);
}

// An empty handle gives an empty location, and it is tested first because the isolate is taken
// from the function.
std::unique_ptr<ScriptSourceLocation> ScriptSourceLocation::FromFunction(
    v8::Local<v8::Function> function) {
  if (function.IsEmpty()) return Create(RefString(), 0, 0, nullptr, 0);
  v8::Isolate* isolate = function->GetIsolate();
  v8::HandleScope scope(isolate);
  RefString url = ResourceName(isolate, function->GetScriptOrigin().ResourceName());
  // The engine counts both from 0 and answers -1 when it has no position, so the first line
  // becomes 1 and an unknown one becomes 0.
  return Create(std::move(url), function->GetScriptLineNumber() + 1,
                function->GetScriptColumnNumber() + 1, nullptr, function->ScriptId());
}

// The trace has a single owner, so the copy needs a clone of its own.
std::unique_ptr<ScriptSourceLocation> ScriptSourceLocation::Clone() const {
  return Create(url_, line_, column_, stack_trace_ ? stack_trace_->Clone() : nullptr, script_id_);
}

// Writes a list holding one entry, the top frame. Without a usable trace nothing is written, not
// even the key.
void ScriptSourceLocation::WriteToTraceArgumentPayload(base::TracedValue* value,
                                                       const char* key) const {
  if (stack_trace_ == nullptr || stack_trace_->IsEmpty()) return;
  value->BeginList(key);
  value->BeginDictInList();
  value->SetString("functionName", Utf8(stack_trace_->TopFunctionName()));
  value->SetString("scriptId", Utf8(stack_trace_->TopScriptId()));
  value->SetString("url", Utf8(stack_trace_->TopSourceUrl()));
  value->SetInt("lineNumber", stack_trace_->TopLineNumber());
  value->SetInt("columnNumber", stack_trace_->TopColumnNumber());
  value->EndDict();
  value->EndList();
}

// Returns null when the instance has no debugger link or no context is entered, so callers must
// test for null as well as for an empty trace.
std::unique_ptr<ScriptStackTrace> CaptureScriptStackTrace(bool full) {
  v8::Isolate* isolate = runtime_base::CurrentScriptIsolateIfAny();
  EngineDebuggerLink* link = EngineDebuggerLink::From(isolate);
  if (link == nullptr || !isolate->InContext()) return nullptr;
  ScriptPermitScope permit;
  return link->CaptureStackTrace(full);
}

std::unique_ptr<ScriptSourceLocation> CaptureSourceLocation(const ExecutionContext* owner) {
  std::unique_ptr<ScriptStackTrace> trace = CaptureScriptStackTrace(false);
  if (trace != nullptr && !trace->IsEmpty()) {
    return ScriptSourceLocation::FromStackTrace(std::move(trace));
  }
  int32_t parser_line = -1;
  if (owner != nullptr && g_hooks != nullptr && g_hooks->document_parser_line != nullptr &&
      g_hooks->document_parser_line(owner, &parser_line)) {
    // The parser's line counts from 0: 11 is stored as 12, while a negative value, such as the
    // initial -1, becomes 0.
    int32_t line = parser_line >= 0 ? parser_line + 1 : 0;
    return ScriptSourceLocation::Create(OwnerUrl(owner), line, 0, std::move(trace), 0);
  }
  return ScriptSourceLocation::Create(OwnerUrl(owner), 0, 0, std::move(trace), 0);
}

// Like CaptureSourceLocation, but the fallback position comes from the caller and the line is
// stored as given, without a shift.
std::unique_ptr<ScriptSourceLocation> CaptureSourceLocationOrFallback(const RefString& url,
                                                                      int32_t line) {
  std::unique_ptr<ScriptStackTrace> trace = CaptureScriptStackTrace(false);
  if (trace != nullptr && !trace->IsEmpty()) {
    return ScriptSourceLocation::FromStackTrace(std::move(trace));
  }
  return ScriptSourceLocation::Create(url, line, 0, std::move(trace), 0);
}

// Asks for the full stack. Here an empty trace is dropped, whereas the other two captures pass it
// on into their fallback location.
std::unique_ptr<ScriptSourceLocation> CaptureSourceLocationWithFullStack() {
  std::unique_ptr<ScriptStackTrace> trace = CaptureScriptStackTrace(true);
  if (trace == nullptr || trace->IsEmpty()) {
    return ScriptSourceLocation::Create(RefString(), 0, 0, nullptr, 0);
  }
  return ScriptSourceLocation::FromStackTrace(std::move(trace));
}

}  // namespace engine
