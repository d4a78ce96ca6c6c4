/*
 * Turns presses, drags, releases, long presses and context-menu presses in a frame into changes of
 * its selection. A hit-test record becomes a PointerPress; PrepareForPress has to see a press
 * first, because it sets flags that the click handlers, drags and HandleRelease read later.
 * Clicks, long presses and the context menu build a flat-tree selection and pass it to
 * ApplyPressSelection, which asks the page through selectstart; drags go through
 * UpdateSelectionForDrag. Both end in SetSelectionIfChanged, which hands the owner a selection
 * that differs from the current one. selection_state_ decides whether a drag takes a new base or
 * keeps the current one.
 */
#include "engine/editing/selection/pointer_selection_controller.h"

#include <math.h>

#include "base/trace/trace_scope.h"
#include "engine/dom/events/event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/editing/iterators/caret_box_location.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/positions/editing_node_offsets.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/positions/position_range.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/html_editing_hooks.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

constexpr const char* kEditingTraceCategory = "kiln.editing";

// Matches HTML img elements alone, so an SVG image or an image input does not count. ShouldExtend
// relies on this to keep a shift press on a picture from extending the selection.
bool IsPlainImageElement(const Node* node) {
  // Interned once on the first call and kept for the life of the process, so the tag test needs no
  // new string on each press.
  static const InternedString* const kImg = new InternedString("img");
  return node != nullptr && node->IsElementNode() &&
         static_cast<const Element*>(node)->HasHtmlTagName(*kImg);
}

// Whether the node's layout refuses selection (user-select: none).
bool RefusesSelection(const Node* node) { return UsedUserSelect(node) == 0; }

bool IsLink(const Node* node) { return node != nullptr && node->HasFlag(kNodeIsLink); }

// A node the user can edit: in editable content (by style) or a text control's inner editor.
bool IsEditableNode(const Node* node) {
  return node != nullptr && node->IsEditableByStyle();
}

// A flat-tree caret at `position` (the empty selection for a null one).
FlatDisplaySelection FlatCaretAt(const FlatDisplayPosition& position, int32_t granularity) {
  // Base and extent are the same place, so the granularity decides the result: character leaves a
  // caret, while word or paragraph lets FromEndpoints widen it to the unit around the place.
  FlatSelectionEndpoints endpoints;
  endpoints.base = endpoints.extent = position.position();
  endpoints.affinity = static_cast<int32_t>(position.affinity());
  endpoints.granularity = granularity;
  return FlatDisplaySelection::FromEndpoints(endpoints);
}

// The selection's endpoints as made again from its base and extent.
FlatSelectionEndpoints EndpointsOf(const FlatDisplaySelection& selection) {
  // Handle visibility is not carried over: the selection object is not asked for it here.
  // SetSelectionIfChanged fills it in from its touch argument before it stores anything.
  FlatSelectionEndpoints endpoints;
  endpoints.base = selection.base();
  endpoints.extent = selection.extent();
  endpoints.affinity = selection.affinity();
  endpoints.granularity = selection.granularity();
  endpoints.trailing_whitespace = selection.trailing_whitespace() ? 1 : 0;
  endpoints.directional = selection.directional() ? 1 : 0;
  return endpoints;
}

// Callers pass this function raw places and have to check the result, since a place with no
// rendered caret position near it can come back null.
FlatDisplayPosition CanonicalFlat(const FlatPosition& position, Affinity affinity) {
  return MakeDisplayPositionInFlatTree({position, affinity});
}

bool FlatBefore(const FlatPosition& a, const FlatPosition& b) {
  return ComparePositionsInFlatTreeForm(a, b) < 0;
}

// One pointer shared by all controllers of the process. It stays null until
// SetMisspellingMarkerSource is called, so both readers test it before the call.
MisspellingMarkerSource g_misspelling_markers = nullptr;

// `position` kept inside the editing region `start` lies in: a place outside an editable root
// moves to the root's nearer end.
Position PositionWithinEditingBoundary(const Position& start, const Position& position) {
  // The ancestor test includes shadow trees, so a place inside a shadow tree hosted within the
  // root still counts as inside. A start outside editable content has no root and leaves the
  // position free.
  Element* root = EditingRootOfPosition(start);
  if (root == nullptr || root->IsShadowIncludingInclusiveAncestorOf(position.AnchorNode())) {
    return position;
  }
  // A place ahead of the root's first position becomes that first position; any other outside
  // place becomes the last one. Dragging from a text field up to a heading above it therefore
  // selects back to the field's start and no further.
  return ComparePositions(position, Position::FirstInNode(root)) < 0 ? Position::FirstInNode(root)
                                                                    : Position::LastInNode(root);
}

// Whether the caret place under `point` lies before the one under `other`.
bool PositionIsBeforeAtPoints(InProcessFrame& frame, IntPoint point, IntPoint other) {
  // When either point has no caret place the answer is false, which DragEndpointsForUserSelectAll
  // treats as a forward drag.
  const DisplayPosition at = CaretPlaceForContentsPoint(point, frame);
  const DisplayPosition at_other = CaretPlaceForContentsPoint(other, frame);
  return !at.IsNull() && !at_other.IsNull() &&
         ComparePositions(at.position(), at_other.position()) < 0;
}

// The two helpers take opposite affinities, downstream before the root and upstream after it, so
// that at a line break the caret place stays on the root's side.
FlatPosition BeforeRoot(Element* root) {
  return MakeDisplayPositionInFlatTree({FlatPosition::BeforeNodeInParent(root),
                                        Affinity::kDownstream}).position();
}

FlatPosition AfterRoot(Element* root) {
  return MakeDisplayPositionInFlatTree({FlatPosition::AfterNodeInParent(root),
                                        Affinity::kUpstream}).position();
}

