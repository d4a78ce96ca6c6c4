// Connected-subframe counts: every node counts the frame-owner elements with a content frame in
// its subtree, shadow trees included, in the low bits of its extra data's flag word. An owner that
// takes or drops its frame changes the counts of itself and its shadow-including ancestors; a
// subtree linked into or out of a parent carries its root's count to the parent's chain.
//
//   int32_t below = engine::ConnectedSubframeCount(node);     // 0 without extra data
//   engine::ChangeConnectedSubframeCounts(parent, below);    // `parent` and everything above it
//
// The field holds up to kConnectedSubframeCountCapacity; the frame layer refuses frames long
// before (kMaxConnectedSubframes), so a count that would leave the field is kept at its edge and
// logged, never wrapped or trapped. Main thread only.

#ifndef ENGINE_DOM_NODES_CONNECTED_SUBFRAME_COUNTS_H_
#define ENGINE_DOM_NODES_CONNECTED_SUBFRAME_COUNTS_H_

#include <stdint.h>

namespace engine {

class Node;

// The largest count the field holds.
inline constexpr int32_t kConnectedSubframeCountCapacity = 0x3FF;

// The connected frames `node`'s subtree counts (0 without extra data).
int32_t ConnectedSubframeCount(const Node* node);

// Adds `delta` (may be negative) to the count of `from` and of each node above it, climbing from
// shadow roots to their hosts. Counts stay within 0 and the capacity; false (logged) when one
// had to be held there.
bool ChangeConnectedSubframeCounts(Node* from, int32_t delta);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_CONNECTED_SUBFRAME_COUNTS_H_
