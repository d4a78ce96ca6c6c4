#include "engine/inspector/worker_script_debugger.h"

#include <utility>

#include "base/check/check.h"
#include "engine/bindings/core/script_context_state.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {

WorkerConsoleLevel ConsoleLevelFromInspectorLevel(int32_t level) {
  switch (level) {
    case kInspectorLevelDebug:
      return WorkerConsoleLevel::kVerbose;
    case kInspectorLevelError:
      return WorkerConsoleLevel::kError;
    case kInspectorLevelWarning:
      return WorkerConsoleLevel::kWarning;
    default:
      return WorkerConsoleLevel::kInfo;
  }
}

InspectorStringView ToInspectorStringView(const RefString& text) {
  if (text.IsEmpty()) return InspectorStringView{};
  RefStringRecord* record = text.record();
  if (record->Is8Bit()) return InspectorStringView{true, record->length, record->Characters8()};
  return InspectorStringView{false, record->length, record->Characters16()};
}

RefString FromInspectorStringView(const InspectorStringView& view) {
  if (view.characters == nullptr || view.length == 0) return RefString();
  KILN_CHECK(view.length <= UINT32_MAX, "inspector text longer than 2^32 - 1 characters");
  uint32_t length = static_cast<uint32_t>(view.length);
  if (view.is_8bit) {
    return RefString::Adopt(
        runtime_base::MakeStringRecord8(static_cast<const uint8_t*>(view.characters), length));
  }
  return RefString::Adopt(
      runtime_base::MakeStringRecord16(static_cast<const char16_t*>(view.characters), length));
}

WorkerDebuggerTarget* WorkerScriptDebugger::WorkerForGroup(int32_t context_group_id) const {
  auto found = workers_.find(context_group_id);
  return found == workers_.end() ? nullptr : found->second;
}

void WorkerScriptDebugger::ContextCreated(WorkerDebuggerTarget* worker,
                                          ScriptContextState* context) {
  RefString url = worker->GlobalScopeUrl();  // held for the call
  WorkerScriptInspector::ContextInfo info;
  info.context = context;
  info.context_group_id = worker->context_group_id();
  info.origin = ToInspectorStringView(url);
  inspector_->ContextCreated(info);
  workers_[worker->context_group_id()] = worker;
}

void WorkerScriptDebugger::ContextWillBeDestroyed(WorkerDebuggerTarget* worker,
                                                  ScriptContextState* context) {
  workers_.erase(worker->context_group_id());
  inspector_->ContextDestroyed(context);
}

void WorkerScriptDebugger::ReportConsoleMessage(WorkerDebuggerTarget* worker,
                                                WorkerConsoleSource source,
                                                WorkerConsoleLevel level, const RefString& message,
                                                std::unique_ptr<ScriptSourceLocation> location) {
  if (worker == nullptr) return;
  worker->ReportConsoleMessage(source, level, message, std::move(location));
}

void WorkerScriptDebugger::ExceptionThrown(WorkerDebuggerTarget* worker, WorkerErrorReport report) {
  const RefString& message =
      report.unsanitized_message.IsEmpty() ? report.sanitized_message : report.unsanitized_message;
  std::unique_ptr<ScriptSourceLocation> location = std::move(report.location);
  if (location == nullptr) location = ScriptSourceLocation::Create(RefString(), 0, 0, nullptr, 0);
  worker->ReportConsoleMessage(WorkerConsoleSource::kScript, WorkerConsoleLevel::kError, message,
                               location->Clone());

  RefString default_message;
  MakeRefString(&default_message, "Uncaught");
  ScriptContextState* state = worker->MainWorldScriptState();
  if (state == nullptr || !state->IsUsable()) return;
  WorkerScriptInspector::ExceptionInfo info;
  info.context = state;
  info.default_message = ToInspectorStringView(default_message);
  info.exception = report.exception;
  info.message = ToInspectorStringView(message);
  info.url = ToInspectorStringView(location->url());
  info.line = location->line_number();
  info.column = location->column_number();
  info.stack_trace = location->TakeStackTrace();
  info.script_id = location->script_id();
  inspector_->ExceptionThrown(std::move(info));
}

void WorkerScriptDebugger::RunMessageLoopOnPause(int32_t context_group_id) {
  paused_group_ = context_group_id;
  if (WorkerDebuggerTarget* worker = WorkerForGroup(context_group_id)) {
    worker->RunPausedDebuggerLoop();
  }
}

void WorkerScriptDebugger::QuitMessageLoopOnPause() {
  if (WorkerDebuggerTarget* worker = WorkerForGroup(paused_group_)) {
    worker->set_paused_in_debugger(false);
  }
  paused_group_ = 0;
}

ScriptContextState* WorkerScriptDebugger::EnsureDefaultContextInGroup(
    int32_t context_group_id) const {
  WorkerDebuggerTarget* worker = WorkerForGroup(context_group_id);
  if (worker == nullptr) return nullptr;
  ScriptContextState* state = worker->MainWorldScriptState();
  return state != nullptr && state->IsUsable() ? state : nullptr;
}

void WorkerScriptDebugger::ConsoleApiMessage(int32_t context_group_id, int32_t level,
                                             const InspectorStringView& message,
                                             const InspectorStringView& url, int32_t line,
                                             int32_t column, const ScriptStackTrace* stack_trace) {
  WorkerDebuggerTarget* worker = WorkerForGroup(context_group_id);
  if (worker == nullptr) return;
  std::unique_ptr<ScriptSourceLocation> location =
      ScriptSourceLocation::Create(FromInspectorStringView(url), line, column,
                                   stack_trace != nullptr ? stack_trace->Clone() : nullptr, 0);
  worker->ReportConsoleMessage(WorkerConsoleSource::kConsoleApi,
                               ConsoleLevelFromInspectorLevel(level),
                               FromInspectorStringView(message), std::move(location));
}

void WorkerScriptDebugger::ConsoleClear(int32_t context_group_id) {
  if (WorkerDebuggerTarget* worker = WorkerForGroup(context_group_id)) {
    worker->ClearConsoleMessages();
  }
}

void WorkerScriptDebugger::ResumeWaitingWorker(int32_t context_group_id) {
  if (WorkerDebuggerTarget* worker = WorkerForGroup(context_group_id)) {
    worker->set_paused_in_debugger(false);
  }
}

}  // namespace engine