// The ends of a drag from `press_point` over `press_node` to `hit_point` over `target`: a drag
// inside one user-select-all root takes the root; otherwise a root at either end is taken whole
// on the side the drag goes.
FlatSelectionEndpoints DragEndpointsForUserSelectAll(InProcessFrame& frame,
                                                     const FlatPosition& base,
                                                     const FlatPosition& target_position,
                                                     Node* press_node, IntPoint press_point,
                                                     Node* target, IntPoint hit_point) {
  // Starts from the plain drag ends; the steps below replace an end only where it touches a
  // user-select-all root.
  FlatSelectionEndpoints endpoints;
  endpoints.base = base;
  endpoints.extent = target_position;
  Element* press_root = press_node != nullptr ? UserSelectAllRoot(press_node) : nullptr;
  Element* target_root = UserSelectAllRoot(target);
  // Direction does not matter inside a single root: the whole root is taken from its front to its
  // back, even when the pointer has hardly moved.
  if (press_root != nullptr && press_root == target_root) {
    endpoints.base = BeforeRoot(press_root);
    endpoints.extent = AfterRoot(press_root);
    return endpoints;
  }
  const bool backward = PositionIsBeforeAtPoints(frame, hit_point, press_point);
  // Going backward, the base has to sit behind the pressed root, or the root would fall out of the
  // selection. Going forward the base stays as given.
  if (press_root != nullptr && backward) endpoints.base = AfterRoot(press_root);
  if (target_root != nullptr && press_node != nullptr && press_node->GetLayoutNode() != nullptr) {
    // The extent goes to the far side of the root under the pointer, seen from the press: in front
    // of it for a backward drag, behind it for a forward one. Either way the root is covered
    // completely.
    endpoints.extent = backward ? BeforeRoot(target_root) : AfterRoot(target_root);
  }
  return endpoints;
}

}  // namespace

void SetMisspellingMarkerSource(MisspellingMarkerSource source) {
  g_misspelling_markers = source;
}

// Reduces the event and its hit test to the plain values the controller works on, so that the
// later steps do not need the event again.
PointerPress PointerPressOf(const MouseEventHitRecord& record, InProcessFrame& frame) {
  PointerPress press;
  const runtime_base::SubpixelPair point = record.result.point_in_frame();
  // Rounded down rather than toward zero, so that points left of or above the origin stay on their
  // own side: -0.5 becomes -1, where a plain cast would give 0.
  press.contents_point = {static_cast<int32_t>(floorf(point.x().ToFloat())),
                          static_cast<int32_t>(floorf(point.y().ToFloat()))};
  const int32_t modifiers = record.event.header.modifiers;
  if ((modifiers & runtime_base::kModifierShift) != 0) press.flags |= kPressExtendBit;
  if ((modifiers & runtime_base::kModifierAlt) != 0) press.flags |= kPressSecondModifierBit;
  // The touch mark has the same bit value in the event's modifiers and in the press flags, so it
  // is copied without translation. Changing the press constant would also change which modifier is
  // tested here.
  if ((modifiers & static_cast<int32_t>(kPressFromTouchBit)) != 0) press.flags |= kPressFromTouchBit;
  // The buttons are renumbered: 1 is middle, 2 is right, and 0 stands for the left button and also
  // for whatever else the event reports. Later tests such as button != 0 depend on these numbers.
  switch (record.event.button) {
    case runtime_base::kMouseButtonMiddle:
      press.button = 1;
      break;
    case runtime_base::kMouseButtonRight:
      press.button = 2;
      break;
    default:
      press.button = 0;
      break;
  }
  press.click_count = record.event.click_count;
  press.inner_node = record.result.inner_node();
  press.link_element = record.result.url_element();
  press.on_image = IsPlainImageElement(press.inner_node);
  press.cannot_start_selection = record.result.scrollbar() != nullptr;
  (void)frame;
  return press;
}

// The controller lives on the collected heap: nobody deletes it, and it stays alive as long as
// something traced refers to it.
PointerSelectionController* PointerSelectionController::Create(InProcessFrame* frame) {
  return MakeGarbageCollected<PointerSelectionController>(frame);
}

void PointerSelectionController::Trace(runtime_base::GcTracer* tracer) const {
  // The document is held weakly, since it serves only to tell whether the remembered base belongs
  // to the document now shown. The base's node is traced as an ordinary member.
  tracer->TraceWeakMember(&observed_document_);
  tracer->TraceMember(frame_);
  tracer->TraceMember(remembered_base_.AnchorNode());
}

SelectionOwner* PointerSelectionController::Owner() const {
  return frame_ != nullptr ? SelectionOwner::Of(*frame_) : nullptr;
}

// A non-null result implies that Owner() is non-null as well. Methods that have checked the
// document use the owner without a second test.
Document* PointerSelectionController::OwnerDocument() const {
  SelectionOwner* owner = Owner();
  return owner != nullptr ? owner->document() : nullptr;
}

// Gives the null position when the node has no layout object or when no caret place lies under the
// point. Callers either fall back to a place in the node or go on with an empty selection.
FlatDisplayPosition PointerSelectionController::FlatPositionAtHit(const PointerPress& press) const {
  if (press.inner_node == nullptr || press.inner_node->GetLayoutNode() == nullptr) {
    return FlatDisplayPosition();
  }
  const DisplayPosition place = CaretPlaceForContentsPoint(press.contents_point, *frame_);
  if (place.IsNull()) return FlatDisplayPosition();
  return CanonicalFlat(ToFlatPosition(place.position()), place.affinity());
}

// --- Presses -------------------------------------------------------------------------------------

void PointerSelectionController::PrepareForPress(const PointerPress& press) {
  // 1. Whether the press may start a selection.
  may_start_select_ = !press.cannot_start_selection;
  // A node with user-select: none blocks the press from starting a selection, except when the
  // second modifier is held over a link. ApplyPressSelection tests the node again on its own,
  // whatever this flag says.
  if (Node* node = press.inner_node; node != nullptr && node->GetLayoutNode() != nullptr) {
    const bool alt_on_link = (press.flags & kPressSecondModifierBit) != 0 &&
                             IsLink(press.link_element);
    if (RefusesSelection(node) && !alt_on_link) may_start_select_ = false;
  }
  // 2.
  single_click_in_selection_ = false;
  // Cleared for each press and set by UpdateSelectionForDrag. HandleSingleClick and HandleRelease
  // use it to tell a range that this press dragged out from one that was there before.
  extended_since_press_ = false;
  // 3. Touch presses select words and paragraphs only in editable content.
  Document* document = OwnerDocument();
  if (document != nullptr && press.FromTouch()) {
    // Layout has to be current before the next line, which reads the selection without updating
    // it.
    document->RunStyleAndLayoutUpdate();
    multi_click_allowed_ = Owner()->DisplaySelectionWithoutUpdate().IsContentEditable();
  } else {
    // Reached by mouse presses, which always get true, and by touch presses without a document,
    // which get false.
    multi_click_allowed_ = !press.FromTouch();
  }
}

