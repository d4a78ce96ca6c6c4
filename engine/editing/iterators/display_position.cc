#include "engine/editing/iterators/display_position.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/positions/boundary_crossing.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/text_layout_node.h"
#include "runtime_base/layout/line_boxes.h"

namespace engine {

namespace {

// Everything but downstream (1) reads as upstream.
Affinity NormalisedAffinity(Affinity affinity) {
  return affinity == Affinity::kDownstream ? Affinity::kDownstream : Affinity::kUpstream;
}

// The line box a caret place shows on: the block that laid the line out and the line's index.
struct LineOfCaret {
  const LayoutNode* block = nullptr;
  size_t line = 0;
  friend bool operator==(const LineOfCaret&, const LineOfCaret&) = default;
};

// The line of the text box that shows the caret at `position`: of the boxes that hold its offset,
// one that holds it inside; else, at a box edge, the box ending there for upstream and the box
// starting there for downstream. Text collapsed away between two boxes (the spaces a soft wrap
// swallows) belongs to the end of the earlier box for upstream and to the start of the later one
// for downstream. Places in no text box (no text anchor, nothing laid out) give the empty line.
// FIXME: places beside atomic boxes and in empty blocks count as one line; the line-start query
// editing's line movement builds will answer for those.
LineOfCaret LineOf(const Position& position, Affinity affinity) {
  Node* anchor = position.AnchorNode();
  if (anchor == nullptr || !anchor->IsTextNode()) return {};
  const int32_t offset = position.OffsetInContainer();
  const LayoutNode* layout_node = LayoutNodeForPosition(anchor, offset);
  if (layout_node == nullptr || !layout_node->IsTextNode()) return {};
  const TextLayoutNode* text = static_cast<const TextLayoutNode*>(layout_node);
  const LayoutNode* block = text->Parent();
  while (block != nullptr && block->line_boxes() == nullptr) block = block->Parent();
  if (block == nullptr) return {};
  // Offsets of the text a first letter left are shifted by what the letter took.
  const int32_t taken = static_cast<int32_t>(text->first_letter_taken());
  const runtime_base::CollapsedText& collapsed =
      const_cast<TextLayoutNode*>(text)->layout_text()->collapsed();
  struct Span {
    int32_t start;
    int32_t end;
    size_t line;
  };
  std::vector<Span> spans;
  const std::vector<runtime_base::RootLineBox>& lines = block->line_boxes()->lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    for (const runtime_base::TextBox& box : lines[i].text_boxes) {
      if (box.node != text) continue;
      spans.push_back({collapsed.DataOffsetFor(box.start) + taken,
                       collapsed.DataOffsetFor(box.start + box.length) + taken, i});
    }
  }
  std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
    return a.start != b.start ? a.start < b.start : a.line < b.line;
  });
  const bool upstream = affinity == Affinity::kUpstream;
  const Span* fallback = nullptr;
  for (size_t k = 0; k < spans.size(); ++k) {
    const Span& span = spans[k];
    if (span.start < offset && offset < span.end) return {block, span.line};
    if (offset == span.end && upstream) return {block, span.line};
    if (offset == span.start && !upstream) return {block, span.line};
    if (offset == span.start || offset == span.end) {
      if (fallback == nullptr) fallback = &span;
      continue;
    }
    // In text collapsed away after this box, up to the start of the next box (or after the last
    // box): the end of this box upstream, the start of the next downstream.
    const bool last = k + 1 == spans.size();
    if (offset > span.end && (last || offset <= spans[k + 1].start)) {
      if (upstream || last) return {block, span.line};
      return {block, spans[k + 1].line};
    }
  }
  return fallback != nullptr ? LineOfCaret{block, fallback->line} : LineOfCaret{};
}

