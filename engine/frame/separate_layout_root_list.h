// SeparateLayoutRootList: layout nodes that a frame view lays out as roots of their own, apart from
// a layout of the whole tree: a set, and a vector of the same nodes ordered by depth, filled on
// demand and dropped when the set changes. The view gives subtree layout up by marking every
// root's containing chain and emptying the list; the tracing of a layout counts what it will
// touch.
//
//   list.AddRoot(node);
//   for (LayoutNode* root : list.OrderedRoots(tree)) ...   // shallowest first
//   list.CountObjectsNeedingLayout(&needing, &total);       // over every root's subtree
//
// Main thread only.

#ifndef ENGINE_FRAME_SEPARATE_LAYOUT_ROOT_LIST_H_
#define ENGINE_FRAME_SEPARATE_LAYOUT_ROOT_LIST_H_

#include <stdint.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "engine/frame/frame_layout_tree.h"

namespace engine {

// Adds to `needing` and `total` the nodes of the layout subtree of `root` (root included, in tree
// order, never above it): every node counts in `total`, one that needs layout in `needing` too.
void CountLayoutSubtree(LayoutNode* root, int32_t* needing, int32_t* total);

class SeparateLayoutRootList {
 public:
  bool IsEmpty() const { return roots_.empty(); }
  size_t size() const { return roots_.size(); }
  bool Contains(LayoutNode* node) const { return roots_.count(node) != 0; }

  void AddRoot(LayoutNode* node) {
    if (roots_.insert(node).second) {
      ordered_.clear();
      insertion_.push_back(node);
    }
  }
  // Empties the list, each root first marking its containing chain so that a layout of the whole
  // tree still reaches it.
  void ClearAndMarkContainingBlocksForLayout(FrameLayoutTree& tree) {
    for (LayoutNode* root : insertion_) tree.MarkContainingChainForLayout(root);
    Reset();
  }
  // Empties the list without marking (its roots were laid out).
  void Reset() {
    roots_.clear();
    ordered_.clear();
    ordered_.shrink_to_fit();
    insertion_.clear();
  }
  // Drops the cached order (the set is kept).
  void DropOrder() { ordered_.clear(); }

  // Copies the roots into the ordered vector, in the order they were added.
  void FillOrderedVector() { ordered_ = insertion_; }

  // The roots by depth, shallowest first; roots of one depth keep the order they were added in
  // (a stable sort, made once per fill of the vector).
  const std::vector<LayoutNode*>& OrderedRoots(FrameLayoutTree& tree) {
    if (ordered_.empty() && !roots_.empty()) {
      FillOrderedVector();
      std::stable_sort(ordered_.begin(), ordered_.end(), [&tree](LayoutNode* a, LayoutNode* b) {
        return tree.DepthOf(a) < tree.DepthOf(b);
      });
    }
    return ordered_;
  }
  // A root of the list, the first added; called only on a list that is not empty.
  LayoutNode* AnyRoot() const { return insertion_.front(); }
  // CountLayoutSubtree over every root, in the order they were added.
  void CountObjectsNeedingLayout(int32_t* needing, int32_t* total) const {
    for (LayoutNode* root : insertion_) CountLayoutSubtree(root, needing, total);
  }

  // The first root in order, or null.
  LayoutNode* FirstRoot(FrameLayoutTree& tree) {
    const std::vector<LayoutNode*>& ordered = OrderedRoots(tree);
    return ordered.empty() ? nullptr : ordered.front();
  }

 private:
  std::unordered_set<LayoutNode*> roots_;
  // The roots in the order they were added, and the cached order by depth.
  std::vector<LayoutNode*> insertion_;
  std::vector<LayoutNode*> ordered_;
};

}  // namespace engine

#endif  // ENGINE_FRAME_SEPARATE_LAYOUT_ROOT_LIST_H_
