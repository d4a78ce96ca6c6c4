// The process-wide side table of layout nodes that inspection tools follow: a tracked node maps
// to a side record whose owner is the tool's own record for it. The tools add and remove the
// entries; a node that dies leaves the table with it, so an address used again never finds an
// old entry.
//
//   runtime_base::TrackLayoutNode(*node, agent_record);
//   runtime_base::IsTrackedLayoutNode(*node);                 // true
//   runtime_base::FindLayoutNodeSideRecord(*node)->owner;     // agent_record
//   runtime_base::UntrackLayoutNode(*node);
//
// Main thread only (layout runs on the main thread alone).

#ifndef RUNTIME_BASE_LAYOUT_LAYOUT_NODE_SIDE_TABLE_H_
#define RUNTIME_BASE_LAYOUT_LAYOUT_NODE_SIDE_TABLE_H_

#include <stddef.h>

namespace runtime_base {

class LayoutNodeBase;

struct LayoutNodeSideRecord {
  // The record of the tool that tracks the node (not owned).
  void* owner = nullptr;
};

// Adds `node` to the table with `owner` (or gives a tracked node a new owner).
void TrackLayoutNode(const LayoutNodeBase& node, void* owner);
// Removes `node` from the table; nothing for a node that is not in it.
void UntrackLayoutNode(const LayoutNodeBase& node);
bool IsTrackedLayoutNode(const LayoutNodeBase& node);
// The node's side record, or null when it is not tracked. The pointer holds until the node
// leaves the table.
const LayoutNodeSideRecord* FindLayoutNodeSideRecord(const LayoutNodeBase& node);
size_t TrackedLayoutNodeCount();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_LAYOUT_NODE_SIDE_TABLE_H_
