// Node groups in heap snapshots: when the debugging tools take a heap snapshot, the wrappers of
// nodes are grouped by the root of their node tree (the document for a connected tree, the
// topmost node for a detached one). Each group is an embedder node of the snapshot labelled
// connected or detached with its element count, with an edge to every wrapper of a node of the
// tree in every world; each wrapper gets an edge to the wrappers, in its own world, of what its
// node reaches in one step of its record's tracing (passing through objects that have no wrapper
// there), never to itself. A last group holds the wrappers of the instance's objects with
// pending activity (its count may be 0).
//
//   engine::InstallNodeHeapSnapshotGroups(isolate);    // once per engine instance
//   isolate->GetHeapProfiler()->TakeHeapSnapshot();     // groups appear in the snapshot
//
// Runs on the instance's thread during a snapshot.

#ifndef ENGINE_DOM_NODES_NODE_HEAP_SNAPSHOT_H_
#define ENGINE_DOM_NODES_NODE_HEAP_SNAPSHOT_H_

#include <stdint.h>
#include <v8.h>

namespace engine {

class Node;

// The labels of the groups.
inline constexpr char kConnectedNodeGroupLabel[] = "Document node tree";
inline constexpr char kDetachedNodeGroupLabel[] = "Detached node tree";
inline constexpr char kPendingActivityGroupLabel[] = "Pending activities";

// The number of nodes in `node`'s subtree, the node included.
uint32_t NodeElementCount(Node* node);

// The root that groups `node`: the tree's document for a connected tree, else the topmost node
// reached through parents and from shadow roots to their hosts; an attribute goes by its owner
// element (one without an owner is its own root).
Node* OpaqueRootForCollection(Node* node);

// Adds the node groups to the snapshots of `isolate`; RemoveNodeHeapSnapshotGroups undoes it.
void InstallNodeHeapSnapshotGroups(v8::Isolate* isolate);
void RemoveNodeHeapSnapshotGroups(v8::Isolate* isolate);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_NODE_HEAP_SNAPSHOT_H_
