/*
 * Keeps a map element's name in step with its attributes and finds the image that refers to it.
 * Attribute changes write the stored name; the image lookup reads it and walks the document afresh
 * on each call. The image found is not kept, so later tree changes need no bookkeeping here.
 */
#include "engine/html/map_element.h"

#include "engine/dom/document.h"
#include "engine/dom/dom_names.h"
#include "engine/dom/node_allocation.h"
#include "engine/html/html_names.h"

namespace engine {
namespace {

// The next element after `node` in tree order within `root`.
Node* NextInTree(Node* node, Node* root) {
  // Goes down first, then climbs until a next sibling turns up; stopping at `root` keeps the walk
  // from leaving its subtree.
  if (Node* child = node->firstChild()) return child;
  while (node != nullptr && node != root) {
    if (Node* next = node->nextSibling()) return next;
    node = node->parentNode();
  }
  return nullptr;
}

}  // namespace

MapElement* MapElement::Create(Document& document) { return MakeNode<MapElement>(&document); }

MapElement::MapElement(Document* document) : HtmlElement(GetHtmlNames().map_tag, document) {
  if (document != nullptr && document->frame() != nullptr) {
    document->CountFeatureUse(kMapElementFeature);
  }
}

void MapElement::OnAttributeChanged(const AttributeChange& change) {
  const DomNames& names = GetDomNames();
  bool is_id = change.name == names.id_attr;
  if (!is_id && change.name != names.name_attr) {
    HtmlElement::OnAttributeChanged(change);
    return;
  }
  if (is_id) {
    HtmlElement::OnAttributeChanged(change);
    // HTML documents name maps by their name attribute only.
    Document* document = this->document();
    if (document == nullptr || document->IsHtmlDocument()) return;
  } else {
    HtmlElement::OnAttributeChanged(change);
  }
  std::string value = Utf8Text(change.new_value);
  // "##nav" becomes "#nav". Where id counts too, both attributes write this one field and the
  // later change wins.
  if (!value.empty() && value[0] == '#') value.erase(0, 1);
  name_ = value;
}

Element* MapElement::ImageElement() const {
  Document* document = this->document();
  // An empty name would otherwise match a usemap of "#" alone.
  if (document == nullptr || name_.empty()) return nullptr;
  static QualifiedName* const usemap = AttributeName("usemap");
  static QualifiedName* const img_tag = HtmlTagName("img");
  const InternedString& img = img_tag->local_name();
  for (Node* node = document->firstChild(); node != nullptr; node = NextInTree(node, document)) {
    if (!node->IsElementNode()) continue;
    auto* element = static_cast<Element*>(node);
    if (!element->HasHtmlTagName(img)) continue;
    // The empty test guards substr(1), which throws on an empty string. For the name "nav", "#nav"
    // and "xnav" both match.
    std::string value = Utf8Text(element->GetStoredAttribute(usemap));
    // The first character is dropped whatever it is.
    if (!value.empty() && value.substr(1) == name_) return element;
  }
  return nullptr;
}

}  // namespace engine
