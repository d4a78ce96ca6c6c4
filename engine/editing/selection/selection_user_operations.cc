// The selection owner's operations on the user's behalf: moving and extending by a granularity,
// placing and dragging with the pointer, selecting a word and everything, selecting a child
// frame's owner element, and following the frame's focus with the caret.

#include "engine/dom/events/event.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/editing/boundaries/block_boundaries.h"
#include "engine/editing/boundaries/word_boundaries.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/selection/selection_mover.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/focus_controller.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/heap/ref_string.h"
#include "engine/html/html_names.h"

namespace engine {
namespace {

// Dispatches `selectstart` at `target`; whether a listener cancelled it.
bool SelectStartCancelled(Node* target) {
  Event* event = CreateSelectStartEvent();
  event->SetFlag(kEventTrusted);
  return DispatchEventAtNode(target, event->CreateDispatchRecord()) != kDispatchNotCanceled;
}

// The first place in `node` a caret can take: before an atomic node, else its first position.
Position FirstPlaceInOrBefore(Node* node) {
  if (IsAtomicForEditing(node)) return Position(node, AnchorKind::Before);
  return Position::FirstInNode(node);
}

bool IsSeparatorCharacter(char32_t c) {
  // Spaces, line and paragraph separators (the general categories Zs, Zl and Zp).
  return c == U' ' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == U'\t' ||
         c == U'\n';
}

}  // namespace

Event* CreateSelectStartEvent() {
  return Event::CreateWithCurrentTime(InternedString("selectstart").string(), true, true);
}

Node* TopmostNodeBelowShadowRoot(Node* node) {
  if (node == nullptr || node->IsShadowRoot()) return nullptr;
  for (Node* n = node; n != nullptr; n = n->ParentOrShadowHostNode()) {
    Node* parent = n->parentNode();
    if (parent != nullptr && parent->IsShadowRoot()) return n;
    if (parent == nullptr) return nullptr;
  }
  return nullptr;
}

bool SelectionOwner::Modify(int32_t alteration, int32_t direction, int32_t granularity,
                            int32_t set_by) {
  if (document_ == nullptr) return false;
  const DisplaySelection current = DisplaySelectionAfterUpdate();
  SelectionMover mover(frame_, current);
  mover.set_remembered_inline_position(remembered_caret_x_);
  const bool changed = mover.Modify(alteration, direction, granularity);

  // A user turning a caret into a range asks the page first.
  if (set_by == kSetByUser && mover.selection().IsRange() && current.IsCaret()) {
    if (Node* container = current.extent().ContainerNode()) {
      if (SelectStartCancelled(container)) return false;
    }
  }
  if (changed) {
    // A selectstart listener may have navigated the frame or taken the mover's ends out of the
    // document: such ends are not stored.
    if (document_ == nullptr || !mover.selection().IsValidFor(*document_)) return false;
    uint32_t options = SelectionOptions::Programmatic;
    if (set_by == kSetByUser) options |= SelectionOptions::ByUser;
    const int32_t caret_x = mover.remembered_inline_position();
    SetSelection(mover.selection().ToEndpoints(), options, 0, kCharacterGranularity);
    if (granularity == kLineGranularity || granularity == kParagraphGranularity)
      remembered_caret_x_ = caret_x;
    if (set_by == kSetByUser) granularity_ = kCharacterGranularity;
    if (frame_->view() != nullptr) frame_->view()->ScheduleVisualUpdate();
    return true;
  }
  if (set_by != kSetByUser) return false;
  // FIXME: a page setting (the flag byte beside the word-aware editing bit, 0x20) makes a user's
  // move that changed nothing answer false; pages have no such setting yet.
  return true;
}

bool SelectionOwner::ModifyByDistance(int32_t alteration, int32_t distance, int32_t direction) {
  if (distance == 0 || document_ == nullptr) return false;
  SelectionMover mover(frame_, DisplaySelectionAfterUpdate());
  mover.set_remembered_inline_position(remembered_caret_x_);
  if (!mover.ModifyByDistance(alteration, distance, direction)) return false;
  SetSelection(mover.selection().ToEndpoints(), SelectionOptions::User,
               alteration == kAlterationMove ? 1 : 0, kCharacterGranularity);
  granularity_ = kCharacterGranularity;
  return true;
}

void SelectionOwner::MoveCaretToPoint(IntPoint contents_point) {
  if (document_ == nullptr) return;
  const DisplaySelection& shown = DisplaySelectionWithoutUpdate();
  if (EditingRootOfPosition(shown.start()) == nullptr) return;
  DisplayPosition place = CaretPlaceForContentsPoint(contents_point, *frame_);
  SelectionEndpoints endpoints;
  endpoints.base = endpoints.extent = place.IsNull() ? Position() : place.position();
  endpoints.affinity = place.IsNull() ? 1 : static_cast<int32_t>(place.affinity());
  endpoints.directional = cache_->endpoints().directional;
  endpoints.handle_visible = 1;
  SetSelection(endpoints, SelectionOptions::User, 0, kCharacterGranularity);
}

ExtentUpdateStrategy& SelectionOwner::ExtentStrategy() {
  // FIXME: the frame setting that chooses the direction-aware kind is not among the frame's
  // settings yet; the plain kind is always wanted until it is.
  const int32_t wanted = ExtentUpdateStrategy::kPlain;
  if (extent_strategy_ != nullptr && extent_strategy_->type() == wanted) return *extent_strategy_;
  extent_strategy_ = ExtentUpdateStrategy::Create(wanted);
  return *extent_strategy_;
}

void SelectionOwner::MoveRangeExtent(IntPoint contents_point) {
  if (document_ == nullptr) return;
  if (DisplaySelectionAfterUpdate().IsNone()) return;
  SelectionEndpoints endpoints = ExtentStrategy().UpdateExtent(contents_point, *frame_);
  endpoints.handle_visible = 1;
  SetSelection(endpoints, SelectionOptions::ExtentMove, 0, kCharacterGranularity);
}

bool SelectionOwner::SelectWordAt(const DisplayPosition& position) {
  static constexpr WordSide kSides[] = {WordSide::After, WordSide::Before};
  if (position.IsNull()) return false;
  for (WordSide side : kSides) {
    DisplayPosition start =
        MakeDisplayPosition({WordStart(position, side), Affinity::kDownstream});
    DisplayPosition end = MakeDisplayPosition({WordEnd(position, side), Affinity::kUpstream});
    if (start.IsNull() || end.IsNull()) continue;
    RefString text = PlainTextOfRange(PositionRange::Make(start.position(), end.position()),
                                      RangeTextWalkerFlags());
    if (text.IsEmpty()) continue;
    char32_t first = text[0];
    if ((first & 0xFC00) == 0xD800 && text.Length() > 1 && (text[1] & 0xFC00) == 0xDC00)
      first = 0x10000 + ((first - 0xD800) << 10) + (text[1] - 0xDC00);
    if (IsSeparatorCharacter(first)) continue;
    SelectionEndpoints endpoints;
    endpoints.base = start.position();
    endpoints.extent = end.position();
    endpoints.affinity = static_cast<int32_t>(start.affinity());
    SetSelection(endpoints, SelectionOptions::Programmatic, 0, kWordGranularity);
    return true;
  }
  return false;
}

void SelectionOwner::SelectAll() {
  if (document_ == nullptr) return;
  // FIXME: a focused list-box select element selects its options instead, once select elements
  // exist.
  const DisplaySelection& shown = DisplaySelectionAfterUpdate();
  Node* root = nullptr;
  Node* target = nullptr;
  Node* start_anchor = shown.start().AnchorNode();
  if (shown.IsContentEditable()) {
    root = OutermostEditableRoot(shown.start());
    Node* below_shadow = TopmostNodeBelowShadowRoot(start_anchor);
    target = below_shadow != nullptr ? below_shadow->parentNode()->ParentOrShadowHostNode() : root;
  } else {
    root = TopmostNodeBelowShadowRoot(start_anchor);
    if (root == nullptr) {
      root = document_->documentElement();
      target = document_->Body();
    } else {
      Node* scope_root = root->parentNode();
      target = scope_root != nullptr ? scope_root->ParentOrShadowHostNode() : nullptr;
    }
  }
  if (root == nullptr || IsAtomicForEditing(root)) return;

  if (target != nullptr) {
    Document* document = document_;
    if (SelectStartCancelled(target)) return;
    // A listener may have moved or removed the region, or navigated the frame.
    if (!root->IsConnected() || root->document() != document || document_ != document) return;
  }
  SelectionEndpoints endpoints;
  endpoints.base = Position::FirstInNode(root);
  endpoints.extent = Position::LastInNode(root);
  endpoints.handle_visible = cache_->endpoints().handle_visible;
  SetSelection(endpoints, SelectionOptions::Programmatic, 0, kCharacterGranularity);
  SelectOwnerElementIfAllSelected();
  NotifyTextControl(true);
}

void SelectionOwner::SelectOwnerElementIfAllSelected() {
  InProcessFrame* parent = frame_->parent();
  if (parent == nullptr || frame_->page() == nullptr) return;
  if (cache_->endpoints().KindOf() != kRangeSelection) return;
  const DisplaySelection& shown = DisplaySelectionAfterUpdate();
  if (!IsDocumentStart(shown.DisplayStart())) return;
  DisplayPosition end = MakeDisplayPosition({shown.end(), Affinity::kUpstream});
  if (!MakeDisplayPosition({NextDistinctCaretCandidate(end.position()), Affinity::kDownstream})
           .IsNull()) {
    return;
  }
  Element* owner = frame_->OwnerElement();
  if (owner == nullptr) return;
  Node* owner_parent = owner->parentNode();
  if (owner_parent == nullptr || owner_parent->IsShadowRoot()) return;
  SelectionOwner* parent_owner = SelectionOwner::Of(*parent);
  Document* parent_document = owner_parent->document();
  if (parent_owner == nullptr || parent_document == nullptr) return;
  parent_document->RunStyleUpdateForPendingSheets();
  parent_document->RunStyleAndLayoutUpdate();
  if (!owner_parent->IsEditableByStyle()) return;

  const int32_t index = static_cast<int32_t>(owner->NodeIndex());
  DisplayPosition before =
      MakeDisplayPosition({Position::Make(owner_parent, index), Affinity::kDownstream});
  DisplayPosition after =
      MakeDisplayPosition({Position::Make(owner_parent, index + 1), Affinity::kUpstream});
  SelectionEndpoints endpoints;
  endpoints.base = before.IsNull() ? after.position() : before.position();
  endpoints.extent = after.IsNull() ? before.position() : after.position();
  endpoints.affinity = static_cast<int32_t>(before.affinity());
  DisplaySelection selection = DisplaySelection::FromEndpoints(endpoints);

  frame_->page()->focus_controller().SetFocusedFrame(parent);
  parent_owner->SetFocused(true);
  SetFocused(false);
  if (selection.IsNone()) return;
  Node* start = selection.start().AnchorNode();
  Node* finish = selection.end().AnchorNode();
  if (start == nullptr || finish == nullptr || !start->IsConnected() || !finish->IsConnected())
    return;
  parent_owner->SetSelection(selection.ToEndpoints(), SelectionOptions::Programmatic, 0,
                             kCharacterGranularity);
}

void SelectionOwner::SetSelectionFromNone() {
  if (document_ == nullptr) return;
  if (!DisplaySelectionAfterUpdate().IsNone() || !document_->IsEditableByStyle()) return;
  Element* root = document_->documentElement();
  if (root == nullptr || root->firstChild() == nullptr) return;
  for (Node* child = root->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (!child->IsElementNode() ||
        !static_cast<Element*>(child)->HasHtmlTagName(InternedString("body")))
      continue;
    SelectionEndpoints endpoints;
    endpoints.base = endpoints.extent = FirstPlaceInOrBefore(child);
    SetSelection(endpoints, SelectionOptions::Programmatic, 0, kCharacterGranularity);
    return;
  }
}

void SelectionOwner::SetFocused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  OnFocusOrActiveChange();
}

