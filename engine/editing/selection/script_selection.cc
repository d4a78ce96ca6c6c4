/*
 * Gives scripts a selection object for one tree scope, as a view over the selection owner of the
 * document's frame. Reads take the owner's display selection or a cached Range, and an end inside
 * a nested shadow tree is lifted through its hosts to a node of this scope. Calls that set a range
 * build a Range and stored endpoints and hand both to ApplyToFrame, which sets, caches and then
 * announces them; clearing and Modify go straight to the owner. The cached Range lives in the
 * owner's cache and is used for the document's own scope only. Entry points test IsAttached first,
 * because the helpers below them dereference the owner unchecked.
 */
#include "engine/editing/selection/script_selection.h"

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/range_normalization.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/selection/selection_mover.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/deprecation.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Features counted on the page.
constexpr uint32_t kFeatureCollapseToNone = 1083;
// Counted for a null base, which clears the selection, and also for a null extent, which leaves a
// caret at the base.
constexpr uint32_t kFeatureSetBaseAndExtentToNone = 1084;
// Counted when the document's focused element differs before and after a selection change made
// here.
constexpr uint32_t kFeatureSelectionMovedFocus = 1837;
constexpr FeatureId kDeprecationAddRangeIntersecting = 1786;

constexpr char kNoRangeToCollapseMessage[] = "There is no selection to collapse.";
constexpr char kNoRangeToExtendMessage[] = "There is no selection to extend.";
constexpr char kDisconnectedRangeMessage[] =
    "A range outside the document cannot be added to the selection; it was left out.";
// Starts with a space because GetRangeAt puts the index in front: index 3 gives "3 is not a valid
// index of the selection's ranges."
constexpr char kIndexBeyondRangesMessage[] = " is not a valid index of the selection's ranges.";

RefString MakeText(const char* text) {
  RefString made;
  MakeRefString(&made, text);
  return made;
}

// ASCII case-insensitive equality of a script keyword.
bool IsKeyword(const RefString& value, const char* keyword) {
  // Only `value` is folded to lower case, so `keyword` has to be lower case already: "Extend"
  // matches "extend", but a keyword written "Extend" would match nothing. The length test comes
  // first and keeps both indexes in bounds below.
  const size_t length = std::char_traits<char>::length(keyword);
  if (value.IsNull() || value.Length() != length) return false;
  for (uint32_t i = 0; i < value.Length(); ++i) {
    char16_t unit = value[i];
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
    if (unit != static_cast<char16_t>(keyword[i])) return false;
  }
  return true;
}

// The container the retargeting starts from: the anchor for positions in or at the ends of a
// node's children, its parent for positions before or after it (none for a shadow root).
Node* ContainerForRetargeting(const Position& position) {
  // The switch has no default; a kind outside its cases falls through to the null at the end,
  // which callers take as "no container".
  Node* anchor = position.AnchorNode();
  if (anchor == nullptr) return nullptr;
  switch (position.Kind()) {
    case AnchorKind::Offset:
    case AnchorKind::BeforeChildren:
    case AnchorKind::AfterChildren:
      return anchor;
    case AnchorKind::Before:
    case AnchorKind::After:
      return anchor->IsShadowRoot() ? nullptr : anchor->parentNode();
  }
  return nullptr;
}

// The walk of the retargeting: from the container up through hosts to the node in `scope`;
// null when the walk leaves the shadow trees first.
Node* WalkIntoScope(Node* container, NodeScope* scope) {
  // For a container in the shadow tree of host H, with H in the document, a walk for the
  // document's scope ends at H; a container already in the scope is returned as it is. Callers
  // compare the result with the container to tell the two cases apart. A null container gives
  // null.
  Node* r = container;
  while (r != nullptr) {
    if (r->scope() == scope) return r;
    if (!r->IsInShadowTree()) return nullptr;
    Node* root = r->scope() != nullptr ? r->scope()->root_node() : nullptr;
    if (root == nullptr || !root->IsShadowRoot()) return nullptr;
    r = static_cast<ShadowRoot*>(root)->host();
  }
  return nullptr;
}

// Negative when point a comes before point b, zero when they are level and positive when a comes
// after b.
int32_t Compare(Node* a, int32_t a_offset, Node* b, int32_t b_offset) {
  return ComparePositions(Position::Make(a, a_offset), Position::Make(b, b_offset));
}

}  // namespace

