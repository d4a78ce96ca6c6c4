/*
 * Turns a caret position into a short string, taking a name from the anchor node and wording it by
 * the kind of anchor.
 */
#include "engine/testing/place_descriptions.h"

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {

std::string DescribePlace(const Position& position) {
  // A null position has to leave here, since the lines below call through its anchor node.
  if (position.IsNull()) return "null";
  Node* node = position.AnchorNode();
  const std::string name = node->IsTextNode()
                               ? RefStringToUtf8(static_cast<CharacterData*>(node)->data())
                               : RefStringToUtf8(node->nodeName());
  switch (position.Kind()) {
    case AnchorKind::Offset:
      return name + " " + std::to_string(position.StoredOffset());
    case AnchorKind::Before:
      return "before " + name;
    case AnchorKind::After:
      return "after " + name;
    case AnchorKind::BeforeChildren:
      return "start of " + name;
    case AnchorKind::AfterChildren:
      return "end of " + name;
  }
  // Reached only by a kind outside the cases above, as each of them returns.
  return "?";
}

}  // namespace engine
