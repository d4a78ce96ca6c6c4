// An element's pseudo-elements: the style walk's refresh of each kind, their creation when their
// style asks for a box, and the pseudo styles the element's style keeps for them. The slots that
// keep them are the node tree's (engine/dom/nodes/pseudo_element.cc).

#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_probes.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/dom/rendering/element_rendering_steps.h"
#include "engine/dom/rendering/layout_tree_walks.h"
#include "engine/dom/shadow/flat_tree.h"

namespace engine {
namespace {

// The first-line pseudo style's kind (it makes no pseudo-element node of its own).
inline constexpr int32_t kFirstLineKind = 1;

// The parent style a pseudo style of `kind` inherits from: the first letter stands on the
// element's first line, so it inherits from that line's style when the element has one.
ComputedStyle* FirstLineParentFor(Element& element, int32_t kind, ComputedStyle* parent) {
  if (kind != kPseudoKindFirstLetter || parent == nullptr || parent != element.CurrentComputedStyle()) {
    return parent;
  }
  ComputedStyle* line = element.CachedPseudoStyle({.kind = kFirstLineKind}, parent);
  return line != nullptr ? line : parent;
}

// The display kind whose style an element keeps without a box (its children still get boxes).
inline constexpr int32_t kDisplayContents = 20;
inline constexpr int32_t kRestyleUpdatePseudoElements = 2;
inline constexpr int32_t kRestyleForce = 5;
// Kinds above this one have no rule bit: their pseudo styles are always looked up.
inline constexpr int32_t kLastPseudoKindWithRuleBit = 8;

bool KeepsContentsStyle(const Element& element) {
  if (element.GetLayoutNode() != nullptr) return false;
  ElementExtraData* extra = element.ElementExtra();
  ComputedStyle* kept = extra != nullptr ? extra->non_attached_style() : nullptr;
  return kept != nullptr && DomServices::Current().style->DisplayOf(kept) == kDisplayContents;
}

// The style of the element's parent for layout: the nearest flat-tree ancestor that is not an
// element kept without a box.
ComputedStyle* LayoutParentStyle(const Element& element) {
  for (Node* node = FlatTreeParent(&element); node != nullptr; node = FlatTreeParent(node)) {
    if (!node->IsElementNode()) return nullptr;
    auto* ancestor = static_cast<Element*>(node);
    if (KeepsContentsStyle(*ancestor)) continue;
    return ancestor->CurrentComputedStyle();
  }
  return nullptr;
}

}  // namespace

bool Element::MayHavePseudoElement(int32_t kind) const {
  if (GetLayoutNode() != nullptr) return true;
  return KeepsContentsStyle(*this) && (kind == kPseudoKindBefore || kind == kPseudoKindAfter);
}

void Element::RefreshPseudoElement(int32_t kind, int32_t change) {
  DomStyleHooks& style = *DomServices::Current().style;
  PseudoElement* pseudo = GetPseudoElement(kind);
  if (pseudo == nullptr) {
    if (change >= kRestyleUpdatePseudoElements) EnsurePseudoElementNode(kind);
    return;
  }
  // A backdrop lives only while its element is in the top layer.
  if (kind == kPseudoKindBackdrop && !IsInTopLayer(this)) {
    SetPseudoElement(kind, nullptr);
    return;
  }
  if (change < kRestyleUpdatePseudoElements && pseudo->StyleChangeType() == 0) return;
  if (kind == kPseudoKindFirstLetter && RefreshFirstLetter(pseudo)) return;
  if (pseudo->StyleChangeType() == kNodeReattachStyleChange) {
    if (ComputedStyle* own = CurrentComputedStyle()) style.RemoveCachedPseudoStyle(own, kind);
  }
  pseudo->RecalculateStyle(change == kRestyleUpdatePseudoElements ? kRestyleForce : change);
  if (MayHavePseudoElement(kind) &&
      PseudoStyleGeneratesBox(CachedPseudoStyle({.kind = kind}, CurrentComputedStyle()))) {
    return;
  }
  SetPseudoElement(kind, nullptr);
}

bool Element::RefreshFirstLetter(PseudoElement* first_letter) {
  LayoutNode* source = DomServices::Current().layout->FirstLetterTextSource(*this);
  if (source == nullptr) {
    SetPseudoElement(kPseudoKindFirstLetter, nullptr);
    return true;
  }
  if (source == first_letter->text_source()) return false;
  first_letter->set_text_source(source);
  if (first_letter->StyleChangeType() != kNodeReattachStyleChange) {
    LayoutAttachContext reattach;
    reattach.performing_reattach = true;
    first_letter->DetachLayoutTree(reattach);
  }
  first_letter->AttachLayoutTree(LayoutAttachContext{});
  return true;
}

void Element::EnsurePseudoElementNode(int32_t kind) {
  if (PseudoElementKind() != 0 || !MayHavePseudoElement(kind)) return;
  // Only an element of the top layer has a backdrop.
  if (kind == kPseudoKindBackdrop && !IsInTopLayer(this)) return;
  // The box the pseudo-element's box would hang from (an element kept without a box lends its
  // layout parent's) must take generated boxes: a replaced element or a list marker makes no
  // pseudo-element node at all. A backdrop hangs from the layout view instead.
  if (kind != kPseudoKindBackdrop) {
    LayoutNode* holder = GetLayoutNode();
    if (holder == nullptr) holder = LayoutTreeParentLayoutNode(this);
    if (!DomServices::Current().layout->AllowsGeneratedContent(holder)) return;
  }
  if (!PseudoStyleGeneratesBox(CachedPseudoStyle({.kind = kind}, CurrentComputedStyle()))) return;
  // A first letter is taken from a text box: without one there is nothing to attach.
  LayoutNode* text_source = nullptr;
  if (kind == kPseudoKindFirstLetter) {
    text_source = DomServices::Current().layout->FirstLetterTextSource(*this);
    if (text_source == nullptr) return;
  }
  PseudoElement* pseudo = PseudoElement::Create(this, kind);
  // A backdrop is shown in the top layer, just below what it backs.
  if (kind == kPseudoKindBackdrop && document() != nullptr) document()->AddToTopLayer(pseudo, this);
  pseudo->set_text_source(text_source);
  pseudo->InsertedInto(this);
  // The node is in its slot before its first style is resolved: that resolution starts the
  // node's animations.
  SetPseudoElement(kind, pseudo);
  pseudo->AttachLayoutTree(LayoutAttachContext{});
  DomServices::Current().probes->PseudoElementCreated(pseudo);
}

ComputedStyle* Element::CachedPseudoStyle(const PseudoStyleRequest& request,
                                          ComputedStyle* parent_style) {
  DomStyleHooks& hooks = *DomServices::Current().style;
  ComputedStyle* style = CurrentComputedStyle();
  if (style == nullptr) return nullptr;
  if (request.kind <= kLastPseudoKindWithRuleBit &&
      !hooks.HasPseudoStyleRules(style, request.kind)) {
    return nullptr;
  }
  if (ComputedStyle* cached = hooks.CachedPseudoStyleOf(style, request.kind)) return cached;
  ComputedStyle* computed = ComputePseudoStyle(request, parent_style);
  if (computed == nullptr) return nullptr;
  // The element's style keeps its own reference.
  hooks.AddCachedPseudoStyle(style, computed);
  hooks.ReleaseStyle(computed);
  return computed;
}

ComputedStyle* Element::ComputePseudoStyle(const PseudoStyleRequest& request,
                                           ComputedStyle* parent_style) {
  DomStyleHooks& hooks = *DomServices::Current().style;
  if (request.kind == kPseudoKindBefore || request.kind == kPseudoKindAfter) {
    ComputedStyle* layout_parent =
        KeepsContentsStyle(*this) ? LayoutParentStyle(*this) : CurrentComputedStyle();
    if (layout_parent == nullptr) return nullptr;
    return hooks.ResolvePseudoStyleFor(*this, request.kind, layout_parent);
  }
  if (GetLayoutNode() == nullptr) return nullptr;
  if (request.kind == kPseudoKindOwnRules) {
    ComputedStyle* own = hooks.ResolveStyleFor(*this, parent_style);
    if (own != nullptr) hooks.SetPseudoKindOfStyle(own, kPseudoKindOwnRules);
    return own;
  }
  ComputedStyle* parent = parent_style != nullptr ? parent_style : CurrentComputedStyle();
  return hooks.ResolvePseudoStyleFor(*this, request.kind,
                                     FirstLineParentFor(*this, request.kind, parent));
}

ComputedStyle* StyleForPseudoElementOf(Element* element, int32_t kind) {
  ComputedStyle* style = element->CurrentComputedStyle();
  if (style == nullptr) return nullptr;
  return DomServices::Current().style->ResolvePseudoStyleFor(
      *element, kind, FirstLineParentFor(*element, kind, style), kPseudoStyleForNode);
}

}  // namespace engine
