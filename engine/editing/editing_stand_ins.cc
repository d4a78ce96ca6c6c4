#include "engine/editing/editing_stand_ins.h"

#include "engine/dom/documents/markup_serializer.h"
#include "engine/dom/nodes/node.h"

namespace engine {

std::u16string SerializeNodeSubtree(const Node* node, bool include_node, bool) {
  return CreateMarkupText(*node,
                          include_node ? MarkupScope::kIncludeNode : MarkupScope::kChildrenOnly);
}

}  // namespace engine