// Steps 4 to 7 of choosing the canonical position, once neither slide reached a candidate:
// `container` is the position's container, `root` its editing root; `next_root` and
// `previous_root` are those of the nearest candidates.
template <typename P>
P ChooseBetweenCandidates(const P& next, const P& previous, Node* container, Node* anchor,
                          Element* root, Element* next_root, Element* previous_root,
                          Element* block) {
  Document* document = anchor->IsDocumentNode() ? static_cast<Document*>(anchor)
                                                : anchor->document();
  if (document != nullptr && container != nullptr && container == document->documentElement() &&
      !container->IsEditableByStyle() && document->Body() != nullptr &&
      document->Body()->IsEditableByStyle()) {
    return !next.IsNull() ? next : previous;
  }
  if ((document != nullptr && root != nullptr && root == document->documentElement()) ||
      anchor->IsDocumentNode()) {
    return !next.IsNull() ? next : previous;
  }
  const bool next_in = !next.IsNull() && next_root == root;
  const bool previous_in = !previous.IsNull() && previous_root == root;
  if (previous_in && !next_in) return previous;
  if (next_in && !previous_in) return next;
  if (!next_in) return P();
  auto outside = [block](const P& p) {
    Node* node = p.AnchorNode();
    return block == nullptr || (node != block && !node->IsDescendantOf(block));
  };
  if (outside(next) && !outside(previous)) return previous;
  return next;
}

}  // namespace

bool operator==(const PositionWithAffinity& a, const PositionWithAffinity& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return Position::Equals(a.position, b.position) && a.affinity == b.affinity;
}

bool operator==(const FlatPositionWithAffinity& a, const FlatPositionWithAffinity& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return FlatPosition::Equals(a.position, b.position) && a.affinity == b.affinity;
}

DisplayPosition DisplayPosition::FromPosition(const Position& position, Affinity affinity) {
  return MakeDisplayPosition({position, affinity});
}

DisplayPosition DisplayPosition::BeforeNodeAnchor(Node* node) {
  return MakeDisplayPosition({Position(node, AnchorKind::Before), Affinity::kDownstream});
}

DisplayPosition DisplayPosition::FirstInNode(Node* node) {
  if (node == nullptr) return DisplayPosition();
  Position position = node->IsTextNode() ? Position::Make(node, 0)
                                         : Position(node, AnchorKind::BeforeChildren);
  return MakeDisplayPosition({position, Affinity::kDownstream});
}

DisplayPosition DisplayPosition::LastInNode(Node* node) {
  if (node == nullptr) return DisplayPosition();
  Position position = node->IsTextNode()
                          ? Position::Make(node, static_cast<int32_t>(node->OffsetLength()))
                          : Position(node, AnchorKind::AfterChildren);
  return MakeDisplayPosition({position, Affinity::kDownstream});
}

DisplayPosition DisplayPosition::BeforeNodeInParent(Node* node) {
  if (node == nullptr) return DisplayPosition();
  return MakeDisplayPosition({Position::BeforeNodeInParent(node), Affinity::kDownstream});
}

DisplayPosition DisplayPosition::AfterNodeInParent(Node* node) {
  if (node == nullptr) return DisplayPosition();
  return MakeDisplayPosition({Position::AfterNodeInParent(node), Affinity::kDownstream});
}

FlatDisplayPosition FlatDisplayPosition::FromPosition(const FlatPosition& position,
                                                      Affinity affinity) {
  return MakeDisplayPositionInFlatTree({position, affinity});
}

DisplayPosition MakeDisplayPosition(const PositionWithAffinity& input) {
  if (input.position.IsNull()) return DisplayPosition();
  Node* anchor = input.position.AnchorNode();
  Document* document =
      anchor->IsDocumentNode() ? static_cast<Document*>(anchor) : anchor->document();
  if (document == nullptr) return DisplayPosition();
  ScopedLifecycleTransitionLock lock(*document);
  Position canonical = CanonicalCaretPosition(input.position);
  if (canonical.IsNull()) return DisplayPosition();
  if (NormalisedAffinity(input.affinity) == Affinity::kDownstream ||
      AreOnSameLine({canonical, Affinity::kDownstream}, {canonical, Affinity::kUpstream})) {
    return DisplayPosition({canonical, Affinity::kDownstream});
  }
  return DisplayPosition({canonical, Affinity::kUpstream});
}

