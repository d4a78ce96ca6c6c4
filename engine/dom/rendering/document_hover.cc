// The hover and active chains that follow the element under the pointer, and the target element
// the URL's fragment names.

#include <vector>

#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/names/style_change_reason.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_inertness.h"
#include "engine/dom/nodes/user_action_state_map.h"
#include "engine/dom/shadow/flat_tree.h"

namespace engine {
namespace {

// The :target pseudo-class in the selector model's numbering.
inline constexpr int32_t kTargetPseudoClass = 37;

Element* FlatTreeParentElement(const Element* element) {
  Node* parent = FlatTreeParent(element);
  return parent != nullptr && parent->IsElementNode() ? static_cast<Element*>(parent) : nullptr;
}

Node* FlatTreeParentOf(const Node* node) { return FlatTreeParent(node); }

bool InActiveChain(const Element* element) { return element->StateMapFlag2(); }

}  // namespace

Element* Document::HoverTargetFor(Element* element) {
  for (Element* target = element; target != nullptr; target = FlatTreeParentElement(target)) {
    if (target->GetLayoutNode() != nullptr || target->IsBoxlessWithStoredStyle()) return target;
  }
  return nullptr;
}

void Document::UpdateHoverActiveState(uint32_t request_flags, Element* inner_element) {
  bool request_active = (request_flags & kHoverRequestActive) != 0;
  bool request_move = (request_flags & kHoverRequestMove) != 0;
  bool active_move = request_active && request_move;
  // An active hit test is also to cancel the input handling's deferred activation of a quick tap
  // (its timer and remembered element); that waits for gesture input, which the frame's input
  // handling does not take yet.

  // A hit inside a child frame's document updates that document; this one follows the frame's
  // owner element.
  while (inner_element != nullptr && inner_element->document() != this) {
    Document* inner_document = inner_element->document();
    inner_document->UpdateHoverActiveState(request_flags, inner_element);
    inner_element = inner_document->LocalOwnerElement();
    // An owner inside the frame's own document would never end the walk.
    if (inner_element != nullptr && inner_element->document() == inner_document) {
      inner_element = nullptr;
    }
  }

  UpdateDistribution();

  // An element a modal element made inert takes neither hover nor active state: the chains start
  // at its nearest flat-tree ancestor that is not inert, and stay empty when every one is.
  while (inner_element != nullptr && IsInertForInteraction(*inner_element)) {
    inner_element = FlatTreeParentElement(inner_element);
  }

  Element* old_active = active_element_;
  if (old_active != nullptr && !request_active) {
    // The button went up: the whole chain loses its active state.
    for (Element* element = old_active; element != nullptr;
         element = FlatTreeParentElement(element)) {
      element->SetActive(false);
      element->SetStateMapFlag2(false);
    }
    set_active_element(nullptr);
  } else if (old_active == nullptr && inner_element != nullptr &&
             !inner_element->IsDisabledFormControl() && request_active &&
             !(request_move && (request_flags & kHoverRequestTouch) != 0)) {
    for (Element* element = inner_element; element != nullptr;
         element = FlatTreeParentElement(element)) {
      element->SetStateMapFlag2(true);
    }
    set_active_element(inner_element);
  }
  bool allow_active_changes = old_active == nullptr && active_element_ != nullptr;

  Element* new_hover = HoverTargetFor(inner_element);
  Element* old_hover = hover_element_;
  set_hover_element(new_hover);

  Element* ancestor = nullptr;
  if (old_hover != nullptr && old_hover->IsConnected() && new_hover != nullptr) {
    Node* common = CommonAncestorByParentFunction(old_hover, new_hover, &FlatTreeParentOf);
    if (common != nullptr && common->IsElementNode()) ancestor = static_cast<Element*>(common);
  }

  std::vector<Element*> to_unhover;
  if (old_hover != new_hover && old_hover != nullptr && old_hover->IsConnected()) {
    for (Element* element = old_hover; element != nullptr && element != ancestor;
         element = FlatTreeParentElement(element)) {
      if (!active_move || InActiveChain(element)) to_unhover.push_back(element);
    }
  }
  std::vector<Element*> to_hover;
  for (Element* element = new_hover; element != nullptr; element = FlatTreeParentElement(element)) {
    if (!active_move || InActiveChain(element)) to_hover.push_back(element);
  }

  for (Element* element : to_unhover) element->SetHovered(false);
  // The common ancestor and the elements above it were hovered already: they keep their hover
  // state, while the active state may still be set on them.
  bool seen_ancestor = false;
  for (Element* element : to_hover) {
    if (element == ancestor) seen_ancestor = true;
    if (allow_active_changes) element->SetActive(true);
    if (!seen_ancestor || element == hover_element_) element->SetHovered(true);
  }
}

void Document::SetTargetElement(Element* element) {
  if (element == target_element_) return;
  // Rules on :target reach what the style layer's rule features say; without them, the element's
  // descendants and its later siblings: the parent's subtree is restyled (the element's own when
  // it has no parent element).
  auto restyle = [](Element* target) {
    if (target == nullptr || !target->IsConnected()) return;
    if (DomServices::Current().style->ScheduleTargetedPseudoStateInvalidation(*target,
                                                                              kTargetPseudoClass)) {
      return;
    }
    Element* scope = target->parentElement() != nullptr ? target->parentElement() : target;
    scope->MarkForStyleRecalc(kNodeSubtreeStyleChange,
                              StyleChangeReason(kPseudoClassChangedReason));
  };
  Element* old_target = target_element_;
  target_element_ = element;
  HeapWriteBarrier(this, element);
  restyle(old_target);
  restyle(element);
}

}  // namespace engine
