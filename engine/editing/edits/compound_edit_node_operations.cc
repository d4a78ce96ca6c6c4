// The node-level operations of CompoundEdit: each builds one edit step or small composite and
// applies it through ApplyChild, after the editability guards that refuse with the caller's flag.

#include <vector>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/editing/edits/compound_edit.h"
#include "engine/editing/edits/node_composite_edits.h"
#include "engine/editing/edits/paragraph_separator_edit.h"
#include "engine/editing/edits/range_deletion_edit.h"
#include "engine/editing/edits/styling_edit.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/undo/edit_step.h"
#include "engine/editing/undo/text_edit_steps.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/layout_text_record.h"
#include "runtime_base/layout/line_box_sequence.h"

namespace engine {
namespace {

// Turns requests to insert, remove, split, merge and restyle nodes into child edits, and builds
// two composites from the same operations: unwrapping a node and splitting a text together with
// its container. InsertAtPosition reduces a position to a place beside or inside a node and ends
// in InsertBefore, InsertAfter or AppendToParent; removals end in RemoveNodeBase. Operations share
// the tree, the ending selection and the caller's abort flag, so a caller checks the flag before
// it goes on. Those without a flag parameter report no refusal. Changes make layout stale, so it
// is updated before queries that depend on it.
bool InActiveDocument(const Node* node) {
  const Document* document = node->document();
  return node->IsConnected() && document != nullptr && document->IsActive();
}

// A parent that refuses new children: not editable by style while shown in an active document.
bool RefusesChildren(const Node* parent) {
  // A parent outside an active document accepts children even when it is not editable, so a fresh
  // clone that is not yet connected can be filled.
  return !parent->IsEditableByStyle() && InActiveDocument(parent);
}

bool IsScopeRoot(const Node* node) { return node->IsShadowRoot(); }

// The parent inside the node's tree: none across a shadow root.
Node* TreeParent(const Node* node) {
  Node* parent = node->parentNode();
  return parent == nullptr || IsScopeRoot(parent) ? nullptr : parent;
}

// The one element that takes appended children although it holds no positions: a select
// element's options.
bool TakesChildrenWithoutPositions(const Node* node) {
  static const InternedString& select = *new InternedString("select");
  return node->IsElementNode() && static_cast<const Element*>(node)->HasHtmlTagName(select);
}

// Takes a snapshot in tree order, so a caller can move the children without losing its place. No
// children gives an empty vector.
std::vector<Node*> ChildrenOf(const Node* parent) {
  std::vector<Node*> children;
  for (Node* child = parent->firstChild(); child != nullptr; child = child->nextSibling()) {
    children.push_back(child);
  }
  return children;
}

// The smallest data offset a text box of `node` shows (0 without a laid-out text).
int32_t CaretMinOffsetOf(const Node* node) {
  const LayoutNode* layout_node = node != nullptr ? node->GetLayoutNode() : nullptr;
  if (layout_node == nullptr || !layout_node->IsTextNode() || !node->IsTextNode()) return 0;
  // Text boxes hang from the lines of the block that lays the text out, so without a block or
  // lines there is nothing to measure.
  const runtime_base::LayoutNodeBase* block = runtime_base::LineBlockOf(*layout_node);
  if (block == nullptr || block->line_boxes() == nullptr) return 0;
  const runtime_base::CollapsedText& collapsed = layout_node->layout_text()->collapsed();
  bool found = false;
  int32_t min = 0;
  for (const runtime_base::RootLineBox& line : block->line_boxes()->lines()) {
    for (const runtime_base::TextBox& box : line.text_boxes) {
      if (box.node != layout_node) continue;
      // Box offsets count collapsed text, while callers compare offsets in the node's data. If two
      // leading spaces are collapsed away, a box that starts at 0 can map to data offset 2, and 2
      // is the result.
      const int32_t start = collapsed.DataOffsetFor(box.start);
      if (!found || start < min) min = start;
      found = true;
    }
  }
  return min;
}

// Positions that differ in the tree but show the caret at the same place come out equal, so
// callers can compare what is seen with Position::Equals.
Position Canonical(const Position& position) {
  return MakeDisplayPosition({position, Affinity::kDownstream}).position();
}

// The first position inside `node`: offset 0 of a text, else before its children.
Position FirstPositionInside(Node* node) {
  return node->IsTextNode() ? Position::Make(node, 0)
                            : MakePositionWithKind(node, 0, AnchorKind::BeforeChildren);
}

}  // namespace

// --- Node insertion and removal

void CompoundEdit::InsertBefore(Node* new_node, Node* reference_child, EditAbortFlag* abort,
                                EditabilityMode check) {
  StyleAndLayoutUpdate();
  // A shadow root or a detached reference has no parent to insert into. The flag stays untouched,
  // so an unset flag does not prove that the node was inserted.
  Node* parent = reference_child->IsShadowRoot() ? nullptr : reference_child->parentNode();
  if (parent == nullptr) return;
  // The refusal counts in lifecycle states 2 to 18; outside them the step is applied and carries
  // the check mode with it.
  if (RefusesChildren(parent) && parent->document()->lifecycle_state() >= 2 &&
      parent->document()->lifecycle_state() <= 18) {
    *abort = 1;
    return;
  }
  ApplyChild(MakeGarbageCollected<InsertBeforeStep>(new_node, reference_child, check), abort);
}

void CompoundEdit::InsertAfter(Node* new_node, Node* reference_child, EditAbortFlag* abort) {
  Node* parent = reference_child->parentNode();
  if (parent == nullptr) return;
  // The last child has no following sibling to serve as a reference, so the node is appended,
  // which also brings in the tests of AppendToParent.
  if (reference_child->nextSibling() == nullptr) {
    AppendToParent(new_node, parent, abort);
  } else {
    InsertBefore(new_node, reference_child->nextSibling(), abort, kParentMustBeEditable);
  }
}

void CompoundEdit::InsertAtPosition(Node* new_node, const Position& position,
                                    EditAbortFlag* abort) {
  StyleAndLayoutUpdate();
  if (!IsEditablePosition(position)) {
    *abort = 1;
    return;
  }
  const Position anchored = position.ToParentAnchored();
  Node* anchor = anchored.AnchorNode();
  const int32_t offset = anchored.StoredOffset();
  if (anchor == nullptr) {
    *abort = 1;
    return;
  }
  if (anchor->IsTextNode() || !CanContainPositions(*anchor)) {
    // An anchor that cannot take children gets the node as a sibling. With a text showing offsets
    // 2 to 7, offset 2 inserts before it, 5 splits it and 7 inserts after it. For an element the
    // minimum is 0, so a higher offset means after.
    if (CaretMinOffsetOf(anchor) < offset) {
      if (anchor->IsTextNode() && offset < CaretMaxOffsetOf(anchor)) {
        SplitText(static_cast<Text*>(anchor), offset);
        if (!anchor->IsConnected()) return;
        // Inserting before the anchor puts the node between the halves, which relies on the
        // original text node keeping the tail.
        InsertBefore(new_node, anchor, abort);
      } else {
        InsertAfter(new_node, anchor, abort);
      }
    } else {
      InsertBefore(new_node, anchor, abort);
    }
    return;
  }
  // With three children, offset 1 inserts before the second; offset 3 finds no child and falls
  // through to the append.
  if (Node* child = anchor->ChildAt(static_cast<uint32_t>(offset))) {
    InsertBefore(new_node, child, abort);
    return;
  }
  AppendToParent(new_node, anchor, abort);
}

void CompoundEdit::AppendToParent(Node* new_node, Node* parent, EditAbortFlag* abort) {
  if ((parent->IsTextNode() || !CanContainPositions(*parent)) &&
      !TakesChildrenWithoutPositions(parent)) {
    *abort = 1;
    return;
  }
  // Unlike in InsertBefore, the lifecycle state plays no part in this refusal.
  if (RefusesChildren(parent)) {
    *abort = 1;
    return;
  }
  ApplyChild(MakeGarbageCollected<AppendChildStep>(parent, new_node), abort);
}

void CompoundEdit::RemoveNode(Node* node, EditAbortFlag* abort, EditabilityMode check) {
  RemoveNodeBase(node, abort, check);
}

void CompoundEdit::RemoveNodeBase(Node* node, EditAbortFlag* abort, EditabilityMode check) {
  // Null, a shadow root, a detached node and a direct child of a shadow root are passed over
  // without an abort, so removing a node that is already gone does not stop the caller's edit.
  if (node == nullptr || IsScopeRoot(node)) return;
  Node* parent = node->parentNode();
  if (parent == nullptr || IsScopeRoot(parent)) return;
  // A document without a frame is a refusal: the flag is set so that the enclosing edit can stop.
  if (node->document() == nullptr || node->document()->frame() == nullptr) {
    *abort = 1;
    return;
  }
  ApplyChild(MakeGarbageCollected<RemoveChildStep>(node, check), abort);
}

void CompoundEdit::RemoveKeepingChildren(Node* node, EditAbortFlag* abort, EditabilityMode check) {
  if (node->document() == nullptr || node->document()->frame() == nullptr) {
    *abort = 1;
    return;
  }
  ApplyChild(UnwrapNodeEdit::Create(node, check), abort);
}

void CompoundEdit::RemoveAndPruneAncestors(Node* node, EditAbortFlag* abort, Node* keep) {
  // The parent is read now because the removed node no longer leads to it.
  Node* parent = node->parentNode();
  RemoveNode(node, abort, kParentMustBeEditable);
  if (*abort != 0 || parent == nullptr) return;
  StyleAndLayoutUpdate();
  // Removing the topmost emptied ancestor takes the ones below it along, so one removal is enough.
  if (Node* prunable = TopmostPrunableNode(parent, keep)) {
    RemoveNode(prunable, abort, kParentMustBeEditable);
  }
}

void CompoundEdit::PruneEmptyAncestors(Node* node, EditAbortFlag* abort, Node* keep) {
  StyleAndLayoutUpdate();
  // The search starts at the node itself, whereas RemoveAndPruneAncestors starts at the parent of
  // what it removed.
  if (Node* prunable = TopmostPrunableNode(node, keep)) {
    RemoveNode(prunable, abort, kParentMustBeEditable);
  }
}

void CompoundEdit::RemoveChildRange(Node* node, uint32_t from, uint32_t to, EditAbortFlag* abort) {
  std::vector<Node*> doomed;
  uint32_t index = 0;
  // The range is half open: from 1 and to 3 pick the children at 1 and 2. They are gathered before
  // the first removal, since a removed child no longer leads to its next sibling.
  for (Node* child = node->firstChild(); child != nullptr && index < to;
       child = child->nextSibling(), ++index) {
    if (index >= from) doomed.push_back(child);
  }
  for (Node* child : doomed) {
    RemoveNode(child, abort, kParentMustBeEditable);
    if (*abort != 0) return;
  }
}

void CompoundEdit::MoveFollowingSiblings(Node* first, Node* past_last, Node* new_parent,
                                         EditAbortFlag* abort) {
  std::vector<Node*> moving;
  // The node past_last stays behind. When it is null, or is not met on the way, the run reaches to
  // the last sibling.
  for (Node* node = first; node != nullptr && node != past_last; node = node->nextSibling()) {
    moving.push_back(node);
  }
  for (Node* node : moving) {
    RemoveNode(node, abort, kParentMustBeEditable);
    if (*abort != 0) return;
    AppendToParent(node, new_parent, abort);
    if (*abort != 0) return;
  }
}

Node* CompoundEdit::SplitAncestorsUpTo(Node* start, Node* stop, bool split_stop_too) {
  // Splitting the stop node as well is the same climb with the limit one level higher; without a
  // parent in its tree it stays the limit.
  if (split_stop_too) {
    if (Node* parent = TreeParent(stop)) stop = parent;
  }
  if (start != stop && !start->IsDescendantOf(stop)) return stop;
  Node* node = start;
  // The climb splits from the inside out until the node is a child of stop. For a text in an
  // italic in a bold, the italic is divided at the text first, then the bold at the italic.
  while (node != nullptr && node->parentNode() != stop && !IsScopeRoot(node)) {
    Node* parent = node->parentNode();
    if (parent == nullptr || !parent->IsElementNode()) break;
    StyleAndLayoutUpdate();
    // No split where the first part would show nothing.
    const Position first_in_parent = Canonical(FirstPositionInside(parent));
    // An atomic node offers no position inside, so the place before it stands for its start.
    const Position first_of_node = Canonical(
        IsAtomicForEditing(node) ? Position::BeforeNodeInParent(node) : FirstPositionInside(node));
    if (!Position::Equals(first_in_parent, first_of_node)) {
      SplitElementAt(static_cast<Element*>(parent), node);
    }
    // The parent is read again after the split, so the climb follows the part that holds the node
    // now.
    node = TreeParent(node);
  }
  // This is the child of stop that holds the start, or the highest node reached if a parent that
  // is not an element ended the climb.
  return node;
}

void CompoundEdit::AdjustPositionForUnwrap(Position* position, Node* node) {
  // The offset is saved first because the update may replace it. Other anchor kinds count as 0,
  // which leaves the updated position as it is; an offset of 3 is put back on the new container.
  const int32_t offset = position->Kind() == AnchorKind::Offset ? position->StoredOffset() : 0;
  *position = UpdatePositionForNodeRemoval(*position, node);
  if (offset != 0 && position->ContainerNode() != nullptr) {
    *position = Position::Make(position->ContainerNode(), offset);
  }
}

// --- Text and elements

void CompoundEdit::SplitText(Text* text, int32_t offset) {
  // No flag comes back from here, so a caller looks at the tree afterwards, as InsertAtPosition
  // does with IsConnected.
  ApplyWithLocalFlag(MakeGarbageCollected<SplitTextStep>(text, static_cast<uint32_t>(offset)));
}

void CompoundEdit::SplitTextWithElement(Text* text, int32_t offset) {
  ApplyWithLocalFlag(MakeGarbageCollected<SplitTextAndContainerEdit>(text, offset));
}

void CompoundEdit::SplitElementAt(Element* element, Node* split_child) {
  ApplyWithLocalFlag(MakeGarbageCollected<SplitElementStep>(element, split_child));
}

void CompoundEdit::MergeAdjacentElements(Element* first, Element* second, EditAbortFlag* abort) {
  // The two must be neighbours before the merge step runs: children in the order first, x, second
  // are rearranged to first, second, x.
  if (first->nextSibling() != static_cast<Node*>(second)) {
    RemoveNode(second, abort, kParentMustBeEditable);
    if (*abort != 0) return;
    Node* parent = first->parentNode();
    if (parent == nullptr) return;
    if (first->nextSibling() == nullptr) {
      AppendToParent(second, parent, abort);
    } else {
      InsertBefore(second, first->nextSibling(), abort, kParentMustBeEditable);
    }
    if (*abort != 0) return;
  }
  ApplyChild(MakeGarbageCollected<MergeElementsStep>(first, second), abort);
}

void CompoundEdit::InsertText(Text* text, int32_t offset, const RefString& data) {
  if (data.IsEmpty()) return;
  ApplyWithLocalFlag(
      MakeGarbageCollected<InsertTextStep>(text, static_cast<uint32_t>(offset), data));
}

void CompoundEdit::DeleteTextFromNode(Text* text, int32_t offset, int32_t count) {
  // Offset and count become unsigned here, so callers must not pass negative values.
  ApplyWithLocalFlag(MakeGarbageCollected<DeleteTextStep>(text, static_cast<uint32_t>(offset),
                                                          static_cast<uint32_t>(count)));
}

void CompoundEdit::ReplaceText(Text* text, int32_t offset, int32_t count, const RefString& data) {
  ApplyWithLocalFlag(MakeGarbageCollected<ReplaceTextStep>(text, static_cast<uint32_t>(offset),
                                                           static_cast<uint32_t>(count), data));
}

Position CompoundEdit::ReplaceSelectedText(const RefString& data) {
  const Position start = ending_selection().start();
  const Position end = ending_selection().end();
  Node* container = start.ContainerNode();
  // Replacement in place works within one text node outside a tab span. Otherwise nothing is
  // changed, and the null position tells the caller so.
  if (container == nullptr || container != end.ContainerNode() || !container->IsTextNode() ||
      IsTabSpanTextNode(container)) {
    return Position();
  }
  const int32_t from = start.OffsetInContainer();
  ReplaceText(static_cast<Text*>(container), from, end.OffsetInContainer() - from, data);
  // With the selection from offset 2 to 5 and four characters of data, three characters are
  // replaced and offset 6 is returned.
  return Position::Make(container, from + static_cast<int32_t>(data.Length()));
}

Position CompoundEdit::PositionOutsideTabRun(const Position& position) {
  Node* anchor = position.AnchorNode();
  if (!IsTabSpanTextNode(anchor)) return position;
  switch (position.Kind()) {
    case AnchorKind::Before:
      return Position::BeforeNodeInParent(anchor);
    case AnchorKind::After:
      return Position::AfterNodeInParent(anchor);
    case AnchorKind::BeforeChildren:
    case AnchorKind::AfterChildren:
      return position;
    case AnchorKind::Offset:
      break;
  }
  Element* span = TabSpanOfTextNode(anchor);
  if (span == nullptr) return position;
  const int32_t offset = position.StoredOffset();
  // At or before the first shown character the whole run lies after the position, so the place
  // before the span will do without a change to the tree.
  if (offset <= CaretMinOffsetOf(anchor)) return Position::BeforeNodeInParent(span);
  if (offset >= CaretMaxOffsetOf(anchor)) {
    return Position::Make(span->parentNode(), static_cast<int32_t>(span->NodeIndex()) + 1);
  }
  SplitTextWithElement(static_cast<Text*>(anchor), offset);
  // After a split in the middle of the run, this place lies between the halves, which relies on
  // the original span keeping the tail.
  return Position::BeforeNodeInParent(span);
}

// --- Attributes and child commands

void CompoundEdit::SetAttribute(Element* element, QualifiedName* name, const RefString& value) {
  ApplyWithLocalFlag(MakeGarbageCollected<SetAttributeStep>(element, name, value));
}

void CompoundEdit::RemoveAttribute(Element* element, QualifiedName* name) {
  SetAttribute(element, name, RefString());
}

void CompoundEdit::ApplyStyle(EditStyle* style, EditAbortFlag* abort) {
  // The style goes to the ending selection, so a caller sets that selection first.
  ApplyChild(StylingEdit::CreateForSelection(document(), style, 0, 0), abort);
}

void CompoundEdit::InsertParagraphBreak(EditAbortFlag* abort, bool first_option,
                                        bool second_option) {
  ApplyChild(InsertParagraphSeparatorEdit::Create(document(), first_option, second_option), abort);
}

void CompoundEdit::DeleteSelection(EditAbortFlag* abort, bool smart_delete, bool merge_blocks,
                                   bool expand_for_special_elements, bool prune_wrappers) {
  // A caret or a missing selection leaves nothing to delete, which does not count as an abort.
  if (!ending_selection().IsRange()) return;
  RangeDeletionOptions options;
  options.smart_delete = smart_delete;
  options.merge_blocks = merge_blocks;
  options.expand_for_special_elements = expand_for_special_elements;
  options.prune_wrappers = prune_wrappers;
  ApplyChild(RangeDeletionEdit::Create(document(), options, 0, Position()), abort);
}

// --- The composites

UnwrapNodeEdit::UnwrapNodeEdit(Node* node, EditabilityMode check)
    : CompoundEdit(node->document()), node_(node), check_(check) {}

UnwrapNodeEdit* UnwrapNodeEdit::Create(Node* node, EditabilityMode check) {
  return MakeGarbageCollected<UnwrapNodeEdit>(node, check);
}

// Places the children one after another just before the node and then takes the node out, so
// children a, b and c end up in its old place in the same order.
void UnwrapNodeEdit::DoApply(EditAbortFlag* abort) {
  // A scope root, a detached node or one under a parent that is not editable cannot give its
  // children to the parent.
  Node* parent = IsScopeRoot(node_) ? nullptr : node_->parentNode();
  if (parent == nullptr || !parent->IsEditableByStyle()) {
    *abort = 1;
    return;
  }
  // The children are listed first: each move changes the child list being walked.
  if (node_->IsContainerNode()) {
    for (Node* child : ChildrenOf(node_)) {
      RemoveNode(child, abort, check_);
      if (*abort != 0) return;
      InsertBefore(child, node_, abort, check_);
      if (*abort != 0) return;
    }
  }
  // The node goes last because the moves above use it as their reference. A node that is not a
  // container comes straight here.
  RemoveNode(node_, abort, check_);
}

void UnwrapNodeEdit::Trace(runtime_base::GcTracer* tracer) const {
  // The collector finds the node through this call; the check mode is a plain value and needs
  // none.
  tracer->TraceMember(node_);
  CompoundEdit::Trace(tracer);
}

SplitTextAndContainerEdit::SplitTextAndContainerEdit(Text* text, int32_t offset)
    : CompoundEdit(text->document()), text_(text), offset_(offset) {}

// The flag parameter is unnamed: where the container cannot be split, the edit ends early without
// an abort.
void SplitTextAndContainerEdit::DoApply(EditAbortFlag*) {
  // The text split stays even when the container cannot be split.
  SplitText(text_, offset_);
  Node* parent = IsScopeRoot(text_) ? nullptr : text_->parentNode();
  if (parent == nullptr || !parent->IsElementNode()) return;
  Node* grandparent = parent->parentNode();
  // Splitting the container gives the grandparent one more child, so it must be an editable
  // element.
  if (grandparent == nullptr || !grandparent->IsElementNode() ||
      !grandparent->IsEditableByStyle()) {
    return;
  }
  Element* element = static_cast<Element*>(parent);
  // Splitting a block (or an element not shown) would split the paragraph: its contents are
  // wrapped in a span first and the span is split instead.
  const LayoutNode* box = element->GetLayoutNode();
  if (box == nullptr || !box->IsInlineLevel()) {
    ApplyWithLocalFlag(MakeGarbageCollected<WrapChildrenStep>(element));
    Node* first = element->firstChild();
    if (first == nullptr || !first->IsElementNode()) return;
    element = static_cast<Element*>(first);
  }
  // The text is the child at which the container divides: a bold abcd split at 2 gives a bold ab
  // and a bold cd.
  SplitElementAt(element, text_);
}

void SplitTextAndContainerEdit::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(text_);
  CompoundEdit::Trace(tracer);
}

