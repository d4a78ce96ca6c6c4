/*
 * Keeps the markers of a document as up to four lists per marked node, one list for each marker
 * type. Markers come in over position ranges, which a text walker splits into runs inside single
 * text nodes, and each run is attached to its node with offsets into that node's data. Observed
 * text edits, splits, merges and removals then shift, cut, move or drop them, so they stay on the
 * characters they were set on. A mask of possibly present types lets many calls return early: a
 * clear bit proves that no marker of the type exists, while a set bit proves nothing. Pointers to
 * lists and markers last only until the entry or list behind them changes, so several methods
 * gather first and change the map afterwards.
 */
#include "engine/editing/markers/document_markers.h"

#include <algorithm>
#include <limits>

#include "base/check/check.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/range_text_bounds.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/markers/editing_record.h"
#include "engine/frame/frame_view.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

// The paint-check reasons of marker changes: a marker changed, or text under markers was edited.
constexpr uint32_t kPaintForDocumentMarker = 25;
constexpr uint32_t kPaintForTextEdit = 3;

// The index must agree with kTypeOfList below, which maps back: loops over the four lists use that
// table to test a list's type against a mask.
int ListIndexOf(MarkerType type) {
  switch (type) {
    case MarkerType::Spelling:
      return 0;
    case MarkerType::Grammar:
      return 1;
    case MarkerType::TextMatch:
      return 2;
    case MarkerType::Composition:
      return 3;
  }
  KILN_CHECK(false, "a marker type that is not one bit");
  return 0;
}

constexpr MarkerType kTypeOfList[4] = {MarkerType::Spelling, MarkerType::Grammar,
                                       MarkerType::TextMatch, MarkerType::Composition};

// Each marker type's value is a single bit of the type masks, so this one value serves both for
// setting possibly_present_ and for testing a caller's `types`.
uint32_t Bit(MarkerType type) { return static_cast<uint32_t>(type); }

// A list can be missing or allocated but empty: RemoveEntryIfEmpty stops at the first list with
// markers and leaves later empty ones in place, so both states have to read as empty.
bool IsEmptyList(const std::unique_ptr<std::vector<std::unique_ptr<TextMarker>>>& list) {
  return list == nullptr || list->empty();
}

// The first marker of `list` whose end is after `offset`.
template <typename List>
size_t FirstEndingAfter(const List& list, uint32_t offset) {
  // A binary search, which relies on the ends in the list not decreasing. The comparison includes
  // equality because ends are exclusive: a marker [2, 5) lies wholly before offset 5.
  auto found = std::partition_point(list.begin(), list.end(),
                                    [offset](const auto& m) { return m->end() <= offset; });
  return static_cast<size_t>(found - list.begin());
}

void SortByStart(std::vector<TextMarker*>* markers) {
  // The stable sort keeps markers with equal starts in the order they were gathered, which in
  // MarkersFor is spelling, grammar, text match, composition.
  std::stable_sort(markers->begin(), markers->end(), [](const TextMarker* a, const TextMarker* b) {
    return a->start() < b->start();
  });
}

// Walks the nodes from a range's first node up to (not including) its past-last node in tree
// order, never leaving the scope the walk started in.
template <typename Visit>
void ForEachNodeInRange(const PositionRange& range, Visit&& visit) {
  // Both bounds are read before the first visit, so `visit` must not alter the tree. A null
  // past-last node lets the walk run on to the end of the scope.
  Node* first = range.start.RangeFirstNode();
  Node* past_last = range.end.RangePastLastNode();
  if (first == nullptr) return;
  for (Node* node = first; node != nullptr && node != past_last;) {
    visit(node);
    if (Node* child = node->firstChild()) {
      node = child;
      continue;
    }
    // Climbs until some ancestor has a next sibling. The past-last node can itself be reached on
    // the way up, so it is tested here as well as in the loop condition; running out of parents
    // ends the walk.
    while (node != nullptr && node->nextSibling() == nullptr) {
      node = node->parentNode();
      if (node == past_last) return;
    }
    if (node != nullptr) node = node->nextSibling();
  }
}

// Whether `data`'s units [start, end) are `word`.
bool MarkedTextEquals(const RefString& data, uint32_t start, uint32_t end, const RefString& word) {
  // The subtraction is unsigned and needs end >= start, which holds for attached markers because
  // AttachMarkerToNode rejects empty and reversed ranges. For the same reason an empty word
  // matches no marker. The comparison is exact, unit by unit, so case matters.
  if (end - start != word.Length()) return false;
  for (uint32_t i = 0; i < word.Length(); ++i) {
    if (data[start + i] != word[i]) return false;
  }
  return true;
}

}  // namespace