// Shift on a link or an image keeps its other meanings there, so such a press is handled as an
// ordinary one.
bool PointerSelectionController::ShouldExtend(const PointerPress& press) const {
  return (press.flags & kPressExtendBit) != 0 && !IsLink(press.link_element) && !press.on_image;
}

// Counts above three keep selecting the paragraph, so a fourth or fifth quick click does not drop
// back to a caret.
bool PointerSelectionController::HandlePress(const PointerPress& press) {
  if (press.click_count >= 3) return HandleTripleClick(press);
  if (press.click_count == 2) return HandleDoubleClick(press);
  return HandleSingleClick(press);
}

// Each path returns false, including those that set a selection. The result therefore says nothing
// about whether the selection changed.
bool PointerSelectionController::HandleSingleClick(const PointerPress& press) {
  KILN_TRACE_SCOPE(kEditingTraceCategory, "PointerSelectionController::HandleSingleClick");
  SelectionOwner* owner = Owner();
  Node* node = press.inner_node;
  // 1.
  if (owner == nullptr || owner->document() == nullptr || node == nullptr ||
      node->GetLayoutNode() == nullptr || !may_start_select_) {
    return false;
  }
  // 2. The place under the press, or the node's start.
  FlatDisplayPosition position = FlatPositionAtHit(press);
  // The fallback can be null too, for a node without any caret place. Step 6 then applies an empty
  // selection.
  if (position.IsNull()) {
    position = CanonicalFlat(ToFlatPosition(Position::StartOfNode(node)), Affinity::kDownstream);
  }
  // 3.
  const FlatDisplaySelection current = owner->cache().RefreshFlatTree();
  const bool extend = ShouldExtend(press);
  // 4. A press inside the range keeps it, so that it can be dragged.
  if (frame_->view() != nullptr && !extend && owner->Contains(press.contents_point)) {
    // Nothing is collapsed yet, because the press may turn into a drag of the selected content.
    // HandleRelease reads this flag and collapses the range if the pointer comes up at the same
    // point.
    single_click_in_selection_ = true;
    if (!press.FromTouch()) return false;
    // The same selection is applied again just to show the touch handles. SetSelectionIfChanged
    // lets it through because it compares handle visibility as well as the ends.
    if (owner->endpoints().handle_visible == 0) {
      (void)ApplyPressSelection(node, current, kCharacterGranularity, /*touch=*/true);
    }
    return false;
  }
  // 5. An extending press moves the end nearer the press, keeping the other as base.
  if (extend && !current.IsNone()) {
    // This is the place under the press, or the outer edge of a user-select-all root that reaches
    // beyond the current range.
    const FlatPosition new_extent =
        AdjustPositionForUserSelectAll(node, current.start(), current.end(), position.position());
    FlatSelectionEndpoints endpoints;
    endpoints.affinity = 1;
    endpoints.granularity = owner->granularity();
    Document* document = owner->document();
    // With a non-zero behaviour the base is fixed however the selection was made. For a selection
    // with base 10 and extent 20, a press at 13 gives 10 to 13, while the branch below would give
    // 13 to 20.
    if (document != nullptr && editing_hooks::EditingBehaviorOf(*document) != 0) {
      endpoints.base = current.base();
      endpoints.extent = current.base().IsNull() ? FlatPosition() : new_extent;
    } else if (new_extent.IsNull()) {
      // With no place to extend to, the current ends are kept, so the press does not lose the
      // selection.
      endpoints.base = current.base();
      endpoints.extent = current.extent();
    } else {
      // The end farther from the press becomes the base. For a range 10 to 20, a press at 13
      // compares 3 with 7 and keeps 20, selecting 13 to 20. A press at 25 compares 15 with 0, as
      // CharacterCountBetween gives 0 for reversed ends, and keeps 10. A tie keeps the end.
      const bool start_is_farther = CharacterCountBetween(current.start(), new_extent) >
                                    CharacterCountBetween(new_extent, current.end());
      endpoints.base = start_is_farther ? current.start() : current.end();
      endpoints.extent = new_extent;
    }
    (void)ApplyPressSelection(node, FlatDisplaySelection::FromEndpoints(endpoints),
                              owner->granularity(), /*touch=*/false);
    return false;
  }
  // 6. A caret at the press.
  // Note: a range a drag of this press made stays; any other range gives way to the caret (the
  // selection state alone would keep every range, as every range puts it at "range made").
  if (selection_state_ == kPointerRangeMade && extended_since_press_) {
    (void)ApplyPressSelection(node, current, kCharacterGranularity, /*touch=*/false);
  } else if (position.IsNull()) {
    (void)ApplyPressSelection(node, FlatDisplaySelection(), kCharacterGranularity, false);
  } else {
    // Inside a user-select-all root this is a range over the whole root and not a caret, which is
    // why the handle test below asks whether it is still a caret.
    const FlatDisplaySelection caret =
        ExpandForUserSelectAll(node, FlatCaretAt(position, kCharacterGranularity));
    const bool touch = press.FromTouch() && IsEditableNode(node) &&
                       (!caret.IsCaret() || press.button != 0);
    (void)ApplyPressSelection(node, caret, kCharacterGranularity, touch);
  }
  return false;
}

// Returns true for a left-button double press even when no word could be selected. When
// multi-clicks are not allowed, as for touches outside editable content, it acts as a single
// click.
bool PointerSelectionController::HandleDoubleClick(const PointerPress& press) {
  KILN_TRACE_SCOPE(kEditingTraceCategory, "PointerSelectionController::HandleDoubleClick");
  SelectionOwner* owner = Owner();
  if (owner == nullptr || owner->document() == nullptr) return false;
  if (!multi_click_allowed_) return HandleSingleClick(press);
  if (press.button != 0) return false;
  // An existing range is kept and not replaced by the word under the pointer. The state is still
  // set, so that a following drag extends from the range's base.
  if (owner->DisplaySelectionAfterUpdate().IsRange()) {
    selection_state_ = kPointerRangeMade;
  } else {
    SelectWordOnDoubleClick(press);
  }
  return true;
}

