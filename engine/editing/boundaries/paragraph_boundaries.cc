/*
 * Finds where a paragraph begins and ends by walking node by node from a position's anchor,
 * backward for the start and forward for the end, within the enclosing block. Each walk keeps a
 * candidate, the furthest place reached so far, and returns it when a block, a line break, an
 * editability change or the end of the nodes stops it; a preserved newline inside a text is
 * returned directly. The two walks are templates over a tree form, so the node tree and the flat
 * tree share the same logic. The caret functions below turn the raw results into display
 * positions, and the predicates compare those with the caret's own place.
 */
#include "engine/editing/boundaries/paragraph_boundaries.h"

#include <algorithm>
#include <string>

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/iterators/structure_display_queries.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/editing/positions/flat_tree_walks.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/text_layout_node.h"
#include "runtime_base/layout/collapsed_text.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/line_box_sequence.h"
#include "runtime_base/layout/text_style.h"

namespace engine {

namespace {

// Content of the other editability with this used value does not stop a walk under the Never rule;
// see StopsForEditability.
constexpr int32_t kUserSelectAll = 2;

// Positions of these kinds stand behind the node's content, so a walk starting from one must take
// the node's end as its offset.
bool IsAfterKind(AnchorKind kind) {
  return kind == AnchorKind::After || kind == AnchorKind::AfterChildren;
}

// Visibility, the third style word's bits 25-26: 0 visible.
bool IsVisible(const LayoutNode* layout_node) {
  // A layout node without a style counts as visible.
  const ComputedStyle* style = layout_node->style();
  return style == nullptr || style->Bits(2, 25, 2) == 0;
}

// Both the node and its layout node must be text before the cast: a text node may have no layout
// node, or one of another kind. Callers take null as "not a text to read".
const TextLayoutNode* TextLayoutOf(const Node* node) {
  const LayoutNode* layout_node = node->GetLayoutNode();
  if (!node->IsTextNode() || layout_node == nullptr || !layout_node->IsTextNode()) return nullptr;
  return static_cast<const TextLayoutNode*>(layout_node);
}

// The code units the text's boxes on its lines show.
int32_t ResolvedLength(const TextLayoutNode* text) {
  // Text whose white space has all collapsed has no boxes, or only empty ones, and sums to 0, as
  // does text whose block has no line boxes. Boxes of the same text on several lines are added up.
  // Each call goes through all lines of the block.
  const runtime_base::LayoutNodeBase* block = runtime_base::LineBlockOf(*text);
  if (block == nullptr || block->line_boxes() == nullptr) return 0;
  int32_t length = 0;
  for (const runtime_base::RootLineBox& line : block->line_boxes()->lines()) {
    for (const runtime_base::TextBox& box : line.text_boxes) {
      if (box.node == text) length += box.length;
    }
  }
  return length;
}

// Without a style the newline is taken as collapsible, so the text is not searched for line feeds.
bool PreservesNewlines(const LayoutNode* layout_node) {
  const ComputedStyle* style = layout_node->style();
  return style != nullptr &&
         !runtime_base::IsCollapsibleWhiteSpace(runtime_base::WhiteSpaceOf(*style), u'\n');
}

// Whether the walks read the text: it shows characters, or it keeps a line feed (a text of only
// a preserved line feed shows none, yet ends a paragraph).
bool IsExamined(const TextLayoutNode* text) {
  // The box sum is tried first; the text itself is searched only when nothing of it shows.
  if (ResolvedLength(text) != 0) return true;
  return PreservesNewlines(text) && text->text().find(u'\n') != std::u16string::npos;
}

// The walks over the node tree and over the flat tree.
struct NodeTreeForm {
  using Pos = Position;
  static Pos Make(Node* node, int32_t offset) { return Position::Make(node, offset); }
  static Pos WithKind(Node* node, AnchorKind kind) { return Position(node, kind); }
  static Node* Previous(const Node* node, const Node* block) {
    return TreeTraversal::PreviousPostOrderWithin(node, block);
  }
  static Node* PreviousSibling(const Node* node) { return node->previousSibling(); }
  static Node* Next(const Node* node, const Node* block) {
    return TreeTraversal::NextWithin(node, block);
  }
  static Node* NextSkippingChildren(const Node* node, const Node* block) {
    return TreeTraversal::NextSkippingChildren(node, block);
  }
  static const Element* BlockAround(Node* node) {
    return EnclosingBlock(node, BoundaryCrossing::Never);
  }
  static Node* RootOf(const Pos& position) { return OutermostEditableRoot(position); }
};

struct FlatTreeForm {
  using Pos = FlatPosition;
  static Pos Make(Node* node, int32_t offset) { return FlatPosition::Make(node, offset); }
  static Pos WithKind(Node* node, AnchorKind kind) { return FlatPosition(node, kind); }
  static Node* Previous(const Node* node, const Node* block) {
    return FlatTreePreviousPostOrder(node, block);
  }
  static Node* PreviousSibling(const Node* node) {
    return FlatTreeSibling(node, kFlatTreePrevious);
  }
  static Node* Next(const Node* node, const Node* block) { return FlatTreeNextNode(node, block); }
  static Node* NextSkippingChildren(const Node* node, const Node* block) {
    return FlatTreeNextSkippingChildrenWithin(node, block);
  }
  // As EnclosingBlock with Never, climbing flat-tree parents; the editable root is the node
  // tree's.
  static const Element* BlockAround(Node* node) {
    // The root decides how far the climb below may go: with no editable root it may run to the top
    // of the flat tree, otherwise it ends at the root at the latest.
    Node* root = OutermostEditableRoot(Position::StartOfNode(node));
    for (Node* at = node; at != nullptr; at = FlatTreeParent(at)) {
      // Inside an editable root only editable ancestors are considered, so a non-editable block on
      // the way up is climbed past. The root is tested for being a block before the climb gives up
      // at it, so a root that is itself a block is still the answer.
      if (root == nullptr || at->IsEditableByStyle()) {
        if (IsEnclosingBlock(at)) return at->IsElementNode() ? static_cast<Element*>(at) : nullptr;
        if (at == root) return nullptr;
      }
    }
    return nullptr;
  }
  static Node* RootOf(const Pos& position) {
    // The flat position is mapped to the node tree first, because editable roots are looked up
    // there.
    return OutermostEditableRoot(DomTreePositionOf(position));
  }
};

// Where a walk for a paragraph boundary stands, and what it has found so far.
template <typename Form>
struct Candidate {
  // The offset counts towards the resulting position only with the Offset kind; for the other
  // kinds the node and kind alone say where the place is.
  Node* node = nullptr;
  int32_t offset = 0;
  AnchorKind kind = AnchorKind::Offset;