// Carries over the type, description, active flag and composition style but not the rectangle,
// since the copy may cover another stretch or sit in another node.
std::unique_ptr<TextMarker> TextMarker::CopyDetails(uint32_t start, uint32_t end) const {
  auto copy = std::make_unique<TextMarker>(type_, start, end);
  copy->description_ = description_;
  copy->active_ = active_;
  copy->composition_ = composition_;
  return copy;
}

DocumentMarkers::DocumentMarkers(Document* document, const void* holder)
    : document_(document), holder_(holder) {
  // Registering here is what delivers the tree changes handled at the end of the file. The
  // destructor unregisters, unless DocumentGone has set document_ to null by then.
  if (document_ != nullptr) document_->tree_change_notifier().AddObserver(this);
}

DocumentMarkers::~DocumentMarkers() {
  if (document_ != nullptr) document_->tree_change_notifier().RemoveObserver(this);
}

// Null when the document has no editing record; nothing is created here, so callers have to test
// the result.
DocumentMarkers* DocumentMarkers::Of(const Document& document) {
  EditingRecord* record = document.editing_record();
  return record != nullptr ? &record->markers() : nullptr;
}

void DocumentMarkers::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(document_);
  // Note: the marked nodes are held strongly: a node that leaves the tree loses its markers on
  // the way out, so an entry never outlives its node's place in the document.
  for (const auto& [node, lists] : markers_) tracer->TraceMember(node);
}

// Gives mutable lists even to const callers. The result is null for an unmarked node and must not
// be used after the node's entry is erased or another node is added to the map.
DocumentMarkers::MarkerLists* DocumentMarkers::ListsOf(const Node* node) const {
  auto found = markers_.find(const_cast<Node*>(node));
  if (found == markers_.end()) return nullptr;
  return const_cast<MarkerLists*>(&found->second);
}

void DocumentMarkers::Repaint(Node* node, uint32_t reason) const {
  // A node without a layout node has nothing on screen, so there is nothing to invalidate.
  if (LayoutNode* layout = node->GetLayoutNode()) layout->InvalidatePaint(reason);
}

void DocumentMarkers::RepaintTickMarks() const {
  // The vertical scrollbar shows the text matches as tick marks.
  if (document_ == nullptr) return;
  if (FrameView* view = document_->View()) view->TickmarksChanged();
}

// Adding. -----------------------------------------------------------------------------------------

void DocumentMarkers::AttachMarkerToNode(Node* node, const TextMarker& marker) {
  // Empty ranges are turned away before the map is touched, so no entry is made without a marker
  // in it.
  if (node == nullptr || marker.end() <= marker.start()) return;
  possibly_present_ |= Bit(marker.type());
  auto [entry, inserted] = markers_.try_emplace(node);
  // Only a new key adds a reference from the holder to the node, so the collector is told once per
  // entry and not once per marker.
  if (inserted) HeapWriteBarrier(holder_, node);
  std::unique_ptr<MarkerList>& slot = entry->second[ListIndexOf(marker.type())];
  if (slot == nullptr) slot = std::make_unique<MarkerList>();
  MarkerList& list = *slot;
  // The list owns its own copy, so callers may pass a temporary, as AddMarkersOverRuns does.
  std::unique_ptr<TextMarker> added = marker.CopyDetails(marker.start(), marker.end());
  // The common case of marking text from front to back: a marker starting beyond the end of the
  // last one can be appended with no search, and the list stays sorted.
  if (list.empty() || list.back()->end() < added->start()) {
    list.push_back(std::move(added));
  } else if (marker.type() == MarkerType::Spelling || marker.type() == MarkerType::Grammar) {
    // Merging insertion: the new marker swallows every marker it overlaps or touches.
    uint32_t start = added->start();
    // Finds the first marker that ends at or after the new start, so one that only touches it is
    // merged too. With [0, 3), [5, 8), [10, 12) in the list, adding [3, 5) inserts at index 0,
    // absorbs the first to become [0, 5), then the second to become [0, 8), and stops because 10 >
    // 8. The result is [0, 8), [10, 12).
    auto at = std::partition_point(list.begin(), list.end(),
                                   [start](const auto& m) { return m->end() < start; });
    size_t index = static_cast<size_t>(at - list.begin());
    list.insert(at, std::move(added));
    // The inserted marker is the one that survives, so the merged stretch has the new marker's
    // description and those of the absorbed markers are lost.
    TextMarker* merged = list[index].get();
    while (index + 1 < list.size() && list[index + 1]->start() <= merged->end()) {
      TextMarker* next = list[index + 1].get();
      merged->SetStart(std::min(merged->start(), next->start()));
      merged->SetEnd(std::max(merged->end(), next->end()));
      list.erase(list.begin() + static_cast<ptrdiff_t>(index + 1));
    }
  } else {
    // Text matches and compositions may overlap: sorted by start, ties in insertion order.
    uint32_t start = added->start();
    // Skipping past equal starts puts the new marker after the ones already there, which gives the
    // insertion order among ties.
    auto at = std::partition_point(list.begin(), list.end(),
                                   [start](const auto& m) { return m->start() <= start; });
    list.insert(at, std::move(added));
  }
  Repaint(node, kPaintForDocumentMarker);
}

