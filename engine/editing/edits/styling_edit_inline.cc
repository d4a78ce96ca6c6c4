// The inline half of the styling edit: the range is isolated by splitting text nodes (and their
// styled parents) at its ends, conflicting styles and embeddings are removed, split pieces merge
// back into identical neighbours and the content is styled in runs.

#include <algorithm>
#include <vector>

#include "engine/css/cssom/computed_style_declaration.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/editing/edits/styling_edit.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/positions/editing_node_offsets.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/style/edit_style.h"
#include "engine/editing/undo/edit_step.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Isolates the content between the edit's start and end so that a style can be taken off and put
// on without touching its neighbours. ApplyInlineStyle drives the sequence: split at the start,
// split at the end, settle embeddings when the style names a text direction, remove conflicts,
// rejoin pieces, apply, then drop leftover spans. The helpers pass positions through the recorded
// pair: a split or join ends in UpdateStartAndEnd, and the driver reads StartPosition and
// EndPosition again before going on. Positions held across such a step may name the wrong half, so
// the order of splitting and re-reading matters.
Text* TextOf(Node* node) {
  return node != nullptr && node->IsTextNode() ? static_cast<Text*>(node) : nullptr;
}

bool IsScopeRoot(const Node* node) { return node->IsShadowRoot(); }

}  // namespace

// Reads the computed value, so a keyword that comes from a style sheet counts as well as one in
// the style attribute. A node with no declaration or with a non-identifier value gives 0, which
// callers treat like normal.
int32_t ComputedBidiKeyword(Node* node) {
  ComputedStyleDeclaration* declaration = ComputedDeclarationOfNode(node);
  if (declaration == nullptr) return 0;
  const StyleValue* value = declaration->GetPropertyValue(kPropertyUnicodeBidi);
  if (value == nullptr || !value->IsA(StyleValueClass::kIdentifier)) return 0;
  return To<IdentifierStyleValue>(*value).keyword();
}

namespace {

// A leaf for the twin joins: no container, no children, or atomic.
bool IsJoinLeaf(const Node* node) {
  return !node->IsContainerNode() || node->firstChild() == nullptr || IsAtomicForEditing(node);
}

}  // namespace

bool IsPositionInsideText(const Position& position) {
  Node* node = position.AnchorNode();
  if (node == nullptr || !node->IsTextNode() || position.Kind() != AnchorKind::Offset) {
    return false;
  }
  const int32_t offset = position.StoredOffset();
  // Both ends are excluded because a split there would leave an empty half. With a last caret
  // offset of 5, offsets 1 to 4 qualify.
  return offset > 0 && offset < CaretMaxOffsetOf(node);
}

// The parent is returned rather than the span because the span may be removed or replaced before
// the final cleanup, which then scans the parent's children. The walk ends at a shadow root and
// gives null when no such span is found.
Node* ParentOfPlainSpanAncestor(Node* node) {
  for (Node* current = node; current != nullptr && !IsScopeRoot(current);
       current = current->parentNode()) {
    if (IsSpanWithOnlyStyleAttribute(current)) return current->parentNode();
  }
  return nullptr;
}

// `block` itself is not tested, and a null `block` lets the walk run to the root. An element whose
// keyword is bidi-override does not count as embedding here.
Element* FindEmbeddingAncestor(Node* node, Node* block) {
  for (Node* current = node; current != nullptr && current != block;
       current = current->parentNode()) {
    if (!current->IsHtmlElement()) continue;
    const int32_t keyword = ComputedBidiKeyword(current);
    if (keyword == kKeywordEmbed || keyword == kKeywordIsolate ||
        keyword == kKeywordWebkitIsolate) {
      return static_cast<Element*>(current);
    }
  }
  return nullptr;
}

// Asks the removal code in inquire mode, so nothing changes and the abort flag can be dropped.
// True means the element carries something the style would take off, so the part of it outside the
// range needs an element of its own to keep its look.
bool StylingEdit::ShouldSplitElement(Element* element, EditStyle* style) {
  if (element == nullptr || !element->IsHtmlElement()) return false;
  EditAbortFlag ignored = 0;
  return RemoveStyleFromElement(style, element, &ignored, kRemoveInquire, nullptr);
}

