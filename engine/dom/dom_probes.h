// DomProbes: the instrumentation points of child-list changes (a coming insertion, an inserted
// node, a coming removal), which the inspection side observes. The node tree reads nothing back.
//
//   engine::DomServices::Current().probes->DidInsertNode(child);
//
// The default probes do nothing. Main thread only.

#ifndef ENGINE_DOM_DOM_PROBES_H_
#define ENGINE_DOM_DOM_PROBES_H_

#include <stdint.h>

namespace engine {

class Node;

class DomProbes {
 public:
  virtual ~DomProbes() = default;

  // Before the nodes (count of them) are linked into `parent` before `reference` (null: append).
  virtual void WillInsertChildren(Node* /*parent*/, Node* const* /*nodes*/, uint32_t /*count*/,
                                  Node* /*reference*/) {}
  // After `node` was linked.
  virtual void DidInsertNode(Node* /*node*/) {}
  // Before `node` is removed (nodes of shadow trees too).
  virtual void WillRemoveNode(Node* /*node*/) {}
};

}  // namespace engine

#endif  // ENGINE_DOM_DOM_PROBES_H_
