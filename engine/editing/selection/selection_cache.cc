/*
 * Keeps one stored pair of selection ends valid while the DOM changes, and derives two shown
 * selections from it lazily, one for each tree. SetSelection and the tree-change hooks end in
 * MarkStale when the stored ends really changed, and the two refresh methods compute again when
 * their stale flag is set or the document's update counter has moved. The free functions at the
 * top map an old position to its new place, and the hooks apply them to base and extent alike.
 * Removal hooks read the tree as it is before the removal, while the text hooks read lengths and
 * siblings as they stand after the change.
 */
#include "engine/editing/selection/selection_cache.h"

#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// The node a position lies in for the removal rules: the anchor for offsets and child ends, the
// DOM parent for before and after (none at a shadow root).
Node* ContainerForRemoval(const Position& position) {
  switch (position.Kind()) {
    case AnchorKind::Offset:
    case AnchorKind::BeforeChildren:
    case AnchorKind::AfterChildren:
      return position.AnchorNode();
    // A place before or after a node is outside that node, so emptying the node itself must not
    // move it. The search therefore starts at the DOM parent.
    case AnchorKind::Before:
    case AnchorKind::After:
      return DomParentOf(position.AnchorNode());
  }
  return nullptr;
}

// Where `position` goes when all children of `container` are removed: the container's start when
// it lies inside it, else where it is.
Position PositionAfterChildrenRemoved(const Position& position, Node* container) {
  if (position.IsNull()) return position;
  // The climb goes from a shadow root to its host, so an end inside a shadow tree below
  // `container` also counts as inside and is moved out. A null start ends the loop at once and
  // keeps the position.
  for (Node* node = ContainerForRemoval(position); node != nullptr;
       node = node->ParentOrShadowHostNode()) {
    if (node != container) continue;
    if (container->IsTextNode()) return Position::Make(container, 0);
    return Position(container, AnchorKind::BeforeChildren);
  }
  return position;
}

// The downcast is valid just for nodes that hold character data, so other nodes report 0 instead
// of being cast.
uint32_t DataLength(const Node* node) {
  return node->IsTextNode() || node->nodeType() == Node::kCommentNode ||
                 node->nodeType() == Node::kProcessingInstructionNode
             ? static_cast<const CharacterData*>(node)->length()
             : 0;
}

// The live-range rule for replaced data, except that a place after the node stays after it.
Position PositionAfterTextReplaced(const Position& position, Node* node, uint32_t offset,
                                   uint32_t removed, uint32_t inserted) {
  if (position.AnchorNode() != node) return position;
  uint32_t o = 0;
  switch (position.Kind()) {
    // A place before the node is treated as offset 0 of its data, and the result is then made as
    // an offset in the node.
    case AnchorKind::Before:
      o = 0;
      break;
    case AnchorKind::After:
      // A caret after the text node stays after it: it never jumps into the replaced text.
      return position;
    default:
      // A negative stored offset must become 0 before the cast, since as an unsigned value it
      // would look like a place far past the end.
      o = position.StoredOffset() < 0 ? 0 : static_cast<uint32_t>(position.StoredOffset());
      break;
  }
  // With offset 2, 3 characters removed and 1 inserted, places 2 to 5 collapse to 2, while place 7
  // becomes 7 + 1 - 3 = 5. Adding before subtracting cannot wrap below zero here, because `o` is
  // already larger than `removed`.
  if (o >= offset && o <= offset + removed) {
    o = offset;
  } else if (o > offset + removed) {
    o = o + inserted - removed;
  }
  // The clamp uses the node's present length, so the result fits the data even when the reported
  // counts would lead past its end.
  uint32_t length = DataLength(node);
  if (o > length) o = length;
  return Position::Make(node, static_cast<int32_t>(o));
}

// The normalize() rule for live ranges when `merged`'s data was appended to `receiving`'s first
// `offset` characters.
Position PositionAfterTextMerge(const Position& position, Node* merged, int32_t* merged_index,
                                Node* receiving, int32_t offset) {
  Node* anchor = position.AnchorNode();
  if (anchor == nullptr) return position;
  if (anchor == merged) {
    switch (position.Kind()) {
      case AnchorKind::Offset:
        // If the receiving node held 2 characters, offset 3 in the merged node becomes offset 5 in
        // the joined text.
        return Position::Make(receiving, offset + position.StoredOffset());
      case AnchorKind::Before:
        // The merged text starts at the receiving node's old length, which is `offset`.
        return Position::Make(receiving, offset);
      case AnchorKind::After:
        // This end is right only once the data has been appended, since the length is read from
        // the receiving node now.
        return Position::Make(receiving, static_cast<int32_t>(DataLength(receiving)));
      default:
        return position;
    }
  }
  // A parent offset equal to the merged node's index names the gap just before that node, which is
  // now the join inside the receiving text. The index is counted at most once and written back
  // through the pointer, so the second end can reuse it.
  if (position.Kind() == AnchorKind::Offset && anchor == DomParentOf(merged)) {
    if (*merged_index < 0) *merged_index = IndexOfNode(merged);
    if (position.StoredOffset() == *merged_index) return Position::Make(receiving, offset);
    return position;
  }
  // The place after the receiving node used to be the end of its old data. Left alone, it would
  // now come after the appended text as well.
  if (anchor == receiving && position.Kind() == AnchorKind::After) {
    return Position::Make(receiving, offset);
  }
  return position;
}

}  // namespace