// Null when the scope's document has no frame or the frame has no document. The object is bound to
// the frame's current document, while `scope` decides which nodes it may show.
Selection* CreateScriptSelection(NodeScope& scope) {
  Document* document = scope.document();
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  if (frame == nullptr || frame->document() == nullptr) return nullptr;
  return MakeGarbageCollected<Selection>(frame->document(), &scope);
}

Selection::Selection(Document* document, NodeScope* scope) : document_(document), scope_(scope) {}

void Selection::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(document_);
  // The scope is kept alive through its root node, the traced object that stands for it here.
  if (scope_ != nullptr) tracer->TraceMember(scope_->root_node());
  WrappableObject::Trace(tracer);
}

InProcessFrame* Selection::Frame() const {
  return document_ != nullptr ? document_->frame() : nullptr;
}

SelectionOwner* Selection::Owner() const {
  InProcessFrame* frame = Frame();
  return frame != nullptr ? SelectionOwner::Of(*frame) : nullptr;
}

Document* Selection::FrameDocument() const {
  InProcessFrame* frame = Frame();
  return frame != nullptr ? frame->document() : nullptr;
}

// Decides whether the cached range may be used and whether RangeCount can skip retargeting. It
// compares with the scope of the document now in the frame, so the answer is false once there is
// no frame.
bool Selection::IsDocumentScope() const {
  Document* document = FrameDocument();
  return document != nullptr && scope_ == document->scope();
}

// The precondition of the helpers that dereference Owner() unchecked. Queries on a detached
// selection return null, zero, false or an empty answer, and changes do nothing and raise no
// error.
bool Selection::IsAttached() const {
  SelectionOwner* owner = Owner();
  return owner != nullptr && owner->document() != nullptr;
}

const DisplaySelection& Selection::DisplaySelectionAfterUpdate() const {
  return Owner()->DisplaySelectionAfterUpdate();
}

// Uses the stored endpoints, not the displayed ones, since a Range keeps its ends in tree order
// and has lost the direction. Equal endpoints count as base first.
bool Selection::BaseComesFirst() const {
  const SelectionEndpoints& stored = Owner()->endpoints();
  return ComparePositions(stored.base, stored.extent) <= 0;
}

// When the walk had to leave a shadow tree, the answer is the parent of the host it reached, to be
// paired with the host's index from RetargetedOffset. A host that is the third child of P turns
// any point inside its shadow tree into (P, 2). The two methods must keep making the same choice,
// or node and offset no longer belong together.
Node* Selection::RetargetedNode(const Position& position) const {
  Node* container = ContainerForRetargeting(position);
  Node* r = WalkIntoScope(container, scope_);
  if (r == nullptr) return nullptr;
  return r == container ? container : r->parentNode();
}

// Zero also stands for a position that does not reach the scope, so callers that need to tell the
// cases apart test RetargetedNode for null.
int32_t Selection::RetargetedOffset(const Position& position) const {
  Node* container = ContainerForRetargeting(position);
  Node* r = WalkIntoScope(container, scope_);
  if (r == nullptr) return 0;
  return r == container ? position.OffsetInContainer() : static_cast<int32_t>(r->NodeIndex());
}

PositionRange Selection::RetargetedRange() const {
  const DisplaySelection& shown = DisplaySelectionAfterUpdate();
  if (shown.IsNone()) return PositionRange();
  // Anchor and focus here follow the direction of the selection: for a backward one the anchor is
  // the end of the range.
  const bool base_first = shown.base_is_first();
  const Position anchor = (base_first ? shown.start() : shown.end()).ToParentAnchored();
  const Position focus = (base_first ? shown.end() : shown.start()).ToParentAnchored();
  Node* anchor_container = anchor.ContainerNode();
  // In the document scope an anchor outside every shadow tree needs no lifting, so the displayed
  // range is returned directly. Only the anchor is tested, not the focus.
  if (IsDocumentScope() && anchor_container != nullptr && !anchor_container->IsInShadowTree()) {
    return shown.FirstRange();
  }
  Node* anchor_node = RetargetedNode(anchor);
  // An anchor that cannot be brought into the scope means there is no range at all, and RangeCount
  // reports zero for it. A focus that cannot be brought in falls back to the anchor instead, which
  // gives a collapsed range.
  if (anchor_node == nullptr) return PositionRange();
  const Position retargeted_anchor = Position::Make(anchor_node, RetargetedOffset(anchor));
  Node* focus_node = RetargetedNode(focus);
  const Position retargeted_focus = focus_node != nullptr
                                        ? Position::Make(focus_node, RetargetedOffset(focus))
                                        : retargeted_anchor;
  // Puts the pair back in tree order, undoing the swap made for a backward selection.
  return base_first ? PositionRange::Make(retargeted_anchor, retargeted_focus)
                    : PositionRange::Make(retargeted_focus, retargeted_anchor);
}

