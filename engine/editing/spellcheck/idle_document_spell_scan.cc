/*
 * Produces spell-check requests from two sources: a resumable walk over the whole document and a
 * quick look around one edited position. The walk is a small state machine: no current_root_ means
 * search, a root with length -1 means measure, and a measured root means check, after which
 * MoveToNextRoot returns to searching. Invoke takes one such step at a time and compares tree
 * versions, since the stored nodes and positions are only good for the tree they were found in.
 * The recent-edit scan keeps no state of its own; the caller's CheckedRootList stops a root being
 * handled twice.
 */
#include "engine/editing/spellcheck/idle_document_spell_scan.h"

#include <algorithm>

#include "base/trace/trace_scope.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/scheduling/idle_callback_controller.h"
#include "engine/editing/boundaries/text_boundary_search.h"
#include "engine/editing/boundaries/word_boundaries.h"
#include "engine/editing/edits/typing_edit.h"
#include "engine/editing/iterators/character_walker.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/markers/document_markers.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/flat_tree_walks.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/spellcheck/spell_check_request_queue.h"
#include "engine/editing/spellcheck/spell_checker.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"

namespace engine {
namespace {

// Root lengths and chunk cuts must be counted with the same flags, because CheckStep compares the
// chunks requested with root_length_.
RangeTextWalkerFlags CheckingFlags() { return RangeTextWalkerFlags(kCheckingRequestTextFlags); }

// A root's whole text: from its first to its last position.
PositionRange RootRange(Element* root) {
  return PositionRange::Make(Position::FirstInNode(root), Position::LastInNode(root));
}

// Whether the search takes `node` as the next root: an element whose first position is editable
// with spell checking on there.
bool IsCheckableRoot(Node* node) {
  if (!node->IsElementNode()) return false;
  Position first = Position::FirstInNode(node);
  return IsEditablePosition(first) && SpellCheckAllowedAt(first);
}

}  // namespace

bool SpellCheckAllowedAt(const Position& position) {
  Element* element = position.ElementOrParentElement();
  if (element == nullptr || !element->IsSpellcheckLikeAttributeOn()) return false;
  return SpellChecker::IsSpellCheckingEnabledAt(position);
}

// --- IdleDocumentSpellScan ---

IdleDocumentSpellScan* IdleDocumentSpellScan::Allocate(InProcessFrame* frame) {
  return MakeGarbageCollected<IdleDocumentSpellScan>(frame);
}

IdleDocumentSpellScan::IdleDocumentSpellScan(InProcessFrame* frame) : frame_(frame) { Reset(); }

// Leaves seen_version_ alone; Invoke records it only when a pass ends without a tree change.
void IdleDocumentSpellScan::Reset() {
  Document* document = frame_ != nullptr ? frame_->document() : nullptr;
  walk_node_ = document != nullptr ? document->Body() : nullptr;
  current_root_ = nullptr;
  root_length_ = -1;
  chunk_index_ = 0;
  chunk_position_ = Position();
}

void IdleDocumentSpellScan::Invoke(SpellCheckRequestQueue* queue, IdleDeadline* deadline) {
  KILN_TRACE_SCOPE("kiln.editing", "IdleDocumentSpellScan::Invoke");
  run_again_ = 0;
  Document* document = frame_ != nullptr ? frame_->document() : nullptr;
  if (document == nullptr) return;
  if (document->Body() == nullptr) {
    Reset();
  } else {
    document->RunStyleAndLayoutUpdate();
    // A changed tree may have moved, removed or added roots: start again from the body.
    if (document->tree_version() != seen_version_) Reset();
    const uint64_t version = document->tree_version();
    // The deadline is read between steps, so a pass can overrun by the length of one step, and
    // measuring a huge root is a single step.
    while (walk_node_ != nullptr && deadline->TimeRemaining() > 0) {
      if (current_root_ == nullptr) {
        SearchStep();
      } else if (root_length_ == -1) {
        MeasureStep();
      } else {
        CheckStep(queue);
      }
      // Note: a checker that answers at once may run page script that changes the tree. The walk
      // then stops here, and the next pass, still seeing the old version, starts over.
      if (frame_->document() != document) return;
      if (document->tree_version() != version) {
        run_again_ = 1;
        return;
      }
    }
    if (walk_node_ != nullptr) run_again_ = 1;
  }
  // Reached only when the tree kept its version through every step, so a later pass that sees the
  // same version may resume from the stored nodes.
  seen_version_ = document->tree_version();
}

void IdleDocumentSpellScan::SearchStep() {
  if (IsCheckableRoot(walk_node_)) {
    // walk_node_ stays on the found root while it is measured and checked, which keeps IsComplete
    // false and the loop in Invoke going.
    current_root_ = static_cast<Element*>(walk_node_);
    return;
  }
  Document* document = frame_->document();
  walk_node_ = FlatTreeNextNode(walk_node_, document != nullptr ? document->Body() : nullptr);
}

void IdleDocumentSpellScan::MeasureStep() {
  // An empty root measures 0, which is distinct from the -1 that means not measured.
  root_length_ = CountRootCharacters(current_root_);
  chunk_index_ = 0;
  chunk_position_ = Position::FirstInNode(current_root_);
}

void IdleDocumentSpellScan::CheckStep(SpellCheckRequestQueue* queue) {
  if (root_length_ <= kIdleScanChunkLength) {
    if (queue != nullptr) queue->RequestChecking(RootRange(current_root_), 0);
    MoveToNextRoot();
    return;
  }
  PositionRange chunk = SpellCheckChunkFrom(current_root_, chunk_position_, kIdleScanChunkLength);
  // A chunk that does not move forward ends the root; otherwise the same chunk would be requested
  // on every step.
  if (!chunk.end.IsNull() && chunk.end.CompareTo(chunk_position_) > 0) {
    if (queue != nullptr) queue->RequestChecking(chunk, chunk_index_);
    ++chunk_index_;
    chunk_position_ = chunk.end;
    // For 40,000 characters, counts 1 and 2 give 16,384 and 32,768, so a third chunk follows; 3
    // gives 49,152 and the root is done. The product is 64-bit because 131,072 chunks already
    // reach 2,147,483,648, one more than int32_t holds.
    if (static_cast<int64_t>(chunk_index_) * kIdleScanChunkLength < root_length_) return;
  }
  MoveToNextRoot();
}

void IdleDocumentSpellScan::MoveToNextRoot() {
  Document* document = frame_->document();
  // Skips the root's descendants, whose text belongs to its range, so nested editable elements are
  // not requested again. This needs current_root_, so it comes before the clearing.
  walk_node_ = FlatTreeNextSkippingChildrenWithin(current_root_,
                                                  document != nullptr ? document->Body() : nullptr);
  current_root_ = nullptr;
  // chunk_index_ is not cleared here; MeasureStep zeroes it before the next root uses it.
  root_length_ = -1;
  chunk_position_ = Position();
}

void IdleDocumentSpellScan::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(frame_);
  tracer->TraceMember(walk_node_);
  tracer->TraceMember(current_root_);
  tracer->TraceMember(chunk_position_.AnchorNode());
}

