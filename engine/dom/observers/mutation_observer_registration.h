// MutationObserverRegistration: one observer's registration on one node, with its options and
// attribute filter and the transient registrations it made on nodes that left its subtree;
// NodeMutationObserverRegistry, a node's registrations; and MutationObserver, what a registration
// observes for.
//
//   node->RegisterMutationObserver(observer, kObserveAttributes | kObserveSubtree, {});
//   MutationObserverInterests interests;
//   target->GetRegisteredMutationObserversOfType(&interests, kObserveAttributes, name);
//
// Options: bits 0-2 the mutation types (1 child list, 2 attributes, 4 character data), 0x8 the
// subtree, 0x10 the attribute filter applies, 0x20 attribute old values, 0x40 character-data old
// values. The filter holds local names and matches only attributes without a namespace. A node
// that leaves the subtree of a subtree registration keeps a transient registration of the same
// observer and options until the observer's next delivery.
//
// The observer itself, with its records and their delivery, is in mutation_observer.h; the list
// of interested observers (MutationObserverInterests) is node.h's, beside the node's registration
// members. Collected heap; main thread only.

#ifndef ENGINE_DOM_OBSERVERS_MUTATION_OBSERVER_REGISTRATION_H_
#define ENGINE_DOM_OBSERVERS_MUTATION_OBSERVER_REGISTRATION_H_

#include <stdint.h>

#include <utility>
#include <vector>

#include "engine/dom/nodes/node.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class MutationObserver;
class MutationObserverRegistration;
class Node;
class QualifiedName;

inline constexpr uint32_t kObserveChildList = 0x1;
inline constexpr uint32_t kObserveAttributes = 0x2;
inline constexpr uint32_t kObserveCharacterData = 0x4;
inline constexpr uint32_t kObserveTypeMask = 0x7;
inline constexpr uint32_t kObserveSubtree = 0x8;
inline constexpr uint32_t kObserveAttributeFilter = 0x10;
inline constexpr uint32_t kObserveAttributeOldValue = 0x20;
inline constexpr uint32_t kObserveCharacterDataOldValue = 0x40;
inline constexpr uint32_t kObserveOldValueMask = 0x60;

class MutationObserverRegistration {
 public:
  MutationObserverRegistration(MutationObserver* observer, Node* node, uint32_t options,
                               std::vector<InternedString> filter);
  void Trace(runtime_base::GcTracer* tracer) const;

  MutationObserver* observer() const { return observer_; }
  Node* node() const { return node_; }
  uint32_t options() const { return options_; }
  const std::vector<Node*>& transient_nodes() const { return transient_nodes_; }

  // Whether a mutation of `type` at `node` (for attributes, of `name`, null when unknown)
  // concerns the registration.
  bool ShouldReceive(const Node* node, uint32_t type, const QualifiedName* name) const;
  // New options and filter for the same observer; the transient registrations go first.
  void ResetObservation(uint32_t options, std::vector<InternedString> filter);
  // `node` leaves the observed subtree: a subtree registration keeps observing it through a
  // transient registration on it.
  void ObservedSubtreeNodeWillDetach(Node* node);
  // Drops every transient registration this one made.
  void ClearTransientRegistrations();
  // The registration ends: its transient registrations go and its observer forgets it.
  void Dispose();

 private:
  MutationObserver* observer_;
  Node* node_;
  uint32_t options_;
  std::vector<InternedString> filter_;
  std::vector<Node*> transient_nodes_;
};

// A node's registrations: its own, in order, and the transient ones others put on it.
class NodeMutationObserverRegistry {
 public:
  void Trace(runtime_base::GcTracer* tracer) const;
  std::vector<MutationObserverRegistration*>& registrations() { return registrations_; }
  std::vector<MutationObserverRegistration*>& transient_registrations() { return transient_; }

 private:
  std::vector<MutationObserverRegistration*> registrations_;
  std::vector<MutationObserverRegistration*> transient_;
};

}  // namespace engine

#endif  // ENGINE_DOM_OBSERVERS_MUTATION_OBSERVER_REGISTRATION_H_
