// Node groups in heap snapshots: when the debugging tools take a heap snapshot, the wrappers of
// nodes are grouped by the root of their node tree (the document for a connected tree, the
// topmost node for a detached one), with edges between the wrappers of neighbouring nodes and a
// last group for the wrappers that pending activity keeps alive (BuildRetainerInfos). Each group
// becomes an embedder node of the snapshot named by its record, "Detached node tree (3 nodes)"
// say, listed under its family's node ("Node trees outside documents").
//
//   engine::InstallNodeHeapSnapshotGroups(isolate);    // once per engine instance
//   isolate->GetHeapProfiler()->TakeHeapSnapshot();     // groups appear in the snapshot
//
// Runs on the instance's thread during a snapshot.

#ifndef ENGINE_DOM_NODES_NODE_HEAP_SNAPSHOT_H_
#define ENGINE_DOM_NODES_NODE_HEAP_SNAPSHOT_H_

#include <v8.h>

#include "engine/bindings/core/retained_info.h"
#include "engine/dom/nodes/node_retained_info.h"

namespace engine {

class Node;

// The root that groups `node`: the tree's document for a connected tree, else the topmost node
// reached through parents and from shadow roots to their hosts; an attribute goes by its owner
// element (one without an owner is its own root).
Node* OpaqueRootForCollection(Node* node);

// Adds the node groups to the snapshots of `isolate`; RemoveNodeHeapSnapshotGroups undoes it.
void InstallNodeHeapSnapshotGroups(v8::Isolate* isolate);
void RemoveNodeHeapSnapshotGroups(v8::Isolate* isolate);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_NODE_HEAP_SNAPSHOT_H_
