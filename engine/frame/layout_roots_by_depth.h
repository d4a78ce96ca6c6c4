// LayoutRootsByDepth: a set of layout subtree roots with a copy of them ordered by depth in the
// layout tree, deepest first, built on demand and dropped whenever a root is added. The depth of
// a node is 1 plus the number of its ancestors.
//
//   roots.Add(node);
//   for (const engine::LayoutRootsByDepth::Entry& entry : roots.Ordered()) ...   // deepest first
//   roots.Clear();
//
// The nodes are not owned: whoever adds them removes them (Clear) before they go. Roots of equal
// depth keep no particular order. Main thread only.

#ifndef ENGINE_FRAME_LAYOUT_ROOTS_BY_DEPTH_H_
#define ENGINE_FRAME_LAYOUT_ROOTS_BY_DEPTH_H_

#include <stddef.h>
#include <stdint.h>

#include <unordered_set>
#include <vector>

namespace engine {

class LayoutNode;

class LayoutRootsByDepth {
 public:
  struct Entry {
    LayoutNode* node;
    uint32_t depth;
  };

  // Adds `node` once, and drops the ordered copy so that the next request rebuilds it.
  void Add(LayoutNode* node);
  // The roots, deepest first; rebuilt only when it was dropped and the set is not empty.
  const std::vector<Entry>& Ordered();
  // Empties the set and the ordered copy, freeing their storage.
  void Clear();

  bool IsEmpty() const { return roots_.empty(); }
  size_t size() const { return roots_.size(); }
  // How many times the ordered copy was built (for tests of the caching).
  uint32_t build_count() const { return build_count_; }

  static uint32_t DepthOf(const LayoutNode* node);

 private:
  std::vector<Entry> ordered_;
  std::unordered_set<LayoutNode*> roots_;
  uint32_t build_count_ = 0;
};

}  // namespace engine

#endif  // ENGINE_FRAME_LAYOUT_ROOTS_BY_DEPTH_H_
