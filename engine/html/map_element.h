// MapElement: the HTML image map element: its map name (the name attribute without one leading
// "#"; in documents that are not HTML the id too), and the image that uses it (the first img in
// tree order whose usemap, without its first character, is the name exactly).
//
//   auto* map = engine::MapElement::Create(*document);
//   map->SetAttribute(name_attr, text("#nav"));          // map->name() == "nav"
//   engine::Element* image = map->ImageElement();
//
// The scope's image-map registry and hit-testing of areas come with layout. Main thread only.

#ifndef ENGINE_HTML_MAP_ELEMENT_H_
#define ENGINE_HTML_MAP_ELEMENT_H_

#include <stdint.h>

#include <string>

#include "engine/dom/element.h"

namespace engine {

// Counted when a map element is made for a framed document.
inline constexpr uint16_t kMapElementFeature = 482;

class MapElement final : public HtmlElement {
 public:
  static MapElement* Create(Document& document);
  explicit MapElement(Document* document);

  void OnAttributeChanged(const AttributeChange& change) override;
  const std::string& name() const { return name_; }
  Element* ImageElement() const;

 private:
  std::string name_;
};

}  // namespace engine

#endif  // ENGINE_HTML_MAP_ELEMENT_H_
