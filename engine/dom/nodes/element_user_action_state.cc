// User-action states of elements (active, hovered, dragged, focused, focus within) and the
// sibling check after a child-list change. A state change restyles no more than the styles
// involved ask: the element's own style says whether rules for the state shaped it; the restyle
// flags of its extra data say whether rules for it reach its children or siblings, which the
// style state then invalidates by pseudo-class. Nothing is scheduled while style is being
// recalculated (lifecycle state 3): the walk in progress sees the new state.

#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/user_action_state_map.h"

namespace engine {
namespace {

inline constexpr int32_t kPseudoFirstChildState = 2;
inline constexpr int32_t kPseudoLastChildState = 4;
inline constexpr int32_t kPseudoOnlyChildState = 6;
inline constexpr int32_t kPseudoHoverState = 19;
inline constexpr int32_t kPseudoDragState = 20;
inline constexpr int32_t kPseudoFocusState = 21;
inline constexpr int32_t kPseudoFocusWithinState = 22;
inline constexpr int32_t kPseudoActiveState = 23;

inline constexpr int32_t kSiblingsInserted = 1;

DomStyleHooks& Style() { return *DomServices::Current().style; }

uint32_t StateBits(const Element& element) {
  Document* document = element.document();
  if (!element.HasFlag(kNodeHasStateMapEntry) || document == nullptr) return 0;
  return document->user_action_state_map().Flags(&element);
}

// Sets or clears one bit; false when the bit already had the value (or there is no document).
bool ChangeStateBit(Element& element, uint32_t bit, bool on) {
  Document* document = element.document();
  if (document == nullptr || ((StateBits(element) & bit) != 0) == on) return false;
  if (on) {
    document->user_action_state_map().SetFlags(&element, bit);
  } else {
    document->user_action_state_map().ClearFlags(&element, bit);
  }
  return true;
}

bool HasRestyleFlag(const Node& node, uint32_t flag) {
  NodeExtraData* extra = node.ExtraData();
  return extra != nullptr && extra->HasFlag(flag);
}

// The style the element's state rules act on: its box's, or the one it keeps without a box.
ComputedStyle* StyleForStates(const Element& element) {
  if (LayoutNode* layout_node = element.GetLayoutNode()) {
    return DomServices::Current().layout->StyleOfLayoutNode(layout_node);
  }
  return element.NonAttachedStyle();
}

// A first-letter style is drawn from the element's text, so a state change restyles the subtree.
uint32_t ChangeTypeFor(const ComputedStyle* style) {
  return style != nullptr && Style().StyleHasFirstLetter(style) ? kNodeSubtreeStyleChange
                                                                : kNodeLocalStyleChange;
}

void InvalidatePseudoState(Element& element, int32_t pseudo_id) {
  Document* document = element.document();
  if (document == nullptr || document->lifecycle_state() == kLifecycleStyleRecalcRunning) return;
  Style().ScheduleInvalidationForPseudoState(*document, pseudo_id, element);
}

void InvalidateControlIfThemed(Element& element, const ComputedStyle* style) {
  LayoutNode* layout_node = element.GetLayoutNode();
  if (layout_node != nullptr && style != nullptr && Style().StyleHasAppearance(style)) {
    DomServices::Current().layout->InvalidateControlState(layout_node);
  }
}

Element* ElementAtOrAfter(Node* node) {
  while (node != nullptr && !node->IsElementNode()) node = node->nextSibling();
  return static_cast<Element*>(node);
}

Element* ElementAtOrBefore(Node* node) {
  while (node != nullptr && !node->IsElementNode()) node = node->previousSibling();
  return static_cast<Element*>(node);
}

}  // namespace

bool Element::IsActive() const { return (StateBits(*this) & kElementStateActive) != 0; }
bool Element::IsHovered() const { return (StateBits(*this) & kElementStateHovered) != 0; }
bool Element::IsDragged() const { return (StateBits(*this) & kElementStateDragged) != 0; }

void Element::SetActive(bool active) {
  if (!ChangeStateBit(*this, kElementStateActive, active)) return;
  LayoutNode* layout_node = GetLayoutNode();
  bool children_affected = HasRestyleFlag(*this, kExtraChildrenAffectedByActive);
  if (layout_node == nullptr) {
    if (children_affected) {
      InvalidatePseudoState(*this, kPseudoActiveState);
    } else {
      MarkForStyleRecalc(kNodeLocalStyleChange,
                         StyleChangeReason(kPseudoClassChangedReason, StyleChangeLabels::Active()));
    }
    return;
  }
  ComputedStyle* style = DomServices::Current().layout->StyleOfLayoutNode(layout_node);
  if (style != nullptr && Style().StyleAffectedByState(style, kElementStateActive)) {
    MarkForStyleRecalc(ChangeTypeFor(style),
                       StyleChangeReason(kPseudoClassChangedReason, StyleChangeLabels::Active()));
  }
  if (children_affected) InvalidatePseudoState(*this, kPseudoActiveState);
  // A disabled form control keeps its themed look when it is pressed.
  if (!IsDisabledFormControl()) InvalidateControlIfThemed(*this, style);
}

void Element::SetHovered(bool hovered) {
  if (!ChangeStateBit(*this, kElementStateHovered, hovered)) return;
  ComputedStyle* style = StyleForStates(*this);
  if (style == nullptr || Style().StyleAffectedByState(style, kElementStateHovered)) {
    MarkForStyleRecalc(ChangeTypeFor(style),
                       StyleChangeReason(kPseudoClassChangedReason, StyleChangeLabels::Hover()));
  }
  if (HasRestyleFlag(*this, kExtraChildrenAffectedByHover)) {
    InvalidatePseudoState(*this, kPseudoHoverState);
  }
  LayoutNode* layout_node = GetLayoutNode();
  if (layout_node != nullptr && style != nullptr && Style().StyleHasAppearance(style) &&
      DomServices::Current().layout->ThemeShowsHover(layout_node)) {
    DomServices::Current().layout->InvalidateControlState(layout_node);
  }
}

void Element::SetDragged(bool dragged) {
  if (!ChangeStateBit(*this, kElementStateDragged, dragged)) return;
  bool children_affected = HasRestyleFlag(*this, kExtraChildrenAffectedByDrag);
  LayoutNode* layout_node = GetLayoutNode();
  if (layout_node == nullptr) {
    // An element without a box that starts being dragged has nothing drawn to change.
    if (dragged) return;
    if (children_affected) {
      InvalidatePseudoState(*this, kPseudoDragState);
    } else {
      MarkForStyleRecalc(kNodeLocalStyleChange,
                         StyleChangeReason(kPseudoClassChangedReason, StyleChangeLabels::Drag()));
    }
    return;
  }
  ComputedStyle* style = DomServices::Current().layout->StyleOfLayoutNode(layout_node);
  if (style != nullptr && Style().StyleAffectedByState(style, kElementStateDragged)) {
    MarkForStyleRecalc(ChangeTypeFor(style),
                       StyleChangeReason(kPseudoClassChangedReason, StyleChangeLabels::Drag()));
  }
  if (children_affected) InvalidatePseudoState(*this, kPseudoDragState);
}

void Element::FocusStateChanged() {
  LayoutNode* layout_node = GetLayoutNode();
  if (layout_node == nullptr) return;
  ComputedStyle* style = DomServices::Current().layout->StyleOfLayoutNode(layout_node);
  if (style != nullptr && Style().StyleAffectedByState(style, kElementStateFocused)) {
    MarkForStyleRecalc(ChangeTypeFor(style),
                       StyleChangeReason(kPseudoClassChangedReason, StyleChangeLabels::Focus()));
  }
  if (HasRestyleFlag(*this, kExtraChildrenAffectedByFocus)) {
    InvalidatePseudoState(*this, kPseudoFocusState);
  }
  InvalidateControlIfThemed(*this, style);
  FocusWithinStateChanged();
}

void Element::FocusWithinStateChanged() {
  ComputedStyle* style = StyleForStates(*this);
  if (style != nullptr && Style().StyleAffectedByState(style, kElementStateFocusWithin)) {
    MarkForStyleRecalc(ChangeTypeFor(style), StyleChangeReason(kPseudoClassChangedReason,
                                                               StyleChangeLabels::FocusWithin()));
  }
  if (HasRestyleFlag(*this, kExtraChildrenAffectedByFocusWithin)) {
    InvalidatePseudoState(*this, kPseudoFocusWithinState);
  }
}

void Node::CheckForSiblingStyleChanges(int32_t kind, Element* changed, Node* before, Node* after) {
  Document* document = this->document();
  if (!IsConnected() || document == nullptr || !document->IsActive()) return;
  // A full recalculation already pending, or one of this subtree, covers every sibling.
  if (document->lifecycle_state() == kLifecycleUpdatePending &&
      document->StyleChangeType() >= kNodeSubtreeStyleChange) {
    return;
  }
  if (StyleChangeType() >= kNodeSubtreeStyleChange) return;
  NodeExtraData* extra = ExtraData();
  if (extra == nullptr || (extra->flags() & kExtraStructuralRestyleFlags) == 0) return;
  Element* element_after = ElementAtOrAfter(after);
  Element* element_before = ElementAtOrBefore(before);
  DomStyleHooks& style = Style();
  if ((extra->HasFlag(kExtraChildrenAffectedByForwardPositionalRules) && element_after) ||
      (extra->HasFlag(kExtraChildrenAffectedByBackwardPositionalRules) && element_before)) {
    style.ScheduleNthPositionInvalidation(*document, *this);
  }
  // The old first child is no longer first (or is first again after a removal).
  if (extra->HasFlag(kExtraChildrenAffectedByFirstChildRules) && element_before == nullptr &&
      element_after != nullptr && HasRestyleFlag(*element_after, kExtraAffectedByFirstChildRules)) {
    InvalidatePseudoState(*element_after, kPseudoFirstChildState);
    InvalidatePseudoState(*element_after, kPseudoOnlyChildState);
  }
  if (extra->HasFlag(kExtraChildrenAffectedByLastChildRules)) {
    if (element_after == nullptr && element_before != nullptr &&
        HasRestyleFlag(*element_before, kExtraAffectedByLastChildRules)) {
      InvalidatePseudoState(*element_before, kPseudoLastChildState);
      InvalidatePseudoState(*element_before, kPseudoOnlyChildState);
    }
    if (element_after == nullptr) return;
  }
  if (element_after == nullptr) return;
  if (extra->HasFlag(kExtraChildrenAffectedByDirectAdjacentRules |
                     kExtraChildrenAffectedByIndirectAdjacentRules)) {
    if (kind == kSiblingsInserted) {
      style.ScheduleSiblingInsertedInvalidation(*document, element_before, changed);
    } else {
      style.ScheduleSiblingRemovedInvalidation(*document, element_before, changed, element_after);
    }
  }
}

}  // namespace engine