// `marker` is a pattern: its details are copied for each run while its own range is ignored, which
// is why the callers below build it as [0, 0). A range over three text nodes therefore yields at
// least three separate markers.
void DocumentMarkers::AddMarkersOverRuns(const Position& start, const Position& end,
                                         const TextMarker& marker) {
  for (RangeTextWalker walker(start, end, RangeTextWalkerFlags()); !walker.AtEnd();
       walker.Advance()) {
    auto [run_start, run_end] = walker.CurrentRange();
    Node* node = run_start.ContainerNode();
    // Note: only text carries markers; the synthetic characters of structure (newlines between
    // blocks, tabs between cells) have no characters of a node to mark.
    if (node == nullptr || !node->IsTextNode() || run_end.ContainerNode() != node) continue;
    int32_t from = run_start.OffsetInContainer();
    int32_t to = run_end.OffsetInContainer();
    // Offsets are checked while still signed, because a negative one would turn into a huge value
    // in the cast below.
    if (from < 0 || to <= from) continue;
    AttachMarkerToNode(node,
                       *marker.CopyDetails(static_cast<uint32_t>(from), static_cast<uint32_t>(to)));
  }
}

void DocumentMarkers::AddMarkerWithDescription(const Position& start, const Position& end,
                                               MarkerType type, const RefString& description) {
  KILN_CHECK(type == MarkerType::Spelling || type == MarkerType::Grammar,
             "only spelling and grammar markers carry descriptions");
  TextMarker marker(type, 0, 0);
  if (!description.IsEmpty()) marker.SetDescription(description);
  AddMarkersOverRuns(start, end, marker);
}

void DocumentMarkers::MarkFoundText(const PositionRange& range, bool active) {
  TextMarker marker(MarkerType::TextMatch, 0, 0);
  marker.SetActive(active);
  AddMarkersOverRuns(range.start, range.end, marker);
}

void DocumentMarkers::MarkCompositionText(const Position& start, const Position& end,
                                          uint32_t underline_colour, bool thick,
                                          uint32_t background_colour) {
  TextMarker marker(MarkerType::Composition, 0, 0);
  marker.SetCompositionStyle({underline_colour, thick, background_colour});
  AddMarkersOverRuns(start, end, marker);
}

// Removing. ---------------------------------------------------------------------------------------

void DocumentMarkers::EraseEntry(Node* node) {
  markers_.erase(node);
  // With no entry left no type can be present, so the mask is reset and later calls take their
  // early exits again. While other entries remain, the bits of types that are gone may stay set.
  if (markers_.empty()) possibly_present_ = 0;
}

// Must follow any removal that can empty a list. It may erase the whole entry, so a MarkerLists
// pointer obtained before this call is dead after it.
void DocumentMarkers::RemoveEntryIfEmpty(Node* node) {
  MarkerLists* lists = ListsOf(node);
  if (lists == nullptr) return;
  for (std::unique_ptr<MarkerList>& slot : *lists) {
    if (slot != nullptr && slot->empty()) slot.reset();
    if (slot != nullptr) return;
  }
  EraseEntry(node);
}