// Unlike a double click, this replaces an existing range, so the word selected by the second click
// grows into its paragraph on the third.
bool PointerSelectionController::HandleTripleClick(const PointerPress& press) {
  KILN_TRACE_SCOPE(kEditingTraceCategory, "PointerSelectionController::HandleTripleClick");
  SelectionOwner* owner = Owner();
  if (owner == nullptr || owner->document() == nullptr) return false;
  if (!multi_click_allowed_) return HandleSingleClick(press);
  if (press.button != 0) return false;
  Node* node = press.inner_node;
  if (node == nullptr || node->GetLayoutNode() == nullptr || !may_start_select_) return false;
  const FlatDisplayPosition position = FlatPositionAtHit(press);
  // A null place gives an empty selection here, which still becomes the whole root when the node
  // lies in a user-select-all root.
  FlatDisplaySelection paragraph =
      ExpandForUserSelectAll(node, FlatCaretAt(position, kParagraphGranularity));
  const bool touch = press.FromTouch() && paragraph.IsRange();
  return ApplyPressSelection(node, paragraph, kParagraphGranularity, touch);
}

void PointerSelectionController::SelectWordOnDoubleClick(const PointerPress& press) {
  if (!may_start_select_) return;
  // White space after the word is taken only when the flag is set and the click count is exactly
  // 2. A context-menu press with a count of 1 reaches this method too and gets the bare word.
  const bool no_trailing_whitespace =
      !(press.click_count == 2 && (double_click_flags_ & kSelectTrailingWhitespace) != 0);
  (void)SelectClosestWord(press, no_trailing_whitespace, /*mouse_origin=*/!press.FromTouch());
}

// A false result means that no word was selected, and HandleLongPress then tries a caret. Besides
// the checks made here, it can come from ApplyPressSelection, for instance when the page cancels
// selectstart.
bool PointerSelectionController::SelectClosestWord(const PointerPress& press,
                                                   bool no_trailing_whitespace,
                                                   bool mouse_origin) {
  // 1.
  Node* node = press.inner_node;
  if (node == nullptr || node->GetLayoutNode() == nullptr || RefusesSelection(node)) return false;
  // 2. A caret at the press, widened to its word.
  FlatDisplaySelection word;
  const FlatDisplayPosition position = FlatPositionAtHit(press);
  if (!position.IsNull()) word = FlatCaretAt(position, kWordGranularity);
  // 3. A touch selects no white space and not past its editing root's last place.
  bool touch = false;
  if (!mouse_origin) {
    const RefString text =
        PlainTextOfRange(FlatPositionRange{word.start(), word.end()}, RangeTextWalkerFlags());
    // Starts as true, so empty text counts as white space as well. A touch on a blank area
    // therefore selects nothing instead of an invisible range.
    bool only_space = true;
    for (uint32_t i = 0; i < text.Length(); ++i) {
      const char16_t c = text[i];
      if (c != ' ' && c != '\t' && c != '\n' && c != 0xA0) only_space = false;
    }
    if (only_space) return false;
    // Text outside editable content has no editing root, so this limit does not apply to it.
    // Inside a root, a word that ends at the root's very last position is refused.
    if (Element* root = EditingRootOfPosition(DomTreePositionOf(word.end()))) {
      if (FlatPosition::Equals(word.end(), FlatPosition::LastInNode(root))) return false;
    }
    touch = true;
  }
  // 4. With trailing white space.
  if (!no_trailing_whitespace && word.IsRange()) word.AppendTrailingWhitespace();
  // 5.
  return ApplyPressSelection(node, ExpandForUserSelectAll(node, word), kWordGranularity, touch);
}

// Both long-press paths end here. The touch argument is true throughout, so the selection set asks
// for visible handles.
bool PointerSelectionController::SelectCaretAtHit(const PointerPress& press) {
  Node* node = press.inner_node;
  if (node == nullptr) return false;
  FlatDisplayPosition position = FlatPositionAtHit(press);
  if (position.IsNull()) {
    // A node that cannot hold a caret, such as an image, gets one in front of it; any other node
    // gets one at its first inner position.
    FlatPosition start = IsAtomicForEditing(node) ? FlatPosition::BeforeNodeInParent(node)
                                                  : FlatPosition::FirstInNode(node);
    position = CanonicalFlat(start, Affinity::kDownstream);
  }
  if (position.IsNull()) {
    return ApplyPressSelection(node, FlatDisplaySelection(), kCharacterGranularity, true);
  }
  return ApplyPressSelection(
      node, ExpandForUserSelectAll(node, FlatCaretAt(position, kCharacterGranularity)),
      kCharacterGranularity, /*touch=*/true);
}

// Returns 1 when a listener cancelled the event and 0 when the selection may go on. Listeners run
// script before this returns, so callers must not count on nodes, layout or the frame's document
// being unchanged.
int32_t PointerSelectionController::DispatchSelectStart(Node* node) {
  Event* event = CreateSelectStartEvent();
  // Marks the event as made by the browser, which is what page script reads as isTrusted.
  event->SetFlag(kEventTrusted);
  return DispatchEventAtNode(node, event->CreateDispatchRecord()) == kDispatchNotCanceled ? 0 : 1;
}

// The common gate for selections made by presses. It returns false when the node refuses
// selection, the page cancels, or the selection no longer fits the document; true means it was
// accepted, even if it equals the current one and nothing is stored.
bool PointerSelectionController::ApplyPressSelection(Node* node,
                                                     const FlatDisplaySelection& selection,
                                                     int32_t granularity, bool touch) {
  // 1-2. The node may select, and the page lets it.
  if (node != nullptr && node->GetLayoutNode() != nullptr) {
    if (RefusesSelection(node)) return false;
    if (DispatchSelectStart(node) != 0) return false;
  }
  // 3. The listeners may have moved things: the selection must still fit the document.
  Document* document = OwnerDocument();
  // The document is fetched after the event and not before, because a listener may have detached
  // the frame or removed the nodes that the selection refers to.
  if (document == nullptr || !selection.IsValidFor(*document)) return false;
  // 4.
  if (selection.IsRange()) {
    selection_state_ = kPointerRangeMade;
  } else {
    // An empty selection is put in this state as well, and not in the one for no selection.
    selection_state_ = kPointerCaretPlaced;
    // A press meant to pick a word or paragraph may end as a caret. Dropping to character
    // granularity keeps a later drag, which reads the owner's granularity, from extending by
    // words.
    granularity = kCharacterGranularity;
  }
  // 5.
  SetSelectionIfChanged(EndpointsOf(selection), granularity, /*skip_bidi=*/true, touch);
  return true;
}