// The node in the document's scope whose shadow tree, directly or through nested ones, holds the
// base of the selection; null when the base is not in a shadow tree. With an inner host inside an
// outer host's tree, the loop passes the inner one and returns the outer.
Node* Selection::ShadowHostOfSelection(InProcessFrame& frame) {
  SelectionOwner* owner = SelectionOwner::Of(frame);
  Document* document = frame.document();
  if (owner == nullptr || document == nullptr) return nullptr;
  Node* node = owner->DisplaySelectionAfterUpdate().base().AnchorNode();
  if (node == nullptr || !node->IsInShadowTree()) return nullptr;
  while (node != nullptr) {
    if (node->scope() == document->scope()) return node;
    if (!node->IsInShadowTree()) return nullptr;
    Node* root = node->scope() != nullptr ? node->scope()->root_node() : nullptr;
    if (root == nullptr || !root->IsShadowRoot()) return nullptr;
    node = static_cast<ShadowRoot*>(root)->host();
  }
  return nullptr;
}

// The slot belongs to the owner and not to this object, so a selection of a shadow scope neither
// reads nor fills it. Such a selection builds a new Range on each GetRangeAt.
Range* Selection::CachedRange() const {
  if (!IsDocumentScope() || Owner() == nullptr) return nullptr;
  return Owner()->cache().script_range();
}

// Const because it writes to the owner's cache and to no field here; that lets read methods such
// as GetRangeAt fill the slot. A null range empties it.
void Selection::CacheRange(Range* range) const {
  if (!IsDocumentScope() || Owner() == nullptr) return;
  Owner()->cache().set_script_range(range);
}

void Selection::ForgetCachedRange() const { CacheRange(nullptr); }

// Not a pure read: in the document scope the range it makes stays cached, so the anchor and focus
// getters share one Range.
Range* Selection::FirstRange() const {
  if (RangeCount() == 0) return nullptr;
  NonThrowingErrorState silent;
  return GetRangeAt(0, &silent);
}

// The result is 0 or 1. The cheap answers come first: a cached range proves there is one, and only
// a selection of a shadow scope has to run the retargeting to find out.
uint32_t Selection::RangeCount() const {
  if (!IsAttached()) return 0;
  if (CachedRange() != nullptr) return 1;
  if (DisplaySelectionAfterUpdate().IsNone()) return 0;
  if (IsDocumentScope()) return 1;
  return RetargetedRange().start.IsNull() ? 0 : 1;
}

// In the document scope repeated calls return the same object until the cache is emptied or
// replaced, so scripts can compare ranges by identity. As the count is at most 1, an index of 1 or
// more raises the index error. `errors` may be null, and a detached selection returns null without
// an error.
Range* Selection::GetRangeAt(uint32_t index, BindingErrorState* errors) const {
  if (!IsAttached()) return nullptr;
  if (index < RangeCount()) {
    if (Range* cached = CachedRange()) return cached;
    Range* range = RetargetedRange().ToRange();
    CacheRange(range);
    return range;
  }
  std::string message = std::to_string(index) + kIndexBeyondRangesMessage;
  if (errors != nullptr) errors->ThrowDomException(kIndexSizeErrorCode, message.c_str());
  return nullptr;
}

Node* Selection::AnchorNode() const {
  Range* range = FirstRange();
  if (range == nullptr) return nullptr;
  // The points come from the range and the direction from the stored endpoints. A selection made
  // from offset 7 back to offset 3 has the range 3 to 7, so the anchor is the range's end, 7, and
  // the focus its start, 3. AnchorOffset and the focus getters must use the same test.
  const bool from_end = Frame() != nullptr && !BaseComesFirst();
  return from_end ? range->end().container() : range->start().container();
}

