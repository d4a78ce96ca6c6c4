// CollectFlatTreeAncestorPath: the flat-tree ancestor chain of an event target's node, nearest
// first (the node, the element that displays it, ... up to the document), as the delivery of
// boundary events compares the chains of the node left and the node entered.
//
//   BufferVector<Node*> chain;
//   engine::CollectFlatTreeAncestorPath(target, &chain);   // appended, never cleared
//
// Slot assignment is brought up to date first. A null target, a target without a node and a
// node that is not connected leave the chain as it was. Main thread only.

#ifndef ENGINE_FRAME_INPUT_FLAT_TREE_ANCESTOR_PATH_H_
#define ENGINE_FRAME_INPUT_FLAT_TREE_ANCESTOR_PATH_H_

#include "engine/heap/buffer_vector.h"

namespace engine {

class EventTarget;
class Node;

void CollectFlatTreeAncestorPath(EventTarget* target, BufferVector<Node*>* chain);

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_FLAT_TREE_ANCESTOR_PATH_H_
