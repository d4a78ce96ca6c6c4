// AffinityPosition: a place in the DOM that layout answers for a point: a node, an offset in it
// (a character offset in text, a child index elsewhere) and the affinity that says which side of a
// line wrap the place stands on when it is both the end of one line and the start of the next.
//
//   engine::AffinityPosition p = block->PositionForPoint(point);
//   if (!p.IsNull()) SetCaret(p.node, p.offset);
//
// Main thread.

#ifndef ENGINE_LAYOUT_AFFINITY_POSITION_H_
#define ENGINE_LAYOUT_AFFINITY_POSITION_H_

#include <stdint.h>

namespace engine {

class Node;

enum class Affinity : uint8_t { kDownstream = 0, kUpstream = 1 };

struct AffinityPosition {
  Node* node = nullptr;
  int32_t offset = 0;
  Affinity affinity = Affinity::kDownstream;

  bool IsNull() const { return node == nullptr; }
  friend bool operator==(const AffinityPosition&, const AffinityPosition&) = default;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_AFFINITY_POSITION_H_