// --- The recent-edit scan ---

CheckedRootList* CheckedRootList::Create(SpellCheckRequestQueue* queue) {
  return MakeGarbageCollected<CheckedRootList>(queue);
}

bool CheckedRootList::Contains(const Element* root) const {
  for (uint32_t i = 0; i < roots_.size(); ++i) {
    if (roots_.data()[i] == root) return true;
  }
  return false;
}

void CheckedRootList::Append(Element* root) { roots_.Append(root); }

void CheckedRootList::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(queue_);
  TraceVectorMember(roots_, tracer);
}

void RecentEditSpellScan(CheckedRootList& handled_roots, const Position& position) {
  Element* root = EditingRootOfPosition(position);
  if (root == nullptr || !root->IsConnected()) return;
  if (handled_roots.Contains(root)) return;
  // Recorded before the checks below, so a root that is turned down is not looked at again in this
  // pass.
  handled_roots.Append(root);
  if (!root->IsSpellcheckLikeAttributeOn() && !SpellCheckAllowedAt(position)) {
    return;
  }
  IntRect bounds = root->VisibleBoundsInRootFrame();
  if (bounds.width <= 0 || bounds.height <= 0) return;
  PositionRange typing_word = TypingWordRange(root);
  if (!typing_word.start.IsNull()) {
    // The word under the caret is still being typed: its old findings go, and it is checked once
    // the typing stops.
    Document* document = root->document();
    if (DocumentMarkers* markers = document ? DocumentMarkers::Of(*document) : nullptr) {
      markers->RemoveMarkersInRange(typing_word, kCheckingResultMarkerTypes);
    }
    return;
  }
  if (SpellCheckRequestQueue* queue = handled_roots.queue()) {
    queue->RequestChecking(RecentEditCheckRange(root, position), 0);
  }
}

