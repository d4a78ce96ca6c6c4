/*
 * Carries out the TraceCapture commands by driving the host's client, one captureId entry in the
 * agent's state, the trace events and the worker session agent. Beginning stores a fresh
 * identifier and then announces it; the announcement reads it back through CaptureId, so the store
 * must come first. Restore repeats that announcement from the kept state, with no new identifier
 * and no client start. Ending and disabling both go through StopCapture, but only ending asks the
 * client to end its recording beforehand.
 */
#include "engine/inspector/trace_capture_agent.h"

#include <stdint.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "base/trace/trace_argument.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_event.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/traced_value.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/trace_event_args.h"
#include "engine/inspector/worker_session_agent.h"

namespace engine {
namespace {

constexpr char kAgentStateKey[] = "traceCapture";
constexpr char kCaptureIdKey[] = "captureId";
constexpr char kSettingsRefusedMessage[] =
    "capture settings objects are not supported; give the filter text instead";

// One number per capture of the process.
std::atomic<uint32_t> g_capture_counter{0};

// The lookup runs once and the pointer is kept. Whether the category is on is asked anew at each
// use, so tracing switched on later is noticed.
const base::TraceCategory* Category() {
  static const base::TraceCategory* const category =
      base::GetCategoryEnabled(kTraceCaptureCategory);
  return category;
}

bool CategoryOn() { return Category()->IsEnabledForScope(); }

// The capture-started arguments are those of the frame tree: the capture identifier, the page
// (the root frame's local root) and one entry per frame of the tree below the inspected root, with
// the frame identities every other trace event uses.
std::unique_ptr<base::TracedValue> BuildCaptureStartedTraceArgs(const RefString& capture_id,
                                                                InspectedFrames* frames) {
  // A null frames pointer is passed on as a null root.
  return BuildFrameTreeTraceArgs(capture_id, frames != nullptr ? frames->root() : nullptr);
}

}  // namespace

TraceCaptureAgent::TraceCaptureAgent(TraceCaptureClient* client, WorkerSessionAgent* children,
                                     InspectedFrames* frames)
    : ProtocolAgent(AgentKind::kTraceCapture, kAgentStateKey),
      client_(client),
      children_(children),
      frames_(frames) {}

TraceCaptureAgent::~TraceCaptureAgent() = default;

void TraceCaptureAgent::WireDomain(ProtocolRouter* router) {
  TraceCaptureDispatcher::Wire(router, this);
}

// The three unnamed options are accepted and ignored. A begin while a capture runs is not refused:
// it replaces the identifier and starts the client again, without a reset in between.
void TraceCaptureAgent::BeginCapture(std::optional<RefString> filter, std::optional<RefString>,
                                     std::optional<double>, std::optional<RefString>,
                                     std::unique_ptr<TraceCaptureSettings> settings,
                                     std::unique_ptr<BeginCaptureCallback> callback) {
  // Settings objects are refused whatever they hold, before anything changes.
  if (settings != nullptr) {
    callback->SendFailure(ResponseStatus::ServerError(kSettingsRefusedMessage));
    return;
  }
  if (instrumenting_agents() != nullptr) {
    instrumenting_agents()->AddAgent(AgentKind::kTraceCapture, static_cast<ProtocolAgent*>(this));
  }
  // fetch_add returns the old value, so the first capture gets 0 + 1 = 1. Relaxed order is enough
  // because the number only has to be unique and guards no other data.
  const uint32_t counter = g_capture_counter.fetch_add(1, std::memory_order_relaxed) + 1;
  if (state() != nullptr) {
    SetAgentStateValue(kCaptureIdKey,
                       std::make_unique<ProtocolString>(MakeProtocolIdentifier(counter)));
  }
  // A missing filter becomes a null string, which the client can tell from an empty one.
  if (client_ != nullptr) client_->StartCapture(filter.has_value() ? *filter : RefString());
  AnnounceCapture();
  callback->SendSuccess();
}

void TraceCaptureAgent::EndCapture(std::unique_ptr<EndCaptureCallback> callback) {
  // Must precede StopCapture, whose first step resets the client.
  if (client_ != nullptr) client_->EndCapture();
  StopCapture();
  callback->SendSuccess();
}

ResponseStatus TraceCaptureAgent::Disable() {
  StopCapture();
  return ResponseStatus::Success();
}

// Doesn't ask whether a capture runs: a stop without one still resets the client and tells the
// children there is no identifier.
void TraceCaptureAgent::StopCapture() {
  if (client_ != nullptr) client_->Reset();
  if (InstrumentingAgents* agents = instrumenting_agents()) {
    agents->RemoveAgent(AgentKind::kTraceCapture, static_cast<ProtocolAgent*>(this));
  }
  if (state() != nullptr) (void)state()->Remove(kCaptureIdKey);
  if (children_ != nullptr) children_->SetTraceSessionId(RefString());
}

// Null stands for a detached agent, no stored entry and an entry that isn't text alike.
RefString TraceCaptureAgent::CaptureId() const {
  if (state() == nullptr) return RefString();
  const ProtocolValue* value = state()->Get(kCaptureIdKey);
  RefString id;
  if (value == nullptr || !value->AsString(&id)) return RefString();
  return id;
}

void TraceCaptureAgent::AnnounceCapture() {
  if (CategoryOn()) {
    (void)EmitInstantTraceEvent(Category(), kCaptureStartedEventName,
                                BuildCaptureStartedTraceArgs(CaptureId(), frames_));
  }
  // Written again so that the host's integer is tied to the new identifier; 0 counts as no host
  // id.
  if (host_id_ != 0) SetHostId(host_id_);
  if (children_ != nullptr) children_->SetTraceSessionId(CaptureId());
}

void TraceCaptureAgent::SetHostId(int32_t host_id) {
  // Kept even while the category is off, so a later announcement can still write it.
  host_id_ = host_id;
  if (!CategoryOn()) return;
  auto data = std::make_unique<base::TracedValue>();
  const RefString id = CaptureId();
  const std::string text = id.IsNull() ? std::string() : RefStringToUtf8(id);
  data->SetString(kCaptureIdArgumentName, base::StringSpan(text));
  data->SetInt("hostId", host_id);
  (void)EmitInstantTraceEvent(Category(), kCaptureHostIdEventName, std::move(data));
}

void TraceCaptureAgent::ResetClientIfCapturing() {
  const RefString id = CaptureId();
  // An empty identifier counts as no capture, just like a null one.
  if (!id.IsNull() && !id.IsEmpty() && client_ != nullptr) client_->Reset();
}

void TraceCaptureAgent::Restore() { AnnounceCapture(); }

}  // namespace engine
