// AffinityPosition: a place in the DOM that layout answers for a point: a node, an offset in it
// (a character offset in text, a child index elsewhere) and the affinity that says which side of a
// line wrap the place stands on when it is both the end of one line and the start of the next.
//
//   engine::AffinityPosition p = block->PositionForPoint(point);
//   if (!p.IsNull()) SetCaret(p.node, p.offset);
//
// Layout and the frame sit below editing and cannot hold editing's positions, so they answer in
// the (node, offset) form editing reads through its node-and-offset constructor: a node atomic
// for editing (an image, a control) given with offset 0 means the place before it and with a
// larger offset the place after it; any other node keeps the offset (into its text or its child
// list). Main thread.

#ifndef ENGINE_LAYOUT_AFFINITY_POSITION_H_
#define ENGINE_LAYOUT_AFFINITY_POSITION_H_

#include <stdint.h>

namespace engine {

class Node;

// The values are the ones editing's selection ends carry (upstream 0, downstream 1).
enum class Affinity : int32_t { kUpstream = 0, kDownstream = 1 };

struct AffinityPosition {
  Node* node = nullptr;
  int32_t offset = 0;
  Affinity affinity = Affinity::kDownstream;

  bool IsNull() const { return node == nullptr; }
  friend bool operator==(const AffinityPosition&, const AffinityPosition&) = default;
};

class LayoutNode;

// The position for `offset` in what `box` stands for: its node, or the nearest ancestor's for an
// anonymous box; null when no box up the chain has a node.
AffinityPosition MakeNodePosition(const LayoutNode& box, int32_t offset,
                                  Affinity affinity = Affinity::kDownstream);
// The first position in or before `node`: before it when it is atomic for editing, else at its
// start; null for a null node.
AffinityPosition FirstPositionInOrBefore(Node* node);

}  // namespace engine

#endif  // ENGINE_LAYOUT_AFFINITY_POSITION_H_
