#include "engine/inspector/timeline_trace_hooks.h"

#include <utility>

#include "base/time/time_values.h"
#include "base/trace/trace_argument.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_event.h"
#include "base/trace/trace_recorder.h"
#include "engine/bindings/callbacks/pending_promise.h"
#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/frame/in_process_frame.h"
#include "engine/inspector/protocol_agent.h"
#include "engine/inspector/resource_traffic_objects.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {
namespace {

// Each category entry is looked up once and kept.
const base::TraceCategory* TimelineCategory() {
  static const base::TraceCategory* const category =
      base::GetCategoryEnabled(kTimelineTraceCategory);
  return category;
}

const base::TraceCategory* CountersCategory() {
  static const base::TraceCategory* const category =
      base::GetCategoryEnabled(kTimelineCountersTraceCategory);
  return category;
}

const base::TraceCategory* AsyncTaskCategory() {
  static const base::TraceCategory* const category =
      base::GetCategoryEnabled(kAsyncTaskTraceCategory);
  return category;
}

// The flag bits that let an event be built and recorded (recording, export, filters).
bool On(const base::TraceCategory* category) { return category->IsEnabledForScope(); }

// The task a load is known by to the debugger: its odd id taken as the task's key.
const void* TaskKey(uint32_t identifier) {
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(LoadTaskId(identifier)));
}

// The debugger of the engine instance a load's frame runs in: the frame's document is the task's
// context; without a frame or a document there is no context, and no debugger hears of the task.
EngineDebuggerLink* DebuggerOfLoad(InProcessFrame* frame) {
  if (frame == nullptr || frame->document() == nullptr) return nullptr;
  return EngineDebuggerLink::From(frame->isolate());
}

// An asynchronous-task scope opened and closed at once: the task ran. A recurring task is not
// cancelled when its scope closes.
void RunTaskScope(InProcessFrame* frame, uint32_t identifier, bool recurring) {
  EngineDebuggerLink* link = DebuggerOfLoad(frame);
  if (link == nullptr) return;
  link->AsyncTaskStarted(TaskKey(identifier));
  link->AsyncTaskFinished(TaskKey(identifier));
  if (!recurring) link->AsyncTaskCanceled(TaskKey(identifier));
}

void EmitCounters() {
  if (!On(CountersCategory())) return;
  EmitTraceEventWithArgs('I', CountersCategory(), kCountersEvent, kTimelineInstantFlags,
                         BuildCountersTraceArgs());
}

}  // namespace

void EmitTraceEventWithArgs(char phase, const base::TraceCategory* category, const char* name,
                            uint32_t flags, std::unique_ptr<TraceArgsDictionary> data) {
  const char* names[] = {kTraceArgsName};
  uint8_t types[] = {base::kTraceArgObject};
  base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromUint(0)};
  std::unique_ptr<base::TraceArgumentObject> objects[] = {std::move(data)};
  (void)base::GetTraceRecorder()->AddTraceEventNow(phase, category, name, nullptr, 0, 1, names,
                                                   types, values, objects, flags);
}

void EmitFunctionCallEndEvent(const base::TraceCategory* category) {
  (void)base::GetTraceRecorder()->AddTraceEvent(
      'E', category, kFunctionCallEvent, nullptr, 0, 0, base::CurrentTraceThreadId(),
      base::MonotonicTime::Now().ToMicroseconds(), 0, nullptr, nullptr, nullptr, nullptr, 0);
}

TimelineTraceHooks::~TimelineTraceHooks() { Detach(); }

void TimelineTraceHooks::Attach(AgentHookSet* hook_set) {
  Detach();
  hook_set_ = hook_set;
  if (hook_set_ != nullptr) hook_set_->AddAgent(AgentKind::kTimelineHooks, this);
}

void TimelineTraceHooks::Detach() {
  if (hook_set_ == nullptr) return;
  hook_set_->RemoveAgent(AgentKind::kTimelineHooks, this);
  hook_set_ = nullptr;
}

void TimelineTraceHooks::WillSendRequest(uint32_t identifier, InProcessFrame* frame,
                                         const FetchRequestInfo& request) {
  if (On(TimelineCategory())) {
    EmitTraceEventWithArgs('I', TimelineCategory(), kSendRequestEvent, kTimelineInstantFlags,
                           BuildSendRequestTraceArgs(identifier, frame, request));
  }
  // The task is scheduled whether or not the timeline is traced: a debugger links the load's
  // later work to the script that started it.
  if (EngineDebuggerLink* link = DebuggerOfLoad(frame)) {
    link->AsyncTaskScheduled(kSendRequestTaskName, TaskKey(identifier));
  }
}

