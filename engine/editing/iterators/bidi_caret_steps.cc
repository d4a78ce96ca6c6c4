#include "engine/editing/iterators/bidi_caret_steps.h"

#include <cstdint>
#include <vector>

#include "engine/dom/nodes/node.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/editing/iterators/caret_box.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/line_candidates.h"
#include "engine/editing/iterators/position_stepping.h"
#include "engine/editing/positions/boundary_crossing.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/layout/first_letter.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/line_box_sequence.h"

namespace engine {

namespace {

using runtime_base::RootLineBox;
using runtime_base::TextBox;

// Note: each pass of the outer walk moves to a new candidate and each pass of the walk inside a
// line moves by a leaf or a character; the bounds only cut off arrangements that would repeat.
constexpr int32_t kMaxCandidatePasses = 64;
constexpr int32_t kMaxLineWalkFactor = 4;

bool IsLeftToRight(const TextBox* box) { return (box->bidi_level & 1) == 0; }
int32_t LevelOf(const TextBox* box) { return box->bidi_level; }
const LayoutNode* LayoutOf(const TextBox* box) { return static_cast<const LayoutNode*>(box->node); }
// The node whose offsets the box's caret offsets are: a first letter's text counts as the front
// of the text node it was cut from.
Node* NodeOf(const TextBox* box) {
  const LayoutNode* layout = LayoutOf(box);
  if (layout == nullptr) return nullptr;
  if (Node* text = TextOfFirstLetter(*layout)) return text;
  return layout->GetNode();
}

// One direction of travel: `left` true moves left on screen. The names follow a move to the
// left; the mirror reads "ahead" as the next leaf and the "entry edge" as a box's left edge.
struct Travel {
  bool left;
  const RootLineBox* line;