uint32_t Selection::AnchorOffset() const {
  Range* range = FirstRange();
  if (range == nullptr) return 0;
  const bool from_end = Frame() != nullptr && !BaseComesFirst();
  return static_cast<uint32_t>(from_end ? range->end().Offset() : range->start().Offset());
}

Node* Selection::FocusNode() const {
  Range* range = FirstRange();
  if (range == nullptr) return nullptr;
  const bool from_start = Frame() != nullptr && !BaseComesFirst();
  return from_start ? range->start().container() : range->end().container();
}

uint32_t Selection::FocusOffset() const {
  Range* range = FirstRange();
  if (range == nullptr) return 0;
  const bool from_start = Frame() != nullptr && !BaseComesFirst();
  return static_cast<uint32_t>(from_start ? range->start().Offset() : range->end().Offset());
}

// Reads the displayed base and bypasses the cached range, so it can differ from AnchorNode, for
// instance where the display selection was adjusted from the endpoints that were set.
Node* Selection::BaseNode() const {
  if (!IsAttached()) return nullptr;
  return RetargetedNode(DisplaySelectionAfterUpdate().base().ToParentAnchored());
}

uint32_t Selection::BaseOffset() const {
  if (!IsAttached()) return 0;
  return static_cast<uint32_t>(
      RetargetedOffset(DisplaySelectionAfterUpdate().base().ToParentAnchored()));
}

Node* Selection::ExtentNode() const {
  if (!IsAttached()) return nullptr;
  return RetargetedNode(DisplaySelectionAfterUpdate().extent().ToParentAnchored());
}

uint32_t Selection::ExtentOffset() const {
  if (!IsAttached()) return 0;
  return static_cast<uint32_t>(
      RetargetedOffset(DisplaySelectionAfterUpdate().extent().ToParentAnchored()));
}

bool Selection::IsCollapsed() const {
  if (!IsAttached()) return true;
  // A base inside a shadow tree reports collapsed before any range is looked at, whatever lies
  // selected within that tree.
  if (ShadowHostOfSelection(*Frame()) != nullptr) return true;
  Range* range = FirstRange();
  return range == nullptr || range->IsCollapsed();
}

RefString Selection::Type() const {
  if (!IsAttached()) return RefString();
  if (RangeCount() == 0) return MakeText("None");
  const SelectionEndpoints& stored = Owner()->endpoints();
  // Judged on the stored endpoints, and both conditions count: equal endpoints with a granularity
  // other than character report "Range".
  if (Position::Equals(stored.base, stored.extent) &&
      stored.granularity == kCharacterGranularity) {
    return MakeText("Caret");
  }
  return MakeText("Range");
}

// Null passes, which lets SetBaseAndExtent go on with a missing extent; a caller that dereferences
// the node has to test for null itself. A node of another document, or one that is not connected,
// is refused.
bool Selection::AcceptsNode(Node* node) const {
  if (node == nullptr) return true;
  return node->document() == FrameDocument() && node->IsConnected();
}

// The caller must have checked IsAttached. `range` may be null, which empties the cache so that
// the next read builds a range from the new selection.
void Selection::ApplyToFrame(const SelectionEndpoints& endpoints, Range* range) {
  SelectionOwner* owner = Owner();
  // 1.
  const bool changed = owner->SetSelectionIfChanged(endpoints, SelectionOptions::Programmatic, 0);
  // 2.
  CacheRange(range);
  // 3.
  if (!changed) return;
  // The range is cached before this point, so whatever reacts to DidChangeSelection already reads
  // the new range. Unchanged endpoints return above: the cached range is replaced all the same,
  // but nothing is announced.
  Document* document = FrameDocument();
  Element* focused_before = document != nullptr ? document->focused_element() : nullptr;
  owner->DidChangeSelection(SelectionOptions::Programmatic, 0);
  // Frame and document are fetched again after the change is announced and tested for null, and
  // only then is the focus compared with the one noted before.
  InProcessFrame* frame = Frame();
  Document* after = frame != nullptr ? frame->document() : nullptr;
  if (after != nullptr && after->focused_element() != focused_before) {
    CountFeatureForFrame(frame, kFeatureSelectionMovedFocus);
  }
}

