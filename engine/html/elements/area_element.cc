/*
 * Turns an area's shape and coords attributes into a path, scaled and moved to fit the image that
 * uses its map. Attribute changes are parsed at once into the shape and the number list and drop
 * the cached path; the next path request rebuilds it without zoom. Zoom is applied to a copy, so
 * one cached path serves containers of different zoom. The overloads taking a layout box first
 * measure it through the layout hooks and then share the same code. Keyboard focus depends on the
 * image, found through the nearest map ancestor.
 */
#include "engine/html/elements/area_element.h"

#include <math.h>
#include <stdlib.h>

#include <limits>
#include <string>

#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/html/elements/map_element.h"
#include "engine/html/html_names.h"
#include "runtime_base/layout/subpixel_geometry.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

bool IsListSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ',' || c == ';';
}

// A coordinate at subpixel precision: x * 64 truncated toward zero into 32 bits, saturating.
float ClampToSubpixel(double value) {
  // For example 10.3 becomes 659.2, is cut to 659 and comes back as 10.296875.
  double scaled = value * 64;
  int32_t fixed;
  // NaN is tested first because it fails both range comparisons and would reach the cast, which is
  // undefined for NaN and for values outside 32 bits.
  if (isnan(scaled)) {
    fixed = 0;
  } else if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    fixed = std::numeric_limits<int32_t>::max();
  } else if (scaled <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    fixed = std::numeric_limits<int32_t>::min();
  } else {
    fixed = static_cast<int32_t>(scaled);
  }
  return static_cast<float>(fixed / 64.0);
}

// Only `a` is lowered, so `b` must already be lower case. Bytes outside A to Z compare unchanged,
// whatever the locale.
bool EqualsIgnoringAsciiCase(std::string_view a, const char* b) {
  std::string_view other(b);
  if (a.size() != other.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != other[i]) return false;
  }
  return true;
}

// Unknown or empty text means a rectangle, which is also the initial value of shape_.
AreaShape ParseShape(std::string_view value) {
  if (EqualsIgnoringAsciiCase(value, "default")) return AreaShape::kDefault;
  if (EqualsIgnoringAsciiCase(value, "circle") || EqualsIgnoringAsciiCase(value, "circ")) {
    return AreaShape::kCircle;
  }
  if (EqualsIgnoringAsciiCase(value, "polygon") || EqualsIgnoringAsciiCase(value, "poly")) {
    return AreaShape::kPolygon;
  }
  return AreaShape::kRectangle;
}

}  // namespace

// Runs of separators count as one, so "10,,20;x" gives 10, 20 and 0. Empty text or separators
// alone give an empty list.
std::vector<double> ParseFloatList(std::string_view text) {
  std::vector<double> numbers;
  size_t position = 0;
  // Leading separators are skipped; then each token up to the next separator is one number.
  while (position < text.size() && IsListSeparator(text[position])) ++position;
  while (position < text.size()) {
    size_t start = position;
    while (position < text.size() && !IsListSeparator(text[position])) ++position;
    // strtod needs a terminated string, which a string_view does not promise, hence the copy. It
    // stops at the first character that does not fit, so "10px" gives 10.
    std::string token(text.substr(start, position - start));
    char* end = nullptr;
    double value = strtod(token.c_str(), &end);
    // A token with no leading number, or one that overflows, counts as 0.
    if (end == token.c_str() || !isfinite(value)) value = 0;
    numbers.push_back(value);
    while (position < text.size() && IsListSeparator(text[position])) ++position;
  }
  return numbers;
}

AreaElement* AreaElement::Create(Document& document) { return MakeNode<AreaElement>(&document); }

// Passes its own tag to the protected anchor constructor, so the link behaviour is inherited under
// the area tag.
AreaElement::AreaElement(Document* document) : AnchorElement(HtmlTagName("area"), document) {}

// Names are compared by pointer, and the statics look each one up just once. shape, coords, alt
// and accesskey do not reach the anchor's handler.
void AreaElement::OnAttributeChanged(const AttributeChange& change) {
  static QualifiedName* const shape_attr = AttributeName("shape");
  static QualifiedName* const coords_attr = AttributeName("coords");
  static QualifiedName* const alt_attr = AttributeName("alt");
  static QualifiedName* const accesskey_attr = AttributeName("accesskey");
  if (change.name == shape_attr) {
    shape_ = ParseShape(Utf8Text(change.new_value));
    // GetPath uses a cached path without checking it against the attributes, so each change to
    // shape or coords must drop it.
    cached_path_.reset();
  } else if (change.name == coords_attr) {
    coordinates_ = ParseFloatList(Utf8Text(change.new_value));
    cached_path_.reset();
  } else if (change.name == alt_attr || change.name == accesskey_attr) {
    return;
  } else {
    AnchorElement::OnAttributeChanged(change);
  }
}

// The image stands in for the area: without a map, an image or a layout box for it there is no
// keyboard focus. A negative tab index also rules it out.
bool AreaElement::IsKeyboardFocusable() const {
  Element* image = ImageElement();
  if (image == nullptr || image->GetLayoutBox() == nullptr) return false;
  const ComputedStyle* style = image->CurrentComputedStyle();
  if (style == nullptr || DomServices::Current().style->VisibilityOf(style) != 0) return false;
  return AnchorElement::IsKeyboardFocusable() && TabIndex() >= 0;
}