// --- Node questions

bool IsUnwrappableDiv(const Node* node) {
  static const InternedString& div = *new InternedString("div");
  if (node == nullptr || !node->IsElementNode()) return false;
  const Element* element = static_cast<const Element*>(node);
  if (!element->HasHtmlTagName(div) || element->AttributeCount() != 0) return false;
  const Node* parent = node->parentNode();
  // The div must be the sole child; even a whitespace text beside it is a sibling and rules it
  // out. A detached div passes.
  return parent == nullptr || (parent->firstChild() == node && parent->lastChild() == node);
}

bool IsNodeVisuallyWithinRange(Node* node, const Position& range_start, const Position& range_end) {
  if (node == nullptr || node->parentNode() == nullptr) return false;
  Document* document = node->document();
  // The lock is held across the position queries and lowered at the single exit below; a return
  // added in between would leave it raised.
  if (document != nullptr) document->RaiseLifecycleTransitionLock();
  const Position before = Position::BeforeNodeInParent(node);
  const Position after = Position::AfterNodeInParent(node);
  // Containment in the tree settles the plain case. The comparisons below catch a node whose edge
  // differs from the range's in the tree but not on screen.
  bool within = RangeContainsNode(PositionRange::Make(range_start, range_end), node);
  if (!within) {
    const bool start_same = Position::Equals(Canonical(before), Canonical(range_start));
    const bool end_same = Position::Equals(Canonical(after), Canonical(range_end));
    // One shared edge is enough if the other lies strictly inside the range; with both shared, the
    // node fills it. A range from offset 0 of a bold text, for example, can show the same start as
    // the bold element.
    within = (start_same && ComparePositions(after, range_end) < 0) ||
             (end_same && ComparePositions(range_start, before) < 0) || (start_same && end_same);
  }
  if (document != nullptr) document->LowerLifecycleTransitionLock();
  return within;
}

bool IsTabSpan(const Node* node) { return IsTabSpanElement(node); }

}  // namespace engine
