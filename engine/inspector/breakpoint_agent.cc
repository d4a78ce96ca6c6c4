// The breakpoint agent's lifecycle and its named and request breakpoints; its node breakpoints
// are in breakpoint_agent_nodes.cc.
#include "engine/inspector/breakpoint_agent.h"

#include <string>
#include <utility>

#include "engine/dom/events/event_target.h"
#include "engine/dom/hooks/user_callback_probe.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/event_listener_listing.h"
#include "engine/inspector/inspection_probes.h"
#include "engine/inspector/node_tree_agent.h"
#include "engine/inspector/script_debugger.h"
#include "runtime_base/heap/gc_root_nodes.h"

namespace engine {
namespace {

// Turns client commands into entries in the agent's persisted state and, when an engine hook
// fires, looks those entries up and asks the script debugger to stop. The set commands write an
// entry and then register the agent; the remove commands delete and then unregister it once
// nothing is left. The free functions at the end are the way in for the engine: they find the
// page's registered agents and forward the event. Matching yields a details object or null, and a
// null ends quietly without a pause. Lookups in hooks read the state without creating anything in
// it.
constexpr char kStateKey[] = "domBreakpoint";

// Keys of the pause details.
constexpr char kEventNameKey[] = "eventName";
constexpr char kTargetNameKey[] = "targetName";
constexpr char kBreakpointUrlKey[] = "breakpointUrl";
constexpr char kUrlKey[] = "url";

// With prefix "on:" and name "click" the result is "on:click"; the suffix is appended last, so
// "tick" with ":run" gives "tick:run".
RefString Compose(const char* prefix, const RefString& name, const char* suffix = "") {
  return MakeProtocolTextFromUtf8(std::string(prefix) + RefStringToUtf8(name) + suffix);
}

// Whether `text` holds `part` (from its start); ASCII letters compared without case when asked.
bool Contains(const RefString& text, const RefString& part, bool ignore_ascii_case) {
  std::string haystack = RefStringToUtf8(text);
  std::string needle = RefStringToUtf8(part);
  // Adding 32 maps 'A' (65) to 'a' (97). The bytes of multi-byte UTF-8 characters lie outside A to
  // Z, so they pass through unchanged and still compare exactly.
  if (ignore_ascii_case) {
    for (char& c : haystack) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    for (char& c : needle) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  // An empty `part` is found at position 0, so it matches whatever the text is.
  return haystack.find(needle) != std::string::npos;
}

// False when the key is absent, when the value is not a boolean, and when it is a stored false, so
// callers need not tell these apart.
bool ReadBoolean(const ProtocolObject& object, const RefString& key) {
  ProtocolValue* value = object.Get(key);
  bool result = false;
  return value != nullptr && value->AsBoolean(&result) && result;
}

// The registered breakpoint agents of a page's record (may be null), copied first: a pause may
// let the client change the set.
template <typename Visit>
void ForEachBreakpointAgent(InstrumentingAgents* agents, Visit&& visit) {
  // The early return keeps hooks cheap on pages that have no breakpoint agent registered.
  if (agents == nullptr || !agents->HasAgents(AgentKind::kBreakpoint)) return;
  for (void* agent : agents->AgentList(AgentKind::kBreakpoint)) {
    // The list holds untyped pointers that were made from ProtocolAgent*. The agent has two base
    // classes, so the pointer must go back through ProtocolAgent* before the downcast; casting
    // straight to BreakpointAgent* could give a wrong address.
    visit(static_cast<BreakpointAgent*>(static_cast<ProtocolAgent*>(agent)));
  }
}

}  // namespace

ProtocolObject* GetOrCreateObjectMember(ProtocolObject* object, const RefString& key) {
  ProtocolValue* value = object->Get(key);
  // A value of another type falls through and is replaced below, so the result is non-null in both
  // cases.
  if (value != nullptr && value->AsObject() != nullptr) return value->AsObject();
  auto member = std::make_unique<ProtocolObject>();
  // Taken before the move, which leaves `member` null. The object itself stays at the same
  // address, now owned by `object`, so the returned pointer lasts only as long as that entry does.
  ProtocolObject* result = member.get();
  object->Put(key, std::move(member));
  return result;
}

// The root node is allocated last and receives `this`. The mask map is declared before `root_`, so
// it is already constructed by the time the collector can call TraceNodes through the root.
BreakpointAgent::BreakpointAgent(v8::Isolate* isolate, NodeTreeAgent* node_tree_agent,
                                 ScriptDebugger* script_debugger)
    : ProtocolAgent(AgentKind::kBreakpoint, kStateKey),
      isolate_(isolate),
      node_tree_agent_(node_tree_agent),
      script_debugger_(script_debugger),
      root_(CurrentGcThreadData()->root_node_pool.Allocate(this, &TraceNodes)) {}

// Leaves the page's agent list first, so that no hook can reach a destroyed agent, then gives up
// the nodes and the root. The root goes back to the current thread's pool, so destruction belongs
// on the thread that constructed the agent.
BreakpointAgent::~BreakpointAgent() {
  if (instrumenting_agents() != nullptr) {
    instrumenting_agents()->RemoveAgent(kind(), static_cast<ProtocolAgent*>(this));
  }
  node_breakpoints_.Clear();
  CurrentGcThreadData()->root_node_pool.Free(root_);
}

// The collector's callback for `root_`, with `agent` being the pointer given at allocation.
// Reporting the map's keys is what keeps watched nodes alive; the masks are plain integers and
// need no tracing.
void BreakpointAgent::TraceNodes(runtime_base::GcTracer* tracer, void* agent) {
  static_cast<const BreakpointAgent*>(agent)->node_breakpoints_.ForEach(
      [tracer](const auto& bucket) { tracer->TraceMember(bucket.key); });
}

void BreakpointAgent::WireDomain(ProtocolRouter* router) {
  notifier_ = std::make_unique<DomBreakpointNotifier>(channel());
  DomBreakpointDispatcher::Wire(router, this);
}

// Disable runs first and clears state and registration; the notifier made by WireDomain is dropped
// after it.
ResponseStatus BreakpointAgent::DisableDomain() {
  ResponseStatus status = Disable();
  notifier_.reset();
  return status;
}

// The restored flag is already true, so only the registration is redone here. Going through
// EnsureEnabled instead would see the flag and do nothing.
void BreakpointAgent::Restore() {
  if (!GetAgentStateBoolean(kEnabledStateKey) || instrumenting_agents() == nullptr) return;
  instrumenting_agents()->AddAgent(kind(), static_cast<ProtocolAgent*>(this));
}

// Changes the flag and the registration together, so that they agree. Without a page record the
// flag alone changes.
void BreakpointAgent::SetEnabled(bool on) {
  InstrumentingAgents* agents = instrumenting_agents();
  if (on) {
    if (agents != nullptr) agents->AddAgent(kind(), static_cast<ProtocolAgent*>(this));
    SetAgentStateValue(kEnabledStateKey, std::make_unique<ProtocolScalar>(true));
    return;
  }
  if (state() != nullptr) state()->Remove(kEnabledStateKey);
  if (agents != nullptr) agents->RemoveAgent(kind(), static_cast<ProtocolAgent*>(this));
}

void BreakpointAgent::EnsureEnabled() {
  // The test keeps a second set command from adding the agent to the list again.
  if (!GetAgentStateBoolean(kEnabledStateKey)) SetEnabled(true);
}

// Unregisters the agent once no node, named or request breakpoint remains and the every-address
// flag is off. After the last listener breakpoint is removed, for example, one remaining address
// entry still keeps it registered.
void BreakpointAgent::DisableIfIdle() {
  if (node_breakpoints_.size() != 0) return;
  // Read without making either object: a test must not leave state behind.
  ProtocolObject* named = state() != nullptr ? state()->GetObject(kNamedBreakpointsKey) : nullptr;
  if (named != nullptr && named->size() != 0) return;
  ProtocolObject* urls = state() != nullptr ? state()->GetObject(kUrlBreakpointsKey) : nullptr;
  if (urls != nullptr && urls->size() != 0) return;
  if (!GetAgentStateBoolean(kEveryUrlKey)) SetEnabled(false);
}

// Drops everything unconditionally, unlike DisableIfIdle, which waits until nothing is left. The
// keys are removed rather than emptied, so a later restore finds no breakpoints.
ResponseStatus BreakpointAgent::Disable() {
  SetEnabled(false);
  node_breakpoints_.Clear();
  if (state() != nullptr) {
    state()->Remove(kNamedBreakpointsKey);
    state()->Remove(kUrlBreakpointsKey);
    state()->Remove(kEveryUrlKey);
  }
  return ResponseStatus::Success();
}

void BreakpointAgent::ClearNodeBreakpoints() { node_breakpoints_.Clear(); }

// Accepts null details so that callers can pass the result of MatchNamedBreakpoint straight in;
// null means no breakpoint matched. A synchronous pause stops at once, the other kind before the
// next statement runs.
void BreakpointAgent::PauseWithDetails(std::unique_ptr<ProtocolObject> details, bool synchronous) {
  if (details == nullptr || script_debugger_ == nullptr) return;
  RefString json = details->ToJsonText();
  ScriptDebugger::PauseText reason = ScriptDebugger::PauseText::Of(kPauseReasonEngineEvent);
  if (synchronous) {
    script_debugger_->BreakProgram(reason, ScriptDebugger::PauseText::Of(json));
  } else {
    script_debugger_->SchedulePauseOnNextStatement(reason, ScriptDebugger::PauseText::Of(json));
  }
}

// Always stops at once, and takes the reason from the caller, where PauseWithDetails uses one
// fixed reason. Request and node breakpoints come through here.
void BreakpointAgent::BreakNow(const char* reason, const ProtocolObject& details) {
  if (script_debugger_ == nullptr) return;
  RefString json = details.ToJsonText();
  script_debugger_->BreakProgram(ScriptDebugger::PauseText::Of(reason),
                                 ScriptDebugger::PauseText::Of(json));
}

// Named breakpoints. -----------------------------------------------------------------------------

ProtocolObject* BreakpointAgent::NamedBreakpoints() {
  // Null only when the agent has no state. Callers that merely test for breakpoints read the state
  // directly instead, since this call would leave an empty object behind.
  if (state() == nullptr) return nullptr;
  return GetOrCreateObjectMember(state(), MakeProtocolText(kNamedBreakpointsKey));
}

ProtocolObject* BreakpointAgent::UrlBreakpoints() {
  if (state() == nullptr) return nullptr;
  return GetOrCreateObjectMember(state(), MakeProtocolText(kUrlBreakpointsKey));
}

ResponseStatus BreakpointAgent::SetListenerBreakpoint(const RefString& event_name,
                                                      std::optional<RefString> target_name) {
  return AddNamedBreakpoint(Compose(kListenerPrefix, event_name), target_name);
}

ResponseStatus BreakpointAgent::RemoveListenerBreakpoint(const RefString& event_name,
                                                         std::optional<RefString> target_name) {
  return RemoveNamedBreakpoint(Compose(kListenerPrefix, event_name), target_name);
}

ResponseStatus BreakpointAgent::SetProbeBreakpoint(const RefString& event_name) {
  // Probe breakpoints have no target, so they are stored under the any-target key of their entry.
  return AddNamedBreakpoint(Compose(kProbePrefix, event_name), std::nullopt);
}

ResponseStatus BreakpointAgent::RemoveProbeBreakpoint(const RefString& event_name) {
  return RemoveNamedBreakpoint(Compose(kProbePrefix, event_name), std::nullopt);
}

// Each composed name maps to an object whose keys are targets. Setting "click" for "DIV" and then
// without a target gives "on:click": {"div": true, "*": true}; the two can be removed separately.
ResponseStatus BreakpointAgent::AddNamedBreakpoint(const RefString& composed_name,
                                                   const std::optional<RefString>& target_name) {
  if (composed_name.IsEmpty()) return ResponseStatus::ServerError(kBreakpointNeedsNameMessage);
  ProtocolObject* named = NamedBreakpoints();
  // Without state there is nowhere to store the breakpoint; the command still answers success and
  // the agent is not enabled.
  if (named == nullptr) return ResponseStatus::Success();
  ProtocolObject* entry = GetOrCreateObjectMember(named, composed_name);
  if (target_name.has_value() && !target_name->IsEmpty()) {
    // Lower-cased here as in the removal and the match, so "DIV", "Div" and "div" name the same
    // target.
    entry->Put(AsciiLowerCase(*target_name), std::make_unique<ProtocolScalar>(true));
  } else {
    entry->SetBoolean(kAnyTargetKey, true);
  }
  EnsureEnabled();
  return ResponseStatus::Success();
}

ResponseStatus BreakpointAgent::RemoveNamedBreakpoint(const RefString& composed_name,
                                                      const std::optional<RefString>& target_name) {
  if (composed_name.IsEmpty()) return ResponseStatus::ServerError(kBreakpointNeedsNameMessage);
  // Only what is there is touched: a name never set leaves nothing behind, and an entry (or the
  // whole object) that loses its last target goes, so the agent can become idle again.
  ProtocolObject* named = state() != nullptr ? state()->GetObject(kNamedBreakpointsKey) : nullptr;
  ProtocolValue* value = named != nullptr ? named->Get(composed_name) : nullptr;
  ProtocolObject* entry = value != nullptr ? value->AsObject() : nullptr;
  if (entry != nullptr) {
    if (target_name.has_value() && !target_name->IsEmpty()) {
      entry->Remove(AsciiLowerCase(*target_name));
    } else {
      // Removing without a target takes away just the any-target key; targets that were set by
      // name stay in force.
      entry->Remove(kAnyTargetKey);
    }
  }
  // Also clears a value that is not an object, which could never match.
  if (value != nullptr && (entry == nullptr || entry->size() == 0)) {
    named->Remove(composed_name);
  }
  // Must come after the removal above, which may have emptied the object. `named` is non-null only
  // if state() is, so the dereference needs no check of its own. The pointer must not be used past
  // this line.
  if (named != nullptr && named->size() == 0) state()->Remove(kNamedBreakpointsKey);
  DisableIfIdle();
  return ResponseStatus::Success();
}

std::unique_ptr<ProtocolObject> BreakpointAgent::MatchNamedBreakpoint(
    const RefString& name, const std::optional<RefString>& target_name) {
  // The presence of a target, not its text, picks the prefix: "click" with a target looks up
  // "on:click", without one "probe:click".
  RefString composed = Compose(target_name.has_value() ? kListenerPrefix : kProbePrefix, name);
  // A hook reads the breakpoints without making any.
  ProtocolObject* named = state() != nullptr ? state()->GetObject(kNamedBreakpointsKey) : nullptr;
  ProtocolValue* value = named != nullptr ? named->Get(composed) : nullptr;
  ProtocolObject* entry = value != nullptr ? value->AsObject() : nullptr;
  if (entry == nullptr) return nullptr;
  // The any-target key is tried first. A probe has no other key to try, so it fails here if that
  // one is missing.
  bool matched = ReadBoolean(*entry, MakeProtocolText(kAnyTargetKey));
  if (!matched) {
    if (!target_name.has_value()) return nullptr;
    matched = ReadBoolean(*entry, AsciiLowerCase(*target_name));
    if (!matched) return nullptr;
  }
  auto details = std::make_unique<ProtocolObject>();
  details->SetString(kEventNameKey, composed);
  // Reported in the caller's original case; lower-casing serves the lookup alone.
  if (target_name.has_value()) details->SetString(kTargetNameKey, *target_name);
  return details;
}

void BreakpointAgent::WillRunCallback(const UserCallbackRecord& report) {
  // The plain C string wins when both names are present.
  RefString name = report.name != nullptr ? MakeProtocolText(report.name) : report.interned_name;
  if (report.target != nullptr) {
    const Node* node = report.target->ToNode();
    // A node is matched by its node name, any other target by its interface name, so a breakpoint
    // can be limited to "div" or to a non-node kind of target.
    RefString target_name =
        node != nullptr ? node->nodeName() : MakeProtocolText(report.target->InterfaceName());
    PauseWithDetails(MatchNamedBreakpoint(name, target_name), /*synchronous=*/false);
    return;
  }
  // The suffix goes on before the prefix: a callback named "tick" is looked up as
  // "probe:tick:run", which a client sets as the probe "tick:run".
  PauseWithDetails(MatchNamedBreakpoint(Compose("", name, kUntargetedSuffix), std::nullopt),
                   /*synchronous=*/false);
}

void BreakpointAgent::OnProbeEventWithDetail(const RefString& detail) {
  std::unique_ptr<ProtocolObject> details =
      MatchNamedBreakpoint(MakeProtocolText(kDrawingErrorProbe), std::nullopt);
  if (details == nullptr) return;
  // The key is left out when there is no detail, as happens when the call comes from
  // OnProbeMessage.
  if (!detail.IsEmpty()) details->SetString(kDrawingErrorDetailKey, detail);
  PauseWithDetails(std::move(details), /*synchronous=*/false);
}

void BreakpointAgent::OnProbeMessage(const RefString& message) {
  // "Shader ERROR" and "error 3" both count as errors; other messages, including a null one, go to
  // the warning probe.
  if (!message.IsNull() && Contains(message, MakeProtocolText(kErrorWord), true)) {
    OnProbeEventWithDetail(RefString());
    return;
  }
  PauseWithDetails(MatchNamedBreakpoint(MakeProtocolText(kDrawingWarningProbe), std::nullopt),
                   /*synchronous=*/false);
}

void BreakpointAgent::OnBlockingProbeEvent(const RefString& detail) {
  std::unique_ptr<ProtocolObject> details =
      MatchNamedBreakpoint(MakeProtocolText(kScriptRefusedProbe), std::nullopt);
  if (details == nullptr) return;
  // Unlike the drawing error detail, this key is present even without a value, as an empty text.
  details->SetString(kScriptRefusedDetailKey, detail.IsNull() ? MakeProtocolText("") : detail);
  // Breaks at once, where the other probe events wait for the next statement.
  PauseWithDetails(std::move(details), /*synchronous=*/true);
}

// Request breakpoints. ---------------------------------------------------------------------------

ResponseStatus BreakpointAgent::SetRequestBreakpoint(const RefString& url) {
  return SetUrlBreakpoint(url);
}

ResponseStatus BreakpointAgent::RemoveRequestBreakpoint(const RefString& url) {
  return RemoveUrlBreakpoint(url);
}

ResponseStatus BreakpointAgent::ListEventListeners(
    const RefString& object_id, std::optional<int32_t> depth, std::optional<bool> pierce,
    std::unique_ptr<std::vector<std::unique_ptr<DomBreakpointListenerRecord>>>* out_listeners) {
  // Falls back to the isolate entered on this thread when the agent was built without one.
  v8::Isolate* isolate = isolate_ != nullptr ? isolate_ : v8::Isolate::TryGetCurrent();
  if (isolate == nullptr) return ResponseStatus::ServerError("The page runs no script.");
  return ListEventListenersOfObject(script_debugger_, isolate, object_id, depth, pierce,
                                    out_listeners);
}

ResponseStatus BreakpointAgent::SetUrlBreakpoint(const RefString& url) {
  // An empty address stands for every request and is kept as a separate flag, not as a key among
  // the addresses.
  if (url.IsEmpty()) {
    SetAgentStateValue(kEveryUrlKey, std::make_unique<ProtocolScalar>(true));
  } else if (ProtocolObject* urls = UrlBreakpoints()) {
    urls->Put(url, std::make_unique<ProtocolScalar>(true));
  }
  EnsureEnabled();
  return ResponseStatus::Success();
}

ResponseStatus BreakpointAgent::RemoveUrlBreakpoint(const RefString& url) {
  if (url.IsEmpty()) {
    // Stores false rather than removing the key; DisableIfIdle reads both as off.
    SetAgentStateValue(kEveryUrlKey, std::make_unique<ProtocolScalar>(false));
  } else if (ProtocolObject* urls =
                 state() != nullptr ? state()->GetObject(kUrlBreakpointsKey) : nullptr) {
    // As with named breakpoints, an emptied object goes rather than staying behind.
    urls->Remove(url);
    if (urls->size() == 0) state()->Remove(kUrlBreakpointsKey);
  }
  DisableIfIdle();
  return ResponseStatus::Success();
}

// Breaks at once when the address contains a watched text, compared with case. The every-address
// flag takes precedence and reports an empty breakpoint text. Otherwise the first match in key
// order is reported: with "img" set before "img/logo", the address "img/logo.png" reports "img".
void BreakpointAgent::OnUrl(const RefString& url) {
  RefString matched;
  if (GetAgentStateBoolean(kEveryUrlKey)) {
    matched = MakeProtocolText("");
  } else {
    ProtocolObject* urls = state() != nullptr ? state()->GetObject(kUrlBreakpointsKey) : nullptr;
    if (urls == nullptr || urls->size() == 0 || url.IsNull()) return;
    for (uint32_t i = 0; i < urls->size(); ++i) {
      const RefString& text = urls->EntryAt(i).key;
      if (Contains(url, text, false)) {
        matched = text;
        break;
      }
    }
    // A null text here means the loop found nothing, since `matched` starts out null.
    if (matched.IsNull()) return;
  }
  ProtocolObject details;
  details.SetString(kBreakpointUrlKey, matched);
  details.SetString(kUrlKey, url.IsNull() ? MakeProtocolText("") : url);
  BreakNow(kPauseReasonRequestUrl, details);
}

// The engine's hooks. ----------------------------------------------------------------------------

void BreakpointAgentsWillRunCallback(const UserCallbackRecord& report) {
  ExecutionContext* context = report.context;
  // Callbacks of contexts other than documents are ignored; the check also justifies the cast to
  // Document below.
  if (context == nullptr || !context->IsDocument()) return;
  ForEachBreakpointAgent(InstrumentingAgentsForNode(static_cast<Document*>(context)),
                         [&report](BreakpointAgent* agent) { agent->WillRunCallback(report); });
}

void BreakpointAgentsWillRemoveNode(Node* node) {
  ForEachBreakpointAgent(InstrumentingAgentsForNode(node),
                         [node](BreakpointAgent* agent) { agent->WillRemoveNode(node); });
}

void BreakpointAgentsWillInsertChildren(Node* parent) {
  ForEachBreakpointAgent(InstrumentingAgentsForNode(parent),
                         [parent](BreakpointAgent* agent) { agent->WillInsertChildren(parent); });
}

void BreakpointAgentsDidInsertNode(Node* node) {
  ForEachBreakpointAgent(InstrumentingAgentsForNode(node),
                         [node](BreakpointAgent* agent) { agent->DidInsertNode(node); });
}

void BreakpointAgentsWillModifyAttribute(Element* element) {
  ForEachBreakpointAgent(InstrumentingAgentsForNode(element), [element](BreakpointAgent* agent) {
    agent->WillModifyAttribute(element);
  });
}

void BreakpointAgentsOnUrl(InProcessFrame* frame, const std::string& url) {
  InstrumentingAgents* agents = InstrumentingAgentsForFrame(frame);
  // Tested here as well as in ForEachBreakpointAgent, so that the address is not converted when no
  // agent would receive it.
  if (agents == nullptr || !agents->HasAgents(AgentKind::kBreakpoint)) return;
  RefString text = MakeProtocolTextFromUtf8(url);
  ForEachBreakpointAgent(agents, [&text](BreakpointAgent* agent) { agent->OnUrl(text); });
}

// Named and request breakpoints are not tied to nodes, so they carry over to the new document and
// the agent stays registered.
void BreakpointAgentsForgetDocument(Document* document) {
  ForEachBreakpointAgent(InstrumentingAgentsForNode(document),
                         [](BreakpointAgent* agent) { agent->ClearNodeBreakpoints(); });
}

}  // namespace engine