  typename Form::Pos ToPosition() const {
    if (kind == AnchorKind::Offset) return Form::Make(node, offset);
    return Form::WithKind(node, kind);
  }
};

// Whether the walk ends at `node` under the rule; with SkipOver `node` moves on past nodes of
// the other editability (by `step`).
template <typename Step>
bool StopsForEditability(Node*& node, const Node* root, bool editable, BoundaryCrossing rule,
                         Step step) {
  // Never stops at a change in either direction, from editable to not or back. The layout test
  // comes first, so the used user-select is asked only of nodes that have layout; where it is
  // kUserSelectAll the walk goes on through the node.
  if (rule == BoundaryCrossing::Never && node->IsEditableByStyle() != editable) {
    return node->GetLayoutNode() == nullptr || UsedUserSelect(node) != kUserSelectAll;
  }
  // StopAfter enters neither branch, so editability never ends its walk.
  if (rule == BoundaryCrossing::SkipOver) {
    while (node != nullptr && node->IsEditableByStyle() != editable) node = step(node);
    // `node` is the caller's own variable and may now be null. The walk ends then, and the caller
    // must not read `node` after that.
    if (node == nullptr) return true;
    // The root itself is allowed explicitly, as a node is not its own descendant. Matching content
    // outside the root belongs to another editable area and ends the walk; without a root there is
    // no such limit.
    if (root != nullptr && node != root && !node->IsDescendantOf(root)) return true;
  }
  return false;
}

// What a walk does at a node before it looks at the node's content: end there (an editability
// change the rule stops at, a line break, a block), pass it (nothing shown), or examine it.
enum class Visit { kEnd, kPass, kExamine };

template <typename Step>
Visit Triage(Node*& node, const Node* root, bool editable, BoundaryCrossing rule, Step step) {
  // Must run first, since it can move `node`: the layout read below has to belong to the node
  // where the skipping stopped.
  if (StopsForEditability(node, root, editable, rule, step)) return Visit::kEnd;
  const LayoutNode* layout_node = node->GetLayoutNode();
  if (layout_node == nullptr || !IsVisible(layout_node)) return Visit::kPass;
  // This holds for the start node too: a position anchored in a visible block or line break ends
  // the walk at once and comes back as it was given.
  if (layout_node->IsLineBreak() || IsEnclosingBlock(node)) return Visit::kEnd;
  return Visit::kExamine;
}

template <typename Form>
Candidate<Form> StartCandidate(const typename Form::Pos& position) {
  Node* start = position.AnchorNode();
  // For the After kinds the offset is the node's end, which lets the newline scan in a text start
  // from there. The kind is kept as well, so a walk that finds nothing returns an equivalent of
  // the position it was given.
  return {start, IsAfterKind(position.Kind()) ? start->MaxEditingOffset() : position.StoredOffset(),
          position.Kind()};
}

template <typename Form>
typename Form::Pos ParagraphStartIn(const typename Form::Pos& position, BoundaryCrossing rule) {
  using Pos = typename Form::Pos;
  Node* start = position.AnchorNode();
  if (start == nullptr) return Pos();
  // Such a node is a paragraph of its own: its start is the place before it and no walk is needed.
  if (RendersAsBlockTableImageOrRule(start)) return Form::WithKind(start, AnchorKind::Before);
  const Element* block = Form::BlockAround(start);
  const Node* root = Form::RootOf(position);
  // Every later node is compared with the start node's editability, not with that of its
  // neighbour.
  const bool editable = start->IsEditableByStyle();
  auto step = [block](const Node* node) { return Form::Previous(node, block); };
  Candidate<Form> candidate = StartCandidate<Form>(position);
  Node* node = start;
  while (node != nullptr) {
    const Visit visit = Triage(node, root, editable, rule, step);
    if (visit == Visit::kEnd) break;
    if (visit == Visit::kPass) {
      // Nodes that show nothing leave the candidate alone, so the result never lands in hidden
      // content.
      node = step(node);
      continue;
    }
    const LayoutNode* layout_node = node->GetLayoutNode();
    if (const TextLayoutNode* text = TextLayoutOf(node); text != nullptr && IsExamined(text)) {
      if (PreservesNewlines(layout_node)) {
        // Offsets of the node's data are those of the layout text plus what a first letter took
        // from its front; the scan reads the layout text and answers in node offsets.
        const int32_t start_offset = static_cast<int32_t>(text->first_letter_taken());
        const std::u16string& shown = text->text();
        int32_t end = static_cast<int32_t>(shown.size());
        // In the start node only the text before the caret counts; later nodes are scanned whole.
        // The clamp to 0 covers a caret inside the first letter, which the layout text lacks.
        // Example: data "Ab\ncd" with "A" taken gives layout text "b\ncd"; a caret at node offset
        // 4 gives end 3.
        if (node == start && candidate.offset - start_offset < end) {
          end = std::max(0, candidate.offset - start_offset);
        }
        // The nearest newline before the caret wins, and the paragraph starts just after it. In
        // the example the scan finds the newline at i = 1 and returns 1 + 1 + 1 = 3, the node
        // offset of "c". A caret already at 3 gets 3 back.
        for (int32_t i = end - 1; i >= 0; --i) {
          if (shown[i] == u'\n') return Form::Make(node, i + 1 + start_offset);
        }
      }
      // With no newline in the way the paragraph reaches back at least to this text's front, and
      // may go on into earlier nodes.
      candidate = {node, 0, AnchorKind::Offset};
      node = step(node);
      continue;
    }
    if (IsAtomicForEditing(node) || DisplaysInsideTable(node)) {
      candidate = {node, 0, AnchorKind::Before};
      Node* sibling = Form::PreviousSibling(node);
      // Going to the sibling keeps the walk out of the contents of a node that counts as one unit;
      // the plain step is taken only when there is no sibling.
      node = sibling != nullptr ? sibling : step(node);
      continue;
    }
    node = step(node);
  }
  return candidate.ToPosition();
}

// Mirrors ParagraphStartIn: it walks forward, records the end of each node passed and stops under
// the same conditions.
template <typename Form>
typename Form::Pos ParagraphEndIn(const typename Form::Pos& position, BoundaryCrossing rule) {
  using Pos = typename Form::Pos;
  Node* start = position.AnchorNode();
  if (start == nullptr) return Pos();
  if (RendersAsBlockTableImageOrRule(start)) return Form::WithKind(start, AnchorKind::After);
  const Element* block = Form::BlockAround(start);
  const Node* root = Form::RootOf(position);
  const bool editable = start->IsEditableByStyle();
  auto step = [block](const Node* node) { return Form::Next(node, block); };
  Candidate<Form> candidate = StartCandidate<Form>(position);
  Node* node = start;
  while (node != nullptr) {
    const Visit visit = Triage(node, root, editable, rule, step);
    if (visit == Visit::kEnd) break;
    if (visit == Visit::kPass) {
      node = step(node);
      continue;
    }
    const LayoutNode* layout_node = node->GetLayoutNode();
    if (const TextLayoutNode* text = TextLayoutOf(node); text != nullptr && IsExamined(text)) {
      const int32_t start_offset = static_cast<int32_t>(text->first_letter_taken());
      if (PreservesNewlines(layout_node)) {
        const std::u16string& shown = text->text();
        const int32_t length = static_cast<int32_t>(shown.size());
        // The scan begins at the caret in the start node and at the front in later ones. The clamp
        // keeps a caret inside a taken first letter from giving a negative index.
        const int32_t from = node == start ? std::max(0, candidate.offset - start_offset) : 0;
        for (int32_t i = from; i < length; ++i) {
          // The end lies before the newline, so the newline is outside the returned place. With
          // data "Ab\ncd" and "A" taken, a caret at 1 scans from 0, finds i = 1 and returns 2. A
          // caret right before a newline is its own paragraph end.
          if (shown[i] == u'\n') return Form::Make(node, i + start_offset);
        }
      }
      candidate = {node, CaretMaxOffsetOf(node), AnchorKind::Offset};
      node = step(node);
      continue;
    }
    if (IsAtomicForEditing(node) || DisplaysInsideTable(node)) {
      candidate = {node, 0, AnchorKind::After};
      // Skips the contents, since the unit has been recorded as a whole by the place after it.
      node = Form::NextSkippingChildren(node, block);
      continue;
    }
    node = step(node);
  }
  return candidate.ToPosition();
}

}  // namespace

Position ParagraphStart(const Position& position, BoundaryCrossing rule) {
  return ParagraphStartIn<NodeTreeForm>(position, rule);
}

Position ParagraphEnd(const Position& position, BoundaryCrossing rule) {
  return ParagraphEndIn<NodeTreeForm>(position, rule);
}

// The flat-tree walks stop at every editability change, whatever rule the caller holds.
FlatPosition ParagraphStartInFlatTree(const FlatPosition& position, BoundaryCrossing) {
  return ParagraphStartIn<FlatTreeForm>(position, BoundaryCrossing::Never);
}

FlatPosition ParagraphEndInFlatTree(const FlatPosition& position, BoundaryCrossing) {
  return ParagraphEndIn<FlatTreeForm>(position, BoundaryCrossing::Never);
}

bool IsParagraphStartInFlatTree(const FlatDisplayPosition& caret, BoundaryCrossing rule) {
  if (caret.IsNull()) return false;
  // The raw walk result is made a display position before the comparison, because the caret's
  // position is one too and the same place can be written as different positions.
  const FlatDisplayPosition start = MakeDisplayPositionInFlatTree(
      {ParagraphStartInFlatTree(caret.position(), rule), Affinity::kDownstream});
  return FlatPosition::Equals(caret.position(), start.position());
}

bool IsParagraphEndInFlatTree(const FlatDisplayPosition& caret, BoundaryCrossing rule) {
  if (caret.IsNull()) return false;
  const FlatDisplayPosition end = MakeDisplayPositionInFlatTree(
      {ParagraphEndInFlatTree(caret.position(), rule), Affinity::kDownstream});
  return FlatPosition::Equals(caret.position(), end.position());
}

DisplayPosition ParagraphStartOf(const DisplayPosition& caret, BoundaryCrossing rule) {
  return MakeDisplayPosition({ParagraphStart(caret.position(), rule), Affinity::kDownstream});
}

DisplayPosition ParagraphEndOf(const DisplayPosition& caret, BoundaryCrossing rule) {
  return MakeDisplayPosition({ParagraphEnd(caret.position(), rule), Affinity::kDownstream});
}

bool IsParagraphStart(const DisplayPosition& caret, BoundaryCrossing rule) {
  return !caret.IsNull() &&
         Position::Equals(caret.position(), ParagraphStartOf(caret, rule).position());
}

bool IsParagraphEnd(const DisplayPosition& caret, BoundaryCrossing rule) {
  // The null test comes first, so a null caret is never compared with the null result its walk
  // would give.
  return !caret.IsNull() &&
         Position::Equals(caret.position(), ParagraphEndOf(caret, rule).position());
}

namespace {

// One caret step forward from `from`, kept within its editable region. The step keeps the affinity
// of `from`.
DisplayPosition NextPlaceKeptAfter(const DisplayPosition& from) {
  return ClampToEditableRegionAfter(
      MakeDisplayPosition({NextDistinctCaretCandidate(from.position()), from.affinity()}),
      from.position());
}

}  // namespace

DisplayPosition NextParagraphStart(const DisplayPosition& caret) {
  // SkipOver lets the paragraph run on past content of the other editability inside the same
  // editable root, so the next start is not looked for in the middle of it.
  const DisplayPosition end = ParagraphEndOf(caret, BoundaryCrossing::SkipOver);
  const DisplayPosition next = NextPlaceKeptAfter(end);
  // Only one further step is made, and its result is returned without another table test.
  if (!next.IsNull() && TableRightBefore(next) != nullptr) return NextPlaceKeptAfter(next);
  return next;
}

bool ShareParagraph(const DisplayPosition& a, const DisplayPosition& b, BoundaryCrossing rule) {
  if (a.IsNull()) return false;
  // Two places share a paragraph when their walks arrive at the same start, so the rule affects
  // the answer: content of the other editability can separate them under Never and not under
  // SkipOver.
  return Position::Equals(ParagraphStartOf(a, rule).position(),
                          ParagraphStartOf(b, rule).position());
}

Node* EmptyListItemAround(const DisplayPosition& caret) {
  Node* anchor = caret.position().AnchorNode();
  if (anchor == nullptr) return nullptr;
  Node* item = NearestListChild(anchor);
  if (item == nullptr) return nullptr;
  // Rules out items with content around the caret. That alone is not enough: in an item with two
  // empty paragraphs the caret can be both start and end of its own.
  if (!IsParagraphStart(caret, BoundaryCrossing::Never) ||
      !IsParagraphEnd(caret, BoundaryCrossing::Never)) {
    return nullptr;
  }
  const Position& place = caret.position();
  const DisplayPosition first =
      MakeDisplayPosition({Position::StartOfNode(item), Affinity::kDownstream});
  const DisplayPosition last =
      MakeDisplayPosition({Position::EndOfNode(item), Affinity::kDownstream});
  // The item's first and last places must both be the caret's, which leaves room for no other
  // place in the item.
  if (!Position::Equals(place, first.position()) || !Position::Equals(place, last.position())) {
    return nullptr;
  }
  return item;
}

}  // namespace engine