void Selection::Collapse(Node* node, uint32_t offset, BindingErrorState* errors) {
  if (!IsAttached()) return;
  // 1.
  if (node == nullptr) {
    // A null node is a valid request to clear the selection, and the offset is ignored.
    CountFeatureForFrame(Frame(), kFeatureCollapseToNone);
    Owner()->Clear();
    return;
  }
  // 2.
  Range::CheckNodeAndOffset(node, offset, errors);
  // The offset is checked before the node's document, so a bad offset raises an error even for a
  // node that AcceptsNode would then silently refuse. Extend does these in the other order.
  if (errors->HadError()) return;
  // 3.
  if (!AcceptsNode(node)) return;
  // 4.
  Range* range = Range::Create(FrameDocument());
  range->SetStart(node, offset, errors);
  if (!errors->HadError()) range->SetEnd(node, offset, errors);
  // On failure the new range is detached and the selection stays as it was, since nothing has
  // reached the owner yet.
  if (errors->HadError()) {
    range->Detach();
    return;
  }
  // 5.
  SelectionEndpoints endpoints;
  endpoints.base = endpoints.extent = Position::Make(node, static_cast<int32_t>(offset));
  // Keeps the directional flag of the present selection; the other setters here choose a fixed
  // value.
  endpoints.directional = Owner()->endpoints().directional;
  ApplyToFrame(endpoints, range);
}

void Selection::CollapseToSide(bool to_start, BindingErrorState* errors) {
  if (!IsAttached()) return;
  // 1.
  if (RangeCount() == 0) {
    errors->ThrowDomException(kInvalidStateErrorCode, kNoRangeToCollapseMessage);
    return;
  }
  SelectionEndpoints endpoints;
  // Stays null when no range is cached; ApplyToFrame then empties the slot.
  Range* collapsed = nullptr;
  if (Range* cached = CachedRange()) {
    // 2. A collapsed copy of the cached range.
    collapsed = cached->CloneRange();
    {
      // The copy is collapsed, not the cached range, because a script may hold that one and would
      // see it shrink.
      RangeMutationScope scope(collapsed);
      collapsed->Collapse(to_start);
    }
    BoundaryPointRecord& point = to_start ? collapsed->start() : collapsed->end();
    endpoints.base = endpoints.extent = Position::Make(point.container(), point.Offset());
  } else {
    // 3.
    const SelectionEndpoints& stored = Owner()->endpoints();
    // With base at 7 and extent at 2 the order is positive: the start is the extent, 2, and the
    // end is the base, 7. `chosen` refers into the owner's stored endpoints, so it is copied into
    // `endpoints` before ApplyToFrame replaces them.
    const int32_t order = ComparePositions(stored.base, stored.extent);
    const Position& chosen =
        to_start ? ((order < 0 || Position::Equals(stored.base, stored.extent)) ? stored.base
                                                                                 : stored.extent)
                 : (order < 0 ? stored.extent : stored.base);
    endpoints.base = endpoints.extent = chosen;
  }
  // 4.
  endpoints.directional = 0;
  ApplyToFrame(endpoints, collapsed);
}

void Selection::CollapseToStart(BindingErrorState* errors) { CollapseToSide(true, errors); }

void Selection::CollapseToEnd(BindingErrorState* errors) { CollapseToSide(false, errors); }