SelectionCache::SelectionCache(InProcessFrame* frame) : frame_(frame) { Clear(); }

// The notifier holds this object by pointer, so it has to be taken off the list before it dies.
SelectionCache::~SelectionCache() {
  if (document_ != nullptr) document_->tree_change_notifier().RemoveObserver(this);
}

void SelectionCache::SetDocument(Document* document) {
  // Returning early for the same document avoids a second registration and keeps the computed
  // values current.
  if (document_ == document) return;
  if (document_ != nullptr) document_->tree_change_notifier().RemoveObserver(this);
  document_ = document;
  HeapWriteBarrier(this, document);
  // Counters of two documents can happen to be equal, so the versions are set to -1, which differs
  // from the 0 used without a document and from a real count.
  version_ = flat_version_ = -1;
  if (document_ != nullptr) document_->tree_change_notifier().AddObserver(this);
}

// Both values are left marked as fresh, because an empty shown selection is already the right
// answer for empty stored ends. The script range is not touched, so callers that want it gone drop
// it themselves.
void SelectionCache::Clear() {
  stored_ = SelectionEndpoints::MakeDefault();
  shown_ = DisplaySelection();
  flat_shown_ = FlatDisplaySelection();
  stale_ = flat_stale_ = false;
  // No settings carry an editing-behaviour kind other than 0 yet, which leaves the directional
  // flag clear.
}

// The old shown values are emptied at once, not at the next refresh, so that they stop holding
// nodes of the former selection. The flags keep repeated changes between two refreshes cheap.
void SelectionCache::MarkStale() {
  if (!stale_) {
    shown_ = DisplaySelection();
    stale_ = true;
  }
  if (!flat_stale_) {
    flat_shown_ = FlatDisplaySelection();
    flat_stale_ = true;
  }
}

// The slot lies inside this heap object, so the collector has to be told about the node it now
// points to.
void SelectionCache::StorePosition(Position* slot, const Position& value) {
  *slot = value;
  HeapWriteBarrier(this, value.AnchorNode());
}

void SelectionCache::SetSelection(const SelectionEndpoints& endpoints) {
  // Two records with null bases compare equal, so setting an empty selection over an empty one
  // leaves the script range and the shown values as they are.
  if (SelectionEndpoints::Equals(stored_, endpoints)) return;
  stored_ = endpoints;
  HeapWriteBarrier(this, endpoints.base.AnchorNode());
  HeapWriteBarrier(this, endpoints.extent.AnchorNode());
  script_range_ = nullptr;
  MarkStale();
}

// This is the path for ends moved by text changes. The script range survives it, unlike in
// SetSelection, as the selection is still the same one in a changed text.
void SelectionCache::SetEndpointsIfChanged(const Position& base, const Position& extent) {
  if (Position::Equals(base, stored_.base) && Position::Equals(extent, stored_.extent)) return;
  StorePosition(&stored_.base, base);
  StorePosition(&stored_.extent, extent);
  MarkStale();
}

void SelectionCache::set_script_range(Range* range) {
  script_range_ = range;
  HeapWriteBarrier(this, range);
}

namespace {

int64_t UpdateCounterOf(const Document* document) {
  return document != nullptr ? static_cast<int64_t>(document->frame_update_request_count()) : 0;
}

}  // namespace

const DisplaySelection& SelectionCache::Refresh() {
  // The counter is read before computing and stored as the version. An update requested during the
  // computation therefore makes the next call compute again.
  int64_t counter = UpdateCounterOf(document_);
  if (!stale_ && version_ == counter) return shown_;
  version_ = counter;
  stale_ = false;
  ++computations_;
  shown_ = DisplaySelection::FromEndpoints(stored_);
  // An empty selection is empty in both trees: the flat-tree refresh has nothing to do.
  if (shown_.IsNone()) {
    flat_shown_ = FlatDisplaySelection();
    flat_version_ = counter;
    flat_stale_ = false;
  }
  return shown_;
}

// Mirrors Refresh with its own version and flag, so asking for one tree does not compute the
// other. An empty flat-tree result also settles the node-tree value as empty.
const FlatDisplaySelection& SelectionCache::RefreshFlatTree() {
  int64_t counter = UpdateCounterOf(document_);
  if (!flat_stale_ && flat_version_ == counter) return flat_shown_;
  flat_version_ = counter;
  flat_stale_ = false;
  ++flat_computations_;
  flat_shown_ = FlatDisplaySelection::FromEndpoints(stored_);
  if (flat_shown_.IsNone()) {
    shown_ = DisplaySelection();
    version_ = counter;
    stale_ = false;
  }
  return flat_shown_;
}

