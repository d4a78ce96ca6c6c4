// What editing asks of a node's positions: whether it can hold positions, whether editing treats
// it as a single unit, and the largest offset in it. See editing_node_predicates.h.

#include "engine/dom/rendering/editing_node_predicates.h"

#include <stdint.h>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"

namespace engine {

namespace {

// The void and replaced HTML elements whose inside holds no positions.
bool IsPositionlessHtmlTag(const Element& element) {
  static const InternedString* const kTags[] = {
      new InternedString("br"),       new InternedString("img"),      new InternedString("input"),
      new InternedString("hr"),       new InternedString("wbr"),      new InternedString("area"),
      new InternedString("embed"),    new InternedString("iframe"),   new InternedString("object"),
      new InternedString("video"),    new InternedString("audio"),    new InternedString("canvas"),
      new InternedString("select"),   new InternedString("textarea"), new InternedString("meter"),
      new InternedString("progress"), new InternedString("keygen"),   new InternedString("applet")};
  for (const InternedString* tag : kTags) {
    if (element.HasHtmlTagName(*tag)) return true;
  }
  return false;
}

}  // namespace

int32_t Node::MaxEditingOffset() const {
  if (IsCharacterDataNode()) return static_cast<int32_t>(OffsetLength());
  if (hasChildren()) return static_cast<int32_t>(CountChildren());
  return IsAtomicForEditing(this) ? 1 : 0;
}

bool CanContainPositions(const Node& node) {
  if (node.nodeType() == Node::kDocumentTypeNode) return false;
  if (node.IsHtmlElement()) return !IsPositionlessHtmlTag(static_cast<const Element&>(node));
  return true;
}

bool IsAtomicForEditing(const Node* node) {
  if (node == nullptr) return false;
  if (!CanContainPositions(*node)) return true;
  if (node->IsContainerNode() && node->hasChildren()) return false;
  if (node->IsEditableByStyle()) return false;
  if (node->IsDocumentNode() || node->IsShadowRoot()) return false;
  const ParentNode* parent = node->parentNode();
  return parent != nullptr && parent->IsEditableByStyle();
}

}  // namespace engine
