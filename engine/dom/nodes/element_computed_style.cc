// An element's current computed style: its layout node's, or the style it keeps without one
// (see element.h).

#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"

namespace engine {

ComputedStyle* Element::StoredComputedStyle() const {
  if (LayoutNode* layout_node = GetLayoutNode()) {
    return DomServices::Current().layout->StyleOfLayoutNode(layout_node);
  }
  // Optimization: read in place, as every insertion asks it of the parent and its ancestors.
  NodeExtraData* extra = ExtraData();
  return extra != nullptr ? static_cast<ElementExtraData*>(extra)->non_attached_style() : nullptr;
}

ComputedStyle* Element::NonAttachedStyle() const {
  ElementExtraData* extra = ElementExtra();
  return extra != nullptr ? extra->non_attached_style() : nullptr;
}

}  // namespace engine