void StylingEdit::RemoveUnstyledSpanChildren(Node* node, EditAbortFlag* abort) {
  if (node == nullptr) return;
  // Spans are collected first because unwrapping one changes the sibling chain being walked. Only
  // direct children are looked at; a null node is accepted, since the remembered span parent may
  // be null.
  std::vector<Node*> spans;
  for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (IsUnstyledSpan(child)) spans.push_back(child);
  }
  for (Node* span : spans) {
    RemoveKeepingChildren(span, abort);
    if (*abort != 0) return;
  }
}

// --- Splitting at the ends

void StylingEdit::SplitTextAtStart(const Position& start, const Position& end) {
  Text* text = TextOf(start.AnchorNode());
  if (text == nullptr) return;
  const int32_t offset = start.StoredOffset();
  Position new_end = end;
  if (end.Kind() == AnchorKind::Offset && end.AnchorNode() == text) {
    // After the split `text` holds the later half, so an end in the same node moves back by the
    // split offset. For "abcdef" with start 2 and end 5, `text` keeps "cdef", the start becomes 0
    // and the end 3.
    new_end = Position::Make(text, end.StoredOffset() - offset);
  }
  SplitText(text, offset);
  UpdateStartAndEnd(Position::Make(text, 0), new_end);
}

void StylingEdit::SplitTextAtEnd(const Position& start, const Position& end) {
  Text* text = TextOf(end.AnchorNode());
  if (text == nullptr) return;
  // Must be known before the split: the earlier half goes to a new node in front of `text`, and a
  // start that was in `text` has to follow it there. Its offset stays valid because the earlier
  // half begins at the same character.
  const bool start_follows = start.Kind() == AnchorKind::Offset && start.AnchorNode() == text;
  SplitText(text, end.StoredOffset());
  Text* first_half = TextOf(text->previousSibling());
  if (first_half == nullptr) return;
  const Position new_start =
      start_follows ? Position::Make(first_half, start.StoredOffset()) : start;
  UpdateStartAndEnd(new_start,
                    Position::Make(first_half, static_cast<int32_t>(first_half->length())));
}

void StylingEdit::SplitTextElementAtStart(const Position& start, const Position& end) {
  Text* text = TextOf(start.AnchorNode());
  if (text == nullptr) return;
  const int32_t offset = start.StoredOffset();
  Position new_end = end;
  if (end.Kind() == AnchorKind::Offset && end.AnchorNode() == text) {
    new_end = Position::Make(text, end.StoredOffset() - offset);
  }
  SplitTextWithElement(text, offset);
  // The start is recorded in the parent, before the text, rather than inside the text.
  // JoinStartWithPreviousTwin then sees the split element as the container and can compare it with
  // the piece in front.
  UpdateStartAndEnd(Position::BeforeNodeInParent(text), new_end);
}

void StylingEdit::SplitTextElementAtEnd(const Position& start, const Position& end) {
  Text* text = TextOf(end.AnchorNode());
  if (text == nullptr) return;
  const bool same_container = start.ContainerNode() == end.ContainerNode();
  SplitTextWithElement(text, end.StoredOffset());
  // The split leaves the later half in `text` under its parent, so the content inside the range is
  // now the last child of the element just before that parent. If that shape is not found, the
  // recorded pair stays as it was.
  Node* parent = text->parentNode();
  Node* before = parent != nullptr ? parent->previousSibling() : nullptr;
  if (before == nullptr || !before->IsContainerNode()) return;
  Text* last = TextOf(before->lastChild());
  if (last == nullptr) return;
  const Position new_start = same_container ? Position::Make(last, start.StoredOffset()) : start;
  UpdateStartAndEnd(new_start, Position::AfterNodeInParent(last));
}

// --- Merging split pieces back

