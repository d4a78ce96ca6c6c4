// What data transfer needs of editing before the composite editing commands exist: the markup
// serialiser of a subtree.
//
//   std::u16string markup = engine::SerializeNodeSubtree(image, true, true);
//
// Stand-in: the composite editing commands' subtree serialiser replaces this. The subtree's markup
// is the DOM's own serialisation, with URLs left as they are written.

#ifndef ENGINE_EDITING_EDITING_STAND_INS_H_
#define ENGINE_EDITING_EDITING_STAND_INS_H_

#include <string>

namespace engine {

class Node;

// The markup of `node`'s subtree (with the node itself when `include_node`, URLs made absolute
// when `resolve_urls`; until the editing commands serialise, URLs stay as written).
std::u16string SerializeNodeSubtree(const Node* node, bool include_node, bool resolve_urls);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITING_STAND_INS_H_
