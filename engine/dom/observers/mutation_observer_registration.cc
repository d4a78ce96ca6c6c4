/*
 * Keeps a registration linked with its observer and with the nodes that carry its transient
 * registrations. Construction enters it in the observer's list, a detaching node gains a link on
 * both sides, and Dispose undoes both kinds. In between, ShouldReceive decides from the option
 * bits and filter whether a mutation counts.
 */
#include "engine/dom/observers/mutation_observer_registration.h"

#include <algorithm>

#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/observers/mutation_observer.h"

namespace engine {
namespace {

template <typename T>
void EraseOne(std::vector<T*>* items, const T* item) {
  auto found = std::find(items->begin(), items->end(), item);
  if (found != items->end()) items->erase(found);
}

}  // namespace

MutationObserverRegistration::MutationObserverRegistration(MutationObserver* observer, Node* node,
                                                           uint32_t options,
                                                           std::vector<InternedString> filter)
    : observer_(observer), node_(node), options_(options), filter_(std::move(filter)) {
  observer_->AddRegistration(this);
}

void MutationObserverRegistration::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(observer_);
  tracer->TraceMember(node_);
  for (Node* node : transient_nodes_) tracer->TraceMember(node);
}

bool MutationObserverRegistration::ShouldReceive(const Node* node, uint32_t type,
                                                 const QualifiedName* name) const {
  if ((options_ & type) == 0) return false;
  // Only tells the observed node from others; that the node lies in the subtree is for the caller
  // to ensure.
  if (node != node_ && (options_ & kObserveSubtree) == 0) return false;
  // An attribute change whose name is unknown passes even when a filter applies.
  if (type != kObserveAttributes || name == nullptr || (options_ & kObserveAttributeFilter) == 0) {
    return true;
  }
  // With options 0x12 and a filter of href, a plain href change matches, but one in the XLink
  // namespace stops here despite the same local name.
  if (!name->namespace_uri().string().IsEmpty()) return false;
  return std::find(filter_.begin(), filter_.end(), name->local_name()) != filter_.end();
}

void MutationObserverRegistration::ResetObservation(uint32_t options,
                                                    std::vector<InternedString> filter) {
  ClearTransientRegistrations();
  options_ = options;
  filter_ = std::move(filter);
}

void MutationObserverRegistration::ObservedSubtreeNodeWillDetach(Node* node) {
  if ((options_ & kObserveSubtree) == 0 || node == node_) return;
  // A node detached again before the transient registrations are cleared must not be registered
  // twice.
  if (std::find(transient_nodes_.begin(), transient_nodes_.end(), node) != transient_nodes_.end()) {
    return;
  }
  node->RegisterTransientMutationObserver(this);
  transient_nodes_.push_back(node);
}

void MutationObserverRegistration::ClearTransientRegistrations() {
  // The list is emptied before the nodes are called, so the loop runs over a local copy that no
  // call back into this registration can change.
  std::vector<Node*> nodes = std::move(transient_nodes_);
  transient_nodes_.clear();
  for (Node* node : nodes) node->UnregisterTransientMutationObserver(this);
}

void MutationObserverRegistration::Dispose() {
  ClearTransientRegistrations();
  // The observer is null after the first Dispose, so a repeated call does nothing.
  if (observer_ != nullptr) observer_->RemoveRegistration(this);
  observer_ = nullptr;
}

void NodeMutationObserverRegistry::Trace(runtime_base::GcTracer* tracer) const {
  for (MutationObserverRegistration* registration : registrations_) {
    tracer->TraceMember(registration);
  }
  for (MutationObserverRegistration* registration : transient_) tracer->TraceMember(registration);
}

}  // namespace engine