void DocumentMarkers::RemoveMarkers(Node* node, uint32_t start, int32_t length, uint32_t types) {
  // A length below one also covers the negative differences ClearMarkersInRange can pass, and
  // keeps the widening cast below from seeing a negative number.
  if (length < 1 || (types & possibly_present_) == 0) return;
  MarkerLists* lists = ListsOf(node);
  if (lists == nullptr) return;
  // Worked out in 64 bits, since start plus length can exceed 32 bits and a wrapped end would
  // match nothing.
  uint64_t end = static_cast<uint64_t>(start) + static_cast<uint64_t>(length);
  bool removed = false;
  for (int index = 0; index < 4; ++index) {
    std::unique_ptr<MarkerList>& slot = (*lists)[index];
    if (IsEmptyList(slot) || (types & Bit(kTypeOfList[index])) == 0) continue;
    MarkerList& list = *slot;
    // With start 4 and length 2 over [0, 4), [5, 9), [10, 12), the search skips the first, as it
    // ends at 4, and the scan stops at the third, as 10 is not below 6. Only [5, 9) goes, although
    // the stretch covers just one of its characters.
    size_t first = FirstEndingAfter(list, start);
    size_t last = first;
    // A marker that meets the stretch only in part goes whole.
    while (last < list.size() && list[last]->start() < end) ++last;
    if (last == first) continue;
    list.erase(list.begin() + static_cast<ptrdiff_t>(first),
               list.begin() + static_cast<ptrdiff_t>(last));
    removed = true;
  }
  RemoveEntryIfEmpty(node);
  if (removed) Repaint(node, kPaintForDocumentMarker);
}

void DocumentMarkers::ClearMarkersInRange(const PositionRange& range, uint32_t types) {
  // The mask is tested again on each step because a removal may have emptied the map and cleared
  // it, after which walking the rest of the range would be wasted.
  for (RangeTextWalker walker(range.start, range.end, RangeTextWalkerFlags());
       !walker.AtEnd() && (types & possibly_present_) != 0; walker.Advance()) {
    auto [run_start, run_end] = walker.CurrentRange();
    Node* node = run_start.ContainerNode();
    if (node == nullptr || run_end.ContainerNode() != node) continue;
    int32_t from = run_start.OffsetInContainer();
    int32_t to = run_end.OffsetInContainer();
    if (from < 0) continue;
    RemoveMarkers(node, static_cast<uint32_t>(from), to - from, types);
  }
}

void DocumentMarkers::ClearMarkersOfNode(Node* node, uint32_t types) {
  if ((types & possibly_present_) == 0) return;
  MarkerLists* lists = ListsOf(node);
  if (lists == nullptr) return;
  bool dropped = false;
  // Read before anything is dropped: erasing the entry destroys the lists that this looks at.
  bool had_matches = !IsEmptyList((*lists)[ListIndexOf(MarkerType::TextMatch)]) &&
                     (types & MarkerTypes::kTextMatch) != 0;
  if (types == MarkerTypes::kAll) {
    dropped = true;
    EraseEntry(node);
  } else {
    for (int index = 0; index < 4; ++index) {
      std::unique_ptr<MarkerList>& slot = (*lists)[index];
      if (slot == nullptr || (types & Bit(kTypeOfList[index])) == 0) continue;
      dropped = dropped || !slot->empty();
      slot.reset();
    }
    RemoveEntryIfEmpty(node);
  }
  if (!dropped) return;
  Repaint(node, kPaintForDocumentMarker);
  if (had_matches) RepaintTickMarks();
}

void DocumentMarkers::ClearMarkersOfTypes(uint32_t types) {
  if ((types & possibly_present_) == 0) return;
  std::vector<Node*> nodes;
  nodes.reserve(markers_.size());
  // The nodes are copied out first because ClearMarkersOfNode erases entries, which must not
  // happen while the map is being walked.
  for (const auto& [node, lists] : markers_) nodes.push_back(node);
  for (Node* node : nodes) ClearMarkersOfNode(node, types);
  // Every node has now lost its lists of these types, so their bits can be cleared even though
  // markers of other types remain.
  possibly_present_ &= ~types;
}

void DocumentMarkers::ClearMarkersUnderWords(const std::vector<RefString>& words) {
  bool removed_matches = false;
  std::vector<Node*> emptied;
  for (auto& [node, lists] : markers_) {
    if (!node->IsTextNode()) continue;
    const RefString& data = static_cast<CharacterData*>(node)->data();
    for (int index = 0; index < 4; ++index) {
      if (IsEmptyList(lists[index])) continue;
      MarkerList& list = *lists[index];
      // Going backwards lets a marker be erased without disturbing the indices still to be
      // visited.
      for (size_t i = list.size(); i-- > 0;) {
        const TextMarker& marker = *list[i];
        // A marker reaching past the current data has no complete text to compare, and reading it
        // would run beyond the string.
        if (marker.end() > data.Length()) continue;
        bool under_word = std::any_of(words.begin(), words.end(), [&](const RefString& word) {
          return MarkedTextEquals(data, marker.start(), marker.end(), word);
        });
        if (!under_word) continue;
        list.erase(list.begin() + static_cast<ptrdiff_t>(i));
        if (index == ListIndexOf(MarkerType::TextMatch)) removed_matches = true;
      }
    }
    // Collects each text node visited, emptied or not; RemoveEntryIfEmpty decides. Erasing here
    // would invalidate the loop over the map.
    emptied.push_back(node);
  }
  for (Node* node : emptied) RemoveEntryIfEmpty(node);
  if (removed_matches) RepaintTickMarks();
}

