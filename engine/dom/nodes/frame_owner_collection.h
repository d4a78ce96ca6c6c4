// FrameOwnerCollection: the frame-owner elements of a subtree that are to give up their nested
// frames before the subtree leaves its document (a child's removal, the removal of all children,
// a frame detaching its document).
//
//   FrameOwnerCollection owners(parent);     // `parent`: the root the disconnections run under
//   owners.Collect(child);                   // skips at once a subtree that counts no frames
//   owners.DisconnectAll();                  // may run script (the nested documents unload)
//
// Collect follows the connected-subframe counts (connected_subframe_counts.h): a node that
// counts no frame below it is not walked. Shadow trees are walked with their hosts. While
// DisconnectAll runs, the root is marked (subframe_disconnection.h), so no frame is made under
// it meanwhile; an owner that an earlier disconnection's script moved out from under the root is
// left alone. The collection is a stack record; the nodes it names stay alive in their tree (the
// heap collects only between tasks). Main thread only.

#ifndef ENGINE_DOM_NODES_FRAME_OWNER_COLLECTION_H_
#define ENGINE_DOM_NODES_FRAME_OWNER_COLLECTION_H_

#include <stdint.h>

#include "engine/heap/buffer_vector.h"

namespace engine {

class Element;
class Node;

class FrameOwnerCollection {
 public:
  // `root` (may be null: nothing is marked and every owner is disconnected) is the node the
  // disconnections run under.
  explicit FrameOwnerCollection(Node* root) : root_(root) {}
  FrameOwnerCollection(const FrameOwnerCollection&) = delete;
  FrameOwnerCollection& operator=(const FrameOwnerCollection&) = delete;

  // Appends the frame owners of `node`'s subtree (shadow trees included, `node` itself too), in
  // tree order; a subtree that counts no connected frame is skipped whole.
  void Collect(Node* node);
  // Disconnects the content frame of each collected owner, in order, while the root is marked:
  // the first always, each later one only while the root still contains it (shadow-including).
  void DisconnectAll();

  uint32_t size() const { return owners_.size(); }
  Element* at(uint32_t index) const { return owners_[index]; }

 private:
  InlineVector<Element*, 10> owners_;
  Node* root_;
};

// The steps a frame's detach takes over its document: gathers the frame owners of `root`'s
// subtree into `collector` (nothing when the subtree counts no connected frame), then
// disconnects their content frames while the collector's root is marked.
void CollectFrameOwnerElements(FrameOwnerCollection& collector, Node* root);
void DisconnectCollectedSubframes(FrameOwnerCollection& collector);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_FRAME_OWNER_COLLECTION_H_
