// A node's mutation-observer registrations: kept in its extra data, summarised in the document's
// observer-type byte, and searched from the mutated node up its ancestors.

#include <algorithm>

#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/mutation_observer_hooks.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/observers/mutation_observer_registration.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// Returns null for a node that has no registry and creates none, so the ancestor walks below can
// ask every node without allocating.
NodeMutationObserverRegistry* DataOf(const Node& node) {
  NodeExtraData* extra = node.ExtraData();
  return extra != nullptr ? extra->mutation_observer_data() : nullptr;
}

// Merges by observer, so the result holds one entry per observer however many registrations match.
// If an observer has a matching registration on a parent without old values and one on the child
// with kObserveAttributeOldValue, it gets a single entry whose second field carries that bit. The
// search is linear over the entries found so far, and their order is the order of first match.
void CollectInterested(MutationObserverInterests* interests,
                       const std::vector<MutationObserverRegistration*>& registrations,
                       const Node* target, uint32_t type, const QualifiedName* name) {
  for (MutationObserverRegistration* registration : registrations) {
    if (registration->observer() == nullptr || !registration->ShouldReceive(target, type, name)) {
      continue;
    }
    uint32_t old_values = registration->options() & kObserveOldValueMask;
    auto found = std::find_if(interests->begin(), interests->end(), [&](const auto& entry) {
      return entry.first == registration->observer();
    });
    if (found != interests->end()) {
      found->second |= old_values;
    } else {
      interests->emplace_back(registration->observer(), old_values);
    }
  }
}

}  // namespace

// The write barrier follows the store, because the collector has to learn of the new pointer held
// by this object.
NodeMutationObserverRegistry* NodeExtraData::EnsureMutationObserverData() {
  if (mutation_observer_data_ == nullptr) {
    mutation_observer_data_ = MakeGarbageCollected<NodeMutationObserverRegistry>();
    HeapWriteBarrier(this, mutation_observer_data_);
  }
  return mutation_observer_data_;
}

// An observer has at most one registration in a node's own list: registering again resets the
// existing one and returns the same pointer, with the new options replacing the old. The filter is
// moved from only when no registration was found, so the reset in the loop still sees it whole.
MutationObserverRegistration* Node::RegisterMutationObserver(MutationObserver* observer,
                                                             uint32_t options,
                                                             std::vector<InternedString> filter) {
  NodeMutationObserverRegistry* data = EnsureExtraData()->EnsureMutationObserverData();
  MutationObserverRegistration* result = nullptr;
  for (MutationObserverRegistration* registration : data->registrations()) {
    if (registration->observer() == observer) {
      registration->ResetObservation(options, filter);
      result = registration;
    }
  }
  if (result == nullptr) {
    result = MakeGarbageCollected<MutationObserverRegistration>(observer, this, options,
                                                                std::move(filter));
    data->registrations().push_back(result);
    HeapWriteBarrier(data, result);
  }
  // Types are only added to the document's summary here. Replacing child-list options with
  // attribute options leaves both bits set, so a set bit means that somebody may be listening, not
  // that somebody is.
  if (Document* document = this->document()) {
    document->AddMutationObserverTypes(static_cast<uint8_t>(options & kObserveTypeMask));
  }
  return result;
}

// Returns before disposing anything when the node has no registry. A registration that is missing
// from the own list is still disposed, and the erase is then skipped. The document's type byte is
// left as it was.
void Node::UnregisterMutationObserver(MutationObserverRegistration* registration) {
  NodeMutationObserverRegistry* data = DataOf(*this);
  if (data == nullptr) return;
  registration->Dispose();
  auto& registrations = data->registrations();
  auto found = std::find(registrations.begin(), registrations.end(), registration);
  if (found != registrations.end()) registrations.erase(found);
}

// Adding the same registration twice has no effect, so one removal is enough to end it on this
// node.
void Node::RegisterTransientMutationObserver(MutationObserverRegistration* registration) {
  NodeMutationObserverRegistry* data = EnsureExtraData()->EnsureMutationObserverData();
  auto& transient = data->transient_registrations();
  if (std::find(transient.begin(), transient.end(), registration) != transient.end()) return;
  transient.push_back(registration);
  HeapWriteBarrier(data, registration);
}