bool StylingEdit::JoinStartWithPreviousTwin(const Position& start, const Position& end) {
  // Joining is possible only when the start is at the very front of its element. A leaf must also
  // be the first child, since otherwise content lies between the start and the element's edge;
  // right after a plain text split the first half is such content.
  if (start.OffsetInContainer() != 0) return false;
  Node* node = start.ContainerNode();
  if (node == nullptr) return false;
  if (IsJoinLeaf(node)) {
    if (node->previousSibling() != nullptr) return false;
    node = node->parentNode();
  }
  if (node == nullptr || !node->IsElementNode()) return false;
  Node* previous = node->previousSibling();
  if (previous == nullptr || !previous->IsElementNode()) return false;
  Element* element = static_cast<Element*>(node);
  Element* twin = static_cast<Element*>(previous);
  if (!ElementsMatchForMerge(twin, element)) return false;
  // Counted before the merge, which moves the twin's children to the front of `element`. With two
  // moved children the start becomes offset 2 in `element`, and an end at offset 1 there becomes
  // 3.
  int32_t moved = 0;
  for (Node* child = twin->firstChild(); child != nullptr; child = child->nextSibling()) ++moved;
  // A failed merge stays local: it is reported as false, the caller's abort flag is untouched and
  // the recorded pair is not updated.
  EditAbortFlag abort = 0;
  MergeAdjacentElements(twin, element, &abort);
  if (abort != 0) return false;
  const Position new_start = Position::Make(element, moved);
  Position new_end = end;
  if (end.ContainerNode() == element) {
    new_end = Position::Make(element, end.OffsetInContainer() + moved);
  }
  UpdateStartAndEnd(new_start, new_end);
  return true;
}

bool StylingEdit::JoinEndWithNextTwin(const Position& start, const Position& end) {
  Node* node = end.ContainerNode();
  if (node == nullptr) return false;
  if (IsJoinLeaf(node)) {
    // Mirror of the start test: the end must be at the end of the leaf, and the leaf must be the
    // last child, or content outside the range would separate it from the twin.
    if (IsOffsetBeforeEndOfNode(end.OffsetInContainer(), node) || node->nextSibling() != nullptr) {
      return false;
    }
    node = node->parentNode();
  }
  if (node == nullptr || !node->IsElementNode() || IsLineBreakTagElement(node)) return false;
  Node* next = node->nextSibling();
  if (next == nullptr || !next->IsElementNode()) return false;
  Element* element = static_cast<Element*>(node);
  Element* twin = static_cast<Element*>(next);
  if (!ElementsMatchForMerge(element, twin)) return false;
  // Here the following twin survives and receives the children of `element` in front of its own.
  // Its old first child marks the seam: if two children move in, that child has index 2 and the
  // end becomes offset 2. An empty twin has no marker, so its children are counted instead.
  Node* former_first = twin->firstChild();
  EditAbortFlag abort = 0;
  MergeAdjacentElements(element, twin, &abort);
  if (abort != 0) return false;
  int32_t index = 0;
  if (former_first != nullptr && former_first->parentNode() == twin) {
    index = static_cast<int32_t>(former_first->NodeIndex());
  } else {
    for (Node* child = twin->firstChild(); child != nullptr; child = child->nextSibling()) ++index;
  }
  Position new_start = start;
  if (start.ContainerNode() == element) {
    // Children of `element` land at the front of the twin in the same order, so the start keeps
    // its offset and only changes container.
    new_start = Position::Make(twin, start.OffsetInContainer());
  }
  UpdateStartAndEnd(new_start, Position::Make(twin, index));
  return true;
}

// --- Bidirectional text

