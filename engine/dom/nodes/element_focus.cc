// An element's focus: which elements can take focus, focusing and blurring, and the focused and
// focus-within bits of the document's state map that hosts and flat-tree ancestors follow.

#include "engine/dom/events/event.h"
#include "engine/dom/events/focus_event.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/hooks/editing_host_focus_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/dom/nodes/shadow_tree_hooks.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/nodes/user_action_state_map.h"

namespace engine {
namespace {

RefString EventTypeName(const char* type) { return InternedString(type).string(); }

// With spatial navigation on in the settings of the element's frame, an element that scripts
// listen to for clicks or keys takes focus, so that arrow keys can reach it.
bool IsFocusableBySpatialNavigation(const Element& element) {
  Document* document = element.document();
  if (document == nullptr || document->frame() == nullptr) return false;
  uint32_t flags = DomServices::Current().frame->PageSettingsFlags(document->frame());
  if ((flags & kPageSettingSpatialNavigation) == 0) return false;
  static const InternedString* const kTypes[] = {
      new InternedString("click"), new InternedString("keydown"), new InternedString("keypress"),
      new InternedString("keyup")};
  for (const InternedString* type : kTypes) {
    if (element.HasEventListeners(*type)) return true;
  }
  return false;
}

}  // namespace

bool Element::IsFocusable() const {
  NodeExtraData* extra = ExtraData();
  if (extra != nullptr && extra->HasFlag(kExtraHasExplicitTabIndex)) return true;
  // The root of an editable region takes the focus, whether an attribute or a style made it one.
  if (DomServices::Current().html->IsEditingHost(*this) || IsEditingHost()) return true;
  ShadowRoot* root = ShadowRootExceptBuiltIn();
  if (root != nullptr && root->delegates_focus()) return true;
  return IsFocusableBySpatialNavigation(*this);
}

bool Element::LayoutNodeIsFocusable() const { return BoxAllowsFocus(); }

bool Element::BoxAllowsFocus() const {
  const Element* decider = this;
  NodeExtraData* extra = ExtraData();
  if (extra != nullptr && extra->HasFlag(kExtraInCanvasFallbackContent)) {
    // Fallback content takes focus as its canvas does.
    if (Element* canvas = NearestAncestorWithTag()) decider = canvas;
  }
  LayoutNode* layout_node = decider->GetLayoutNode();
  if (layout_node == nullptr) return false;
  const ComputedStyle* style = DomServices::Current().layout->StyleOfLayoutNode(layout_node);
  return style == nullptr || DomServices::Current().style->VisibilityOf(style) == 0;
}

bool Element::IsFocusTypePredicate(int32_t code) const {
  return code == 1 || code == 3 || code == 4 || code == 7 || code == 8;
}

int32_t Element::TabIndex() const { return ParseFlaggedIntegerAttribute(); }

int32_t Element::ParseFlaggedIntegerAttribute() const {
  NodeExtraData* extra = ExtraData();
  if (extra == nullptr || !extra->HasFlag(kExtraHasExplicitTabIndex)) return 0;
  RefString value = GetStoredAttribute(GetDomNames().tabindex_attr);
  uint32_t i = 0;
  uint32_t n = value.Length();
  while (i < n && (value[i] == ' ' || value[i] == '\t' || value[i] == '\n' || value[i] == '\f' ||
                   value[i] == '\r')) {
    ++i;
  }
  bool negative = false;
  if (i < n && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  int64_t result = 0;
  for (; i < n && value[i] >= '0' && value[i] <= '9'; ++i) {
    result = result * 10 + (value[i] - '0');
    if (result > 0x7FFFFFFF) return 0;
  }
  return static_cast<int32_t>(negative ? -result : result);
}

bool Element::CanReceiveFocus() const {
  // FIXME: inert nodes are refused here once the top layer exists.
  return IsConnected() && SupportsFocus() && LayoutNodeIsFocusable();
}

bool Element::IsMouseFocusable() const {
  if (!CanReceiveFocus()) return false;
  const ShadowRoot* root = ContainingShadowRoot();
  return root == nullptr || root->kind() != kShadowRootBuiltIn;
}

void Element::Focus() { Focus(FocusRequest{}); }

void Element::Focus(const FocusRequest& request) {
  Document* document = this->document();
  if (!IsConnected() || document == nullptr || document->focused_element() == this ||
      !document->IsActive()) {
    return;
  }
  document->UpdateStyleAndLayoutForNode(this);
  if (!CanReceiveFocus()) return;
  ShadowRoot* root = ShadowRootExceptBuiltIn();
  if (root != nullptr && root->delegates_focus()) {
    if (document->focused_element() != nullptr &&
        IsShadowIncludingInclusiveAncestorOf(document->focused_element())) {
      return;
    }
    // The first element inside the host's shown tree that can take focus, in tree order.
    // Note: the page's focus controller walks the sequential-navigation order; without a page the
    // tree order of the shadow tree stands in for it.
    for (Node* node = root->firstChild(); node != nullptr;
         node = TreeTraversal::NextWithin(node, root)) {
      if (!node->IsElementNode()) continue;
      auto* inner = static_cast<Element*>(node);
      if (inner->CanReceiveFocus()) {
        inner->Focus(FocusRequest{0, 1});
        return;
      }
    }
  }
  document->SetFocusedElement(this, request);
}

void Element::Blur() {
  Document* document = this->document();
  if (document == nullptr) return;
  // FIXME: the pending focus-appearance update is cancelled here, when this is the focused
  // element, once document timers exist.
  if (!IsInTreeScope() || scope() == nullptr || scope()->AdjustedFocusedElement() != this) return;
  // Note: without a page's focus controller the document drops its focus itself.
  document->SetFocusedElement(nullptr, FocusRequest{2, 0});
}

void Element::ShowFocusAfterFocusing(int32_t selection_behavior) {
  if (selection_behavior == 2) return;
  // An editing host takes the frame's selection (a caret at its start) in place of a scroll.
  if (EditingHostFocusHooks* hooks = GetEditingHostFocusHooks()) {
    if (DomServices::Current().html->IsEditingHost(*this)) {
      hooks->DidFocusEditingHost(*this);
      return;
    }
  }
  if (GetLayoutNode() == nullptr) return;
  ScrollIntoViewIfNeeded(/*center=*/true);
}

bool Element::FocusStateFlag() const {
  Document* document = this->document();
  if (!HasFlag(kNodeHasStateMapEntry) || document == nullptr) return false;
  return (document->user_action_state_map().Flags(this) & kElementStateFocused) != 0;
}

void Element::SetFocusedState(bool received, int32_t focus_type) {
  Document* document = this->document();
  if (document == nullptr) return;
  Node* scope_root = scope() != nullptr ? scope()->root_node() : nullptr;
  if (scope_root != nullptr && scope_root->IsShadowRoot() &&
      static_cast<ShadowRoot*>(scope_root)->kind() != kShadowRootBuiltIn) {
    static_cast<ShadowRoot*>(scope_root)->host()->SetFocusedState(received, focus_type);
  }
  if (document->focused_element() != nullptr && document->focused_element() != this) {
    // A host is shown focused for a focused descendant only when its root delegates focus.
    if (ShadowRoot* root = ShadowRootExceptBuiltIn())
      received = received && root->delegates_focus();
  }
  if (FocusStateFlag() == received) return;
  if (received) {
    document->user_action_state_map().SetFlags(this, kElementStateFocused);
  } else {
    document->user_action_state_map().ClearFlags(this, kElementStateFocused);
  }
  FocusStateChanged();
  for (Node* node = this; node != nullptr; node = GetShadowTreeHooks().flat_tree_parent(node)) {
    if (node->IsElementNode()) static_cast<Element*>(node)->SetFocusWithinState(received);
  }
  if (GetLayoutNode() == nullptr && !received) {
    // A style that removed the box must still be recomputed without the focus.
    if (StyleChangeType() < kNodeLocalStyleChange) SetFlag(kNodeLocalStyleChange);
    MarkAncestorsChildNeedsStyleRecalc();
  }
}

void Element::SetFocusWithinState(bool received) {
  Document* document = this->document();
  if (document == nullptr) return;
  bool had = HasFlag(kNodeHasStateMapEntry) &&
             (document->user_action_state_map().Flags(this) & kElementStateFocusWithin) != 0;
  if (had == received) return;
  if (received) {
    document->user_action_state_map().SetFlags(this, kElementStateFocusWithin);
  } else {
    document->user_action_state_map().ClearFlags(this, kElementStateFocusWithin);
  }
  FocusWithinStateChanged();
}

namespace {

// The window of the element's document, the view of its focus events (null without one).
EventTarget* FocusEventView(const Element& element) {
  Document* document = element.document();
  return document != nullptr ? DomServices::Current().html->WindowOf(*document) : nullptr;
}

}  // namespace

void Element::DispatchFocusEvent(Element* related, int32_t focus_type,
                                 InputDeviceCapabilities* capabilities) {
  FocusEvent* event = FocusEvent::Create(EventTypeName("focus"), /*bubbles=*/false,
                                         FocusEventView(*this), related, capabilities);
  event->SetTrusted();
  (void)DispatchTrustedEvent(event);
}

void Element::DispatchBlurEvent(Element* related, int32_t focus_type,
                                InputDeviceCapabilities* capabilities) {
  FocusEvent* event = FocusEvent::Create(EventTypeName("blur"), /*bubbles=*/false,
                                         FocusEventView(*this), related, capabilities);
  event->SetTrusted();
  (void)DispatchTrustedEvent(event);
}

void Element::FireFocusTransitionEvent(const char* type, Element* related,
                                       InputDeviceCapabilities* capabilities) {
  DispatchScopedEvent(FocusEvent::Create(EventTypeName(type), /*bubbles=*/true,
                                         FocusEventView(*this), related, capabilities));
}

}  // namespace engine