void Node::UnregisterTransientMutationObserver(MutationObserverRegistration* registration) {
  NodeMutationObserverRegistry* data = DataOf(*this);
  if (data == nullptr) return;
  auto& transient = data->transient_registrations();
  auto found = std::find(transient.begin(), transient.end(), registration);
  if (found != transient.end()) transient.erase(found);
}

// Own registrations come first, then those of each ancestor going outwards. The target passed is
// this node at each step, not the ancestor being searched, which lets ShouldReceive tell a
// registration on the node itself from one that needs the subtree option.
void Node::GetRegisteredMutationObserversOfType(MutationObserverInterests* interests, uint32_t type,
                                                const QualifiedName* name) {
  if (NodeMutationObserverRegistry* data = DataOf(*this)) {
    CollectInterested(interests, data->registrations(), this, type, name);
    CollectInterested(interests, data->transient_registrations(), this, type, name);
  }
  // Script may not run while the tree is walked by raw pointers. Enter and Leave must stay paired,
  // so an early return inside the loop would leave script forbidden.
  ScriptForbiddenCounter::Enter();
  // A shadow root's parent field holds its host, which hears nothing of the shadow tree.
  for (Node* node = IsShadowRoot() ? nullptr : ParentOrShadowHostNode(); node != nullptr;
       node = node->IsShadowRoot() ? nullptr : node->ParentOrShadowHostNode()) {
    if (NodeMutationObserverRegistry* data = DataOf(*node)) {
      CollectInterested(interests, data->registrations(), this, type, name);
      CollectInterested(interests, data->transient_registrations(), this, type, name);
    }
  }
  ScriptForbiddenCounter::Leave();
}

namespace {

// Transient registrations count as well as the node's own, since both can make the node report a
// mutation. A node without a registry leaves the document's byte alone.
void AddObservedMutationTypes(const Node& node, Document* document) {
  NodeMutationObserverRegistry* data = DataOf(node);
  if (data == nullptr) return;
  uint8_t types_observed = 0;
  for (MutationObserverRegistration* registration : data->registrations()) {
    types_observed |= registration->options() & kObserveTypeMask;
  }
  for (MutationObserverRegistration* registration : data->transient_registrations()) {
    types_observed |= registration->options() & kObserveTypeMask;
  }
  document->AddMutationObserverTypes(types_observed);
}

// Must run while the node is still linked, as the walk starts at its parent. Transient
// registrations are told too, so a node that leaves an already removed subtree can go on being
// observed.
void NodeWillDetachFromObservedSubtrees(Node& detaching) {
  ScriptForbiddenCounter::Enter();
  for (Node* node = detaching.parentNode(); node != nullptr; node = node->parentNode()) {
    if (NodeMutationObserverRegistry* data = DataOf(*node)) {
      // Copies: adding a transient registration to this node may not disturb the walk.
      std::vector<MutationObserverRegistration*> own = data->registrations();
      for (MutationObserverRegistration* registration : own) {
        registration->ObservedSubtreeNodeWillDetach(&detaching);
      }
      std::vector<MutationObserverRegistration*> transient = data->transient_registrations();
      for (MutationObserverRegistration* registration : transient) {
        registration->ObservedSubtreeNodeWillDetach(&detaching);
      }
    }
  }
  ScriptForbiddenCounter::Leave();
}

}  // namespace

// The node tree passes these through (engine/dom/nodes/mutation_observer_hooks.h).
[[maybe_unused]] const bool kMutationObserverHooksFilledIn = [] {
  // The lambda runs while the program's static objects are initialised, and the bool exists to
  // give it an initialiser. The order between source files is not fixed, so a static initialiser
  // elsewhere can't count on the hooks being set.
  SetMutationObserverHooks({.add_observed_types = &AddObservedMutationTypes,
                            .node_will_detach = &NodeWillDetachFromObservedSubtrees});
  return true;
}();

}  // namespace engine