Element* StylingEdit::SplitAncestorsForBidi(Node* node, bool before, int32_t allowed_direction) {
  if (node == nullptr) return nullptr;
  Element* block = EnclosingBlock(node, BoundaryCrossing::Never);
  if (block == nullptr || node->parentNode() == nullptr) return nullptr;
  Node* target = nullptr;
  Node* runner_up = nullptr;
  for (Node* current = node->parentNode(); current != nullptr && current != block;
       current = current->parentNode()) {
    const int32_t keyword = ComputedBidiKeyword(current);
    if (keyword != 0 && keyword != kKeywordNormal) {
      // The walk goes outwards, so `target` ends as the outermost match and `runner_up` as the
      // next one in. For block > A > B > node with both embedding, `target` is A and `runner_up`
      // is B; if A is kept, splitting stops at B.
      runner_up = target;
      target = current;
    }
  }
  if (target == nullptr) return nullptr;
  Element* kept = nullptr;
  if (allowed_direction != 0 && ComputedBidiKeyword(target) != kKeywordBidiOverride &&
      target->IsHtmlElement()) {
    EditStyle* own = EditStyle::FromNode(target, kAllComputedProperties);
    int32_t direction = 0;
    if (own->TextDirection(&direction) && direction == allowed_direction) {
      kept = static_cast<Element*>(target);
      target = runner_up;
      if (target == nullptr) return kept;
    }
  }
  for (Node* current = node; current != nullptr;) {
    Node* parent = current->parentNode();
    if (parent == nullptr || !parent->IsElementNode()) break;
    // With no sibling on the chosen side the node is already at the edge of its parent, and a
    // split would only produce an empty element.
    Node* sibling = before ? current->previousSibling() : current->nextSibling();
    if (sibling != nullptr) {
      // A refused split is left alone: the embedding then stays around more content.
      SplitElementAt(static_cast<Element*>(parent), before ? current : sibling);
    }
    if (parent == target) break;
    current = parent;
  }
  return kept;
}

// --- The inline application

