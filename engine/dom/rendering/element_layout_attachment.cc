// An element's layout attachment and detachment: its own layout node (or the style it keeps
// without one), its shadow roots' layout and its children's, and the user-action states a plain
// detach gives up; and what an element redoes after moving to another document (its inline
// style's URLs completed against the new base, its id and class read again in the new mode).

#include "engine/dom/custom/custom_element.h"
#include "engine/dom/custom/script_custom_element_definition.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/custom_element_name.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_state_map.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/dom/rendering/layout_tree_walks.h"
#include "engine/dom/shadow/element_shadow.h"

namespace engine {
namespace {

// The display kind whose style an element keeps without a box.
inline constexpr int32_t kDisplayKeptWithoutBox = 20;

// The states a plain detach clears: active, in the active chain, hovered, focus within.
inline constexpr uint32_t kStatesClearedOnDetach = kElementStateActive |
                                                   kElementStateInActiveChain |
                                                   kElementStateHovered | kElementStateFocusWithin;

// The roots of `element` from youngest to oldest (older links join legacy roots only).
template <typename Function>
void ForEachShadowRootYoungestFirst(const Element* element, Function&& function) {
  ElementShadow* shadow = element->Shadow();
  if (shadow == nullptr) return;
  for (ShadowRoot* root = shadow->YoungestShadowRoot(); root != nullptr;
       root = root->kind() == kShadowRootLegacy ? root->older_shadow_root() : nullptr) {
    function(root);
  }
}

// The nearest ancestor element of `element` across shadow roots, or null.
Element* NearestAncestorElement(const Element* element) {
  return element->ParentElementOrShadowHost();
}

}  // namespace

void Element::AttachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) {
  DomServices& services = DomServices::Current();
  ElementExtraData* extra = ElementExtra();
  if (extra != nullptr && StyleChangeType() == kNodeReattachStyleChange) {
    extra->SetNonAttachedStyle(nullptr);
  }
  // Without a given style one is resolved when a layout layer builds boxes and the element has
  // a layout parent to take its box; active slots and insertion points never get one.
  auto* style = static_cast<ComputedStyle*>(const_cast<void*>(context.style));
  ComputedStyle* resolved = nullptr;
  if (style == nullptr && GetLayoutNode() == nullptr && services.layout->BuildsElementBoxes() &&
      !IsActiveSlotOrInsertionPoint() && LayoutTreeParentLayoutNode(this) != nullptr) {
    resolved = StyleForNewBox();
    style = resolved;
  }
  if (style != nullptr && GetLayoutNode() == nullptr) {
    if (LayoutNode* layout_node = services.layout->CreateLayoutNodeFor(*this, style)) {
      SetLayoutNode(layout_node);
    } else if (services.style->DisplayOf(style) == kDisplayKeptWithoutBox) {
      services.style->RetainStyle(style);
      static_cast<ElementExtraData*>(EnsureExtraData())->SetNonAttachedStyle(style);
    }
  }
  if (resolved != nullptr) services.style->ReleaseStyle(resolved);
  AnnounceWatchedSelectors();
  LayoutAttachContext child_context = context;
  child_context.style = nullptr;
  // The before pseudo-element comes first in the box order, the after, backdrop and first-letter
  // ones after the children.
  MakePseudoElementWhenStyled(kPseudoBefore);
  ForEachShadowRootYoungestFirst(this, [&](ShadowRoot* root) {
    below->push_back({root, child_context});
  });
  ParentNode::AttachLayoutNode(context, below);
}

void Element::FinishLayoutAttachment(const LayoutAttachContext& context) {
  ParentNode::FinishLayoutAttachment(context);
  MakePseudoElementWhenStyled(kPseudoAfter);
  MakePseudoElementWhenStyled(kPseudoBackdrop);
  MakePseudoElementWhenStyled(kPseudoFirstLetter);
}

void Element::DetachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) {
  Document* document = this->document();
  WithdrawWatchedSelectors();
  if (ElementExtraData* extra = ElementExtra()) {
    DisposePseudoElements();
    if (document == nullptr || document->lifecycle_state() != kLifecycleStyleRecalcRunning) {
      extra->SetNonAttachedStyle(nullptr);
    }
  }
  LayoutAttachContext child_context = context;
  child_context.style = nullptr;
  ForEachShadowRootYoungestFirst(this, [&](ShadowRoot* root) {
    below->push_back({root, child_context});
  });
  ParentNode::DetachLayoutNode(context, below);
}

void Element::FinishLayoutDetachment(const LayoutAttachContext& context) {
  ParentNode::FinishLayoutDetachment(context);
  Document* document = this->document();
  if (context.performing_reattach || !HasFlag(kNodeHasStateMapEntry) || document == nullptr) {
    return;
  }
  ElementStateMap& states = document->element_state_map();
  if ((states.Flags(this) & kElementStateHovered) != 0 && document->hover_element() == this) {
    document->set_hover_element(NearestAncestorElement(this));
  }
  states.ClearFlags(this, kStatesClearedOnDetach);
}

void Element::DidMoveToNewDocument(Document* old_document) {
  ParentNode::DidMoveToNewDocument(old_document);
  Document* document = this->document();
  if (GetCustomElementState(this) == CustomElementState::kCustom &&
      custom_element_definition()->HasAdoptedCallback()) {
    EnqueueAdoptedReaction(custom_element_definition(), this, old_document, document);
  }
  ElementAttributeStore* store = attribute_store();
  if (store == nullptr || old_document == nullptr || document == nullptr) return;
  if (old_document->InQuirksMode() != document->InQuirksMode()) {
    const DomNames& names = GetDomNames();
    if (!store->style_id().IsNull()) {
      SetAttribute(names.id_attr, GetStoredAttribute(names.id_attr));
    }
    if (store->class_tokens() != nullptr) {
      SetAttribute(names.class_attr, GetStoredAttribute(names.class_attr));
    }
  }
  // Relative URLs of the inline style were completed against the old document's base.
  if (InlineStyleNeedsUrlRebase(old_document, document)) {
    RebaseInlineStyleUrls(*document, EnsureMutableInlineStyle());
  }
}

}  // namespace engine
