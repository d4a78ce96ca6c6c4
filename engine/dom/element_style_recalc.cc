// The element side of the document's style recalculation: each marked element resolves its style
// through the style layer, compares it with the old one and hands the result down to its children
// (last first); unmarked children are offered for style sharing. A change of display (scale 6)
// marks the element for a layout rebuild, which the document runs after the walk.
//
// Where the style lives: on the element's layout node when it has one; otherwise the element keeps
// it as its non-attached style, so that a document without boxes (no layout layer, or a frame not
// shown) still answers what its elements' styles are.

#include "engine/dom/document.h"
#include "engine/dom/dom_layout_hooks.h"
#include "engine/dom/dom_services.h"
#include "engine/dom/dom_style_hooks.h"
#include "engine/dom/element.h"
#include "engine/dom/node_extra_data.h"
#include "engine/dom/node_flags.h"
#include "engine/dom/pseudo_element.h"

namespace engine {
namespace {

inline constexpr int32_t kRestyleIndependentInherit = 3;
inline constexpr int32_t kRestyleInherit = 4;
inline constexpr int32_t kRestyleForce = 5;
inline constexpr int32_t kRestyleReattach = 6;

// The parent whose style `element` inherits from: whether there is one with a style, and that
// style (null for the document element, which the resolver roots itself).
bool ParentStyleOf(const Element& element, ComputedStyle** style) {
  Node* parent = element.parentNode();
  if (parent == nullptr) return false;
  if (parent->IsDocumentNode()) {
    *style = nullptr;
    return true;
  }
  Element* parent_element = element.ParentElementOrShadowHost();
  if (parent_element == nullptr) return false;
  *style = parent_element->CurrentComputedStyle();
  return *style != nullptr;
}

// Marks `element` for a layout rebuild and its ancestors as leading to one.
void MarkForLayoutRebuild(Element& element) {
  element.SetFlag(kNodeNeedsLayoutReattach);
  for (Node* node = element.parentNode(); node != nullptr; node = node->parentNode()) {
    if (node->HasFlag(kNodeChildNeedsLayoutReattach)) break;
    node->SetFlag(kNodeChildNeedsLayoutReattach);
  }
}

// Stores `style` (one reference, taken over) where the element keeps its style.
void StoreStyle(Element& element, ComputedStyle* style, bool with_diff) {
  DomServices& services = DomServices::Current();
  if (LayoutNode* layout_node = element.GetLayoutNode()) {
    services.layout->SetLayoutNodeStyle(layout_node, style, with_diff);
    services.style->ReleaseStyle(style);
    return;
  }
  static_cast<ElementExtraData*>(element.EnsureExtraData())->SetNonAttachedStyle(style);
}

}  // namespace

ComputedStyle* Element::CurrentComputedStyle() const {
  if (LayoutNode* layout_node = GetLayoutNode()) {
    return DomServices::Current().layout->StyleOfLayoutNode(layout_node);
  }
  ElementExtraData* extra = ElementExtra();
  return extra != nullptr ? extra->non_attached_style() : nullptr;
}

void Element::RecalculateStyle(int32_t change) {
  const bool own_style_hooks = HasFlag(kNodeHasOwnStyleHooks);
  if (own_style_hooks) WillRecalcStyle(change);
  if (change >= kRestyleIndependentInherit || StyleChangeType() != 0) {
    ComputedStyle* parent_style = nullptr;
    if (ParentStyleOf(*this, &parent_style)) {
      change = RecalculateOwnStyle(change);
    } else if (StyleChangeType() == kNodeReattachStyleChange) {
      // Nothing to inherit from (a parent without a style): only the box is redone.
      MarkForLayoutRebuild(*this);
      if (own_style_hooks) DidRecalcStyle();
      return;
    }
    // A box to rebuild: the attach of a rebuilt box resolves its subtree's styles once the
    // layout layer builds boxes from them; until then the walk goes on under a forced change,
    // so no descendant keeps a stale style or a mark.
    if (change == kRestyleReattach) change = kRestyleForce;
    ClearFlag(kNodeStyleChangeMask);
  }
  if (change < kRestyleReattach && (change >= 2 || HasFlag(kNodeChildNeedsStyleRecalc))) {
    // FIXME: shadow roots join the walk once they recalculate their own styles.
    const bool child_needed_recalc = HasFlag(kNodeChildNeedsStyleRecalc);
    RefreshPseudoElement(kPseudoBefore, change);
    DomStyleHooks& style = *DomServices::Current().style;
    Document* document = this->document();
    uint32_t depth = 0;
    for (Node* node = parentNode(); node != nullptr; node = node->parentNode()) ++depth;
    if (document != nullptr) style.SetSharingDepth(*document, depth + 1);
    int32_t child_change = change == 2 ? kRestyleForce : change;
    for (Node* child = lastChild(); child != nullptr; child = child->previousSibling()) {
      if (!child->IsElementNode()) continue;
      auto* element = static_cast<Element*>(child);
      if (child_change >= kRestyleIndependentInherit || element->StyleChangeType() != 0 ||
          element->HasFlag(kNodeChildNeedsStyleRecalc)) {
        element->RecalculateStyle(child_change);
        if (document != nullptr) style.SetSharingDepth(*document, depth + 1);
      } else {
        style.OfferSharingCandidate(*element);
      }
    }
    if (document != nullptr) style.SetSharingDepth(*document, depth);
    RefreshPseudoElement(kPseudoAfter, change);
    RefreshPseudoElement(kPseudoBackdrop, change);
    RefreshPseudoElement(kPseudoFirstLetter, child_needed_recalc ? kRestyleForce : change);
    ClearFlag(kNodeChildNeedsStyleRecalc);
  }
  if (own_style_hooks) DidRecalcStyle();
}

int32_t Element::RecalculateOwnStyle(int32_t change) {
  DomServices& services = DomServices::Current();
  ComputedStyle* old_style = CurrentComputedStyle();
  ComputedStyle* parent_style = nullptr;
  ParentStyleOf(*this, &parent_style);
  // An element class that supplies its own style (a pseudo-element's comes from its parent).
  ComputedStyle* new_style = HasFlag(kNodeHasOwnStyleHooks) ? CustomStyleForLayout() : nullptr;
  if (new_style == nullptr) new_style = services.style->ResolveStyleFor(*this, parent_style);
  if (new_style == nullptr) return change;
  int32_t local_change = services.style->CompareStyles(old_style, new_style);
  Document* document = this->document();
  if (document != nullptr) services.style->CountRecalculatedStyle(*document, local_change != 0);
  if (local_change == kRestyleReattach) {
    // The new style is kept until the rebuild hands it to the new box.
    if (GetLayoutNode() == nullptr) {
      StoreStyle(*this, new_style, false);
    } else {
      services.style->ReleaseStyle(new_style);
      // FIXME: the style recorded for the reattach goes to the document once boxes exist.
    }
    MarkForLayoutRebuild(*this);
    ClearFlag(kNodeStyleChangeMask);
    return kRestyleReattach;
  }
  if (local_change == 0 && old_style != nullptr) {
    // The same style: the old one stays in place, nothing is diffed.
    services.style->ReleaseStyle(new_style);
  } else {
    StoreStyle(*this, new_style, local_change != 0);
  }
  if (StyleChangeType() >= kNodeSubtreeStyleChange) return kRestyleForce;
  if (change > kRestyleInherit || local_change > kRestyleInherit) {
    return change > local_change ? change : local_change;
  }
  return local_change;
}

void Element::RebuildLayoutSubtree() {
  // FIXME: a marked element is detached and attached again with the style the walk stored once
  // the layout layer builds element boxes; until then no box exists to rebuild, and a detach
  // would drop the styles its subtree keeps, so the marks are only cleared.
  ClearFlag(kNodeNeedsLayoutReattach);
  if (!HasFlag(kNodeChildNeedsLayoutReattach)) return;
  for (Node* child = firstChild(); child != nullptr; child = child->nextSibling()) {
    if (child->IsElementNode()) static_cast<Element*>(child)->RebuildLayoutSubtree();
  }
  ClearFlag(kNodeChildNeedsLayoutReattach);
}

}  // namespace engine