void DocumentMarkers::Clear() {
  markers_.clear();
  possibly_present_ = 0;
}

// Looks at the marked nodes and asks which lie under `root`, so the cost depends on how many nodes
// are marked and not on the subtree's size, and marked nodes inside shadow trees below it are
// found too. `inclusive` decides only about `root` itself.
void DocumentMarkers::ClearMarkersOfSubtree(Node* root, bool inclusive) {
  if (markers_.empty()) return;
  std::vector<Node*> leaving;
  for (const auto& [node, lists] : markers_) {
    if (node == root ? inclusive : root->IsShadowIncludingInclusiveAncestorOf(node)) {
      leaving.push_back(node);
    }
  }
  for (Node* node : leaving) ClearMarkersOfNode(node, MarkerTypes::kAll);
}

// Editing support. --------------------------------------------------------------------------------

void DocumentMarkers::MoveMarkers(Node* source, int32_t length, Node* destination) {
  if (length <= 0 || possibly_present_ == 0 || source == destination) return;
  MarkerLists* lists = ListsOf(source);
  if (lists == nullptr) return;
  const uint32_t limit = static_cast<uint32_t>(length);
  // The taken markers are gathered first: attaching may grow the map and move the source's lists.
  std::vector<std::unique_ptr<TextMarker>> taken;
  for (std::unique_ptr<MarkerList>& slot : *lists) {
    if (IsEmptyList(slot)) continue;
    MarkerList& list = *slot;
    size_t count = 0;
    // Since lists are sorted by start, the markers to take are a prefix and the first one starting
    // at or beyond the limit ends the scan.
    while (count < list.size() && list[count]->start() < limit) {
      if (list[count]->end() > limit) list[count]->SetEnd(limit);
      ++count;
    }
    for (size_t i = 0; i < count; ++i) taken.push_back(std::move(list[i]));
    list.erase(list.begin(), list.begin() + static_cast<ptrdiff_t>(count));
  }
  // Runs before the attaching: it may reset possibly_present_ to zero when the source was the last
  // entry, and AttachMarkerToNode then sets the bits again.
  RemoveEntryIfEmpty(source);
  for (const std::unique_ptr<TextMarker>& marker : taken) AttachMarkerToNode(destination, *marker);
  if (!taken.empty()) Repaint(destination, kPaintForDocumentMarker);
}

void DocumentMarkers::ShiftMarkersForEdit(Node* node, uint32_t offset, uint32_t old_length,
                                          uint32_t new_length) {
  if (possibly_present_ == 0) return;
  MarkerLists* lists = ListsOf(node);
  if (lists == nullptr) return;
  // Signed 64-bit copies, because e + c - b and its like mix growing and shrinking and must not
  // wrap in unsigned arithmetic.
  const int64_t o = offset;
  const int64_t b = old_length;
  const int64_t c = new_length;
  bool changed = false;
  for (std::unique_ptr<MarkerList>& slot : *lists) {
    if (IsEmptyList(slot)) continue;
    MarkerList& list = *slot;
    for (size_t i = 0; i < list.size();) {
      TextMarker& marker = *list[i];
      int64_t s = marker.start();
      int64_t e = marker.end();
      // Text inserted exactly at a marker's start is not marked; a start inside the replaced
      // text moves to the end of the new text.
      if (o < s || (o == s && b == 0)) s = o + b < s ? s + c - b : o + c;
      // An end inside the replaced text moves to its start; an end at or after its end shifts.
      if (o < e) e = e < o + b ? o : e + c - b;
      // A marker wholly inside the replaced text comes out reversed and is dropped: [6, 7) gets
      // start 6 and end 5 in that example.
      if (s < e) {
        changed = changed || s != marker.start() || e != marker.end();
        marker.SetStart(static_cast<uint32_t>(s));
        marker.SetEnd(static_cast<uint32_t>(e));
        ++i;
      } else {
        list.erase(list.begin() + static_cast<ptrdiff_t>(i));
        changed = true;
      }
    }
    // Note: spelling and grammar lists stay sorted (the shift keeps order); text matches and
    // compositions are sorted again, as a start moved to the end of the new text may pass others.
  }
  for (std::unique_ptr<MarkerList>& slot : *lists) {
    if (IsEmptyList(slot)) continue;
    std::stable_sort(slot->begin(), slot->end(),
                     [](const auto& a, const auto& b) { return a->start() < b->start(); });
  }
  if (!changed) return;
  if (node->GetLayoutNode() != nullptr) {
    // Drops the stored rectangles, while the call after it invalidates paint; neither does the
    // other's work. Both come before RemoveEntryIfEmpty, which may erase the lists.
    RepaintMarkersOfNode(node);
    Repaint(node, kPaintForTextEdit);
  }
  RemoveEntryIfEmpty(node);
}

