/*
 * Serializes a node's subtree and copies the result into a standard UTF-16 string.
 */
#include "engine/editing/editing_stand_ins.h"

#include "engine/dom/documents/markup_serializer.h"
#include "engine/dom/nodes/node.h"

namespace engine {

std::u16string SerializeNodeSubtree(const Node* node, bool include_node, bool resolve_urls) {
  MarkupSerializer serializer({.url_resolution = resolve_urls ? 1 : 0, .serialization_kind = 0});
  // The serializer's flag means children only, hence the negation; `node` must not be null.
  RefString markup = SerializeNodeToString(&serializer, *node, !include_node);
  std::u16string out;
  out.reserve(markup.Length());
  for (uint32_t i = 0; i < markup.Length(); ++i) out.push_back(markup[i]);
  return out;
}

}  // namespace engine
