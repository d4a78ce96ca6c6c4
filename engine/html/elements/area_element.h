// AreaElement: the HTML area element, one region of an image map: its shape (default, polygon,
// rectangle or circle) and coordinates become a path in the coordinate space of the image that
// uses its map, which hit testing asks whether it holds a point.
//
//   auto* area = engine::AreaElement::Create(*document);
//   area->SetAttribute(shape_attr, text("circle"));
//   area->SetAttribute(coords_attr, text("10,10,5"));
//   engine::AreaContainer image{.width = 100, .height = 50};
//   area->GetPath(&image).Contains(12, 10);   // true
//
// Coordinates are clamped to subpixel precision (1/64) with saturation; a shape with too few
// coordinates has an empty path. The path before zoom is cached until shape or coords change.
// Other attributes are a plain element's until the hyperlink element exists. Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_AREA_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_AREA_ELEMENT_H_

#include <stdint.h>

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/dom/nodes/element.h"
#include "engine/html/elements/anchor_element.h"
#include "gfx2d/path.h"

namespace engine {

class LayoutNode;
class MapElement;

enum class AreaShape : int32_t { kDefault = 0, kPolygon = 1, kRectangle = 2, kCircle = 3 };

// What an area's path is measured against: the box of the image that uses the map, by its
// border-box size and effective zoom. OfBox reads them from the image's layout box.
struct AreaContainer {
  float width = 0;
  float height = 0;
  float zoom = 1;
  // The box's local origin in absolute (page) coordinates.
  float absolute_x = 0;
  float absolute_y = 0;

  // The measurements of a laid-out box (its border box in the document, its style's effective
  // zoom); false for null or anything that is not a box.
  [[nodiscard]] static bool OfBox(LayoutNode* box, AreaContainer* container);
};

// The HTML Standard's rules for parsing a list of floating-point numbers: numbers separated by
// spaces, commas and semicolons; a token that does not start with a number counts as 0.
std::vector<double> ParseFloatList(std::string_view text);

// A hyperlink: href, target, rel, download, ping and the link's activation come from the anchor
// element; the area adds its shape.
class AreaElement final : public AnchorElement {
 public:
  static AreaElement* Create(Document& document);
  explicit AreaElement(Document* document);

  // HTMLAreaElement (area_element_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // shape and coords rebuild the path; alt and accesskey change nothing; any other attribute is
  // the hyperlink's.
  void OnAttributeChanged(const AttributeChange& change) override;
  // Only while the image using the map is shown and visible, and as a link may be.
  bool IsKeyboardFocusable() const override;

  AreaShape shape() const { return shape_; }
  const std::vector<double>& coordinates() const { return coordinates_; }
  // The area's path in `container`'s coordinates; empty without a container.
  gfx2d::Path GetPath(const AreaContainer* container);
  // The smallest integer rectangle around the path moved to absolute coordinates; empty
  // without a container.
  gfx2d::IntRect AbsoluteRect(const AreaContainer* container);
  // The same against the image's layout box (empty for null or a node that is not a box).
  gfx2d::Path GetPath(LayoutNode* container_box);
  gfx2d::IntRect AbsoluteRect(LayoutNode* container_box);
  // No container at all: the empty path and rectangle.
  gfx2d::Path GetPath(std::nullptr_t) { return gfx2d::Path(); }
  gfx2d::IntRect AbsoluteRect(std::nullptr_t) { return gfx2d::IntRect(); }
  // The map element above the area (not past a shadow root), and its image.
  MapElement* FindMapAncestor() const;
  Element* ImageElement() const;

 private:
  std::unique_ptr<gfx2d::Path> cached_path_;
  std::vector<double> coordinates_;
  AreaShape shape_ = AreaShape::kRectangle;
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_AREA_ELEMENT_H_
