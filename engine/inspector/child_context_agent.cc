/*
 * Tells a tool which child contexts of an inspected page are running and relays messages between
 * the two. ChildContextStarted, ChildContextEnded and ChildContextMessage are the entry points:
 * the first two maintain one list of live children shared by all pages, and all three pass the
 * event to the agents registered for the page of the child's document. An agent keeps its own
 * attached list and mirrors the ids in its state, so that a later agent over the same state can
 * report those children gone. WireDomain creates the notifier, so nothing is sent to the tool
 * before it has run.
 */
#include "engine/inspector/child_context_agent.h"

#include <algorithm>
#include <utility>

#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/inspection_probes.h"
#include "engine/inspector/protocol_messages.h"

namespace engine {
namespace {

constexpr char kStateKey[] = "childContext";

// Allocated on first use and never freed, so no static destructor can empty it at exit while it
// may still be read. It holds plain pointers: a child must be removed through ChildContextEnded
// before it dies.
std::vector<ChildContext*>& LiveChildren() {
  static std::vector<ChildContext*>* children = new std::vector<ChildContext*>();
  return *children;
}

// The enabled child-context agents of the page `child`'s document belongs to.
std::vector<ChildContextAgent*> AgentsOfChild(const ChildContext* child) {
  // Filled as a copy, so the callers' loops do not walk the page's own agent list while agents
  // react.
  std::vector<ChildContextAgent*> found;
  if (child == nullptr || child->document == nullptr) return found;
  InstrumentingAgents* agents = InstrumentingAgentsForNode(child->document);
  if (agents == nullptr || !agents->HasAgents(AgentKind::kChildContext)) return found;
  for (void* agent : agents->AgentList(AgentKind::kChildContext)) {
    found.push_back(static_cast<ChildContextAgent*>(static_cast<ProtocolAgent*>(agent)));
  }
  return found;
}

}  // namespace

ChildContextAgent::ChildContextAgent() : ProtocolAgent(AgentKind::kChildContext, kStateKey) {}

ChildContextAgent::~ChildContextAgent() {
  if (instrumenting_agents() != nullptr) {
    instrumenting_agents()->RemoveAgent(kind(), static_cast<ProtocolAgent*>(this));
  }
}

void ChildContextAgent::WireDomain(ProtocolRouter* router) {
  ChildContextDispatcher::Wire(router, this);
  notifier_ = std::make_unique<ChildContextNotifier>(channel());
}

ResponseStatus ChildContextAgent::DisableDomain() {
  // Runs while the notifier still exists, so attached children get their detached notice. Passing
  // the stored hold flag back leaves that setting as it was.
  ResponseStatus status = SetEnabled(false, GetAgentStateBoolean(kHoldStateKey));
  notifier_.reset();
  return status;
}

void ChildContextAgent::Restore() {
  // The children the earlier connection had attached are reported gone; enabling again attaches
  // the live ones anew.
  if (ProtocolObject* recorded = AttachedIdsInState(false)) {
    // The keys are copied out first because the next statement replaces the state object that
    // `recorded` points into.
    std::vector<RefString> ids;
    for (uint32_t i = 0; i < recorded->size(); ++i) ids.push_back(recorded->EntryAt(i).key);
    SetAgentStateValue(kAttachedStateKey, std::make_unique<ProtocolObject>());
    if (notifier_ != nullptr) {
      for (const RefString& id : ids) notifier_->Detached(id);
    }
  }
  // SetEnabled returns early when the stored flag already equals the request, so a restored true
  // has to be reset to false or no live child would be attached.
  if (!GetAgentStateBoolean(kEnabledStateKey)) return;
  // The stored flag says enabled; the hook set and the attached children are this connection's.
  SetAgentStateValue(kEnabledStateKey, std::make_unique<ProtocolScalar>(false));
  (void)SetEnabled(true, GetAgentStateBoolean(kHoldStateKey));
}

ResponseStatus ChildContextAgent::SetEnabled(bool enabled, bool hold_new_children) {
  // Stored ahead of the early return so that a repeated enable still takes effect for later
  // children: (true, false) followed by (true, true) attaches nothing new, but the next child to
  // start is held.
  SetAgentStateValue(kHoldStateKey, std::make_unique<ProtocolScalar>(hold_new_children));
  if (enabled == GetAgentStateBoolean(kEnabledStateKey)) return ResponseStatus::Success();
  if (enabled) {
    MarkEnabled(kEnabledStateKey);
    // Copied: attaching reaches the tool, which may not change the live set meanwhile, but the
    // walk must not depend on that.
    std::vector<ChildContext*> live = LiveChildren();
    for (ChildContext* child : live) {
      if (IsChildOfInspectedPage(*child) && FindAttached(child->id) == nullptr) {
        AttachChild(child, /*held=*/false);
      }
    }
    return ResponseStatus::Success();
  }
  DetachAll();
  MarkDisabled(kEnabledStateKey);
  return ResponseStatus::Success();
}

ResponseStatus ChildContextAgent::SendMessage(const RefString& child_id, const RefString& text) {
  ChildContext* child = FindAttached(child_id);
  if (child == nullptr) return ResponseStatus::ServerError(kNoChildContextMessage);
  // A child that can take nothing more still answers success; the message is dropped.
  if (child->target != nullptr) child->target->PostInspectionMessage(text);
  return ResponseStatus::Success();
}

void ChildContextAgent::SetCaptureId(const RefString& id) {
  capture_id_ = id;
  // An empty id is remembered for children attached later, but is not passed to those already
  // attached.
  if (id.IsEmpty()) return;
  std::vector<ChildContext*> attached = attached_;
  for (ChildContext* child : attached) {
    if (child->target != nullptr) child->target->SetTraceCaptureId(id);
  }
}

bool ChildContextAgent::OnChildStarted(ChildContext* child) {
  // The result tells the caller whether to hold the child. A child that is already attached is not
  // announced a second time, yet still gets the current hold flag as its answer.
  if (child == nullptr || !enabled() || !IsChildOfInspectedPage(*child)) return false;
  const bool hold = GetAgentStateBoolean(kHoldStateKey);
  if (FindAttached(child->id) == nullptr) AttachChild(child, hold);
  return hold;
}

void ChildContextAgent::OnChildEnded(ChildContext* child) {
  // A child that DetachAll has already dropped is not found here, so its later end sends no second
  // detached notice.
  auto it = std::find(attached_.begin(), attached_.end(), child);
  if (it == attached_.end()) return;
  attached_.erase(it);
  if (ProtocolObject* ids = AttachedIdsInState(false)) {
    (void)ids->Remove(RefStringToUtf8(child->id).c_str());
  }
  if (notifier_ != nullptr) notifier_->Detached(child->id);
}

void ChildContextAgent::OnChildMessage(ChildContext* child, const RefString& text) {
  if (std::find(attached_.begin(), attached_.end(), child) == attached_.end()) return;
  if (notifier_ != nullptr) notifier_->MessageReceived(child->id, text);
}

void ChildContextAgent::OnRootDocumentCommitted() { DetachAll(); }

std::unique_ptr<ChildContextDescriptor> ChildContextAgent::BuildDescriptor(
    const ChildContext& child) {
  auto descriptor = std::make_unique<ChildContextDescriptor>();
  descriptor->child_id = child.id;
  descriptor->type = MakeProtocolTextFromUtf8(kChildContextKindText);
  descriptor->title = child.url;
  descriptor->url = child.url;
  return descriptor;
}

bool ChildContextAgent::IsChildOfInspectedPage(const ChildContext& child) const {
  // Without the null test on this agent's own registry, two null pointers would compare equal and
  // a child of a page with no registry would count as this page's.
  return child.document != nullptr && instrumenting_agents() != nullptr &&
         InstrumentingAgentsForNode(child.document) == instrumenting_agents();
}

// Does not look for duplicates itself; callers check FindAttached first. A running capture's id
// reaches the child before the tool hears of the attachment.
void ChildContextAgent::AttachChild(ChildContext* child, bool held) {
  attached_.push_back(child);
  if (ProtocolObject* ids = AttachedIdsInState(true)) {
    ids->SetBoolean(RefStringToUtf8(child->id).c_str(), true);
  }
  if (!capture_id_.IsEmpty() && child->target != nullptr) {
    child->target->SetTraceCaptureId(capture_id_);
  }
  if (notifier_ != nullptr) notifier_->Attached(BuildDescriptor(*child), held);
}

ChildContext* ChildContextAgent::FindAttached(const RefString& child_id) const {
  for (ChildContext* child : attached_) {
    if (child->id == child_id) return child;
  }
  return nullptr;
}

void ChildContextAgent::DetachAll() {
  // The list and the recorded ids are emptied before the first notice goes out, so anything that
  // runs during the notices already sees no attached children.
  std::vector<ChildContext*> attached = std::move(attached_);
  attached_.clear();
  SetAgentStateValue(kAttachedStateKey, std::make_unique<ProtocolObject>());
  if (notifier_ == nullptr) return;
  for (ChildContext* child : attached) notifier_->Detached(child->id);
}

ProtocolObject* ChildContextAgent::AttachedIdsInState(bool create) {
  if (state() == nullptr) return nullptr;
  ProtocolObject* ids = state()->GetObject(kAttachedStateKey);
  if (ids == nullptr && create) {
    // Ownership moves into the state here, so the pointer to return is read back from it.
    state()->SetObject(kAttachedStateKey, std::make_unique<ProtocolObject>());
    ids = state()->GetObject(kAttachedStateKey);
  }
  return ids;
}

bool ChildContextStarted(ChildContext* child) {
  if (child == nullptr) return false;
  std::vector<ChildContext*>& live = LiveChildren();
  if (std::find(live.begin(), live.end(), child) == live.end()) live.push_back(child);
  bool hold = false;
  // The compound assignment does not short-circuit: each agent hears of the child even after one
  // has asked to hold it, and a single such request is enough.
  for (ChildContextAgent* agent : AgentsOfChild(child)) hold |= agent->OnChildStarted(child);
  return hold;
}

void ChildContextEnded(ChildContext* child) {
  if (child == nullptr) return;
  std::vector<ChildContext*>& live = LiveChildren();
  // Removed before the agents are told, so enabling an agent later cannot attach an ended child.
  // The agents still read the child's document and id, so it must stay alive until this function
  // returns.
  live.erase(std::remove(live.begin(), live.end(), child), live.end());
  for (ChildContextAgent* agent : AgentsOfChild(child)) agent->OnChildEnded(child);
}

void ChildContextMessage(ChildContext* child, const RefString& text) {
  for (ChildContextAgent* agent : AgentsOfChild(child)) agent->OnChildMessage(child, text);
}

const std::vector<ChildContext*>& LiveChildContexts() { return LiveChildren(); }

}  // namespace engine
