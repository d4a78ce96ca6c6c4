/*
 * Keeps a hash set of layout roots and sorts a copy of it by depth on request; an empty copy
 * doubles as the sign that a rebuild is due.
 */
#include "engine/frame/layout_roots_by_depth.h"

#include <algorithm>

#include "engine/layout/layout_node.h"

namespace engine {

void LayoutRootsByDepth::Add(LayoutNode* node) {
  roots_.insert(node);
  // Dropped even when the node was already in the set; a reference handed out by Ordered() then
  // sees an empty vector.
  ordered_.clear();
  ordered_.shrink_to_fit();
}

const std::vector<LayoutRootsByDepth::Entry>& LayoutRootsByDepth::Ordered() {
  if (roots_.empty() || !ordered_.empty()) return ordered_;
  ordered_.reserve(roots_.size());
  for (LayoutNode* node : roots_) ordered_.push_back({node, DepthOf(node)});
  std::sort(ordered_.begin(), ordered_.end(),
            [](const Entry& a, const Entry& b) { return a.depth > b.depth; });
  ++build_count_;
  return ordered_;
}

void LayoutRootsByDepth::Clear() {
  std::unordered_set<LayoutNode*>().swap(roots_);
  std::vector<Entry>().swap(ordered_);
}

uint32_t LayoutRootsByDepth::DepthOf(const LayoutNode* node) {
  uint32_t depth = 0;
  for (const LayoutNode* walk = node; walk != nullptr; walk = walk->Parent()) {
    ++depth;
  }
  return depth;
}

}  // namespace engine
