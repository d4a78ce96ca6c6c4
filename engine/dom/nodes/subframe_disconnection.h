// SubframeDisconnectScope: marks a subtree whose frames are being disconnected, so that no child
// frame is made under it meanwhile; IsSubframeLoadAllowedUnder asks.
//
//   {
//     engine::SubframeDisconnectScope disconnecting(document);
//     ...                                        // detaching the document's frames
//     engine::IsSubframeLoadAllowedUnder(element_in_document);   // false
//   }
//
// The marks are process-wide and counted per node (scopes on one node nest). A scope keeps its
// node on the stack, so the node stays alive while it is marked. Main thread only.

#ifndef ENGINE_DOM_NODES_SUBFRAME_DISCONNECTION_H_
#define ENGINE_DOM_NODES_SUBFRAME_DISCONNECTION_H_

#include <stdint.h>

namespace engine {

class Node;

class SubframeDisconnectScope {
 public:
  // `root` may be null: the scope marks nothing.
  explicit SubframeDisconnectScope(Node* root);
  ~SubframeDisconnectScope();
  SubframeDisconnectScope(const SubframeDisconnectScope&) = delete;
  SubframeDisconnectScope& operator=(const SubframeDisconnectScope&) = delete;

 private:
  Node* root_;
};

// False when `node` or an ancestor of it is marked (a shadow tree's nodes climb through their
// host); a null node is allowed.
bool IsSubframeLoadAllowedUnder(const Node* node);
// How many scopes mark `node` (0 when none).
int32_t SubframeDisconnectCount(const Node* node);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_SUBFRAME_DISCONNECTION_H_