// Queries and painting. ---------------------------------------------------------------------------

std::vector<TextMarker*> DocumentMarkers::MarkersFor(const Node* node, uint32_t types) const {
  std::vector<TextMarker*> result;
  MarkerLists* lists = ListsOf(node);
  if (lists == nullptr) return result;
  for (int index = 0; index < 4; ++index) {
    if (IsEmptyList((*lists)[index]) || (types & Bit(kTypeOfList[index])) == 0) continue;
    for (const auto& marker : *(*lists)[index]) result.push_back(marker.get());
  }
  SortByStart(&result);
  return result;
}

std::vector<TextMarker*> DocumentMarkers::AllMarkers() const {
  std::vector<TextMarker*> result;
  for (const auto& [node, lists] : markers_) {
    for (const auto& slot : lists) {
      if (IsEmptyList(slot)) continue;
      for (const auto& marker : *slot) result.push_back(marker.get());
    }
  }
  // Sorts by offset alone, which mixes the markers of different nodes: a start of 0 in one node
  // comes before a start of 5 in another, whatever their order in the document.
  SortByStart(&result);
  return result;
}

std::vector<TextMarker*> DocumentMarkers::MarkersInRange(const PositionRange& range,
                                                         uint32_t types) const {
  std::vector<TextMarker*> result;
  for (const auto& [node, marker] : MarkersWithNodesInRange(range, types)) {
    result.push_back(marker);
  }
  return result;
}

std::vector<std::pair<Node*, TextMarker*>> DocumentMarkers::MarkersWithNodesInRange(
    const PositionRange& range, uint32_t types) const {
  std::vector<std::pair<Node*, TextMarker*>> result;
  if ((types & possibly_present_) == 0 || range.start.IsNull() || range.end.IsNull()) {
    return result;
  }
  Node* start_container = range.start.ContainerNode();
  Node* end_container = range.end.ContainerNode();
  // Widened so that the signed position offsets compare correctly with the unsigned marker
  // offsets.
  const int64_t start_offset = range.start.OffsetInContainer();
  const int64_t end_offset = range.end.OffsetInContainer();
  ForEachNodeInRange(range, [&](Node* node) {
    for (TextMarker* marker : MarkersFor(node, MarkerTypes::kAll)) {
      if ((types & Bit(marker->type())) == 0) continue;
      // Both ends are exclusive, so a marker that only touches the range is left out. For the
      // range 3 to 7 within one text, [0, 3) and [7, 9) are skipped and [2, 4) is kept. Nodes
      // between the two containers contribute all their markers.
      if (node == start_container && start_offset >= marker->end()) continue;
      if (node == end_container && marker->start() >= end_offset) continue;
      result.emplace_back(node, marker);
    }
  });
  return result;
}

void DocumentMarkers::UpdateRect(Node* node, TextMarker* marker) {
  // The range is set as a script would set it: offsets the edits left past the node's end are an
  // error, and the marker then has no rectangle.
  Range* range = Range::Create(document_);
  BindingErrorState errors;
  range->SetStart(node, marker->start(), &errors);
  if (!errors.HadError()) range->SetEnd(node, marker->end(), &errors);
  if (errors.HadError()) {
    // The temporary range is detached on both ways out.
    range->Detach();
    marker->SetNoRect();
    return;
  }
  IntRect stored = IntRectInSubpixels(TextBoundsOfRange(range));
  range->Detach();
  if (marker->rect_state() != TextMarker::kRectValid || !(marker->rendered_rect() == stored)) {
    marker->SetRect(stored);
  }
}