// The last step shared by presses and drags. Presses skip the bidi adjustment; drags ask for it,
// because their ends can fall where left-to-right and right-to-left text meet.
void PointerSelectionController::SetSelectionIfChanged(const FlatSelectionEndpoints& endpoints,
                                                       int32_t granularity, bool skip_bidi,
                                                       bool touch) {
  SelectionOwner* owner = Owner();
  Document* document = OwnerDocument();
  if (owner == nullptr || document == nullptr) return;
  // 1.
  document->RunStyleAndLayoutUpdate();
  // Built after the layout update, since finding the canonical ends needs current layout.
  FlatDisplaySelection selection = FlatDisplaySelection::FromEndpoints(endpoints);
  FlatSelectionEndpoints result = EndpointsOf(selection);
  // A remembered base of a document the frame no longer shows is gone.
  if (observed_document_ != nullptr && observed_document_ != frame_->document()) {
    observed_document_ = nullptr;
    remembered_base_ = Position();
    remembered_base_affinity_ = 1;
  }
  // 2. Ends at bidi run boundaries move to where the user sees them.
  if (!skip_bidi && !selection.IsNone()) {
    FlatPosition unadjusted_base = selection.base();
    // A remembered base stands in for the selection's own while its node is still connected, so a
    // base shifted at a run boundary can be worked out anew as the pointer moves.
    FlatDisplayPosition base = CanonicalFlat(
        !remembered_base_.IsNull() && remembered_base_.AnchorNode()->IsConnected()
            ? ToFlatPosition(remembered_base_)
            : selection.base(),
        static_cast<Affinity>(selection.affinity()));
    FlatDisplayPosition extent =
        CanonicalFlat(selection.extent(), static_cast<Affinity>(selection.affinity()));
    // AdjustEndpointsForBidi works in place and returns nothing, so these copies are what shows
    // whether it moved an end.
    const FlatDisplayPosition base_before = base;
    const FlatDisplayPosition extent_before = extent;
    AdjustEndpointsForBidi(&base, &extent);
    if (!(base == base_before) || !(extent == extent_before)) {
      remembered_base_ = DomTreePositionOf(unadjusted_base);
      remembered_base_affinity_ = 1;
      observed_document_ = frame_->document();
      // Tells the collector about the node stored in this heap object, so that marking already in
      // progress does not miss it.
      HeapWriteBarrier(this, remembered_base_.AnchorNode());
      result.base = base.position();
      result.extent = extent.position();
    } else if (FlatPosition::Equals(owner->cache().RefreshFlatTree().base(), selection.base())) {
      remembered_base_ = Position();
      remembered_base_affinity_ = 1;
    }
  }
  // 3.
  if (editing_hooks::EditingBehaviorOf(*document) != 0) result.directional = 1;
  // Set on every call, so a mouse selection hides the handles that an earlier touch left showing.
  result.handle_visible = touch ? 1 : 0;
  // 4. Nothing to do when the selection stays.
  const FlatDisplaySelection& current = owner->cache().RefreshFlatTree();
  const FlatDisplaySelection next = FlatDisplaySelection::FromEndpoints(result);
  // Returning early spares the owner a selection change that changes nothing. During a drag many
  // pointer moves land on the same caret place.
  if (FlatDisplaySelection::Equals(next, current) &&
      (owner->endpoints().handle_visible != 0) == touch) {
    return;
  }
  // 5. Made by the user: the selection is revealed and the text control told.
  owner->SetSelection(result.ToDomTree(), SelectionOptions::User, 0, granularity);
}

// Moves at most one end. The base is tested first, and the extent is looked at only if the base is
// not at a run boundary, even when the base then turns out to need no move.
void PointerSelectionController::AdjustEndpointsForBidi(FlatDisplayPosition* base,
                                                        FlatDisplayPosition* extent) const {
  // 1.
  CaretBoxLocation b = CaretBoxLocation::ComputeInFlatTree(base->position(), base->affinity());
  CaretBoxLocation e =
      CaretBoxLocation::ComputeInFlatTree(extent->position(), extent->affinity());
  // An end without a rendered place cannot be compared. Two ends at the same visual place show
  // nothing between them, so there is nothing to correct.
  if (b.layout_object() == nullptr || e.layout_object() == nullptr) return;
  if (CaretBoxLocation::IsSameVisualPlace(b, e)) return;
  Position new_base;
  Position new_extent;
  // 2-3. The base at a run boundary.
  if (b.inline_box() != nullptr && b.IsAtLeftBoundaryOfRun(1, 0)) {
    // The level on the boundary's far side picks the run to measure. Bidi levels rise with
    // nesting: 0 is left-to-right text, 1 is right-to-left text inside it.
    const int32_t level = b.LevelOnRight();
    // The base moves only if the extent lies in a run whose left boundary is the very place where
    // the base sits, and the extent is not itself at the opposite boundary. Then both ends belong
    // to one run, and the base takes its position on the run's near side.
    if (!e.IsAtRightBoundaryOfRun(0, level) &&
        CaretBoxLocation::IsSameVisualPlace(b, e.LeftBoundaryOfRun(level))) {
      new_base = b.LeftPosition();
    }
  } else if (b.inline_box() != nullptr && b.IsAtRightBoundaryOfRun(1, 0)) {
    // The mirror of the case above, with left and right exchanged.
    const int32_t level = b.LevelOnLeft();
    if (!e.IsAtLeftBoundaryOfRun(0, level) &&
        CaretBoxLocation::IsSameVisualPlace(b, e.RightBoundaryOfRun(level))) {
      new_base = b.RightPosition();
    }
  } else if (e.inline_box() != nullptr && e.IsAtLeftBoundaryOfRun(1, 0)) {
    // 4. The extent at a run boundary.
    const int32_t level = e.LevelOnRight();
    // Stays an empty location unless the base is nested at least as deep as the extent's
    // neighbouring run. With a level of 1, a base at level 1 or 2 is measured, while one at level
    // 0 leaves this empty.
    CaretBoxLocation run;
    if (b.inline_box() != nullptr && b.Level() >= level) run = b.LeftBoundaryOfRun(level);
    if (CaretBoxLocation::IsSameVisualPlace(e, run)) new_extent = e.LeftPosition();
  } else if (e.inline_box() != nullptr && e.IsAtRightBoundaryOfRun(1, 0)) {
    // 5.
    const int32_t level = e.LevelOnLeft();
    CaretBoxLocation run;
    if (b.inline_box() != nullptr && b.Level() >= level) run = b.RightBoundaryOfRun(level);
    if (CaretBoxLocation::IsSameVisualPlace(e, run)) new_extent = e.RightPosition();
  }
  // 6.
  if (!new_base.IsNull()) *base = CanonicalFlat(ToFlatPosition(new_base), Affinity::kDownstream);
  if (!new_extent.IsNull()) {
    *extent = CanonicalFlat(ToFlatPosition(new_extent), Affinity::kDownstream);
  }
}