gfx2d::Path AreaElement::GetPath(const AreaContainer* container) {
  if (container == nullptr) return gfx2d::Path();
  // Returns before the zoom step: a box 200 wide at zoom 2 already includes the zoom and would
  // otherwise come out 400 wide.
  if (shape_ == AreaShape::kDefault) {
    // The container's border box, already zoomed.
    cached_path_.reset();
    gfx2d::Path path;
    path.AddRect(gfx2d::Rect::MakeLTRB(0, 0, container->width, container->height));
    return path;
  }
  if (!cached_path_) {
    if (coordinates_.empty()) return gfx2d::Path();
    // Does no bounds check; each case below tests the count before reading.
    auto c = [this](size_t i) { return ClampToSubpixel(coordinates_[i]); };
    gfx2d::Path path;
    size_t count = coordinates_.size();
    switch (shape_) {
      case AreaShape::kPolygon:
        // At least three points are needed. An odd last number is dropped: with 7 numbers count /
        // 2 is 3, so the seventh is ignored.
        if (count >= 6) {
          path.MoveTo(c(0), c(1));
          for (size_t i = 1; i < count / 2; ++i) path.LineTo(c(2 * i), c(2 * i + 1));
          path.Close();
          path.SetFillType(gfx2d::Path::FillType::kEvenOdd);
        }
        break;
      case AreaShape::kRectangle:
        if (count >= 4) {
          // Note: a second corner left of or above the first gives a negative size, kept.
          path.MoveTo(c(0), c(1));
          path.LineTo(c(2), c(1));
          path.LineTo(c(2), c(3));
          path.LineTo(c(0), c(3));
          path.Close();
        }
        break;
      case AreaShape::kCircle:
        // "10,10,5" gives a circle of radius 5 around (10, 10); a zero or negative radius leaves
        // the path empty.
        if (count >= 3 && coordinates_[2] > 0) path.AddCircle(c(0), c(1), c(2));
        break;
      case AreaShape::kDefault:
        break;
    }
    // An empty path from too few numbers is cached too, so it is not rebuilt on each request.
    cached_path_ = std::make_unique<gfx2d::Path>(path);
  }
  // The transform must work on a copy; scaling the cached path itself would add the zoom again on
  // each call.
  gfx2d::Path path = *cached_path_;
  if (container->zoom != 1)
    path.Transform(gfx2d::Matrix::MakeScale(container->zoom, container->zoom));
  return path;
}

// The path is already zoomed when it is moved, so the container's origin must be in zoomed units
// too. Bounds from 10.3 to 20.2 widen to 10 to 21.
gfx2d::IntRect AreaElement::AbsoluteRect(const AreaContainer* container) {
  if (container == nullptr) return gfx2d::IntRect();
  gfx2d::Path path = GetPath(container);
  path.Transform(gfx2d::Matrix::MakeTranslate(container->absolute_x, container->absolute_y));
  return gfx2d::IntRect::Enclosing(path.GetBounds());
}

// Writes `container` only after all checks have passed; on false it keeps its former values.
bool AreaContainer::OfBox(LayoutNode* box, AreaContainer* container) {
  if (box == nullptr) return false;
  DomLayoutHooks& layout = *DomServices::Current().layout;
  LayoutValueFacts facts;
  runtime_base::SubpixelRect in_document;
  if (!layout.LayoutValueFactsOf(box, &facts) || !facts.is_box ||
      !layout.BoxBorderRectInDocument(box, &in_document)) {
    return false;
  }
  container->width = facts.border_box_width.ToFloat();
  container->height = facts.border_box_height.ToFloat();
  const ComputedStyle* style = layout.StyleOfLayoutNode(box);
  // A box without a style counts as unzoomed.
  container->zoom = style != nullptr ? style->EffectiveZoom() : 1;
  container->absolute_x = in_document.x().ToFloat();
  container->absolute_y = in_document.y().ToFloat();
  return true;
}

gfx2d::Path AreaElement::GetPath(LayoutNode* container_box) {
  AreaContainer container;
  return AreaContainer::OfBox(container_box, &container) ? GetPath(&container) : gfx2d::Path();
}

gfx2d::IntRect AreaElement::AbsoluteRect(LayoutNode* container_box) {
  AreaContainer container;
  return AreaContainer::OfBox(container_box, &container) ? AbsoluteRect(&container)
                                                         : gfx2d::IntRect();
}

// Starts at the parent and returns the nearest map. The tag check is what justifies the cast to
// MapElement.
MapElement* AreaElement::FindMapAncestor() const {
  const InternedString& map = GetHtmlNames().map_tag->local_name();
  for (Node* node = parentNode(); node != nullptr; node = node->parentNode()) {
    // The root of a shadow tree ends the walk.
    if (node->IsShadowRoot()) return nullptr;
    if (node->IsElementNode() && static_cast<Element*>(node)->HasHtmlTagName(map)) {
      return static_cast<MapElement*>(node);
    }
  }
  return nullptr;
}

// Walks the ancestors on each call and caches nothing, so moving the area to another map takes
// effect at once.
Element* AreaElement::ImageElement() const {
  MapElement* map = FindMapAncestor();
  return map != nullptr ? map->ImageElement() : nullptr;
}

}  // namespace engine