std::vector<FloatRect> DocumentMarkers::TextMatchRects() {
  std::vector<FloatRect> result;
  if ((possibly_present_ & MarkerTypes::kTextMatch) == 0) return result;
  // Note: layout is brought up to date first; a layout run by the first rectangle would drop the
  // rectangles worked out before it (every layout invalidates them).
  if (document_ != nullptr) document_->RunStyleAndLayoutUpdate();
  std::vector<std::pair<Node*, TextMarker*>> matches;
  for (auto& [node, lists] : markers_) {
    const auto& slot = lists[ListIndexOf(MarkerType::TextMatch)];
    if (!node->IsConnected() || IsEmptyList(slot)) continue;
    for (const auto& marker : *slot) matches.emplace_back(node, marker.get());
  }
  // Note: the rectangles are computed after the walk over the map: a rectangle brings layout up
  // to date, which may tell these markers of tree changes.
  for (auto [node, marker] : matches) {
    if (marker->rect_state() == TextMarker::kRectNeedsUpdate) UpdateRect(node, marker);
  }
  for (const auto& [node, lists] : markers_) {
    const auto& slot = lists[ListIndexOf(MarkerType::TextMatch)];
    if (!node->IsConnected() || IsEmptyList(slot)) continue;
    for (const auto& marker : *slot) {
      if (marker->rect_state() != TextMarker::kRectValid) continue;
      const IntRect& r = marker->rendered_rect();
      // Stored rectangles are in 64ths of a pixel, so a stored width of 96 is returned as 1.5.
      result.push_back({static_cast<float>(r.x) / 64.0f, static_cast<float>(r.y) / 64.0f,
                        static_cast<float>(r.width) / 64.0f, static_cast<float>(r.height) / 64.0f});
    }
  }
  return result;
}

// Invalidates the stored rectangles and refreshes the tick marks, but does not invalidate the
// node's paint: a caller that needs that calls Repaint too, as ShiftMarkersForEdit does.
void DocumentMarkers::RepaintMarkersOfNode(Node* node) {
  MarkerLists* lists = ListsOf(node);
  if (lists == nullptr) return;
  for (const auto& slot : *lists) {
    if (IsEmptyList(slot)) continue;
    for (const auto& marker : *slot) marker->InvalidateRect();
  }
  if (!IsEmptyList((*lists)[ListIndexOf(MarkerType::TextMatch)])) RepaintTickMarks();
}

void DocumentMarkers::RepaintAllMarkers() {
  bool matches = false;
  for (auto& [node, lists] : markers_) {
    for (const auto& slot : lists) {
      if (IsEmptyList(slot)) continue;
      for (const auto& marker : *slot) marker->InvalidateRect();
    }
    matches = matches || !IsEmptyList(lists[ListIndexOf(MarkerType::TextMatch)]);
  }
  if (matches) RepaintTickMarks();
}

void DocumentMarkers::RepaintMarkers(uint32_t types) {
  if ((types & possibly_present_) == 0) return;
  for (const auto& [node, lists] : markers_) {
    for (int index = 0; index < 4; ++index) {
      if (IsEmptyList(lists[index]) || (types & Bit(kTypeOfList[index])) == 0) continue;
      Repaint(node, kPaintForDocumentMarker);
      // One invalidation covers the whole node, so the first matching list is enough.
      break;
    }
  }
}

bool DocumentMarkers::ActivateTextMatchMarkers(const PositionRange& range, bool active) {
  if (possibly_present_ == 0 || range.start.IsNull() || range.end.IsNull()) return false;
  Node* start_container = range.start.ContainerNode();
  Node* end_container = range.end.ContainerNode();
  // Negative offsets are clamped to 0 before the cast, as they would otherwise become very large
  // unsigned ones.
  const uint32_t start_offset = static_cast<uint32_t>(std::max(0, range.start.OffsetInContainer()));
  const uint32_t end_offset = static_cast<uint32_t>(std::max(0, range.end.OffsetInContainer()));
  bool changed = false;
  ForEachNodeInRange(range, [&](Node* node) {
    MarkerLists* lists = ListsOf(node);
    if (lists == nullptr) return;
    const auto& slot = (*lists)[ListIndexOf(MarkerType::TextMatch)];
    if (IsEmptyList(slot)) return;
    uint32_t start = node == start_container ? start_offset : 0;
    uint32_t end = node == end_container ? end_offset : std::numeric_limits<int32_t>::max();
    bool node_changed = false;
    for (size_t i = FirstEndingAfter(*slot, start); i < slot->size(); ++i) {
      TextMarker& marker = *(*slot)[i];
      // Starts are sorted, so no later marker in the list can begin before `end`.
      if (marker.start() >= end) break;
      marker.SetActive(active);
      // Set for any match reached, even one already in the requested state, so the result tells
      // whether the range held a match and not whether a flag flipped.
      node_changed = true;
    }
    if (!node_changed) return;
    changed = true;
    Repaint(node, kPaintForDocumentMarker);
  });
  return changed;
}