void Selection::Extend(Node* node, uint32_t offset, BindingErrorState* errors) {
  if (!IsAttached()) return;
  // 1.
  if (!AcceptsNode(node)) return;
  // 2.
  if (RangeCount() == 0) {
    // Unlike a node of another document, which is ignored above, having nothing to extend is an
    // error the script sees.
    errors->ThrowDomException(kInvalidStateErrorCode, kNoRangeToExtendMessage);
    return;
  }
  // 3.
  Range::CheckNodeAndOffset(node, offset, errors);
  if (errors->HadError()) return;
  // 4.
  Node* anchor_node = AnchorNode();
  const uint32_t anchor_offset = AnchorOffset();
  // The anchor must be read before this line, since it comes from the cached range. Reading it may
  // itself have cached a range, so forgetting comes last.
  ForgetCachedRange();
  // 5.
  Range* range = Range::Create(FrameDocument());
  NonThrowingErrorState silent;
  // Points in different trees have no order, so in that case the range collapses at the new focus
  // and the old anchor is dropped.
  if (anchor_node != nullptr && node->TreeRoot() == anchor_node->TreeRoot()) {
    // The range must run in tree order, while the endpoints keep the direction. Extending from
    // anchor 5 to offset 2 makes the range 2 to 5, with base 5 and extent 2.
    if (Compare(anchor_node, static_cast<int32_t>(anchor_offset), node,
                static_cast<int32_t>(offset)) > 0) {
      range->SetStart(node, offset, &silent);
      range->SetEnd(anchor_node, anchor_offset, &silent);
    } else {
      range->SetStart(anchor_node, anchor_offset, &silent);
      range->SetEnd(node, offset, &silent);
    }
  } else {
    range->SetStart(node, offset, &silent);
    range->SetEnd(node, offset, &silent);
  }
  // 6.
  SelectionEndpoints endpoints;
  const Position focus = Position::Make(node, static_cast<int32_t>(offset));
  // A collapsed range covers both the case of different trees and that of a focus on the anchor;
  // in either one the base is the focus.
  endpoints.base = range->IsCollapsed() || anchor_node == nullptr
                       ? focus
                       : Position::Make(anchor_node, static_cast<int32_t>(anchor_offset));
  endpoints.extent = focus;
  endpoints.directional = 1;
  ApplyToFrame(endpoints, range);
}

void Selection::SetBaseAndExtent(Node* base, uint32_t base_offset, Node* extent,
                                 uint32_t extent_offset, BindingErrorState* errors) {
  if (!IsAttached()) return;
  // 1.
  if (base == nullptr) {
    CountFeatureForFrame(Frame(), kFeatureSetBaseAndExtentToNone);
    Owner()->Clear();
    return;
  }
  // 2.
  if (extent == nullptr) {
    CountFeatureForFrame(Frame(), kFeatureSetBaseAndExtentToNone);
    extent_offset = 0;
  }
  // 3.
  Range::CheckNodeAndOffset(base, base_offset, errors);
  // Both points are checked before anything is changed, so an error leaves the selection and its
  // cached range as they were.
  if (errors->HadError()) return;
  if (extent != nullptr) {
    Range::CheckNodeAndOffset(extent, extent_offset, errors);
    if (errors->HadError()) return;
  }
  // 4.
  if (!AcceptsNode(base) || !AcceptsNode(extent)) return;
  // 5.
  ForgetCachedRange();
  FrameDocument()->RunStyleUpdateForPendingSheets();
  FrameDocument()->RunStyleAndLayoutUpdate();
  // 6.
  Range* range = Range::Create(base->document());
  NonThrowingErrorState silent;
  if (extent != nullptr) {
    // Only the range is put in tree order. The endpoints below keep the order of the arguments,
    // which is how a backward selection stays backward: base 8 and extent 3 give the range 3 to 8
    // with base 8.
    if (Compare(base, static_cast<int32_t>(base_offset), extent,
                static_cast<int32_t>(extent_offset)) >= 0) {
      range->SetStart(extent, extent_offset, &silent);
      range->SetEnd(base, base_offset, &silent);
    } else {
      range->SetStart(base, base_offset, &silent);
      range->SetEnd(extent, extent_offset, &silent);
    }
  } else {
    // Without an extent the range and the endpoints both collapse to the base.
    range->SetStart(base, base_offset, &silent);
    range->SetEnd(base, base_offset, &silent);
  }
  // 7.
  SelectionEndpoints endpoints;
  endpoints.base = Position::Make(base, static_cast<int32_t>(base_offset));
  endpoints.extent = extent != nullptr ? Position::Make(extent, static_cast<int32_t>(extent_offset))
                                       : endpoints.base;
  endpoints.directional = 1;
  ApplyToFrame(endpoints, range);
}