// --- Drags, releases and selection changes -------------------------------------------------------

void PointerSelectionController::OnSelectionChanged() {
  // The state is derived from the stored ends. A collapsed selection at character granularity is a
  // caret, but the same place with word granularity counts as a range, since it widens to a word.
  SelectionOwner* owner = Owner();
  if (owner == nullptr) return;
  const SelectionEndpoints& stored = owner->endpoints();
  if (stored.base.IsNull()) {
    selection_state_ = kPointerNoSelectionStarted;
  } else if (Position::Equals(stored.base, stored.extent) &&
             stored.granularity == kCharacterGranularity) {
    selection_state_ = kPointerCaretPlaced;
  } else {
    selection_state_ = kPointerRangeMade;
  }
}

// May update the selection twice. While no range is being made, the first update, at the press
// point, fixes the base there; the second then carries the extent to the pointer. With a single
// update the base would land where the pointer already is, and the text crossed so far would be
// lost.
void PointerSelectionController::HandleDrag(const PointerPress& drag, IntPoint press_point,
                                            Node* press_node) {
  if (OwnerDocument() == nullptr) return;
  // Before a range is being made, the base goes where the press was.
  if (selection_state_ != kPointerRangeMade) {
    const runtime_base::SubpixelPair point{runtime_base::SubpixelLength::FromInt(press_point.x),
                                           runtime_base::SubpixelLength::FromInt(press_point.y)};
    UpdateSelectionForDrag(HitTestAtLayoutPoint(drag, point), press_node, press_point);
  }
  UpdateSelectionForDrag(drag, press_node, press_point);
}

// Nothing is changed until a target, an owner and a caret place are known, so a drag over an empty
// area leaves the selection and the state as they were.
void PointerSelectionController::UpdateSelectionForDrag(const PointerPress& hit, Node* press_node,
                                                        IntPoint press_point) {
  // 1.
  Node* target = hit.inner_node;
  if (!may_start_select_ || target == nullptr) return;
  SelectionOwner* owner = Owner();
  Document* document = OwnerDocument();
  if (owner == nullptr || document == nullptr) return;
  // 2.
  document->RunStyleAndLayoutUpdate();
  // The version without an update is enough, because layout was brought up to date just above.
  const DisplaySelection& shown = owner->DisplaySelectionWithoutUpdate();
  // 3. The place under the pointer, inside the editing region the selection started in.
  const DisplayPosition place = CaretPlaceForContentsPoint(hit.contents_point, *frame_);
  if (place.IsNull()) return;
  // The limit comes from where the shown selection starts. A drag that leaves an editable root
  // stops at the root's edge.
  const Position kept = PositionWithinEditingBoundary(shown.start(), place.position());
  const FlatDisplayPosition target_position = CanonicalFlat(ToFlatPosition(kept), place.affinity());
  if (target_position.IsNull()) return;
  // 4.
  const FlatDisplaySelection current = owner->cache().RefreshFlatTree();
  // 5. The first drag update asks the page.
  if (selection_state_ == kPointerNoSelectionStarted && DispatchSelectStart(target) != 0) return;
  // 6.
  FlatPosition base;
  // Once a range is being made the base stays and only the extent follows the pointer. Otherwise
  // the place now under the pointer becomes the base, which HandleDrag arranges to be the press
  // point.
  if (selection_state_ == kPointerRangeMade) {
    base = current.base();
  } else {
    selection_state_ = kPointerRangeMade;
    base = target_position.position();
  }
  if (base.IsNull()) return;
  // 7. User-select-all roots are taken whole.
  FlatSelectionEndpoints endpoints =
      DragEndpointsForUserSelectAll(*frame_, base, target_position.position(), press_node,
                                    press_point, target, hit.contents_point);
  endpoints.affinity = 1;
  // 8. A drag after a double press extends by words.
  endpoints.granularity = owner->granularity();
  // Set even if the selection turns out unchanged below. From here on the release will not
  // collapse the range.
  extended_since_press_ = true;
  SetSelectionIfChanged(endpoints, owner->granularity(), /*skip_bidi=*/false, /*touch=*/false);
}

// Returns true when the press had landed in a selected range and no drag extended it, even if the
// pointer came up elsewhere and nothing was collapsed.
bool PointerSelectionController::HandleRelease(const PointerPress& release, IntPoint press_point) {
  SelectionOwner* owner = Owner();
  Document* document = OwnerDocument();
  // 1.
  if (owner == nullptr || document == nullptr) return false;
  // Drags do nothing after this until PrepareForPress sets the flag again for the next press.
  may_start_select_ = false;
  // 2. A release at the press inside a range collapses it, unless a drag since the press
  // extended the selection.
  // Note: the selection state cannot tell that here: every range, the one pressed in too, puts
  // it at "range made".
  bool handled = false;
  if (single_click_in_selection_ && !extended_since_press_) {
    const bool at_press = release.contents_point == press_point;
    // Button 2 is the right one; its release keeps the range, so that a context menu can still act
    // on it.
    if (at_press && owner->DisplaySelectionAfterUpdate().IsRange() && release.button != 2) {
      document->RunStyleAndLayoutUpdate();
      // Stays empty outside editable content, so clicking selected page text removes the
      // selection, while clicking in an editable field leaves a caret at the click.
      FlatDisplaySelection collapsed;
      if (IsEditableNode(release.inner_node)) {
        collapsed = FlatCaretAt(FlatPositionAtHit(release), kCharacterGranularity);
      }
      // Compared first, so that a selection already in this state is not set again.
      if (!FlatDisplaySelection::Equals(collapsed, owner->cache().RefreshFlatTree())) {
        owner->SetSelectionFromFlatTree(EndpointsOf(collapsed), kCharacterGranularity);
      }
    }
    handled = true;
  }
  // 3-4. Note: every selection a press or a drag sets is set with the user's options, so a text
  // control holding it has heard that the user changed it already.
  // 5.
  if (release.button == 1 && !IsLink(release.link_element) && RunMiddleButtonCommand(release)) {
    return true;
  }
  return handled;
}

