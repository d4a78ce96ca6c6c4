/*
 * Counts the open scopes per node in one map and answers the load question by climbing from a node
 * in search of a marked one.
 */
#include "engine/dom/nodes/subframe_disconnection.h"

#include <unordered_map>

#include "base/check/check.h"
#include "engine/dom/nodes/node.h"

namespace engine {
namespace {

std::unordered_map<const Node*, int32_t>& DisconnectingSubtreeRoots() {
  // Allocated once and not deleted, so no destructor takes the map away at exit.
  static auto* roots = new std::unordered_map<const Node*, int32_t>();
  return *roots;
}

}  // namespace

SubframeDisconnectScope::SubframeDisconnectScope(Node* root) : root_(root) {
  // A new entry starts at 0, so the first scope makes it 1 and a nested one 2.
  if (root_ != nullptr) ++DisconnectingSubtreeRoots()[root_];
}

SubframeDisconnectScope::~SubframeDisconnectScope() {
  if (root_ == nullptr) return;
  auto found = DisconnectingSubtreeRoots().find(root_);
  KILN_CHECK(found != DisconnectingSubtreeRoots().end(), "a disconnect scope closes once");
  // Erasing at zero matters: a leftover entry would still block loads, since the lookup tests
  // presence, not the count.
  if (--found->second == 0) DisconnectingSubtreeRoots().erase(found);
}

bool IsSubframeLoadAllowedUnder(const Node* node) {
  const auto& roots = DisconnectingSubtreeRoots();
  if (roots.empty()) return true;
  for (const Node* up = node; up != nullptr; up = up->ParentOrShadowHostNode()) {
    if (roots.count(up) != 0) return false;
  }
  return true;
}

int32_t SubframeDisconnectCount(const Node* node) {
  auto found = DisconnectingSubtreeRoots().find(node);
  return found == DisconnectingSubtreeRoots().end() ? 0 : found->second;
}

}  // namespace engine
