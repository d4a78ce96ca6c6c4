/*
 * Packs rectangles into a tree stored in one flat vector, leaves first and the root last. Build
 * gathers the non-empty rectangles, BuildLevel groups them level by level, and Search descends
 * from root_ through the branches that overlap the query. Leaf payloads are list positions, while
 * payloads higher up are indices into nodes_.
 */
#include "gfx2d/rectangle_index.h"

#include <cmath>

namespace gfx2d {

void RectangleIndex::Build(const std::vector<IntRect>& rects) {
  Build(rects.size(), [&](size_t i) { return rects[i]; });
}

void RectangleIndex::Build(size_t count, const std::function<IntRect(size_t)>& rect_at) {
  nodes_.clear();
  root_ = {};
  std::vector<Branch> branches;
  for (size_t i = 0; i < count; ++i) {
    IntRect r = rect_at(i);
    // The original position travels with the rectangle, so results still refer to the caller's
    // list after empty entries are dropped.
    if (r.width != 0 && r.height != 0) branches.push_back({i, r});
  }
  count_ = branches.size();
  if (count_ == 0) return;
  if (count_ == 1) {
    nodes_.reserve(1);
    Node node;
    node.child_count = 1;
    node.children[0] = branches[0];
    nodes_.push_back(node);
    root_ = {0, branches[0].bounds};
    return;
  }
  // Estimates the node count to avoid regrowth: 11 to the power of depth gives back about count_.
  // For 122 rectangles this reserves 12 + 6 = 18 nodes, and the tree uses 12 + 2 + 1 = 15.
  double depth = std::log(static_cast<double>(count_)) / std::log(double{kMaxChildren});
  size_t wanted = static_cast<size_t>((std::pow(double{kMaxChildren}, depth) - 1) / 10) + 6;
  if (nodes_.capacity() < wanted) nodes_.reserve(wanted);
  root_ = BuildLevel(&branches, 0);
}

// Packs one level: consecutive runs of branches become nodes, the runs spread evenly so that no
// node is left nearly empty; the nodes' branches form the next level until one remains.
RectangleIndex::Branch RectangleIndex::BuildLevel(std::vector<Branch>* branches, uint16_t level) {
  size_t n = branches->size();
  // A single branch above the leaves is the root, and its payload is the index of the last node
  // pushed.
  if (n == 1 && level > 0) return (*branches)[0];
  size_t node_count = (n + kMaxChildren - 1) / kMaxChildren;
  std::vector<Branch> parents;
  parents.reserve(node_count);
  size_t start = 0;
  for (size_t k = 0; k < node_count; ++k) {
    // With 12 branches and 2 nodes the ends are 6 and 12, giving two nodes of 6 instead of 11 and
    // 1. No run exceeds kMaxChildren, because node_count is rounded up.
    size_t end = n * (k + 1) / node_count;
    Node node;
    node.level = level;
    IntRect bounds;
    for (size_t i = start; i < end; ++i) {
      node.children[node.child_count++] = (*branches)[i];
      bounds.Union((*branches)[i].bounds);
    }
    nodes_.push_back(node);
    parents.push_back({nodes_.size() - 1, bounds});
    start = end;
  }
  return BuildLevel(&parents, static_cast<uint16_t>(level + 1));
}

std::vector<size_t> RectangleIndex::Search(const IntRect& query) const {
  std::vector<size_t> out;
  Search(query, &out);
  return out;
}

void RectangleIndex::Search(const IntRect& query, std::vector<size_t>* out) const {
  // Hits are appended to `out`, which is not cleared first.
  if (count_ == 0 || !query.Intersects(root_.bounds)) return;
  SearchNode(nodes_[root_.payload], query, out);
}

void RectangleIndex::SearchNode(const Node& node, const IntRect& query,
                                std::vector<size_t>* out) const {
  for (uint16_t i = 0; i < node.child_count; ++i) {
    const Branch& b = node.children[i];
    if (!query.Intersects(b.bounds)) continue;
    if (node.level == 0) {
      out->push_back(static_cast<size_t>(b.payload));
    } else {
      SearchNode(nodes_[b.payload], query, out);
    }
  }
}

}  // namespace gfx2d