bool PointerSelectionController::RunMiddleButtonCommand(const PointerPress& release) {
  Document* document = OwnerDocument();
  if (document == nullptr || editing_hooks::EditingBehaviorOf(*document) <= 1) return false;
  // FIXME: the command is looked up in the editing command table and run for the frame once the
  // table is reachable from here; no settings give an editing behaviour above 1 yet.
  (void)release;
  return false;
}

// Makes a press for another point, such as the press point of a running drag. Button, flags and
// click count are kept from `like`; the point and the nodes under it are replaced.
PointerPress PointerSelectionController::HitTestAtLayoutPoint(const PointerPress& like,
                                                             runtime_base::SubpixelPair point) {
  // The hit test brings the lifecycle up to date first.
  HitTestResult result = HitTestFrameAtContentPoint(*frame_, point, kHitTestReadOnly);
  PointerPress hit = like;
  hit.contents_point = {point.x().ToInt(), point.y().ToInt()};
  hit.inner_node = result.inner_node();
  hit.link_element = result.url_element();
  hit.on_image = IsPlainImageElement(hit.inner_node);
  return hit;
}

// Scrolling moves the contents under a pointer that may be still, so the contents point and the
// node under it are worked out anew on each call.
void PointerSelectionController::UpdateSelectionForAutoscroll(Node* press_node,
                                                              IntPoint press_point,
                                                              runtime_base::SubpixelPair pointer) {
  if (frame_->view() == nullptr || frame_->document() == nullptr ||
      frame_->document()->layout_view() == nullptr) {
    return;
  }
  const IntPoint contents = frame_->view()->RootFrameToContents(
      IntPoint{pointer.x().ToInt(), pointer.y().ToInt()});
  // Autoscroll has no event of its own to describe, so a default press serves as the model for the
  // hit test.
  PointerPress hit;
  hit = HitTestAtLayoutPoint(hit, {runtime_base::SubpixelLength::FromInt(contents.x),
                                   runtime_base::SubpixelLength::FromInt(contents.y)});
  UpdateSelectionForDrag(hit, press_node, press_point);
}

// True is returned only when a word was selected and the frame still has a document. A caret
// placed as the fallback gives false.
bool PointerSelectionController::HandleLongPress(const PointerPress& hit) {
  // 1.
  if (OwnerDocument() == nullptr || hit.inner_node == nullptr) return false;
  if (IsLink(hit.link_element)) return false;
  // 2.
  Node* node = hit.inner_node;
  if (Document* document = node->document()) document->RunStyleAndLayoutUpdate();
  // Editable nodes and text nodes pass this early test whatever their user-select value.
  // SelectClosestWord and ApplyPressSelection apply their own checks afterwards.
  if (!IsEditableNode(node) && !node->IsTextNode() && RefusesSelection(node)) return false;
  // 3. The word, else a caret.
  PointerPress touch = hit;
  touch.flags |= kPressFromTouchBit;
  // The attempt may have run selectstart listeners even though it failed, so the node's connection
  // and layout object are checked again before the caret is placed.
  if (SelectClosestWord(touch, /*no_trailing_whitespace=*/true, /*mouse_origin=*/false)) {
    return OwnerDocument() != nullptr;
  }
  // 4.
  if (node->IsConnected() && node->GetLayoutNode() != nullptr) (void)SelectCaretAtHit(touch);
  return false;
}

// Places a caret and does not try for a word, unlike HandleLongPress.
void PointerSelectionController::HandleLongTap(const PointerPress& hit) {
  Node* node = hit.inner_node;
  if (OwnerDocument() == nullptr || node == nullptr) return;
  if (Document* document = node->document()) document->RunStyleAndLayoutUpdate();
  if (!node->IsConnected() || node->GetLayoutNode() == nullptr) return;
  PointerPress touch = hit;
  touch.flags |= kPressFromTouchBit;
  (void)SelectCaretAtHit(touch);
}

// Wants exactly one marker at the place. With two overlapping markers it is unclear which span to
// select, so the answer is false and PrepareForContextMenu takes its other branch.
bool PointerSelectionController::HitIsInsideMisspelling(const PointerPress& hit) const {
  if (g_misspelling_markers == nullptr) return false;
  const FlatDisplayPosition position = FlatPositionAtHit(hit);
  if (position.IsNull()) return false;
  return g_misspelling_markers(DomTreePositionOf(position.position())).size() == 1;
}

void PointerSelectionController::PrepareForContextMenu(const PointerPress& press) {
  SelectionOwner* owner = Owner();
  Document* document = OwnerDocument();
  // 1.
  if (owner == nullptr || document == nullptr || press.cannot_start_selection) return;
  // A menu opened on the selection acts on it, so the selection has to survive the press.
  if (owner->Contains(press.contents_point)) return;
  // 2. Outside editable content only text takes the menu's selection.
  if (!owner->DisplaySelectionAfterUpdate().IsContentEditable() &&
      (press.inner_node == nullptr || !press.inner_node->IsTextNode())) {
    return;
  }
  // 3.
  const bool kept = may_start_select_;
  // The flag may be false here, because HandleRelease clears it, and the word and link paths do
  // nothing while it is. It is set for this call and put back at the end, so that later drags are
  // not enabled by it.
  may_start_select_ = true;
  // 4.
  if (HitIsInsideMisspelling(press)) {
    const bool with_space =
        press.click_count == 2 && (double_click_flags_ & kSelectTrailingWhitespace) != 0;
    SelectClosestMisspelling(press, !with_space);
  } else if (editing_hooks::EditingBehaviorOf(*document) == 0) {
    SelectWordOrLink(press);
  }
  may_start_select_ = kept;
}

