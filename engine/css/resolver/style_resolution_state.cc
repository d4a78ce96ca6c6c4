#include "engine/css/resolver/style_resolution_state.h"

#include "base/check/check.h"
#include "engine/css/resolver/custom_property_resolver.h"
#include "engine/css/resolver/style_animation_hooks.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/rendering/layout_tree_walks.h"
#include "engine/dom/rendering/link_visit_tracker.h"
#include "engine/dom/shadow/flat_tree.h"

namespace engine {

ElementStyleContext ElementStyleContext::ForElement(Element* element,
                                                    const ComputedStyle* root_style) {
  ElementStyleContext context;
  context.element = element;
  context.root_element_style = root_style;
  if (element == nullptr) return context;
  if (element->HasFlag(kNodeIsLink)) {
    Document* document = element->document();
    context.link_state = document != nullptr
                             ? document->link_visit_tracker().ComputeLinkState(*element)
                             : kNotInsideLink;
  }
  // An active slot takes no part in inheritance: its assigned nodes inherit across it.
  if (element->IsActiveSlotOrInsertionPoint()) return context;
  context.parent_node =
      element->PseudoElementKind() != 0 ? element->parentNode() : FlatTreeParent(element);
  // The box goes under the nearest ancestor that makes one: an ancestor whose children's boxes
  // go to its own parent (display: contents) is passed over, as is any slot on the way.
  Element* insertion_point = nullptr;
  Node* layout_parent = LayoutTreeParent(element, &insertion_point);
  bool distributed = insertion_point != nullptr;
  while (IsContentsDisplayElement(layout_parent) && layout_parent->GetLayoutNode() == nullptr) {
    layout_parent = LayoutTreeParent(layout_parent, &insertion_point);
    distributed = distributed || insertion_point != nullptr;
  }
  context.layout_parent_node = layout_parent;
  context.distributed = distributed;
  return context;
}

ElementStyleContext ElementStyleContext::ForDocument(const ComputedStyle* root_style) {
  ElementStyleContext context;
  context.root_element_style = root_style;
  return context;
}

namespace {

// The scale an image set chooses its candidate for: the document's device pixel ratio, 1 where
// there is none (no document, or a frame cut from its page).
float DeviceScaleFactorOf(Document* document) {
  float ratio = document != nullptr ? document->DevicePixelRatio() : 1;
  return ratio > 0 ? ratio : 1;
}

}  // namespace

StyleResolutionState::StyleResolutionState(Document* document, const ElementStyleContext& context,
                                           ComputedStyle* parent_style,
                                           ComputedStyle* layout_parent_style)
    : context_(context),
      document_(document),
      animating_element_(context.element),
      pending_resources_(document, DeviceScaleFactorOf(document)),
      font_assembler_(document) {
  if (parent_style != nullptr) {
    parent_style->Retain();
    parent_style_ = parent_style;
  }
  // Without a given layout parent style, the style of the node the box goes under, when that is
  // not the parent (a flex container's grandchild through a display: contents child is a flex
  // item); else the parent style serves as both.
  if (layout_parent_style == nullptr && context_.layout_parent_node != context_.parent_node &&
      context_.layout_parent_node != nullptr && context_.layout_parent_node->IsElementNode()) {
    layout_parent_style =
        static_cast<Element*>(context_.layout_parent_node)->CurrentComputedStyle();
  }
  if (layout_parent_style == nullptr) layout_parent_style = parent_style;
  if (layout_parent_style != nullptr) {
    layout_parent_style->Retain();
    layout_parent_style_ = layout_parent_style;
  }
}

StyleResolutionState::~StyleResolutionState() {
  SetAnimationUpdate(nullptr);
  ComputedStyle::Release(layout_parent_style_);
  ComputedStyle::Release(parent_style_);
  ComputedStyle::Release(style_);
}

void StyleResolutionState::SetAnimationUpdate(AnimationUpdate* update) {
  AnimationUpdate* old = animation_update_;
  animation_update_ = update;
  if (old == nullptr) return;
  const StyleAnimationHooks* hooks = CurrentStyleAnimationHooks();
  KILN_CHECK(hooks != nullptr, "an animation update outlived the animation hooks");
  hooks->destroy_animation_update(old);
}

void StyleResolutionState::SetStyle(ComputedStyle* style) {
  ComputedStyle* old = style_;
  style_ = style;
  ComputedStyle::Release(old);
  RebuildConversionData();
}

void StyleResolutionState::SetParentStyle(ComputedStyle* style) {
  ComputedStyle* old = parent_style_;
  parent_style_ = style;
  ComputedStyle::Release(old);
}

void StyleResolutionState::SetLayoutParentStyle(ComputedStyle* style) {
  ComputedStyle* old = layout_parent_style_;
  layout_parent_style_ = style;
  ComputedStyle::Release(old);
}

ComputedStyle* StyleResolutionState::TakeStyle() {
  ComputedStyle* style = style_;
  style_ = nullptr;
  return style;
}

void StyleResolutionState::SetViewport(const ViewportSizeForUnits& viewport) {
  viewport_ = viewport;
  RebuildConversionData();
}

void StyleResolutionState::RebuildConversionData() {
  if (style_ == nullptr) {
    conversion_ = LengthConversionData();
    return;
  }
  conversion_ = LengthConversionData::Init(style_, context_.root_element_style, &viewport_,
                                           style_->EffectiveZoom());
}

void StyleResolutionState::UpdateFont() {
  if (style_ == nullptr) return;
  font_assembler_.CreateFont(style_);
  conversion_.font_size = style_->FontSize();
  conversion_.root_font_size = context_.root_element_style != nullptr
                                   ? context_.root_element_style->FontSize()
                                   : runtime_base::kDefaultFontSize;
  conversion_.font = &style_->FontDescription();
  conversion_.zoom = style_->EffectiveZoom();
}

CustomPropertyResolver& StyleResolutionState::custom_property_resolver() {
  if (!custom_property_resolver_) {
    custom_property_resolver_ = std::make_unique<CustomPropertyResolver>(*this);
  }
  return *custom_property_resolver_;
}

void StyleResolutionState::DiscardCustomPropertyResolver() { custom_property_resolver_.reset(); }

CustomPropertyResolver& StyleResolutionState::ResetCustomPropertyResolver() {
  custom_property_resolver_ = std::make_unique<CustomPropertyResolver>(*this);
  return *custom_property_resolver_;
}

}  // namespace engine