void StylingEdit::ApplyInlineStyle(EditStyle* style, EditAbortFlag* abort) {
  // Caret offsets and computed styles are read below, so style and layout have to be current
  // first.
  StyleAndLayoutUpdate();
  Position start = StartPosition();
  Position end = EndPosition();
  if (start.IsNull() || end.IsNull()) return;
  if (ComparePositions(end, start) < 0) std::swap(start, end);

  bool split_start = false;
  if (IsPositionInsideText(start)) {
    Node* parent = start.AnchorNode()->parentNode();
    // When the parent itself carries a conflicting style, it is split along with the text, so that
    // the outside part can keep the style while the inside part loses it. Otherwise splitting the
    // text is enough.
    if (parent != nullptr && parent->IsElementNode() &&
        ShouldSplitElement(static_cast<Element*>(parent), style)) {
      SplitTextElementAtStart(start, end);
    } else {
      SplitTextAtStart(start, end);
    }
    split_start = true;
    start = StartPosition();
    end = EndPosition();
    if (start.IsNull() || end.IsNull()) return;
  }
  // Remembered before removal, while the span can still be recognised by its lone style attribute;
  // the last step uses it to find spans left without a style.
  Node* start_span_parent = ParentOfPlainSpanAncestor(start.AnchorNode());

  bool split_end = false;
  if (IsPositionInsideText(end)) {
    Node* parent = end.AnchorNode()->parentNode();
    if (parent != nullptr && parent->IsElementNode() &&
        ShouldSplitElement(static_cast<Element*>(parent), style)) {
      SplitTextElementAtEnd(start, end);
    } else {
      SplitTextAtEnd(start, end);
    }
    split_end = true;
    start = StartPosition();
    end = EndPosition();
    if (start.IsNull() || end.IsNull()) return;
  }
  Node* end_span_parent = ParentOfPlainSpanAncestor(end.AnchorNode());

  const Position remove_start = BackwardEquivalentPosition(start, BoundaryCrossing::StopAfter);
  EditStyle* style_without_embedding = nullptr;
  EditStyle* embedding_style = nullptr;
  int32_t direction = 0;
  const bool names_direction = style->TextDirection(&direction);
  if (names_direction) {
    Element* highest_start = SplitAncestorsForBidi(start.AnchorNode(), true, direction);
    Element* highest_end = SplitAncestorsForBidi(end.AnchorNode(), false, direction);
    RemoveBidiEmbeddings(start.AnchorNode(), highest_start, abort);
    if (*abort != 0) return;
    RemoveBidiEmbeddings(end.AnchorNode(), highest_end, abort);
    if (*abort != 0) return;
    // An embedding kept by SplitAncestorsForBidi already has the wanted direction. If it lies
    // wholly in the range, direction removal starts after it, or ends before it at the other end,
    // so it survives.
    const Position embedding_remove_start =
        highest_start != nullptr && NodeFullyInRange(highest_start, remove_start, end)
            ? Position::AfterNodeInParent(highest_start)
            : remove_start;
    const Position embedding_remove_end =
        highest_end != nullptr && NodeFullyInRange(highest_end, remove_start, end)
            ? ForwardEquivalentPosition(Position::BeforeNodeInParent(highest_end),
                                        BoundaryCrossing::StopAfter)
            : end;
    if (!Position::Equals(embedding_remove_start, remove_start) ||
        !Position::Equals(embedding_remove_end, end)) {
      // The copy keeps the caller's style intact while its direction is taken out into a second
      // style. Direction is then removed over the narrowed range and the remaining properties over
      // the full one.
      style_without_embedding = style->Copy();
      embedding_style = style_without_embedding->ExtractTextDirection();
      // The narrowed ends can cross: if one kept embedding holds both ends, the start moves behind
      // it and the end in front of it, leaving nothing to remove.
      if (ComparePositions(embedding_remove_start, embedding_remove_end) <= 0) {
        RemoveInlineStyle(embedding_style, embedding_remove_start, embedding_remove_end, abort);
        if (*abort != 0) return;
      }
    }
  }

  RemoveInlineStyle(style_without_embedding != nullptr ? style_without_embedding : style,
                    remove_start, end, abort);
  if (*abort != 0) return;
  start = StartPosition();
  end = EndPosition();
  if (start.IsNull() || end.IsNull()) return;
  // Removal can unwrap or replace nodes; positions whose anchors have left the document cannot be
  // styled, so the application ends here.
  if (!start.AnchorNode()->IsConnected() || !end.AnchorNode()->IsConnected()) return;

  // Once conflicts are gone, the two pieces of a split element may match again. Only ends split
  // above are tried, so elements that were already separate at an unsplit end are not merged by
  // this step.
  if (split_start && JoinStartWithPreviousTwin(start, end)) {
    start = StartPosition();
    end = EndPosition();
  }
  if (split_end) {
    JoinEndWithNextTwin(start, end);
    start = StartPosition();
    end = EndPosition();
  }
  StyleAndLayoutUpdate();

  EditStyle* style_to_apply = style;
  if (names_direction) {
    Element* embedding_start = FindEmbeddingAncestor(
        start.AnchorNode(), EnclosingBlock(start.AnchorNode(), BoundaryCrossing::Never));
    Element* embedding_end = FindEmbeddingAncestor(
        end.AnchorNode(), EnclosingBlock(end.AnchorNode(), BoundaryCrossing::Never));
    // The direction is applied only between the embeddings around the two ends, so it is not
    // nested inside them. The other properties still go on the whole range afterwards, using the
    // copy without direction.
    if (embedding_start != nullptr || embedding_end != nullptr) {
      const Position apply_start =
          embedding_start != nullptr ? Position::AfterNodeInParent(embedding_start) : start;
      const Position apply_end =
          embedding_end != nullptr ? Position::BeforeNodeInParent(embedding_end) : end;
      // The earlier narrowing may have made both styles already; they are set together, so testing
      // one is enough.
      if (embedding_style == nullptr) {
        style_without_embedding = style->Copy();
        embedding_style = style_without_embedding->ExtractTextDirection();
      }
      ApplyInlineStyleToRange(embedding_style, apply_start, apply_end, abort);
      if (*abort != 0) return;
      style_to_apply = style_without_embedding;
    }
  }

  // The direction pass may have added elements, so styles are brought up to date before the next
  // pass computes what is still needed.
  StyleAndLayoutUpdate();
  ApplyInlineStyleToRange(style_to_apply, start, end, abort);
  if (*abort != 0) return;
  RemoveUnstyledSpanChildren(start_span_parent, abort);
  if (*abort != 0) return;
  // Both ends often share a span parent, and the test avoids scanning it twice.
  if (end_span_parent != start_span_parent) RemoveUnstyledSpanChildren(end_span_parent, abort);
}

}  // namespace engine
