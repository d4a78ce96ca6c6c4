// ChildRemovalTracker: the stack of nodes whose legacy removal events are being dispatched, so
// that code reached from a listener can tell whether a node is on its way out.
//
//   engine::ChildRemovalTracker tracker(child);          // pushed for the scope
//   engine::ChildRemovalTracker::IsBeingRemoved(node);   // node lies inside an entry
//
// Main thread only; the stack is process-wide and lives on the stacks of the removals.

#ifndef ENGINE_DOM_NODES_CHILD_REMOVAL_TRACKER_H_
#define ENGINE_DOM_NODES_CHILD_REMOVAL_TRACKER_H_

namespace engine {

class Node;

class ChildRemovalTracker {
 public:
  explicit ChildRemovalTracker(Node* node);
  ~ChildRemovalTracker();
  ChildRemovalTracker(const ChildRemovalTracker&) = delete;
  ChildRemovalTracker& operator=(const ChildRemovalTracker&) = delete;

  // Whether `node` is an entry or lies inside one (crossing from shadow roots to their hosts).
  static bool IsBeingRemoved(const Node* node);

 private:
  Node* node_;
  ChildRemovalTracker* previous_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_CHILD_REMOVAL_TRACKER_H_
