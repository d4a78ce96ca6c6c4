// The element side of the document's style recalculation: each marked element resolves its style
// through the style layer (or, for a change of only independently inherited values, clones its
// old style with the parent's values), compares it with the old one and hands the result down to
// its shadow roots and children (last first); unmarked children are offered for style sharing.
// A change of display (scale 6) marks the element for a layout rebuild, which the document runs
// after the walk. While an element's children are restyled, the style layer's ancestor filter
// holds the element (EnterStyleFilterScope / LeaveStyleFilterScope).
//
// Where the style lives: on the element's layout node when it has one; otherwise the element keeps
// it as its non-attached style when the style stands for a boxless element (display: contents,
// option and optgroup), and, while no layout layer builds element boxes, always, so that a
// document without boxes still answers what its elements' styles are.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/check/check.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_animation_record.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/element_rendering_hooks.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/dom/rendering/element_rendering_steps.h"
#include "engine/dom/rendering/link_visit_tracker.h"
#include "engine/dom/rendering/selector_watch.h"
#include "engine/dom/rendering/style_attribute_mutation_scope.h"
#include "engine/dom/shadow/flat_tree.h"

namespace engine {
namespace {

inline constexpr int32_t kRestyleUpdatePseudoElements = 2;
inline constexpr int32_t kRestyleIndependentInherit = 3;
inline constexpr int32_t kRestyleInherit = 4;
inline constexpr int32_t kRestyleForce = 5;
inline constexpr int32_t kRestyleReattach = 6;
inline constexpr int32_t kDisplayContentsKind = 20;

bool KeepsEveryStyle() { return !DomServices::Current().layout->BuildsElementBoxes(); }

// Marks `element` for a layout rebuild and its ancestors as leading to one. The walk crosses
// from a shadow root to its host: the rebuild reaches a shadow tree only through its host.
void MarkForLayoutRebuild(Node& element) {
  element.SetFlag(kNodeNeedsLayoutReattach);
  for (Node* node = element.ParentOrShadowHostNode(); node != nullptr;
       node = node->ParentOrShadowHostNode()) {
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
  if (KeepsEveryStyle() || element.ShouldStoreNonAttachedStyle(style)) {
    element.StoreNonAttachedStyle(style);
    return;
  }
  if (ElementExtraData* extra = element.ElementExtra()) extra->SetNonAttachedStyle(nullptr);
  services.style->ReleaseStyle(style);
}

// The style of the element's parent for layout: the nearest flat-tree ancestor that is not an
// element kept without a box.
ComputedStyle* LayoutParentStyleOf(const Element& element) {
  for (Node* node = FlatTreeParent(&element); node != nullptr; node = FlatTreeParent(node)) {
    if (!node->IsElementNode()) return nullptr;
    auto* ancestor = static_cast<Element*>(node);
    if (ancestor->IsBoxlessWithStoredStyle()) continue;
    return ancestor->CurrentComputedStyle();
  }
  return nullptr;
}

// The first-line pseudo kind.
inline constexpr int32_t kFirstLinePseudoKind = 1;

// Whether any rule gives `style`'s element a pseudo style (the kinds with a rule bit).
bool HasAnyPseudoStyleRules(const ComputedStyle* style) {
  if (style == nullptr) return false;
  DomStyleHooks& hooks = *DomServices::Current().style;
  for (int32_t kind = 1; kind <= 8; ++kind) {
    if (hooks.HasPseudoStyleRules(style, kind)) return true;
  }
  return false;
}

uint32_t TreeDepthOf(const Node& node) {
  uint32_t depth = 0;
  for (Node* up = node.parentNode(); up != nullptr; up = up->parentNode()) ++depth;
  return depth;
}

// The recalculation walk over an element's or a shadow root's subtree, with a stack of its own.
// The children of an element or a shadow root under `change` go last first: text takes its text
// style; an element under a change of 3 or more, or marked, recalculates; any other element that
// may share is offered as a sharing candidate, and so is one after its recalculation. The sharing
// depth the style layer keeps is the depth of the children being walked.
class StyleRecalcWalk {
 public:
  explicit StyleRecalcWalk(Document* document)
      : document_(document), style_(*DomServices::Current().style) {}

  void RunFromElement(Element& element, int32_t change) {
    Push(kElement, change, TreeDepthOf(element), &element);
    Run();
  }
  void RunFromShadowRoot(ShadowRoot& root, int32_t change) {
    Push(kShadowRoot, change, 0, &root);
    Run();
  }

 private:
  enum Kind : uint8_t { kElement, kElementDone, kShadowRoot, kShadowRootDone, kChildren };
  struct Frame {
    Kind kind = kElement;
    int32_t change = 0;
    // kElement: the element's tree depth; kChildren: the depth of the parent.
    uint32_t depth = 0;
    Node* node = nullptr;
    // kElementDone: the element's state between its two steps.
    Element::StyleRecalcState state;
    // kChildren: the child walked now, and whether the walk is back from its recalculation.
    Node* child = nullptr;
    bool started = false;
    bool resumed = false;
  };

  void Push(Kind kind, int32_t change, uint32_t depth, Node* node, Node* child = nullptr) {
    Frame frame;
    frame.kind = kind;
    frame.change = change;
    frame.depth = depth;
    frame.node = node;
    frame.child = child;
    frames_.push_back(frame);
  }

  void Run() {
    while (!frames_.empty()) {
      switch (frames_.back().kind) {
        case kElement:
          BeginElement();
          break;
        case kElementDone: {
          Frame frame = frames_.back();
          frames_.pop_back();
          static_cast<Element*>(frame.node)->RecalculateStyleAfterChildren(frame.state);
          break;
        }
        case kShadowRoot:
          BeginShadowRoot();
          break;
        case kShadowRootDone:
          frames_.back().node->ClearFlag(kNodeChildNeedsStyleRecalc);
          frames_.pop_back();
          break;
        case kChildren:
          StepChildren();
          break;
      }
    }
  }

  void BeginElement() {
    Frame frame = frames_.back();
    frames_.pop_back();
    auto* element = static_cast<Element*>(frame.node);
    Element::StyleRecalcState state;
    state.change = frame.change;
    if (!element->RecalculateStyleBeforeChildren(&state)) return;
    // The shadow roots come first, then the children, then the element's closing step.
    Push(kElementDone, state.change, frame.depth, element);
    frames_.back().state = state;
    Push(kChildren, state.change, frame.depth, element, element->lastChild());
    size_t first_root = frames_.size();
    for (ShadowRoot* root = element->FirstNonLegacyShadowRoot(); root != nullptr;
         root = root->OlderShadowRoot()) {
      Push(kShadowRoot, state.change, 0, root);
    }
    std::reverse(frames_.begin() + static_cast<std::ptrdiff_t>(first_root), frames_.end());
  }

  void BeginShadowRoot() {
    Frame frame = frames_.back();
    frames_.pop_back();
    Node* root = frame.node;
    int32_t change = frame.change;
    if (change < kRestyleIndependentInherit && root->StyleChangeType() == 0 &&
        !root->HasFlag(kNodeChildNeedsStyleRecalc)) {
      return;
    }
    root->ClearFlag(kNodeStyleChangeMask);
    if (change < kRestyleUpdatePseudoElements && !root->HasFlag(kNodeChildNeedsStyleRecalc)) return;
    Push(kShadowRootDone, change, 0, root);
    Push(kChildren, change, TreeDepthOf(*root), root, root->lastChild());
  }

  // Walks the children of the top frame until one needs its own recalculation.
  void StepChildren() {
    Frame& frame = frames_.back();
    if (!frame.started) {
      frame.started = true;
      SetSharingDepth(frame.depth + 1);
    }
    while (frame.child != nullptr) {
      Node* child = frame.child;
      if (frame.resumed) {
        frame.resumed = false;
        SetSharingDepth(frame.depth + 1);
      } else if (child->IsTextNode()) {
        static_cast<Text*>(child)->RecalculateTextStyle(frame.change);
        frame.child = child->previousSibling();
        continue;
      } else if (!child->IsElementNode()) {
        frame.child = child->previousSibling();
        continue;
      } else if (frame.change >= kRestyleIndependentInherit || child->StyleChangeType() != 0 ||
                 child->HasFlag(kNodeChildNeedsStyleRecalc)) {
        frame.resumed = true;
        // `frame` is not used past this push, which may move it.
        Push(kElement, frame.change, frame.depth + 1, child);
        return;
      }
      auto* element = static_cast<Element*>(child);
      // A sibling restyled in this walk has a current style too; the lookup decides whether it
      // can be handed over.
      if (element->StyleChangeType() == 0 && element->QualifiesForStyleSharing()) {
        style_.OfferSharingCandidate(*element);
      }
      frame.child = child->previousSibling();
    }
    SetSharingDepth(frame.depth);
    frames_.pop_back();
  }

  void SetSharingDepth(uint32_t depth) {
    if (document_ != nullptr) style_.SetSharingDepth(*document_, depth);
  }

  Document* document_;
  DomStyleHooks& style_;
  std::vector<Frame> frames_;
};

}  // namespace

ComputedStyle* Node::ParentComputedStyle(bool* has_parent) const {
  if (has_parent != nullptr) *has_parent = false;
  if (IsActiveSlotOrInsertionPoint()) return nullptr;
  // A pseudo-element is never among its parent's children, so the flat tree does not reach it:
  // it inherits from the element it belongs to.
  Node* parent = PseudoElementKind() != 0 ? parentNode() : FlatTreeParent(this);
  if (parent == nullptr) return nullptr;
  if (parent->IsDocumentNode()) {
    if (has_parent != nullptr) *has_parent = true;
    return nullptr;
  }
  if (!parent->IsElementNode()) return nullptr;
  ComputedStyle* style = static_cast<Element*>(parent)->CurrentComputedStyle();
  if (has_parent != nullptr) *has_parent = style != nullptr;
  return style;
}

bool Element::ShouldStoreNonAttachedStyle(const ComputedStyle* style) const {
  if (style == nullptr) return false;
  if (DomServices::Current().style->DisplayOf(style) == kDisplayContentsKind) return true;
  static const InternedString* const kOption = new InternedString("option");
  static const InternedString* const kOptgroup = new InternedString("optgroup");
  return HasHtmlTagName(*kOption) || HasHtmlTagName(*kOptgroup);
}

bool Element::IsBoxlessWithStoredStyle() const {
  ComputedStyle* style = NonAttachedStyle();
  return GetLayoutNode() == nullptr && style != nullptr &&
         DomServices::Current().style->DisplayOf(style) == kDisplayContentsKind;
}

void Element::StoreNonAttachedStyle(ComputedStyle* style) {
  static_cast<ElementExtraData*>(EnsureExtraData())->SetNonAttachedStyle(style);
}

bool Element::QualifiesForStyleSharing() const {
  // FIXME: other styled elements (vector graphics) share once their classes join the check.
  if (!IsHtmlElement()) return false;
  Node* parent = parentNode();
  if (parent == nullptr || !(parent->IsElementNode() || parent->IsShadowRoot())) return false;
  // Children of a parent whose rules depend on its children's states, order or positions match
  // by more than their own tag and attributes.
  constexpr uint32_t kChildDependentFlags = 0x7FFC0000;
  if (NodeExtraData* extra = parent->ExtraData();
      extra != nullptr && (extra->flags() & kChildDependentFlags) != 0) {
    return false;
  }
  // A class with its own style, a user-action state (hover, focus, active) or an inline style
  // makes the element's style its own.
  if (HasFlag(kNodeHasOwnStyleHooks | kNodeHasStateMapEntry)) return false;
  if (!GetStoredAttribute(GetDomNames().style_attr).IsNull()) return false;
  // So does an inline style written through the declaration (by script or by engine code) whose
  // text has not reached the attribute yet.
  if (InlineStyle() != nullptr) return false;
  // An element whose direction comes from its text styles by its content, which the sharing
  // lookup does not compare.
  if (HasDirAuto()) return false;
  // An element whose id some rule names is styled by that rule alone. The answer is only sound
  // against the sheets that are active now: asking while a sheet change still waits for the next
  // active-style update is a fault of the caller's order.
  ElementAttributeStore* store = attribute_store();
  if (store != nullptr && !store->style_id().IsNull()) {
    Document* document = this->document();
    if (document != nullptr) {
      DomStyleHooks& style = *DomServices::Current().style;
      KILN_CHECK(style.RuleFeaturesAreCurrent(*document),
                 "style sharing asked while the rule features are stale");
      if (style.RulesUseId(*document, store->style_id())) return false;
    }
  }
  // An element with animations or transitions (running, pending or counted) styles itself:
  // its animated values and its animation update are its own.
  if (HasAnimationRecord()) return false;
  // The document's target (:target) and the element shown full-screen match rules by being
  // that element, which a sibling with the same tag and attributes is not.
  Document* document = this->document();
  if (document != nullptr && document->target_element() == this) return false;
  if (IsFullScreenElement()) return false;
  return true;
}

bool Element::RecalculateStyleBeforeChildren(StyleRecalcState* state) {
  int32_t change = state->change;
  bool own_hooks = HasFlag(kNodeHasOwnStyleHooks);
  state->own_hooks = own_hooks;
  if (own_hooks) WillRecalcStyle(change);
  if (change >= kRestyleIndependentInherit || StyleChangeType() != 0) {
    bool has_parent = false;
    ComputedStyle* parent_style = ParentComputedStyle(&has_parent);
    (void)parent_style;
    if (change != kRestyleIndependentInherit && !KeepsEveryStyle()) {
      // A stored style is only kept across the recalculation where it still stands for the
      // boxless element; otherwise the element is styled afresh.
      ElementExtraData* extra = ElementExtra();
      if (extra != nullptr && extra->non_attached_style() != nullptr &&
          !(GetLayoutNode() == nullptr &&
            ShouldStoreNonAttachedStyle(extra->non_attached_style()) && has_parent)) {
        extra->SetNonAttachedStyle(nullptr);
      }
    }
    if (has_parent) {
      change = RecalculateOwnStyle(change);
    } else if (StyleChangeType() == kNodeReattachStyleChange) {
      // Nothing to inherit from (a parent without a style): only the box is redone.
      MarkForLayoutRebuild(*this);
      if (own_hooks) DidRecalcStyle(change);
      return false;
    }
    // A box to rebuild: the attach of a rebuilt box resolves its subtree's styles once the
    // layout layer builds boxes from them; until then the walk goes on under a forced change,
    // so no descendant keeps a stale style or a mark.
    if (change == kRestyleReattach) change = kRestyleForce;
    ClearFlag(kNodeStyleChangeMask);
  }
  state->change = change;
  if (change >= kRestyleReattach ||
      (change < kRestyleUpdatePseudoElements && !HasFlag(kNodeChildNeedsStyleRecalc))) {
    if (own_hooks) DidRecalcStyle(change);
    return false;
  }
  DomServices::Current().style->EnterStyleFilterScope(*this);
  state->child_needed_recalc = HasFlag(kNodeChildNeedsStyleRecalc);
  RefreshPseudoElement(kPseudoKindBefore, change);
  return true;
}

void Element::RecalculateStyleAfterChildren(const StyleRecalcState& state) {
  int32_t change = state.change;
  RefreshPseudoElement(kPseudoKindAfter, change);
  RefreshPseudoElement(kPseudoKindBackdrop, change);
  RefreshPseudoElement(kPseudoKindFirstLetter, state.child_needed_recalc ? kRestyleForce : change);
  ClearFlag(kNodeChildNeedsStyleRecalc);
  DomServices::Current().style->LeaveStyleFilterScope(*this);
  if (state.own_hooks) DidRecalcStyle(change);
}

ComputedStyle* Element::PropagateInheritedOnly(int32_t change) {
  // An element with animation work, or a pseudo-element (whose style comes from its parent's
  // rules), resolves fully: its animation update is built then.
  if (change != kRestyleIndependentInherit || StyleChangeType() != 0) return nullptr;
  if (PseudoElementKind() != 0 || HasAnimationRecord()) return nullptr;
  ComputedStyle* old_style = CurrentComputedStyle();
  ComputedStyle* parent_style = ParentComputedStyle();
  Document* document = this->document();
  if (old_style == nullptr || parent_style == nullptr || document == nullptr) return nullptr;
  return DomServices::Current().style->PropagateIndependentInherited(*document, *old_style,
                                                                     *parent_style);
}

void Element::CommitAnimationUpdate(const ComputedStyle* style) {
  if (ElementAnimationRecord* record = AnimationData()) {
    record->CommitPendingAnimationUpdate(*this, style);
  }
}

ComputedStyle* Element::StyleForNewBox() {
  // Whether a box stacks apart is decided while the style is adjusted, which reads the
  // element's top-layer mark and whether it is the document element itself (the document's own
  // style is a stacking context from the start), and by the paint layers, which paint the top
  // layer's boxes apart; nothing is handed to the style here for it. The resolution leaves its
  // animation update in the element's record.
  // The animation update of an earlier resolution never carries into this one.
  if (ElementAnimationRecord* record = AnimationData()) record->ClearPendingAnimationUpdate();
  ComputedStyle* style = nullptr;
  if (HasFlag(kNodeHasOwnStyleHooks)) style = CustomStyleForLayout();
  if (style == nullptr)
    style = DomServices::Current().style->ResolveStyleFor(*this, ParentComputedStyle());
  // The animations note the style they run under.
  if (ElementAnimationRecord* record = AnimationData(); record != nullptr && style != nullptr) {
    record->NoteNewBoxStyle(style);
  }
  if (style != nullptr && InlineStyle() != nullptr) {
    DomServices::Current().style->UpdateInlineTransformFlag(*this, style);
  }
  return style;
}

int32_t Element::RecalculateOwnStyle(int32_t change) {
  DomServices& services = DomServices::Current();
  ComputedStyle* old_style = CurrentComputedStyle();
  ComputedStyle* new_style = PropagateInheritedOnly(change);
  if (new_style == nullptr) new_style = StyleForNewBox();
  if (new_style == nullptr) return change;
  int32_t local_change = services.style->CompareStyles(old_style, new_style);
  Document* document = this->document();
  if (document != nullptr) services.style->CountRecalculatedStyle(*document, local_change != 0);
  // Lengths in root font units below the root follow the root's font: when it changed, every
  // element below is restyled (read before the store, which may release the old style).
  const bool root_font_changed =
      document != nullptr && document->documentElement() == this &&
      document->RootFontChangeNeedsRestyle(old_style, new_style, local_change == kRestyleReattach);
  if (local_change == kRestyleReattach) {
    // The new style is kept until the rebuild hands it to the new box.
    if (GetLayoutNode() == nullptr) {
      StoreStyle(*this, new_style, false);
      CommitAnimationUpdate(CurrentComputedStyle());
    } else {
      services.style->ReleaseStyle(new_style);
      // FIXME: the style recorded for the reattach goes to the document once boxes exist.
    }
    MarkForLayoutRebuild(*this);
    ClearFlag(kNodeStyleChangeMask);
    return kRestyleReattach;
  }
  // Read before the store, which may release the old style.
  const bool old_has_pseudo_styles = HasAnyPseudoStyleRules(old_style);
  // Note: a block's first line is laid out with styles made from its ::first-line rules, which
  // the comparison of its own styles does not see: a block with such rules takes the new style,
  // so that its layout and the pseudo styles kept with it are made again.
  const bool keeps_first_line_rules =
      old_style != nullptr && services.style->HasPseudoStyleRules(old_style, kFirstLinePseudoKind);
  if (local_change == 0 && old_style != nullptr && !keeps_first_line_rules) {
    // The same style: the old one stays in place, nothing is diffed.
    services.style->ReleaseStyle(new_style);
  } else {
    ReconcileWatchedSelectors(old_style, new_style);
    StoreStyle(*this, new_style, local_change != 0);
  }
  // With the style in place, the element's style-driven animations start, change or stop.
  CommitAnimationUpdate(CurrentComputedStyle());
  if (StyleChangeType() >= kNodeSubtreeStyleChange || root_font_changed) return kRestyleForce;
  if (change > kRestyleInherit || local_change > kRestyleInherit) {
    return change > local_change ? change : local_change;
  }
  // FIXME: flags that children set on their parent's style (child-dependent matching) are carried
  // over once styles record them.
  if (local_change < kRestyleIndependentInherit &&
      (old_has_pseudo_styles || HasAnyPseudoStyleRules(CurrentComputedStyle()))) {
    // The element's own style may be the same while its pseudo styles are not: the walk then
    // refreshes its pseudo-elements.
    return kRestyleUpdatePseudoElements;
  }
  return local_change;
}

void Element::ReconcileWatchedSelectors(const ComputedStyle* old_style,
                                        const ComputedStyle* new_style) {
  DomStyleHooks& hooks = *DomServices::Current().style;
  std::vector<RefString> old_list;
  std::vector<RefString> new_list;
  if (old_style != nullptr) old_list = hooks.WatchedSelectorsOf(old_style);
  if (new_style != nullptr) new_list = hooks.WatchedSelectorsOf(new_style);
  if (old_list.empty() && new_list.empty()) return;
  if (old_list.size() == new_list.size() &&
      std::equal(old_list.begin(), old_list.end(), new_list.begin(),
                 [](const RefString& a, const RefString& b) { return a == b; })) {
    return;
  }
  Document* document = this->document();
  if (document == nullptr) return;
  SelectorWatch::From(document)->UpdateSelectorMatches(old_list, new_list);
}

ComputedStyle* Element::ComputedStyleForQuery(int32_t kind) {
  // A pseudo-element that exists answers for its kind.
  if (kind != 0) {
    if (PseudoElement* pseudo = GetPseudoElement(kind)) return pseudo->ComputedStyleForQuery(0);
  }
  Document* document = this->document();
  if (!IsConnected() || document == nullptr || !document->IsActive()) return nullptr;
  if (kind != 0) {
    ComputedStyle* own = ComputedStyleForQuery(0);
    if (own == nullptr) return nullptr;
    DomStyleHooks& hooks = *DomServices::Current().style;
    // A pseudo style has no pseudo styles of its own.
    if (hooks.PseudoKindOfStyle(own) != 0) return nullptr;
    if (ComputedStyle* cached = hooks.CachedPseudoStyleOf(own, kind)) return cached;
    ComputedStyle* parent = IsBoxlessWithStoredStyle() ? LayoutParentStyleOf(*this) : own;
    if (parent == nullptr) return nullptr;
    ComputedStyle* pseudo_style =
        hooks.ResolvePseudoStyleFor(*this, kind, parent, kPseudoStyleForQuery);
    if (pseudo_style == nullptr) return nullptr;
    // The element's style keeps its own reference.
    hooks.AddCachedPseudoStyle(own, pseudo_style);
    hooks.ReleaseStyle(pseudo_style);
    return pseudo_style;
  }
  if (ComputedStyle* style = CurrentComputedStyle()) return style;
  Node* parent = FlatTreeParent(this);
  // A host's child that no slot shows is outside the flat tree: its values are read as if it
  // inherited from the host, as they would be in a subtree that shows nothing.
  if (parent == nullptr && parentNode() != nullptr && parentNode()->IsElementNode() &&
      static_cast<Element*>(parentNode())->FirstNonLegacyShadowRoot() != nullptr) {
    parent = parentNode();
  }
  ComputedStyle* parent_style = nullptr;
  if (parent == nullptr || IsActiveSlotOrInsertionPoint()) return nullptr;
  if (!parent->IsDocumentNode()) {
    if (!parent->IsElementNode()) return nullptr;
    parent_style = static_cast<Element*>(parent)->ComputedStyleForQuery(0);
    if (parent_style == nullptr) return nullptr;
  }
  // A class with its own style hooks answers for its boxless style too (a broken image that is
  // not displayed says so only through its own adjustment), where it inherits from the same
  // parent style as the query.
  ComputedStyle* style = HasFlag(kNodeHasOwnStyleHooks) && ParentComputedStyle() == parent_style
                             ? CustomStyleForLayout()
                             : nullptr;
  if (style == nullptr) style = DomServices::Current().style->ResolveStyleFor(*this, parent_style);
  if (style == nullptr) return nullptr;
  StoreNonAttachedStyle(style);
  return style;
}

void ShadowRoot::RecalculateStyle(int32_t change) {
  StyleRecalcWalk walk(Node::document());
  walk.RunFromShadowRoot(*this, change);
}

void Text::RecalculateTextStyle(int32_t change) {
  bool marked = StyleChangeType() != 0;
  bool needs_box = StyleChangeType() == kNodeReattachStyleChange;
  ClearFlag(kNodeStyleChangeMask);
  LayoutNode* layout_node = GetLayoutNode();
  // A text node that has never been attached gets its box when the layout tree is rebuilt.
  if (layout_node == nullptr && needs_box && !KeepsEveryStyle()) {
    MarkForLayoutRebuild(*this);
    return;
  }
  if (layout_node == nullptr || (change < kRestyleIndependentInherit && !marked)) return;
  DomServices& services = DomServices::Current();
  Document* document = this->document();
  if (document == nullptr) return;
  ComputedStyle* style = services.style->TextStyleFor(*document, ParentComputedStyle());
  if (style == nullptr) return;
  services.layout->SetLayoutNodeStyle(layout_node, style, true);
  services.style->ReleaseStyle(style);
}

// The element's members pass their rendering work here
// (engine/dom/nodes/element_rendering_hooks.h).
[[maybe_unused]] const bool kElementRenderingHooksFilledIn = [] {
  SetElementRenderingHooks(
      {.attach_layout_node = &AttachElementLayoutNode,
       .finish_layout_attachment = &FinishElementLayoutAttachment,
       .detach_layout_node = &DetachElementLayoutNode,
       .did_move_to_new_document = &ElementMovedToNewDocument,
       .recalculate_style =
           [](Element* element, int32_t change) {
             StyleRecalcWalk walk(element->document());
             walk.RunFromElement(*element, change);
           },
       .style_for_pseudo_element = &StyleForPseudoElementOf,
       .note_change_in_style_edit =
           [](const Element* element) {
             if (!StyleAttributeMutationScope::IsOpenFor(element)) return false;
             StyleAttributeMutationScope::MarkChanged();
             return true;
           },
       .delete_link_visit_tracker = [](LinkVisitTracker* tracker) { delete tracker; }});
  return true;
}();

}  // namespace engine