bool SelectionOwner::IsFocusedAndActive() const {
  // Note: the page's focus controller keeps no active state apart from the focused frame; a
  // page counts as active while it exists.
  return focused_ && frame_->page() != nullptr;
}

void SelectionOwner::OnFocusOrActiveChange() {
  const bool active = IsFocusedAndActive();
  if (document_ != nullptr) {
    if (Element* focused = document_->focused_element()) focused->FocusStateChanged();
    document_->RunStyleUpdate();
    painted_selection_.set_needs_update(true);
    // The selection repaints in the colour of the new state.
    if (document_->layout_view() != nullptr) painted_selection_.InvalidateSelectedObjects();
  }
  // FIXME: losing the focus tells the spell checker once it exists; the keyboard part of the
  // event handler hears that the caps-lock state may have changed once it tracks that state.
  if (active) SetSelectionFromNone();
  SetCaretVisible(active);
}

void SelectionOwner::SetCaretVisible(bool visible) {
  const int32_t hidden = visible ? 0 : 1;
  if (caret_->hidden() == hidden) return;
  caret_->set_hidden(hidden);
  if (!visible) caret_->StopBlink();
  if (frame_->view() != nullptr) frame_->view()->ScheduleVisualUpdate();
}

void SelectionOwner::SuspendCaretBlinking(bool suspended) { caret_->SetKeepShown(suspended); }

}  // namespace engine
