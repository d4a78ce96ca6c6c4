// TimelineTraceHooks: leaves timeline trace events for what a page's resource loads, markup
// parsing and script function calls do. Registered in a page's AgentHookSet like an agent,
// it is reached by the engine's call sites through the page's record: each hook tests its trace
// category, builds the event's argument (trace_event_args.h) and records the event. Resource
// loads are also told to the script debugger of the load's engine instance as asynchronous tasks:
// the load with identifier n is task 2n + 1 (odd, so it never equals an object's address).
//
//   TimelineTraceHooks hooks;
//   hooks.Attach(&instrumenting_agents);   // the page's loads, parsing and calls now trace
//   ...
//   hooks.Detach();
//
// Main thread (the thread of the instance that loads, parses or calls script).

#ifndef ENGINE_INSPECTOR_TIMELINE_TRACE_HOOKS_H_
#define ENGINE_INSPECTOR_TIMELINE_TRACE_HOOKS_H_

#include <stdint.h>
#include <v8.h>

#include <memory>

#include "engine/inspector/trace_event_args.h"

namespace base {
struct TraceCategory;
}

namespace engine {

class Document;
class ExecutionContext;
class InProcessFrame;
class InstrumentingAgents;
using AgentHookSet = InstrumentingAgents;
class MarkupDocumentParser;
struct FetchRequestInfo;
struct FetchResponseInfo;

// The categories and the names of the events, and the one argument name of the engine's events
// that carry a dictionary.
inline constexpr char kTimelineTraceCategory[] = "kiln.timeline";
inline constexpr char kTimelineCountersTraceCategory[] = "kiln.timeline.counters";
inline constexpr char kTraceArgsName[] = "data";
inline constexpr char kSendRequestEvent[] = "ResourceSendRequest";
inline constexpr char kReceiveResponseEvent[] = "ResourceReceiveResponse";
inline constexpr char kReceivedDataEvent[] = "ResourceReceivedData";
inline constexpr char kResourceFinishEvent[] = "ResourceFinish";
inline constexpr char kParseMarkupEvent[] = "ParseHTML";
inline constexpr char kFunctionCallEvent[] = "FunctionCall";
inline constexpr char kCountersEvent[] = "UpdateCounters";
// The task names of a load's asynchronous task.
inline constexpr char kSendRequestTaskName[] = "Resource request";
inline constexpr char kResponseTaskName[] = "Resource response";

// The thread-scope flag of instant events.
inline constexpr uint32_t kTimelineInstantFlags = 16;

// The asynchronous task id of the load with `identifier`.
constexpr uint64_t LoadTaskId(uint32_t identifier) {
  return (static_cast<uint64_t>(identifier) << 1) | 1u;
}

// Records an event with one dictionary argument under kTraceArgsName, now, on this thread.
void EmitTraceEventWithArgs(char phase, const base::TraceCategory* category, const char* name,
                            uint32_t flags, std::unique_ptr<TraceArgsDictionary> data);
// Records the end ('E') of the function-call event: no argument, flags 0.
void EmitFunctionCallEndEvent(const base::TraceCategory* category);

// A guarded script call as the hooks see it: `depth` is the number of guarded calls open before
// it (0 for a call from outside script).
struct FunctionCallRecord {
  const ExecutionContext* context = nullptr;
  v8::Local<v8::Function> function;
  int32_t depth = 0;
};

class TimelineTraceHooks {
 public:
  TimelineTraceHooks() = default;
  virtual ~TimelineTraceHooks();
  TimelineTraceHooks(const TimelineTraceHooks&) = delete;
  TimelineTraceHooks& operator=(const TimelineTraceHooks&) = delete;

  // Joins `hook_set`'s timeline hooks (detaching from an earlier set first).
  void Attach(AgentHookSet* hook_set);
  void Detach();
  AgentHookSet* hook_set() const { return hook_set_; }

  // Resource loading. `frame` is the frame of the load, null for none.
  void WillSendRequest(uint32_t identifier, InProcessFrame* frame, const FetchRequestInfo& request);
  void DidReceiveResponse(uint32_t identifier, InProcessFrame* frame,
                          const FetchResponseInfo& response);
  void DidReceiveData(uint32_t identifier, InProcessFrame* frame, int32_t encoded_data_length);
  void DidFinishLoading(uint32_t identifier, InProcessFrame* frame, double finish_time,
                        int64_t encoded_length, int64_t decoded_length);
  void DidFailLoading(uint32_t identifier);

  // A chunk of markup parsing: before and after the parser's pump.
  void WillParseMarkup(const MarkupDocumentParser& parser);
  void DidParseMarkup(const MarkupDocumentParser& parser);

  // A guarded script function call: the events pair for calls made from outside script only.
  void WillCallFunction(const FunctionCallRecord& call);
  void DidCallFunction(const FunctionCallRecord& call);

 private:
  AgentHookSet* hook_set_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_TIMELINE_TRACE_HOOKS_H_
