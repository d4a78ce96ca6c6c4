#include "engine/frame/separate_layout_root_list.h"

#include <stdint.h>

#include "engine/layout/layout_node.h"

namespace engine {

void CountLayoutSubtree(LayoutNode* root, int32_t* needing, int32_t* total) {
  // A pre-order walk that climbs back through parents but never above `root`.
  for (LayoutNode* node = root; node != nullptr;) {
    ++*total;
    if (node->NeedsLayout()) ++*needing;
    if (LayoutNode* child = node->FirstChild()) {
      node = child;
      continue;
    }
    while (node != root && node->NextSibling() == nullptr) node = node->Parent();
    node = node == root ? nullptr : node->NextSibling();
  }
}

}  // namespace engine
