/*
 * Answers caret questions that reach past the current line. The candidate searches step from leaf
 * to leaf of like editability, first past the leaves still on the position's line, then on to the
 * first place a caret may stand, and give up once the highest editable root changes. The text box
 * walk tries the box's own line, then the adjoining line of its block, and last a candidate search
 * whose caret place is turned back into a line. The caller's LogicalLeafBoxCache serves all three
 * stages and holds one line at a time. Word tests at the end read the state of a breaker that they
 * also move.
 */
#include "engine/editing/iterators/neighbouring_line_candidates.h"

#include <algorithm>
#include <cstddef>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_observer_cache.h"
#include "engine/editing/iterators/caret_box.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/iterators/line_candidates.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/text/text_segment_breakers.h"

namespace engine {

namespace {

using runtime_base::RootLineBox;
using runtime_base::TextBox;

// A document node is taken as its own document. The cache looked up belongs to the top document,
// so nodes of nested documents are answered by the same one. Null means there is nothing to ask,
// and callers turn to style.
NodeObserverCache* ObserverCacheOf(const Node* node) {
  if (node == nullptr) return nullptr;
  Document* document =
      node->IsDocumentNode() ? static_cast<Document*>(const_cast<Node*>(node)) : node->document();
  if (document == nullptr) return nullptr;
  Document* top = document->TopDocument();
  return top != nullptr ? top->ExistingNodeObserverCache() : nullptr;
}

// The line a text box is on: its block's lines and the line's index among them.
struct LineOfBox {
  // Null when the box is on no known line; `index` means something only when this is set.
  const std::vector<RootLineBox>* lines = nullptr;
  size_t index = 0;
  const RootLineBox* line() const { return lines == nullptr ? nullptr : &(*lines)[index]; }
};

LineOfBox LineOf(const TextBox* box) {
  if (box == nullptr || box->node == nullptr) return {};
  const runtime_base::LayoutNodeBase* block = runtime_base::LineBlockOf(*box->node);
  if (block == nullptr || block->line_boxes() == nullptr) return {};
  const runtime_base::RootLineBox* root =
      runtime_base::InlineBoxRootOfLine(*block->line_boxes(), box);
  if (root == nullptr) return {};
  const std::vector<RootLineBox>& lines = block->line_boxes()->lines();
  // The subtraction is valid only because `root` points into this same vector: the third line
  // gives index 2. The result borrows the block's lines, so it must not be kept across a layout.
  return {&lines, static_cast<size_t>(root - lines.data())};
}

// The smallest caret offset the layout node shows: its first text box's, 0 for other nodes.
int32_t CaretMinOffsetOfLayoutNode(const LayoutNode* layout_node) {
  if (layout_node == nullptr || !layout_node->IsTextNode()) return 0;
  const runtime_base::LayoutNodeBase* block = runtime_base::LineBlockOf(*layout_node);
  if (block == nullptr || block->line_boxes() == nullptr) return 0;
  bool found = false;
  int32_t min = 0;
  for (const RootLineBox& line : block->line_boxes()->lines()) {
    for (const TextBox& box : line.text_boxes) {
      if (box.node != layout_node) continue;
      const int32_t start = TextBoxCaretMinOffset(box);
      // `found` lets the first box replace the initial 0. With boxes starting at 5 and 3, min goes
      // 0, 5, 3; without the flag it would stay 0.
      if (!found || start < min) min = start;
      found = true;
    }
  }
  return min;
}

Node* HighestRootOf(const Position& position, EditableType type) {
  // Both callbacks ask with the observer cache, so the root and the editability tests of one climb
  // agree with each other.
  if (type == EditableType::kWithObserverCache) {
    return OutermostEditableRootWith(position, &EditingRootOfPositionForType,
                                     &IsEditableForTypeOne);
  }
  return OutermostEditableRoot(position);
}

// A layout node that is anonymous or shows a pseudo-element shows no node of its own.
Node* RealNodeOf(const TextBox* box) {
  // The test has to come before the cast: only a leaf it accepts is treated as a LayoutNode.
  if (box == nullptr || !LeafBelongsToRealNode(box->node)) return nullptr;
  return static_cast<const LayoutNode*>(box->node)->GetNode();
}

}  // namespace

bool IsEditableForType(const Node* node, EditableType type) {
  if (node == nullptr) return false;
  if (type == EditableType::kWithObserverCache) {
    NodeObserverCache* cache = ObserverCacheOf(node);
    // A cache without an editable root for the node does not settle the question here, and style
    // is asked next. EditingRootForType differs: there the answer of an existing cache is final,
    // null included.
    if (cache != nullptr && cache->EditableRootOf(node) != nullptr) return true;
  }
  return node->IsEditableByStyle();
}

Element* EditingRootForType(const Node* node, EditableType type) {
  if (node == nullptr) return nullptr;
  if (type == EditableType::kWithObserverCache) {
    if (NodeObserverCache* cache = ObserverCacheOf(node)) return cache->EditableRootOf(node);
  }
  return node->EditingRoot();
}

Element* EditingRootOfPositionForType(const Position& position) {
  if (position.IsNull()) return nullptr;
  Node* container = position.ContainerNode();
  if (container == nullptr) return nullptr;
  // For a container displayed inside a table the question moves to its parent; one without a
  // parent has no editing root.
  if (container->GetLayoutNode() != nullptr && DisplaysInsideTable(container)) {
    container = container->parentNode();
    if (container == nullptr) return nullptr;
  }
  return EditingRootForType(container, EditableType::kWithObserverCache);
}

bool IsEditableForTypeOne(const Node* node) {
  return IsEditableForType(node, EditableType::kWithObserverCache);
}

Node* PreviousLeafSharingEditability(Node* node, EditableType type) {
  if (node == nullptr) return nullptr;
  // Read once, from the starting node, which is itself never returned. Leaves of the other kind
  // are stepped over and do not end the walk: from an editable leaf, two non-editable ones are
  // skipped to reach an editable third.
  const bool editable = IsEditableForType(node, type);
  do {
    node = PreviousAtomicLeafNode(node);
  } while (node != nullptr && IsEditableForType(node, type) != editable);
  return node;
}

Node* NextLeafSharingEditability(Node* node, EditableType type) {
  if (node == nullptr) return nullptr;
  const bool editable = IsEditableForType(node, type);
  do {
    node = NextAtomicLeafNode(node);
  } while (node != nullptr && IsEditableForType(node, type) != editable);
  return node;
}

Position PreviousLineRootCandidate(Node* node, const DisplayPosition& position, EditableType type) {
  Node* highest = HighestRootOf(position.position(), type);
  // Leaves with no layout, and leaves still on the position's line, are passed over first.
  Node* leaf = PreviousLeafSharingEditability(node, type);
  // The layout test comes first so that AreOnSameLine is asked only about leaves that have layout.
  while (leaf != nullptr && (leaf->GetLayoutNode() == nullptr ||
                             AreOnSameLine({Position::StartOfNode(leaf), Affinity::kDownstream},
                                           position.ToPositionWithAffinity()))) {
    leaf = PreviousLeafSharingEditability(leaf, type);
  }
  for (; leaf != nullptr && !leaf->IsShadowRoot();
       leaf = PreviousLeafSharingEditability(leaf, type)) {
    // A different highest root ends the search with a null position instead of skipping the leaf,
    // so a caret cannot jump over foreign content into a later part of the page.
    if (HighestRootOf(Position::StartOfNode(leaf), type) != highest) return Position();
    // Walking backwards, the place nearest the starting line is the leaf's end, hence the largest
    // caret offset. A line break element is entered from before it instead.
    Position place = IsLineBreakTagElement(leaf)
                         ? Position(leaf, AnchorKind::Before)
                         : Position::FromNodeAndOffset(leaf, CaretMaxOffsetOf(leaf));
    if (IsCaretCandidate(place)) return place;
  }
  return Position();
}

Position NextLineRootCandidate(Node* node, const DisplayPosition& position, EditableType type) {
  Node* highest = HighestRootOf(position.position(), type);
  // Note: the leaves on the position's line are passed over by style editability whatever
  // `type` asks.
  Node* leaf = NextLeafSharingEditability(node, EditableType::kStyle);
  while (leaf != nullptr && (leaf->GetLayoutNode() == nullptr ||
                             AreOnSameLine({Position::StartOfNode(leaf), Affinity::kDownstream},
                                           position.ToPositionWithAffinity()))) {
    leaf = NextLeafSharingEditability(leaf, EditableType::kStyle);
  }
  for (; leaf != nullptr && !leaf->IsShadowRoot(); leaf = NextLeafSharingEditability(leaf, type)) {
    if (HighestRootOf(Position::StartOfNode(leaf), type) != highest) return Position();
    // Walking forwards, the nearest place is the first offset the layout shows. If the smallest
    // caret offset among a text's boxes is 2, the place is at 2 and not at 0.
    Position place = Position::FromNodeAndOffset(
        leaf, CaretMinOffsetOfLayoutNode(LayoutNodeForPosition(leaf, 0)));
    if (IsCaretCandidate(place)) return place;
  }
  return Position();
}

const LogicalLeafBoxCache::Leaves& LogicalLeafBoxCache::CollectBoxes(const RootLineBox* root) {
  // Only the pointer is compared, so a cache must not live on past a layout change. The reference
  // returned is overwritten by the next call for another line.
  if (root != root_) {
    root_ = root;
    leaves_ = root == nullptr ? Leaves() : runtime_base::LeafBoxesInLogicalOrder(*root);
  }
  return leaves_;
}

const TextBox* LogicalLeafBoxCache::PreviousTextBox(const RootLineBox* root, const TextBox* box) {
  if (root == nullptr) return nullptr;
  const Leaves& leaves = CollectBoxes(root);
  // Every leaf of a line is a text box (line breaks included).
  std::ptrdiff_t from = static_cast<std::ptrdiff_t>(leaves.size()) - 1;
  if (box != nullptr) {
    auto found = std::find(leaves.begin(), leaves.end(), box);
    // Signed, so that "nothing before" can be -1. Among four leaves, a box at index 2 gives 1, the
    // first box gives -1, and a null box starts at 3.
    from = (found == leaves.end() ? 0 : found - leaves.begin()) - 1;
  }
  return from >= 0 ? leaves[from] : nullptr;
}

const TextBox* LogicalLeafBoxCache::NextTextBox(const RootLineBox* root, const TextBox* box) {
  if (root == nullptr) return nullptr;
  const Leaves& leaves = CollectBoxes(root);
  size_t from = 0;
  if (box != nullptr) {
    auto found = std::find(leaves.begin(), leaves.end(), box);
    from = found == leaves.end() ? 1 : static_cast<size_t>(found - leaves.begin()) + 1;
  }
  return from < leaves.size() ? leaves[from] : nullptr;
}

namespace {

// The walk of LogicallyPreviousTextBox and LogicallyNextTextBox across lines and blocks.
const TextBox* LogicallyAdjacentTextBox(const DisplayPosition& position, const TextBox* box,
                                        bool* different_block, LogicalLeafBoxCache* cache,
                                        bool forward) {
  // A null box has no line, so both cache calls answer null, RealNodeOf does too, and the whole
  // walk ends in null.
  const LineOfBox line = LineOf(box);
  const RootLineBox* root = line.line();
  const TextBox* found =
      forward ? cache->NextTextBox(root, box) : cache->PreviousTextBox(root, box);
  if (found != nullptr) return found;
  // The neighbouring line of the same block.
  if (root != nullptr) {
    const bool has_neighbour = forward ? line.index + 1 < line.lines->size() : line.index > 0;
    if (has_neighbour) {
      const RootLineBox* neighbour = &(*line.lines)[forward ? line.index + 1 : line.index - 1];
      const LogicalLeafBoxCache::Leaves& leaves = cache->CollectBoxes(neighbour);
      // A neighbour without leaves is not stepped over to the line beyond it; the candidate search
      // below takes over.
      if (!leaves.empty()) return forward ? leaves.front() : leaves.back();
    }
  }
  // A line of another block (or beyond a line run), through a caret candidate found on another
  // line. Every leaf of a line is a text box, so the line found answers at once.
  Node* node = RealNodeOf(box);
  if (node == nullptr) return nullptr;
  Position place = forward ? NextLineRootCandidate(node, position, EditableType::kStyle)
                           : PreviousLineRootCandidate(node, position, EditableType::kStyle);
  if (place.IsNull()) return nullptr;
  CaretBox caret =
      InlineBoxForCaret(place, Affinity::kDownstream, PrimaryDirectionOf(place.AnchorNode()));
  if (caret.box == nullptr || caret.line == nullptr) return nullptr;
  const LogicalLeafBoxCache::Leaves& leaves = cache->CollectBoxes(caret.line);
  if (leaves.empty()) return nullptr;
  // Set here and never cleared, so the caller has to start it at false.
  if (different_block != nullptr) *different_block = true;
  return forward ? leaves.front() : leaves.back();
}

}  // namespace

const TextBox* LogicallyPreviousTextBox(const DisplayPosition& position, const TextBox* box,
                                        bool* different_block, LogicalLeafBoxCache* cache) {
  return LogicallyAdjacentTextBox(position, box, different_block, cache, /*forward=*/false);
}

const TextBox* LogicallyNextTextBox(const DisplayPosition& position, const TextBox* box,
                                    bool* different_block, LogicalLeafBoxCache* cache) {
  return LogicallyAdjacentTextBox(position, box, different_block, cache, /*forward=*/true);
}

bool IsLogicalWordStart(runtime_base::TextSegmentBreaker* breaker, int32_t offset, bool hard) {
  if (!hard && !breaker->IsBoundary(offset)) return false;
  // The break status describes the segment that ends at the breaker's place, so the breaker moves
  // to the end of the segment starting at `offset`. In "ab cd", offset 0 moves to 2 and sees a
  // word; offset 2 moves to 3 and sees a space.
  breaker->Following(offset);
  return runtime_base::IsWordBreakStatus(breaker->RuleStatus());
}

bool IsLogicalWordEnd(runtime_base::TextSegmentBreaker* breaker, int32_t offset, bool hard) {
  // Asked even when `hard` makes the answer unimportant, because the call puts the breaker at
  // `offset` and the status is read from there. In "ab cd", offset 2 reports the word "ab".
  const bool boundary = breaker->IsBoundary(offset);
  return (hard || boundary) && runtime_base::IsWordBreakStatus(breaker->RuleStatus());
}

}  // namespace engine