// Tree changes. -----------------------------------------------------------------------------------

void DocumentMarkers::CharacterDataUpdated(CharacterData* node, uint32_t offset,
                                           uint32_t old_length, uint32_t new_length) {
  ShiftMarkersForEdit(node, offset, old_length, new_length);
}

// Has to run after the split, when the new node is already the next sibling and the old node's
// length is already cut down to `kept`.
void DocumentMarkers::TextNodeSplit(Text* old_text) {
  // The old node kept its first part; the markers of the rest follow the text to the new node.
  Node* old_node = static_cast<Node*>(old_text);
  MarkerLists* lists = ListsOf(old_node);
  Node* new_node = old_node->nextSibling();
  if (lists == nullptr || new_node == nullptr || !new_node->IsTextNode()) return;
  const uint32_t kept = static_cast<uint32_t>(old_node->OffsetLength());
  std::vector<std::unique_ptr<TextMarker>> moving;
  for (std::unique_ptr<MarkerList>& slot : *lists) {
    if (IsEmptyList(slot)) continue;
    MarkerList& list = *slot;
    for (size_t i = 0; i < list.size();) {
      TextMarker& marker = *list[i];
      if (marker.end() > kept) {
        // With 5 characters kept, [3, 9) straddles the cut: the new node gets [0, 4) and the old
        // one keeps [3, 5). [7, 9) becomes [2, 4) in the new node; its old copy is left with end 5
        // below start 7, so the test that follows erases it.
        uint32_t from = marker.start() > kept ? marker.start() - kept : 0;
        moving.push_back(marker.CopyDetails(from, marker.end() - kept));
        marker.SetEnd(kept);
      }
      if (marker.start() >= marker.end()) {
        list.erase(list.begin() + static_cast<ptrdiff_t>(i));
        continue;
      }
      ++i;
    }
  }
  RemoveEntryIfEmpty(old_node);
  for (const std::unique_ptr<TextMarker>& marker : moving) AttachMarkerToNode(new_node, *marker);
  if (!moving.empty()) Repaint(old_node, kPaintForDocumentMarker);
}

void DocumentMarkers::TextNodesMerged(Text* merged_into, Node* removed, uint32_t, uint32_t offset) {
  MarkerLists* lists = ListsOf(removed);
  if (lists == nullptr) return;
  Node* receiving = static_cast<Node*>(merged_into);
  std::vector<std::unique_ptr<TextMarker>> moving;
  for (std::unique_ptr<MarkerList>& slot : *lists) {
    if (IsEmptyList(slot)) continue;
    for (const auto& marker : *slot) {
      // Offsets move by the position at which the removed node's text begins in the receiving
      // node: with offset 10, [2, 4) becomes [12, 14). Spelling or grammar markers that meet at
      // the seam are joined by AttachMarkerToNode, so [8, 10) there and [0, 3) here end up as [8,
      // 13).
      moving.push_back(marker->CopyDetails(marker->start() + offset, marker->end() + offset));
    }
  }
  // The copies are complete by now, as this destroys `lists`. The markers must still be on the
  // removed node when this runs, so it has to come before NodeWillBeRemoved for that node.
  EraseEntry(removed);
  for (const std::unique_ptr<TextMarker>& marker : moving) AttachMarkerToNode(receiving, *marker);
}

void DocumentMarkers::NodeWillBeRemoved(Node* node) { ClearMarkersOfSubtree(node, true); }

void DocumentMarkers::ChildrenWillBeRemoved(ParentNode* container) {
  // The container stays in the tree and keeps its own markers; only those of its descendants go.
  ClearMarkersOfSubtree(static_cast<Node*>(container), false);
}

void DocumentMarkers::DocumentGone(Document*) {
  // The notifier dropped this observer already.
  document_ = nullptr;
  Clear();
}

}  // namespace engine
