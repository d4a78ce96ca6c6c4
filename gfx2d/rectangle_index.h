// RectangleIndex: an R-tree over integer rectangles whose payload is each rectangle's position
// in the list it was built from. Nodes hold at most 11 children; the tree is packed bottom-up
// from the list in order, so a search walks children in list order and returns positions
// already ascending.
//
//   gfx2d::RectangleIndex index;
//   index.Build(rects);                                   // empty rectangles are skipped
//   std::vector<size_t> hits = index.Search({0, 0, 100, 100});   // ascending positions
//
// Build once, then search from any number of threads (searching only reads).

#ifndef GFX2D_RECTANGLE_INDEX_H_
#define GFX2D_RECTANGLE_INDEX_H_

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <vector>

#include "gfx2d/geometry.h"

namespace gfx2d {

class RectangleIndex {
 public:
  static constexpr int kMaxChildren = 11;

  struct Branch {
    uint64_t payload = 0;  // a list position (leaves) or a node index (inner branches)
    IntRect bounds;
  };
  struct Node {
    uint16_t child_count = 0;
    uint16_t level = 0;  // 0 for leaves
    Branch children[kMaxChildren];
  };

  // Replaces the index with one over `rects`; positions are indices into `rects`.
  void Build(const std::vector<IntRect>& rects);
  // The same over `count` rectangles read through `rect_at(i)`.
  void Build(size_t count, const std::function<IntRect(size_t)>& rect_at);

  // The positions of every indexed rectangle that intersects `query` (strict overlap), in
  // ascending order. An empty query finds nothing.
  std::vector<size_t> Search(const IntRect& query) const;
  void Search(const IntRect& query, std::vector<size_t>* out) const;

  // The number of indexed (non-empty) rectangles.
  uint64_t count() const { return count_; }
  // The union of every indexed rectangle; empty for an empty index.
  IntRect GetBounds() const { return count_ ? root_.bounds : IntRect(); }
  size_t node_count() const { return nodes_.size(); }
  size_t MemoryUsage() const { return nodes_.capacity() * sizeof(Node); }

 private:
  Branch BuildLevel(std::vector<Branch>* branches, uint16_t level);
  void SearchNode(const Node& node, const IntRect& query, std::vector<size_t>* out) const;

  uint64_t count_ = 0;
  Branch root_;
  std::vector<Node> nodes_;
};

}  // namespace gfx2d

#endif  // GFX2D_RECTANGLE_INDEX_H_