void SelectionCache::StoreAfterRemoval(const Position& base, const Position& extent) {
  if (Position::Equals(base, stored_.base) && Position::Equals(extent, stored_.extent)) return;
  // Starting from a default record resets affinity, granularity and flags. When the base is null
  // the extent is dropped too, so a record with just one end is not stored.
  SelectionEndpoints endpoints;
  if (!base.IsNull()) {
    endpoints.base = base;
    endpoints.extent = extent;
  }
  stored_ = endpoints;
  HeapWriteBarrier(this, base.AnchorNode());
  HeapWriteBarrier(this, extent.AnchorNode());
  MarkStale();
}

// Runs while the children are still attached, because finding out whether an end lies inside
// `container` needs the parent links.
void SelectionCache::ChildrenWillBeRemoved(ParentNode* container) {
  if (stored_.base.IsNull()) return;
  StoreAfterRemoval(PositionAfterChildrenRemoved(stored_.base, container),
                    PositionAfterChildrenRemoved(stored_.extent, container));
}

void SelectionCache::NodeWillBeRemoved(Node* node) {
  if (stored_.base.IsNull()) return;
  StoreAfterRemoval(UpdatePositionForNodeRemoval(stored_.base, node),
                    UpdatePositionForNodeRemoval(stored_.extent, node));
}

void SelectionCache::CharacterDataUpdated(CharacterData* node, uint32_t offset, uint32_t old_length,
                                          uint32_t new_length) {
  OnTextReplaced(node, offset, old_length, new_length);
}

void SelectionCache::OnTextReplaced(Node* node, uint32_t offset, uint32_t removed,
                                    uint32_t inserted) {
  // Text outside the document is ignored here, before either end is compared with it.
  if (stored_.base.IsNull() || !node->IsConnected()) return;
  SetEndpointsIfChanged(PositionAfterTextReplaced(stored_.base, node, offset, removed, inserted),
                        PositionAfterTextReplaced(stored_.extent, node, offset, removed, inserted));
}

void SelectionCache::TextNodesMerged(Text* merged_into, Node* removed, uint32_t removed_index,
                                     uint32_t offset) {
  // The arguments change places: the hook names the receiving node first, the fix-up names the
  // merged node first.
  OnTextNodesMerged(removed, static_cast<int32_t>(removed_index), merged_into,
                    static_cast<int32_t>(offset));
}

void SelectionCache::OnTextNodesMerged(Node* merged, int32_t merged_index, Node* receiving,
                                       int32_t offset) {
  if (stored_.base.IsNull()) return;
  // `merged_index` is this call's own copy, passed by address to both calls. If it came in
  // negative and the base needed it, the extent finds it already counted.
  Position base = PositionAfterTextMerge(stored_.base, merged, &merged_index, receiving, offset);
  Position extent =
      PositionAfterTextMerge(stored_.extent, merged, &merged_index, receiving, offset);
  SetEndpointsIfChanged(base, extent);
}

void SelectionCache::TextNodeSplit(Text* old_text) {
  if (stored_.base.IsNull() || !old_text->IsConnected()) return;
  // The split has already happened: the tail is the next sibling and `old_text` holds just its
  // shortened data. For "hello" split at 2, `length` is 2, so offset 4 moves to offset 2 of the
  // tail, while offset 2 stays at the end of the old node.
  Node* tail = old_text->nextSibling();
  int32_t length = static_cast<int32_t>(old_text->length());
  auto moved = [&](const Position& position) {
    if (tail == nullptr || position.AnchorNode() != old_text ||
        position.Kind() != AnchorKind::Offset || position.StoredOffset() <= length) {
      return position;
    }
    return Position::Make(tail, position.StoredOffset() - length);
  };
  SetEndpointsIfChanged(moved(stored_.base), moved(stored_.extent));
}

void SelectionCache::DocumentGone(Document* document) {
  if (document != document_) return;
  // The tree dropped this observer before telling it.
  document_ = nullptr;
  script_range_ = nullptr;
  Clear();
  version_ = flat_version_ = -1;
}

void SelectionCache::Trace(runtime_base::GcTracer* tracer) const {
  // The document is held weakly, so this cache alone does not keep it alive. The nodes of the
  // stored ends are held strongly.
  tracer->TraceWeakMember(&document_);
  tracer->TraceMember(stored_.base.AnchorNode());
  tracer->TraceMember(stored_.extent.AnchorNode());
  shown_.Trace(tracer);
  flat_shown_.Trace(tracer);
  tracer->TraceMember(script_range_);
}

}  // namespace engine
