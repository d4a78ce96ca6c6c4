/*
 * Keeps a map element's name in step with its attributes and with its scope's image-map registry,
 * and searches the tree for the map's areas and its image. Attribute changes, insertion and
 * removal all update the registry, which is keyed by name_, so an entry has to be removed under
 * the name it was added with. Both searches walk in pre-order with NextInTree: AreaForPoint stays
 * within the map, while ImageElement covers the whole document.
 */
#include "engine/html/elements/map_element.h"

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/html/elements/area_element.h"
#include "engine/html/elements/image_map_registry.h"
#include "engine/html/html_names.h"

namespace engine {
namespace {

// The next node after `node` in tree order within `root`.
Node* NextInTree(const Node* node, const Node* root) {
  if (Node* child = node->firstChild()) return child;
  // Climbs until an ancestor has a next sibling. Stopping at root before its sibling is read keeps
  // the walk inside the subtree, even when root has no children.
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
    // name_ and the registry stay untouched by an id here. In other documents id and name both
    // write name_, so the later change wins.
    if (document == nullptr || document->IsHtmlDocument()) return;
  } else {
    HtmlElement::OnAttributeChanged(change);
  }
  std::string value = Utf8Text(change.new_value);
  // Only one "#" goes: "#nav" becomes "nav", and "##nav" becomes "#nav".
  if (!value.empty() && value[0] == '#') value.erase(0, 1);
  // The old entry must go before name_ is overwritten, since the registry is told the name to
  // remove; Add comes after, so that it sees the new one.
  if (IsConnected() && !name_.empty()) ImageMapRegistry::Remove(scope(), name_, this);
  name_ = value;
  if (IsConnected()) ImageMapRegistry::Add(scope(), this);
}

int32_t MapElement::InsertedInto(ParentNode* insertion_point) {
  if (insertion_point->IsConnected()) ImageMapRegistry::Add(scope(), this);
  return HtmlElement::InsertedInto(insertion_point);
}

void MapElement::RemovedFrom(ParentNode* insertion_point) {
  // Note: the map still names the scope it was registered in until the base class runs.
  if (insertion_point->IsConnected() && !name_.empty()) {
    ImageMapRegistry::Remove(insertion_point->scope(), name_, this);
  }
  HtmlElement::RemovedFrom(insertion_point);
}

AreaElement* FirstAreaInSubtree(const MapElement& map) { return NextAreaInSubtree(&map, map); }

AreaElement* NextAreaInSubtree(const Node* node, const MapElement& map) {
  const InternedString& area_tag = HtmlTagName("area")->local_name();
  // The search begins after `node`, so passing the map itself, as FirstAreaInSubtree does, finds
  // its first area.
  for (Node* next = NextInTree(node, &map); next != nullptr; next = NextInTree(next, &map)) {
    if (next->IsElementNode() && static_cast<Element*>(next)->HasHtmlTagName(area_tag)) {
      return static_cast<AreaElement*>(next);
    }
  }
  return nullptr;
}

AreaElement* MapElement::AreaForPoint(float x, float y, const AreaContainer* container) {
  AreaElement* default_area = nullptr;
  for (AreaElement* area = FirstAreaInSubtree(*this); area != nullptr;
       area = NextAreaInSubtree(area, *this)) {
    // The first default area is the fallback; later ones are tested like any other.
    if (area->shape() == AreaShape::kDefault && default_area == nullptr) {
      default_area = area;
      continue;
    }
    if (area->GetPath(container).Contains(x, y)) return area;
  }
  return default_area;
}

AreaElement* MapElement::AreaForPoint(float x, float y, LayoutNode* image_box) {
  AreaContainer container;
  if (!AreaContainer::OfBox(image_box, &container)) return nullptr;
  return AreaForPoint(x, y, &container);
}

Element* MapElement::ImageElement() const {
  Document* document = this->document();
  // Without the test for an empty name, an image with usemap="#" would match a nameless map, as
  // both compare as empty text.
  if (document == nullptr || name_.empty()) return nullptr;
  static QualifiedName* const usemap = AttributeName("usemap");
  static QualifiedName* const img_tag = HtmlTagName("img");
  const InternedString& img = img_tag->local_name();
  for (Node* node = document->firstChild(); node != nullptr; node = NextInTree(node, document)) {
    if (!node->IsElementNode()) continue;
    auto* element = static_cast<Element*>(node);
    if (!element->HasHtmlTagName(img)) continue;
    std::string value = Utf8Text(element->GetStoredAttribute(usemap));
    // The first character is dropped whatever it is.
    if (!value.empty() && value.substr(1) == name_) return element;
  }
  return nullptr;
}

}  // namespace engine