void Selection::AddRange(Range* range) {
  if (!IsAttached() || range == nullptr) return;
  // 1.
  if (range->owner_document() != FrameDocument()) return;
  // 2.
  Node* start = range->start().container();
  // A range that starts outside the tree is reported on the console and left out; the caller gets
  // no error.
  if (start == nullptr || !start->IsConnected()) {
    Document* scope_document = scope_ != nullptr ? scope_->document() : nullptr;
    if (scope_document != nullptr) {
      ConsoleMessage message;
      message.source = kConsoleSourceScript;
      message.level = kConsoleLevelError;
      message.text = kDisconnectedRangeMessage;
      scope_document->AddConsoleMessage(message);
    }
    return;
  }
  // 3.
  if (Owner()->document() != range->owner_document()) return;
  // 4. A selection that has a range keeps it.
  if (RangeCount() != 0) {
    // The existing selection is kept in every case from here on. The comparisons only decide
    // whether the deprecation is counted, and they run only when both starts lie in one scope.
    Range* existing = FirstRange();
    if (existing != nullptr && existing->start().container() != nullptr &&
        existing->start().container()->scope() == start->scope()) {
      NonThrowingErrorState silent;
      // how 1: the source's end against this start; compared both ways.
      const bool new_not_after = range->CompareBoundaryPoints(1, existing, &silent) <= 0;
      const bool existing_not_after = existing->CompareBoundaryPoints(1, range, &silent) <= 0;
      if (!silent.HadError() && new_not_after && existing_not_after) {
        CountDeprecationAndWarn(Frame(), kDeprecationAddRangeIntersecting);
      }
    }
    return;
  }
  // 5.
  SelectionEndpoints endpoints;
  // The caller's own Range is passed on, not a copy. In the document scope GetRangeAt(0) then
  // returns that very object, and RemoveRange can recognise it.
  endpoints.base = Position::Make(start, range->start().Offset());
  endpoints.extent = Position::Make(range->end().container(), range->end().Offset());
  endpoints.directional = 0;
  ApplyToFrame(endpoints, range);
}

void Selection::RemoveRange(Range* range) {
  if (!IsAttached() || range == nullptr) return;
  // Compared by identity: another Range with the same ends removes nothing.
  if (range == CachedRange()) Owner()->Clear();
}

void Selection::RemoveAllRanges() {
  if (!IsAttached()) return;
  Owner()->Clear();
}

void Selection::Modify(const RefString& alter, const RefString& direction,
                       const RefString& granularity) {
  if (!IsAttached()) return;
  // The three keywords are read before the selection is touched, and an unknown one makes the call
  // do nothing, without an error. Case is ignored, so "Forward" works as "forward".
  int32_t alter_value;
  if (IsKeyword(alter, "extend")) {
    alter_value = kSelectionAlterExtend;
  } else if (IsKeyword(alter, "move")) {
    alter_value = kSelectionAlterMove;
  } else {
    return;
  }
  int32_t direction_value;
  if (IsKeyword(direction, "forward")) {
    direction_value = kMoveForward;
  } else if (IsKeyword(direction, "backward")) {
    direction_value = kMoveBackward;
  } else if (IsKeyword(direction, "left")) {
    direction_value = kMoveLeft;
  } else if (IsKeyword(direction, "right")) {
    direction_value = kMoveRight;
  } else {
    return;
  }
  static constexpr struct {
    const char* keyword;
    int32_t value;
  } kGranularities[] = {
      {"character", kCharacterGranularity}, {"word", kWordGranularity},
      {"sentence", kSentenceGranularity},   {"line", kLineGranularity},
      {"paragraph", kParagraphGranularity}, {"lineboundary", kLineBoundary},
      {"sentenceboundary", kSentenceBoundary}, {"paragraphboundary", kParagraphBoundary},
      {"documentboundary", kDocumentBoundary},
  };
  // A negative value marks "no keyword matched", so the granularity constants in the table must
  // not be negative.
  int32_t granularity_value = -1;
  for (const auto& entry : kGranularities) {
    if (IsKeyword(granularity, entry.keyword)) {
      granularity_value = entry.value;
      break;
    }
  }
  if (granularity_value < 0) return;
  // The owner changes the selection itself here, not ApplyToFrame, so the count of focus moves is
  // repeated around the call.
  Document* document = FrameDocument();
  Element* focused_before = document != nullptr ? document->focused_element() : nullptr;
  (void)Owner()->Modify(alter_value, direction_value, granularity_value,
                        SelectionOwner::kSetProgrammatically);
  InProcessFrame* frame = Frame();
  Document* after = frame != nullptr ? frame->document() : nullptr;
  if (after != nullptr && after->focused_element() != focused_before) {
    CountFeatureForFrame(frame, kFeatureSelectionMovedFocus);
  }
}

