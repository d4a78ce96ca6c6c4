// An element's layout attachment steps, its move to another document, its style recalculation
// and its layout rebuild. The work of the steps that make layout nodes and styles is the
// rendering folder's, reached through element_rendering_hooks.h; what a detach gives up of the
// user-action states, and the walk of a layout rebuild, are the node tree's own.

#include "engine/dom/nodes/element_rendering_hooks.h"

#include <stdint.h>

#include <vector>

#include "base/check/check.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/user_action_state_map.h"

namespace engine {
namespace {

constinit ElementRenderingHooks g_hooks;

// The states a plain detach clears: active, in the active chain, hovered, focus within.
inline constexpr uint32_t kStatesClearedOnDetach = kElementStateActive |
                                                   kElementStateInActiveChain |
                                                   kElementStateHovered | kElementStateFocusWithin;

// Without a layout layer that builds element boxes every element keeps its style.
bool KeepsEveryStyle() { return !DomServices::Current().layout->BuildsElementBoxes(); }

}  // namespace

const ElementRenderingHooks& GetElementRenderingHooks() {
  KILN_CHECK(g_hooks.attach_layout_node != nullptr,
             "the rendering folder has not filled in the element's rendering hooks");
  return g_hooks;
}

void SetElementRenderingHooks(const ElementRenderingHooks& hooks) { g_hooks = hooks; }

void Element::AttachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) {
  GetElementRenderingHooks().attach_layout_node(this, context, below);
}

void Element::FinishLayoutAttachment(const LayoutAttachContext& context) {
  GetElementRenderingHooks().finish_layout_attachment(this, context);
}

void Element::DetachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) {
  GetElementRenderingHooks().detach_layout_node(this, context, below);
}

void Element::FinishLayoutDetachment(const LayoutAttachContext& context) {
  ParentNode::FinishLayoutDetachment(context);
  Document* document = this->document();
  if (context.performing_reattach || !HasFlag(kNodeHasStateMapEntry) || document == nullptr) {
    return;
  }
  UserActionStateMap& states = document->user_action_state_map();
  if ((states.Flags(this) & kElementStateHovered) != 0 && document->hover_element() == this) {
    document->set_hover_element(ParentElementOrShadowHost());
  }
  states.ClearFlags(this, kStatesClearedOnDetach);
}

void Element::DidMoveToNewDocument(Document* old_document) {
  GetElementRenderingHooks().did_move_to_new_document(this, old_document);
}

void Element::RecalculateStyle(int32_t change) {
  GetElementRenderingHooks().recalculate_style(this, change);
}

ComputedStyle* Element::StyleForPseudoElement(int32_t kind) {
  return GetElementRenderingHooks().style_for_pseudo_element(this, kind);
}

void Document::LinkVisitTrackerDeleter::operator()(LinkVisitTracker* tracker) const {
  GetElementRenderingHooks().delete_link_visit_tracker(tracker);
}

void Element::RebuildLayoutSubtree() {
  // The walk keeps a stack of its own: an element to rebuild, a text node (the element's or its
  // shadow roots') to attach when still marked, a shadow root or an element whose children are
  // done.
  enum Kind : uint8_t { kRebuild, kAttachText, kShadowRootDone, kElementDone };
  struct Step {
    Kind kind;
    Node* node;
  };
  std::vector<Step> steps;
  std::vector<Step> below;
  DomStyleHooks& style = *DomServices::Current().style;
  steps.push_back({kRebuild, this});
  while (!steps.empty()) {
    Step step = steps.back();
    steps.pop_back();
    switch (step.kind) {
      case kAttachText:
        if (step.node->HasFlag(kNodeNeedsLayoutReattach)) {
          step.node->ClearFlag(kNodeNeedsLayoutReattach);
          step.node->AttachLayoutTree(LayoutAttachContext{});
        }
        continue;
      case kShadowRootDone:
        step.node->ClearFlag(kNodeChildNeedsLayoutReattach);
        continue;
      case kElementDone:
        step.node->ClearFlag(kNodeChildNeedsLayoutReattach);
        style.LeaveStyleFilterScope(*static_cast<Element*>(step.node));
        continue;
      case kRebuild:
        break;
    }
    auto* element = static_cast<Element*>(step.node);
    // Without a layout layer that builds element boxes no box exists to rebuild, and a detach
    // would drop the styles the subtree keeps, so the marks are only cleared. With one, a marked
    // element is detached and attached again, its subtree with it.
    if (element->HasFlag(kNodeNeedsLayoutReattach) && !KeepsEveryStyle()) {
      element->ClearFlag(kNodeNeedsLayoutReattach | kNodeChildNeedsLayoutReattach);
      LayoutAttachContext reattach;
      reattach.performing_reattach = true;
      if (element->StyleChangeType() != kNodeReattachStyleChange) {
        element->DetachLayoutTree(reattach);
      }
      element->AttachLayoutTree(LayoutAttachContext{});
      continue;
    }
    element->ClearFlag(kNodeNeedsLayoutReattach);
    if (!element->HasFlag(kNodeChildNeedsLayoutReattach)) continue;
    style.EnterStyleFilterScope(*element);
    below.clear();
    for (ShadowRoot* root = element->FirstNonLegacyShadowRoot(); root != nullptr;
         root = root->OlderShadowRoot()) {
      for (Node* child = root->firstChild(); child != nullptr; child = child->nextSibling()) {
        if (child->IsElementNode()) {
          below.push_back({kRebuild, child});
        } else if (child->IsTextNode()) {
          below.push_back({kAttachText, child});
        }
      }
      below.push_back({kShadowRootDone, root});
    }
    for (Node* child = element->firstChild(); child != nullptr; child = child->nextSibling()) {
      if (child->IsElementNode()) {
        below.push_back({kRebuild, child});
      } else if (child->IsTextNode()) {
        below.push_back({kAttachText, child});
      }
    }
    steps.push_back({kElementDone, element});
    steps.insert(steps.end(), below.rbegin(), below.rend());
  }
}

}  // namespace engine
