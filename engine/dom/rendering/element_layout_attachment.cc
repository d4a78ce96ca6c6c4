// An element's layout attachment and detachment: its own layout node (or the style it keeps
// without one), its pseudo-elements, its shadow roots' layout and its children's; and what an
// element redoes after moving to another document (its adopted reaction, its inline style's URLs
// completed against the new base, its id and class read again in the new mode). The element's
// members reach these through ElementRenderingHooks (engine/dom/nodes/element_rendering_hooks.h).

#include "engine/dom/rendering/element_rendering_steps.h"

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
#include "engine/dom/nodes/element_animation_record.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/dom/rendering/layout_tree_walks.h"
#include "engine/dom/shadow/element_shadow.h"

namespace engine {
namespace {

// The display kind whose style an element keeps without a box.
inline constexpr int32_t kDisplayKeptWithoutBox = 20;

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

}  // namespace

void AttachElementLayoutNode(Element* element, const LayoutAttachContext& context,
                             LayoutWalkList* below) {
  DomServices& services = DomServices::Current();
  ElementExtraData* extra = element->ElementExtra();
  if (extra != nullptr && element->StyleChangeType() == kNodeReattachStyleChange) {
    extra->SetNonAttachedStyle(nullptr);
  }
  // Without a given style one is resolved when a layout layer builds boxes and the element has
  // a layout parent to take its box; active slots and insertion points never get one.
  auto* style = static_cast<ComputedStyle*>(const_cast<void*>(context.style));
  ComputedStyle* resolved = nullptr;
  if (style == nullptr && element->GetLayoutNode() == nullptr &&
      services.layout->BuildsElementBoxes() && !element->IsActiveSlotOrInsertionPoint() &&
      LayoutTreeParentLayoutNode(element) != nullptr) {
    resolved = element->StyleForNewBox();
    style = resolved;
  }
  if (style != nullptr && element->GetLayoutNode() == nullptr) {
    if (LayoutNode* layout_node = services.layout->CreateElementLayoutNode(*element, style)) {
      element->SetLayoutNode(layout_node);
    } else if (services.style->DisplayOf(style) == kDisplayKeptWithoutBox) {
      services.style->RetainStyle(style);
      static_cast<ElementExtraData*>(element->EnsureExtraData())->SetNonAttachedStyle(style);
    }
  }
  if (ElementAnimationRecord* record = element->AnimationData()) {
    if (element->GetLayoutNode() == nullptr && services.layout->BuildsElementBoxes()) {
      // An element left without a box shows no animation: its style-driven ones all stop.
      record->StopAllStyleAnimations();
      record->set_animation_style_change(false);
    } else if (resolved != nullptr) {
      // The style just resolved is the box's now: its animation update is carried out.
      record->CommitPendingAnimationUpdate(*element, resolved);
    }
  }
  if (resolved != nullptr) services.style->ReleaseStyle(resolved);
  element->AnnounceWatchedSelectors();
  LayoutAttachContext child_context = context;
  child_context.style = nullptr;
  // The before pseudo-element comes first in the box order, the after, backdrop and first-letter
  // ones after the children.
  element->EnsurePseudoElementNode(kPseudoKindBefore);
  ForEachShadowRootYoungestFirst(element, [&](ShadowRoot* root) {
    below->push_back({root, child_context});
  });
  element->ParentNode::AttachLayoutNode(context, below);
}

void FinishElementLayoutAttachment(Element* element, const LayoutAttachContext& context) {
  element->ParentNode::FinishLayoutAttachment(context);
  element->EnsurePseudoElementNode(kPseudoKindAfter);
  element->EnsurePseudoElementNode(kPseudoKindBackdrop);
  element->EnsurePseudoElementNode(kPseudoKindFirstLetter);
}

void DetachElementLayoutNode(Element* element, const LayoutAttachContext& context,
                             LayoutWalkList* below) {
  Document* document = element->document();
  element->WithdrawWatchedSelectors();
  // A box taken away for good (not rebuilt) ends the element's style-driven animations.
  if (!context.performing_reattach) {
    if (ElementAnimationRecord* record = element->AnimationData()) {
      record->StopAllStyleAnimations();
      record->set_animation_style_change(false);
    }
  }
  if (ElementExtraData* extra = element->ElementExtra()) {
    element->DisposePseudoElements();
    if (document == nullptr || document->lifecycle_state() != kLifecycleStyleRecalcRunning) {
      extra->SetNonAttachedStyle(nullptr);
    }
  }
  LayoutAttachContext child_context = context;
  child_context.style = nullptr;
  ForEachShadowRootYoungestFirst(element, [&](ShadowRoot* root) {
    below->push_back({root, child_context});
  });
  element->ParentNode::DetachLayoutNode(context, below);
}

void ElementMovedToNewDocument(Element* element, Document* old_document) {
  element->ParentNode::DidMoveToNewDocument(old_document);
  Document* document = element->document();
  if (GetCustomElementState(element) == CustomElementState::kCustom &&
      element->custom_element_definition()->HasAdoptedCallback()) {
    EnqueueAdoptedReaction(element->custom_element_definition(), element, old_document, document);
  }
  ElementAttributeStore* store = element->attribute_store();
  if (store == nullptr || old_document == nullptr || document == nullptr) return;
  if (old_document->InQuirksMode() != document->InQuirksMode()) {
    const DomNames& names = GetDomNames();
    if (!store->style_id().IsNull()) {
      element->SetAttribute(names.id_attr, element->GetStoredAttribute(names.id_attr));
    }
    if (store->class_tokens() != nullptr) {
      element->SetAttribute(names.class_attr, element->GetStoredAttribute(names.class_attr));
    }
  }
  // Relative URLs of the inline style were completed against the old document's base.
  if (element->InlineStyleNeedsUrlRebase(old_document, document)) {
    Element::RebaseInlineStyleUrls(*document, element->EnsureMutableInlineStyle());
  }
}

}  // namespace engine