  // The leaf ahead of `box` in the direction of travel, and the one behind it.
  const TextBox* Ahead(const TextBox* box) const {
    return left ? runtime_base::InlineBoxPreviousLeaf(*line, box)
                : runtime_base::InlineBoxNextLeaf(*line, box);
  }
  const TextBox* Behind(const TextBox* box) const {
    return left ? runtime_base::InlineBoxNextLeaf(*line, box)
                : runtime_base::InlineBoxPreviousLeaf(*line, box);
  }
  // The offset where travel enters a box: its right edge moving left, its left edge moving right.
  int32_t EntryEdge(const TextBox* box) const {
    return left ? TextBoxCaretRightmostOffset(*box) : TextBoxCaretLeftmostOffset(*box);
  }
  // Whether travel goes backwards through the box's characters.
  bool Backward(const TextBox* box) const { return IsLeftToRight(box) == left; }
};

// One grapheme cluster back or forward from `offset` in the box's node.
int32_t StepInside(Node* node, int32_t offset, bool backward) {
  if (node == nullptr || !node->IsTextNode()) return backward ? offset - 1 : offset + 1;
  const int32_t length = static_cast<int32_t>(node->OffsetLength());
  if (backward) {
    if (offset <= 1 || offset > length) return offset - 1;
    return PositionBefore(Position::Make(node, offset), PositionMoveType::kGraphemeCluster)
        .StoredOffset();
  }
  if (offset < 0 || offset >= length - 1) return offset + 1;
  return PositionAfter(Position::Make(node, offset)).OffsetInContainer();
}

// The box and offset one step reached inside the line, or what the step returns outright.
struct LineStep {
  const TextBox* box = nullptr;
  int32_t offset = 0;
  bool returns = false;
  Position result;
};

LineStep Reached(const TextBox* box, int32_t offset) {
  LineStep step;
  step.box = box;
  step.offset = offset;
  return step;
}

LineStep Returning(const Position& result) {
  LineStep step;
  step.returns = true;
  step.result = result;
  return step;
}

// The walk to the leading edge of a whole secondary run, from its trailing edge at `box`.
const TextBox* LeadingEdgeOfRun(const Travel& travel, const TextBox* box) {
  const TextBox* reached = box;
  int32_t level = LevelOf(box);
  const int32_t bound = static_cast<int32_t>(travel.line->text_boxes.size()) + 1;
  for (int32_t round = 0; round < bound; ++round) {
    for (const TextBox* n = travel.Behind(reached); n != nullptr && LevelOf(n) >= level;
         n = travel.Behind(n)) {
      reached = n;
    }
    const int32_t reached_level = LevelOf(reached);
    if (reached_level == level) break;
    for (const TextBox* n = travel.Ahead(reached); n != nullptr && LevelOf(n) >= reached_level;
         n = travel.Ahead(n)) {
      reached = n;
    }
    level = LevelOf(reached);
    if (level == reached_level) break;
  }
  return reached;
}

// The walk inside the caret's line: from `box` at `offset`, one visual step.
LineStep StepOnLine(const Travel& travel, const TextBox* box, int32_t offset, int32_t primary,
                    const Position& origin, const Position& logical) {
  const bool primary_ltr = primary == 1;
  const int32_t bound =
      kMaxLineWalkFactor * (static_cast<int32_t>(travel.line->text_boxes.size()) + 1) + 64;
  for (int32_t pass = 0; pass < bound; ++pass) {
    const LayoutNode* layout = LayoutOf(box);
    // Beside an atomic box or a line break, at its far edge: the logical neighbour.
    if ((layout->HasFlagA(runtime_base::LayoutNodeBase::kAtomicInlineLevel) ||
         layout->IsLineBreak()) &&
        offset == travel.EntryEdge(box)) {
      return Returning(travel.Backward(box) ? PreviousDistinctCaretCandidate(origin)
                                            : NextDistinctCaretCandidate(origin));
    }
    // Boxes of no node are passed over.
    Node* node = NodeOf(box);
    if (node == nullptr || (layout->IsAnonymous() && node == layout->GetNode())) {
      const TextBox* ahead = travel.Ahead(box);
      if (ahead == nullptr) return Returning(logical);
      box = ahead;
      offset = travel.EntryEdge(box);
      continue;
    }
    const int32_t min = TextBoxCaretMinOffset(*box);
    const int32_t max = TextBoxCaretMaxOffset(*box);
    const bool backward = travel.Backward(box);
    offset = StepInside(node, offset, backward);
    if (min < offset && offset < max) return Reached(box, offset);
    if (backward ? offset < min : offset > max) {
      // Past the box: on into the next leaf, a line break counting as none.
      const TextBox* ahead = travel.Ahead(box);
      if (ahead != nullptr && InlineBoxIsLineBreak(ahead)) ahead = nullptr;
      if (ahead != nullptr) {
        box = ahead;
        offset = travel.EntryEdge(box);
        continue;
      }
      if (logical.IsNull()) return Returning(Position());
      CaretBox there = InlineBoxForCaret(logical, Affinity::kDownstream, primary);
      if (there.line == travel.line) return Returning(Position());
      return Returning(logical);
    }
    // At the box's far edge: where the caret goes depends on the levels around it.
    const int32_t level = LevelOf(box);
    const TextBox* ahead = travel.Ahead(box);
    if ((IsLeftToRight(box) ? 1 : 0) == primary) {
      if (ahead == nullptr) {
        const bool take_start = primary_ltr == travel.left;
        const TextBox* end =
            take_start
                ? runtime_base::InlineBoxLogicalStartWithNode(*travel.line, &LeafBelongsToRealNode)
                : runtime_base::InlineBoxLogicalEndWithNode(*travel.line, &LeafBelongsToRealNode);
        if (end != nullptr) {
          box = end;
          offset = take_start ? TextBoxCaretMinOffset(*end) : TextBoxCaretMaxOffset(*end);
        }
        return Reached(box, offset);
      }
      if (LevelOf(ahead) >= level) return Reached(box, offset);
      const TextBox* walk = travel.Behind(box);
      while (walk != nullptr && LevelOf(walk) > LevelOf(ahead)) walk = travel.Behind(walk);
      if (walk != nullptr && LevelOf(walk) == LevelOf(ahead)) return Reached(box, offset);
      box = ahead;
      offset = travel.EntryEdge(box);
      if ((IsLeftToRight(box) ? 1 : 0) != primary) continue;
      return Reached(box, offset);
    }
    while (ahead != nullptr && NodeOf(ahead) == nullptr) ahead = travel.Ahead(ahead);
    if (ahead != nullptr) {
      offset = travel.EntryEdge(ahead);
      if (LevelOf(ahead) <= level) return Reached(ahead, offset);
      const TextBox* walk = travel.Ahead(ahead);
      while (walk != nullptr && LevelOf(walk) > level) walk = travel.Ahead(walk);
      box = ahead;
      if (walk != nullptr && LevelOf(walk) == level) return Reached(box, offset);
      continue;
    }
    const TextBox* reached = LeadingEdgeOfRun(travel, box);
    const bool minimum = primary_ltr == travel.left;
    return Reached(reached,
                   minimum ? TextBoxCaretMinOffset(*reached) : TextBoxCaretMaxOffset(*reached));
  }
  // The walk came round without settling: give the logical neighbour.
  return Returning(logical);
}

// The place a box and caret offset stand for.
Position CandidateFor(const TextBox* box, int32_t offset) {
  Node* node = NodeOf(box);
  if (node == nullptr) return Position();
  if (!node->IsTextNode() && IsAtomicForEditing(node)) {
    return Position(node, offset == 0 ? AnchorKind::Before : AnchorKind::After);
  }
  return Position::Make(node, offset);
}

bool AtEitherEndOfTree(const Position& position) {
  Node* node = position.AnchorNode();
  if (node == nullptr) return true;
  if (node->parentNode() != nullptr) return false;
  const int32_t offset = position.StoredOffset();
  return offset == 0 || offset >= node->MaxEditingOffset();
}

Position DistinctCaretCandidateToward(const Position& origin, Affinity affinity, bool left) {
  if (origin.IsNull()) return Position();
  const Position downstream_start = ForwardEquivalentPosition(origin, BoundaryCrossing::Never);
  const int32_t primary = PrimaryDirectionOf(origin.AnchorNode());
  const Position logical = (primary == 1) == left ? PreviousDistinctCaretCandidate(origin)
                                                  : NextDistinctCaretCandidate(origin);
  Position p = origin;
  std::vector<Position> tried;
  for (int32_t pass = 0; pass < kMaxCandidatePasses; ++pass) {
    CaretBox caret = InlineBoxForCaret(p, affinity, primary);
    if (caret.box == nullptr || caret.line == nullptr) return logical;
    const Travel travel{left, caret.line};
    LineStep step = StepOnLine(travel, caret.box, caret.offset, primary, origin, logical);
    if (step.returns) return step.result;
    Position candidate = CandidateFor(step.box, step.offset);
    if (candidate.IsNull()) return candidate;
    if (IsCaretCandidate(candidate) &&
        !Position::Equals(ForwardEquivalentPosition(candidate, BoundaryCrossing::Never),
                          downstream_start)) {
      return candidate;
    }
    if (AtEitherEndOfTree(candidate)) return candidate;
    // A place tried before would only lead round the same walk again.
    for (const Position& seen : tried) {
      if (Position::Equals(seen, candidate)) return logical;
    }
    tried.push_back(candidate);
    p = candidate;
  }
  return logical;
}

}  // namespace

Position LeftDistinctCaretCandidate(const Position& position, Affinity affinity) {
  return DistinctCaretCandidateToward(position, affinity, /*left=*/true);
}

Position RightDistinctCaretCandidate(const Position& position, Affinity affinity) {
  return DistinctCaretCandidateToward(position, affinity, /*left=*/false);
}

}  // namespace engine