FlatDisplayPosition MakeDisplayPositionInFlatTree(const FlatPositionWithAffinity& input) {
  if (input.position.IsNull()) return FlatDisplayPosition();
  Node* anchor = input.position.AnchorNode();
  Document* document =
      anchor->IsDocumentNode() ? static_cast<Document*>(anchor) : anchor->document();
  if (document == nullptr) return FlatDisplayPosition();
  ScopedLifecycleTransitionLock lock(*document);
  FlatPosition canonical = CanonicalCaretPositionInFlatTree(input.position);
  if (canonical.IsNull()) return FlatDisplayPosition();
  if (NormalisedAffinity(input.affinity) == Affinity::kDownstream ||
      AreOnSameLineInFlatTree({canonical, Affinity::kDownstream},
                              {canonical, Affinity::kUpstream})) {
    return FlatDisplayPosition({canonical, Affinity::kDownstream});
  }
  return FlatDisplayPosition({canonical, Affinity::kUpstream});
}

Position CanonicalCaretPosition(const Position& position) {
  if (position.IsNull()) return Position();
  Position backward = BackwardEquivalentPosition(position, BoundaryCrossing::Never);
  if (IsCaretCandidate(backward)) return backward;
  Position forward = ForwardEquivalentPosition(position, BoundaryCrossing::Never);
  if (IsCaretCandidate(forward)) return forward;

  auto canonicalised = [](Position candidate) {
    if (candidate.IsNull()) return candidate;
    Position slid = BackwardEquivalentPosition(candidate, BoundaryCrossing::Never);
    return IsCaretCandidate(slid) ? slid : candidate;
  };
  Position next = canonicalised(NextCaretCandidate(position));
  Position previous = canonicalised(PreviousCaretCandidate(position));
  Node* container = position.ContainerNode();
  Element* block = container != nullptr ? NearestBlockFlowElement(container) : nullptr;
  return ChooseBetweenCandidates(
      next, previous, container, position.AnchorNode(), EditingRootOfPosition(position),
      next.IsNull() ? nullptr : EditingRootOfPosition(next),
      previous.IsNull() ? nullptr : EditingRootOfPosition(previous), block);
}

FlatPosition CanonicalCaretPositionInFlatTree(const FlatPosition& position) {
  if (position.IsNull()) return FlatPosition();
  FlatPosition backward = BackwardEquivalentPositionInFlatTree(position, BoundaryCrossing::Never);
  if (IsCaretCandidateInFlatTree(backward)) return backward;
  FlatPosition forward = ForwardEquivalentPositionInFlatTree(position, BoundaryCrossing::Never);
  if (IsCaretCandidateInFlatTree(forward)) return forward;

  auto canonicalised = [](FlatPosition candidate) {
    if (candidate.IsNull()) return candidate;
    FlatPosition slid = BackwardEquivalentPositionInFlatTree(candidate, BoundaryCrossing::Never);
    return IsCaretCandidateInFlatTree(slid) ? slid : candidate;
  };
  FlatPosition next = canonicalised(NextCaretCandidate(position));
  FlatPosition previous = canonicalised(PreviousCaretCandidate(position));
  Node* container = position.ContainerNode();
  Element* block = container != nullptr ? NearestBlockFlowElement(container) : nullptr;
  auto root_of = [](const FlatPosition& p) -> Element* {
    return p.IsNull() ? nullptr : EditingRootOfPosition(DomTreePositionOf(p));
  };
  return ChooseBetweenCandidates(next, previous, container, position.AnchorNode(),
                                 root_of(position), root_of(next), root_of(previous), block);
}

bool AreOnSameLine(const PositionWithAffinity& a, const PositionWithAffinity& b) {
  if (a.IsNull() || b.IsNull()) return false;
  return LineOf(a.position, NormalisedAffinity(a.affinity)) ==
         LineOf(b.position, NormalisedAffinity(b.affinity));
}

bool AreOnSameLineInFlatTree(const FlatPositionWithAffinity& a,
                             const FlatPositionWithAffinity& b) {
  if (a.IsNull() || b.IsNull()) return false;
  return LineOf(DomTreePositionOf(a.position), NormalisedAffinity(a.affinity)) ==
         LineOf(DomTreePositionOf(b.position), NormalisedAffinity(b.affinity));
}

}  // namespace engine
