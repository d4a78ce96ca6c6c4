// The focused element of a document: how it changes, with the blur, focus-out, focus and
// focus-in events, and the rule that lets a handler which moves the focus meanwhile win. Where
// sequential navigation starts is kept by the documents folder (document_hooks.h).

#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/child_removal_tracker.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_hooks.h"
#include "engine/dom/nodes/element.h"

namespace engine {

bool Document::PageIsFocused() const {
  return frame_ != nullptr && DomServices::Current().frame->IsPageFocused(frame_);
}

void Document::ClearFocusIfInsideRemovedSubtree(Node* node, bool among_children_only) {
  if (focused_element_ == nullptr || !node->IsConnected()) return;
  if (!node->IsShadowIncludingInclusiveAncestorOf(focused_element_)) return;
  if (among_children_only && focused_element_ == node) return;
  SetFocusedElement(nullptr, FocusRequest{2, 0});
}

Node* Document::KeyboardEventTarget() const {
  if (focused_element_ != nullptr) return focused_element_;
  // FIXME: a viewer document for embedded content answers its content node here once such
  // documents exist.
  if (IsHtmlDocument()) {
    if (Element* body = Body()) return body;
  }
  return document_element_;
}

bool Document::ClearFocusedElement() { return SetFocusedElement(nullptr, FocusRequest{2, 0}); }

bool Document::SetFocusedElement(Element* element, const FocusRequest& request) {
  // FIXME: the focus-clearing timer is stopped here once document timers exist.
  if (element != nullptr &&
      (element->document() != this || ChildRemovalTracker::IsBeingRemoved(element))) {
    return true;
  }
  if (element == focused_element_) return true;
  bool blocked = false;
  Element* old_element = focused_element_;
  set_focused_element(nullptr);
  Element* new_element = element;
  if (old_element != nullptr) {
    old_element->SetFocusedState(false, request.focus_type);
    if (PageIsFocused()) {
      old_element->DispatchBlurEvent(new_element, request.focus_type, request.source_capabilities);
      if (focused_element_ != nullptr) {
        // A blur handler moved the focus: the focus-out events name no new element.
        blocked = true;
        new_element = nullptr;
      }
      old_element->FireFocusTransitionEvent("focusout", new_element, request.source_capabilities);
      old_element->FireFocusTransitionEvent("DOMFocusOut", new_element,
                                            request.source_capabilities);
      if (focused_element_ != nullptr) blocked = true;
    }
  }
  if (!blocked && new_element != nullptr) {
    if (NodeNeedsStyleUpdate(new_element)) RunStyleUpdate();
    // A contenteditable host whose style makes nothing editable (no editing root), or one of a
    // document without a frame to edit in, is no region to edit in: the change is refused.
    const bool editing_host =
        new_element->CanReceiveFocus() && DomServices::Current().html->IsEditingHost(*new_element);
    if (editing_host && (frame() == nullptr || new_element->EditingRoot() == nullptr)) {
      blocked = true;
    } else if (new_element->CanReceiveFocus()) {
      set_focused_element(new_element);
      // The document's frame takes its page's focus with the element.
      if (frame() != nullptr) DomServices::Current().frame->DidFocusElementInFrame(frame());
      GetDocumentHooks().set_sequential_focus_navigation_starting_point(*this, new_element);
      new_element->SetFocusedState(true, request.focus_type);
      blocked = focused_element_ != new_element;
      // FIXME: the pending focus-appearance update is stopped here once document timers exist.
      if (!blocked) new_element->ShowFocusAfterFocusing(request.selection_behavior);
      if (!blocked && PageIsFocused()) {
        new_element->DispatchFocusEvent(old_element, request.focus_type,
                                        request.source_capabilities);
        blocked = focused_element_ != new_element;
        if (!blocked) {
          new_element->FireFocusTransitionEvent("focusin", old_element,
                                                request.source_capabilities);
          blocked = focused_element_ != new_element;
        }
        if (!blocked) {
          new_element->FireFocusTransitionEvent("DOMFocusIn", old_element,
                                                request.source_capabilities);
          blocked = focused_element_ != new_element;
        }
      }
      // Editing begins in a host that kept the focus: the spell checker hears of it.
      if (!blocked && editing_host)
        DomServices::Current().editing->DidBeginEditingInHost(*new_element);
    }
  }
  // FIXME: the node observer cache and the page client hear of the change here once they exist.
  RunStyleUpdate();
  return !blocked;
}

}  // namespace engine
