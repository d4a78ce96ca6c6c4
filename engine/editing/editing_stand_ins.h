// The markup of a subtree for data transfer (a dragged image or link): the markup serializer's
// HTML form, with URL attribute values made absolute when asked.
//
//   std::u16string markup = engine::SerializeNodeSubtree(image, true, true);

#ifndef ENGINE_EDITING_EDITING_STAND_INS_H_
#define ENGINE_EDITING_EDITING_STAND_INS_H_

#include <string>

namespace engine {

class Node;

// The markup of `node`'s subtree (with the node itself when `include_node`, URL attribute values
// resolved against the document's base when `resolve_urls`).
std::u16string SerializeNodeSubtree(const Node* node, bool include_node, bool resolve_urls);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITING_STAND_INS_H_