void Selection::DeleteFromDocument() {
  if (!IsAttached()) return;
  NonThrowingErrorState silent;
  // Deleting through the cached range changes the object a script may hold, so the script sees it
  // after the deletion. Errors of the deletion are not passed on.
  if (Range* cached = CachedRange()) {
    // Range::DeleteContents holds the events its changes queue until it ends.
    cached->DeleteContents(&silent);
    return;
  }
  if (DisplaySelectionAfterUpdate().IsNone()) return;
  Document* document = FrameDocument();
  document->RunStyleUpdateForPendingSheets();
  document->RunStyleAndLayoutUpdate();
  // The selection is read again after the style and layout update, as its positions may have
  // changed with it. This range is for the deletion only: it is never cached and is detached
  // afterwards.
  Range* range = SelectionToPositionRange(Owner()->DisplaySelectionAfterUpdate()).ToRange();
  if (range == nullptr) return;
  range->DeleteContents(&silent);
  range->Detach();
}

// The caller must have checked IsAttached. The result is a null range for no selection, a
// collapsed one for a caret and otherwise the normalised range; ContainsNode and ToString test the
// start for null.
PositionRange Selection::SelectedRangeForQueries() const {
  SelectionOwner* owner = Owner();
  if (owner->document() != nullptr) {
    owner->document()->RunStyleUpdateForPendingSheets();
    owner->document()->RunStyleAndLayoutUpdate();
  }
  const DisplaySelection& shown = owner->cache().Refresh();
  if (shown.IsNone()) return PositionRange();
  if (shown.IsCaret()) {
    const Position caret =
        BackwardEquivalentPosition(shown.start(), BoundaryCrossing::StopAfter).ToParentAnchored();
    return PositionRange::Collapsed(caret);
  }
  return NormalizeRange(PositionRange::Make(shown.start(), shown.end()));
}

bool Selection::ContainsNode(Node* node, bool allow_partial) const {
  if (!IsAttached() || node == nullptr) return false;
  // 1.
  Document* document = FrameDocument();
  if (node->document() != document) return false;
  // 2.
  const int32_t index = static_cast<int32_t>(node->NodeIndex());
  document->RunStyleUpdateForPendingSheets();
  document->RunStyleAndLayoutUpdate();
  // 3.
  const PositionRange range = SelectedRangeForQueries();
  // 4.
  if (range.start.IsNull() || node->IsShadowRoot()) return false;
  Node* parent = node->parentNode();
  if (parent == nullptr) return false;
  // 5. Points of different trees do not compare.
  Node* start_container = range.start.ContainerNode();
  Node* end_container = range.end.ContainerNode();
  if (start_container == nullptr || end_container == nullptr ||
      start_container->TreeRoot() != parent->TreeRoot() ||
      end_container->TreeRoot() != parent->TreeRoot()) {
    return false;
  }
  // With the node at index 2 it spans 2 to 3 in its parent. A selection from 1 to 3 there contains
  // it whole, since 2 >= 1 and 3 <= 3. One from 4 on misses it, since 3 < 4. The tests for a miss
  // are strict, so a node that only touches an end counts as partial; a partial node is accepted
  // when `allow_partial` is set or when it is a text node.
  const int32_t start_offset = range.start.OffsetInContainer();
  const int32_t end_offset = range.end.OffsetInContainer();
  // 6.
  if (Compare(parent, index, start_container, start_offset) >= 0 &&
      Compare(parent, index + 1, end_container, end_offset) <= 0) {
    return true;
  }
  // 7.
  if (Compare(parent, index, end_container, end_offset) > 0 ||
      Compare(parent, index + 1, start_container, start_offset) < 0) {
    return false;
  }
  // 8.
  return allow_partial || node->IsTextNode();
}

RefString Selection::ToString() const {
  // A detached selection gives the null string, whereas an attached one with nothing selected
  // gives the empty string.
  if (!IsAttached()) return RefString();
  Document* document = FrameDocument();
  document->RunStyleUpdateForPendingSheets();
  document->RunStyleAndLayoutUpdate();
  const PositionRange range = SelectedRangeForQueries();
  if (range.start.IsNull()) return MakeText("");
  RefString text = PlainTextOfRange(range, RangeTextWalkerFlags(0x800));
  // A caret (a collapsed range) holds no text: the empty string, never null.
  return text.IsNull() ? MakeText("") : text;
}

}  // namespace engine
