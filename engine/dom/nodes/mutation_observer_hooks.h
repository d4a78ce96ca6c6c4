// MutationObserverHooks: what the node tree asks of the observers folder, which lies above it,
// about the mutation-observer registrations a node keeps: the types they observe, summed into a
// document's observer-type byte, and the notice they get of a node that leaves a subtree they
// observe. Node::AddObservedMutationTypesTo and Node::NotifyMutationObserversNodeWillDetach call
// through this record, which the observers folder fills in as the program starts, beside the code
// that makes the registrations (engine/dom/observers/node_mutation_observers.cc).
//
//   engine::GetMutationObserverHooks().node_will_detach(node);
//
// Before that (or in a program without observers) no node has a registration and no document
// observes a type, so nothing is asked. Written once during static initialisation and only read
// after it; main thread only (the thread of the tree).

#ifndef ENGINE_DOM_NODES_MUTATION_OBSERVER_HOOKS_H_
#define ENGINE_DOM_NODES_MUTATION_OBSERVER_HOOKS_H_

namespace engine {

class Document;
class Node;

struct MutationObserverHooks {
  // Adds the types the registrations of `node` observe to `document`'s observer-type byte.
  void (*add_observed_types)(const Node& node, Document* document) = nullptr;
  // `node` leaves its parent: the registrations of its ancestors that observe their subtrees
  // keep a transient registration on it.
  void (*node_will_detach)(Node& node) = nullptr;
};

// The record as filled in; the default record before that.
const MutationObserverHooks& GetMutationObserverHooks();
// Fills the record in; called once, by the observers folder, while the program starts.
void SetMutationObserverHooks(const MutationObserverHooks& hooks);

// While one lives, tree changes queue no mutation records and send no legacy mutation events:
// engine work that puts nodes into a document only for a moment (editing's trial render of
// pasted content) is not shown to page script. Scopes nest; main thread only.
class MutationNoticesWithheld {
 public:
  MutationNoticesWithheld();
  ~MutationNoticesWithheld();
  MutationNoticesWithheld(const MutationNoticesWithheld&) = delete;
  MutationNoticesWithheld& operator=(const MutationNoticesWithheld&) = delete;

  static bool Active();
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_MUTATION_OBSERVER_HOOKS_H_