PositionRange TypingWordRange(Element* root) {
  Document* document = root != nullptr ? root->document() : nullptr;
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  SelectionOwner* owner = frame != nullptr ? SelectionOwner::Of(*frame) : nullptr;
  if (owner == nullptr) return {};
  const SelectionEndpoints& endpoints = owner->endpoints();
  if (endpoints.base.IsNull() || !Position::Equals(endpoints.base, endpoints.extent)) return {};
  if (EditingRootOfPosition(endpoints.base) != root) return {};
  TypingEdit* typing = TypingEdit::OpenTypingEditOf(document);
  if (typing == nullptr) return {};
  const DisplaySelection& current = owner->DisplaySelectionWithoutUpdate();
  // A selection that differs from the one the typing edit left means the caret was moved since, so
  // the word counts as finished.
  if (!DisplaySelection::Equals(typing->ending_selection(), current)) return {};
  if (!current.IsCaret()) return {};
  Position caret = current.start();
  Position start = FindTextBoundaryBackward(caret, &WordStartRule);
  // A start equal to the caret passes, so the range can be empty yet have a non-null start, which
  // RecentEditSpellScan still takes as typing.
  if (start.IsNull() || start.CompareTo(caret) > 0) return {};
  return PositionRange::Make(start, caret);
}

PositionRange RecentEditCheckRange(Element* root, const Position& position) {
  PositionRange whole = RootRange(root);
  int32_t count = CountRootCharacters(root);
  if (count <= kRecentEditWholeRootLength) return whole;
  // Where the position lies in the root's text, then the window around it.
  int32_t before = CountCharactersBetween(whole.start, position, CheckingFlags());
  // Clamped to keep the window inside the root. With a count of 3,000, an offset of 1,500 gives
  // 988 to 2,012, 100 gives 0 to 612, and 2,800 gives 2,288 to 3,000.
  before = std::clamp(before, 0, count);
  int32_t first = std::max(0, before - kRecentEditHalfWindow);
  int32_t last = std::min(count, before + kRecentEditHalfWindow);
  Position start = first == 0 ? whole.start : CharacterSubrangeOfRange(whole, first, 0).start;
  Position end =
      last == count ? whole.end : CharacterSubrangeOfRange(whole, first, last - first).end;
  return PositionRange::Make(start, end);
}

int32_t CountRootCharacters(Element* root) {
  PositionRange whole = RootRange(root);
  return CountCharactersBetween(whole.start, whole.end, CheckingFlags());
}

PositionRange SpellCheckChunkFrom(Element* root, const Position& start, int32_t max_length) {
  Position root_end = Position::LastInNode(root);
  CharacterWalker walker(start, root_end, CheckingFlags());
  walker.Advance(max_length);
  // When the text runs out within max_length, the root's last position is used, so the final chunk
  // reaches the root's end.
  Position end = walker.AtEnd() ? root_end : walker.StartPosition();
  return PositionRange::Make(start, end);
}

}  // namespace engine