// When no single marker of the place's own node is found, an empty selection is applied, unless a
// user-select-all root around the node replaces it.
void PointerSelectionController::SelectClosestMisspelling(const PointerPress& hit,
                                                          bool no_trailing_whitespace) {
  Node* node = hit.inner_node;
  if (node == nullptr || node->GetLayoutNode() == nullptr) return;
  const FlatDisplayPosition position = FlatPositionAtHit(hit);
  FlatDisplaySelection selection;
  if (!position.IsNull() && g_misspelling_markers != nullptr) {
    const Position at = DomTreePositionOf(position.position());
    const std::vector<MisspellingMarker> markers = g_misspelling_markers(at);
    Node* container = at.ContainerNode();
    // Note: the marker's offsets are its own node's, so the selection is made in that node.
    if (markers.size() == 1 && markers[0].node == container) {
      // The marker's offsets become positions in its text node: for "the wrods here", a start of 4
      // and an end of 9 select "wrods".
      FlatSelectionEndpoints endpoints;
      endpoints.base = ToFlatPosition(Position::Make(container, markers[0].start));
      endpoints.extent = ToFlatPosition(Position::Make(container, markers[0].end));
      selection = FlatDisplaySelection::FromEndpoints(endpoints);
    }
  }
  if (!no_trailing_whitespace && selection.IsRange()) selection.AppendTrailingWhitespace();
  (void)ApplyPressSelection(node, ExpandForUserSelectAll(node, selection), kWordGranularity,
                            /*touch=*/false);
}

// Away from a link this is the word selection of a double click. On a link the whole contents are
// taken, so a link of several words is selected in one go.
void PointerSelectionController::SelectWordOrLink(const PointerPress& press) {
  Node* link = press.link_element;
  if (link == nullptr || !IsLink(link)) return SelectWordOnDoubleClick(press);
  Node* node = press.inner_node;
  if (node == nullptr || node->GetLayoutNode() == nullptr || !may_start_select_) return;
  // The link's contents when the place under the press lies inside it.
  FlatDisplaySelection selection;
  // The hit test can name a link while the nearest caret place lies outside it, for instance
  // beside the text. The selection then stays empty instead of jumping into the link.
  const FlatDisplayPosition position = FlatPositionAtHit(press);
  if (!position.IsNull() &&
      link->IsShadowIncludingInclusiveAncestorOf(DomTreePositionOf(position.position()).AnchorNode())) {
    const FlatPositionRange contents = FlatPositionRange::OfNodeContents(link);
    FlatSelectionEndpoints endpoints;
    endpoints.base = contents.start;
    endpoints.extent = contents.end;
    selection = FlatDisplaySelection::FromEndpoints(endpoints);
  }
  (void)ApplyPressSelection(node, ExpandForUserSelectAll(node, selection), kWordGranularity,
                            /*touch=*/false);
}

// Sets the owner's selection directly, without a selectstart event and without the handle and bidi
// steps of SetSelectionIfChanged.
void PointerSelectionController::HandlePressForSubframe(const PointerPress& press) {
  SelectionOwner* owner = Owner();
  Document* document = OwnerDocument();
  if (owner == nullptr || document == nullptr) return;
  document->RunStyleAndLayoutUpdate();
  if (!owner->Contains(press.contents_point)) return;
  // A child frame that takes the press leaves no range around it in its parent.
  const FlatDisplayPosition position = FlatPositionAtHit(press);
  // Stays empty when no caret place lies under the press, which clears the parent's range
  // altogether.
  FlatDisplaySelection caret;
  if (!position.IsNull()) caret = FlatCaretAt(position, kCharacterGranularity);
  owner->SetSelectionFromFlatTree(EndpointsOf(caret), kCharacterGranularity);
}

// --- Free functions ------------------------------------------------------------------------------

FlatDisplaySelection ExpandForUserSelectAll(Node* node, const FlatDisplaySelection& selection) {
  // Nodes outside any user-select-all root get their selection back unchanged, so callers can pass
  // every selection through here.
  Element* root = node != nullptr ? UserSelectAllRoot(node) : nullptr;
  if (root == nullptr) return selection;
  FlatSelectionEndpoints endpoints = EndpointsOf(selection);
  // The ends are replaced whatever the selection held, so even an empty one becomes the whole
  // root. Affinity, granularity and the other settings stay those of the selection passed in.
  endpoints.base = CanonicalCaretPositionInFlatTree(FlatPosition::BeforeNodeInParent(root));
  endpoints.extent = CanonicalCaretPositionInFlatTree(FlatPosition::AfterNodeInParent(root));
  // A root without a canonical caret place beside it, such as one at the very start of the
  // document, keeps the raw position, so the range does not lose an end.
  if (endpoints.base.IsNull()) endpoints.base = FlatPosition::BeforeNodeInParent(root);
  if (endpoints.extent.IsNull()) endpoints.extent = FlatPosition::AfterNodeInParent(root);
  return FlatDisplaySelection::FromEndpoints(endpoints);
}

// Gives the place an extending press should reach, so that a user-select-all root is never cut in
// two.
FlatPosition AdjustPositionForUserSelectAll(Node* node, const FlatPosition& start,
                                            const FlatPosition& end, const FlatPosition& position) {
  FlatDisplaySelection caret;
  if (!position.IsNull()) {
    caret = FlatCaretAt(FlatDisplayPosition::FromPosition(position, Affinity::kDownstream),
                        kCharacterGranularity);
  }
  const FlatDisplaySelection expanded = ExpandForUserSelectAll(node, caret);
  // For a range 10 to 20, a press in a root spanning 30 to 40 gives 40, and one in a root spanning
  // 2 to 6 gives 2. A root that sticks out at both ends gives its start, as that is tested first.
  // A root inside the range leaves the position as it is.
  if (expanded.IsRange() && FlatBefore(expanded.start(), start)) return expanded.start();
  if (expanded.IsRange() && FlatBefore(end, expanded.end())) return expanded.end();
  return position;
}

// Counts the plain text the walker gives and not DOM offsets, so places in different nodes can be
// compared. Null or reversed ends count as 0.
int32_t CharacterCountBetween(const FlatPosition& start, const FlatPosition& end) {
  if (start.IsNull() || end.IsNull() || !FlatBefore(start, end)) return 0;
  Node* anchor = start.AnchorNode();
  Document* document = anchor != nullptr ? anchor->document() : nullptr;
  // Keeps the document's lifecycle from moving while its text is read. Each raise needs its
  // lowering, so a return added between the two calls would leave the document locked.
  if (document != nullptr) document->RaiseLifecycleTransitionLock();
  const RefString text = PlainTextOfRange(FlatPositionRange{start, end}, RangeTextWalkerFlags());
  if (document != nullptr) document->LowerLifecycleTransitionLock();
  return static_cast<int32_t>(text.Length());
}

}  // namespace engine
