// Small reads of the tree the document answers for other parts of the engine.

#include "engine/dom/collections/element_collection.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/svg_root_element.h"

namespace engine {

// Text and comments are passed over. The result is null for a node that cannot have children and
// for one without element children.
Element* Document::FirstElementChild(const Node& node) {
  if (!node.IsContainerNode()) return nullptr;
  for (Node* child = node.firstChild(); child != nullptr; child = child->nextSibling()) {
    if (child->IsElementNode()) return static_cast<Element*>(child);
  }
  return nullptr;
}

// Looks at direct children only and returns the first that IsSvgRootElement accepts, or null.
Element* Document::FirstChildElementOfKind(const Node& node) {
  for (Node* child = node.firstChild(); child != nullptr; child = child->nextSibling()) {
    if (IsSvgRootElement(child)) return static_cast<Element*>(child);
  }
  return nullptr;
}

// The node caches the collection under this type and name, so asking again returns the same
// object.
ElementCollection* Document::EnsureCollectionOfType7(ParentNode& node) {
  static const InternedString* const kStar = new InternedString("*");
  return static_cast<ElementCollection*>(
      node.EnsureCachedCollection(kDocumentAllCollection, *kStar));
}

}  // namespace engine