void TimelineTraceHooks::DidReceiveResponse(uint32_t identifier, InProcessFrame* frame,
                                            const FetchResponseInfo& response) {
  if (On(TimelineCategory())) {
    EmitTraceEventWithArgs('I', TimelineCategory(), kReceiveResponseEvent, kTimelineInstantFlags,
                           BuildReceiveResponseTraceArgs(identifier, frame, response));
  }
  RunTaskScope(frame, identifier, /*recurring=*/true);
}

void TimelineTraceHooks::DidReceiveData(uint32_t identifier, InProcessFrame* frame,
                                        int32_t encoded_data_length) {
  if (On(TimelineCategory())) {
    EmitTraceEventWithArgs('I', TimelineCategory(), kReceivedDataEvent, kTimelineInstantFlags,
                           BuildReceivedDataTraceArgs(identifier, frame, encoded_data_length));
  }
  RunTaskScope(frame, identifier, /*recurring=*/true);
}

void TimelineTraceHooks::DidFinishLoading(uint32_t identifier, InProcessFrame* frame,
                                          double finish_time, int64_t encoded_length,
                                          int64_t decoded_length) {
  if (On(TimelineCategory())) {
    EmitTraceEventWithArgs('I', TimelineCategory(), kResourceFinishEvent, kTimelineInstantFlags,
                           BuildResourceFinishTraceArgs(identifier, finish_time, /*failed=*/false,
                                                        encoded_length, decoded_length));
  }
  if (On(AsyncTaskCategory())) {
    (void)base::GetTraceRecorder()->AddTraceEventNow(
        'n', AsyncTaskCategory(), kAsyncTaskTraceEvent, nullptr, LoadTaskId(identifier), 0, nullptr,
        nullptr, nullptr, nullptr, base::kTraceFlagHasLocalId);
  }
  // The load's task ran its last part: started, finished and gone.
  if (EngineDebuggerLink* link = DebuggerOfLoad(frame)) {
    link->AsyncTaskStarted(TaskKey(identifier));
    link->AsyncTaskFinished(TaskKey(identifier));
    link->AsyncTaskCanceled(TaskKey(identifier));
  }
}

void TimelineTraceHooks::DidFailLoading(uint32_t identifier) {
  if (!On(TimelineCategory())) return;
  EmitTraceEventWithArgs('I', TimelineCategory(), kResourceFinishEvent, kTimelineInstantFlags,
                         BuildResourceFinishTraceArgs(identifier, 0, /*failed=*/true, 0, 0));
}

void TimelineTraceHooks::WillParseMarkup(const MarkupDocumentParser& parser) {
  if (!On(TimelineCategory())) return;
  EmitTraceEventWithArgs(
      'B', TimelineCategory(), kParseMarkupEvent, 0,
      BuildParseMarkupTraceArgs(parser.document(), static_cast<int32_t>(parser.LineNumber())));
}

void TimelineTraceHooks::DidParseMarkup(const MarkupDocumentParser& parser) {
  if (On(TimelineCategory())) {
    auto data = std::make_unique<TraceArgsDictionary>();
    // The last line of the parsed chunk.
    data->SetInt(trace_keys::kEndLine, static_cast<int32_t>(parser.LineNumber()) - 1);
    EmitTraceEventWithArgs('E', TimelineCategory(), kParseMarkupEvent, 0, std::move(data));
  }
  EmitCounters();
}

void TimelineTraceHooks::WillCallFunction(const FunctionCallRecord& call) {
  // Only calls made from outside script are timed: a nested call is part of its caller's.
  if (call.depth != 0 || !On(TimelineCategory())) return;
  EmitTraceEventWithArgs('B', TimelineCategory(), kFunctionCallEvent, 0,
                         BuildFunctionCallTraceArgs(call.context, call.function));
}

void TimelineTraceHooks::DidCallFunction(const FunctionCallRecord& call) {
  // The end pairs with the begin of a call from outside script; a nested call wrote no begin, so
  // it writes no end either.
  if (call.depth != 0) return;
  if (On(TimelineCategory())) EmitFunctionCallEndEvent(TimelineCategory());
  EmitCounters();
}

}  // namespace engine
