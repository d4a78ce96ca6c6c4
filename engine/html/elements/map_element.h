// MapElement: the HTML image map element: its map name (the name attribute without one leading
// "#"; in documents that are not HTML the id too), and the image that uses it (the first img in
// tree order whose usemap, without its first character, is the name exactly).
//
//   auto* map = engine::MapElement::Create(*document);
//   map->SetAttribute(name_attr, text("#nav"));          // map->name() == "nav"
//   engine::Element* image = map->ImageElement();
//
// A connected map with a name is in its scope's image-map registry (image_map_registry.h).
// AreaForPoint finds the area under a point of the image's box. Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_MAP_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_MAP_ELEMENT_H_

#include <stdint.h>

#include <string>

#include "engine/dom/nodes/element.h"

namespace engine {

class AreaElement;
struct AreaContainer;
class LayoutNode;

// Counted when a map element is made for a framed document.
inline constexpr uint16_t kMapElementFeature = 482;

class MapElement final : public HtmlElement {
 public:
  static MapElement* Create(Document& document);
  explicit MapElement(Document* document);
  // Its script interface (plain_element_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  void OnAttributeChanged(const AttributeChange& change) override;
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  const std::string& name() const { return name_; }
  Element* ImageElement() const;
  // The area under (x, y) of `container` (the image's box): the first area in tree order whose
  // path holds the point, else the first default-shape area, else null.
  AreaElement* AreaForPoint(float x, float y, const AreaContainer* container);
  // The same in the coordinates of the image's layout box (null: not a box, no area).
  AreaElement* AreaForPoint(float x, float y, LayoutNode* image_box);

 private:
  std::string name_;
};

// The first HTML area element in pre-order within `map` (null: none), and the next one after
// `node` (which lies within `map`).
AreaElement* FirstAreaInSubtree(const MapElement& map);
AreaElement* NextAreaInSubtree(const Node* node, const MapElement& map);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_MAP_ELEMENT_H_
