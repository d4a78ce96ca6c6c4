/*
 * Turns each selected paragraph into a block of one tag. FormatSelection lets the base walk run
 * only for an accepted tag, and the walk then calls FormatRange for one paragraph at a time.
 * FormatRange finds the insertion place through OutermostBlockToReplace, makes a block or reuses
 * the one in `*block_for_next_indent`, and moves the paragraph into it as clones.
 * EnclosingBlockFormatElement changes nothing; it answers from the same tag set which block
 * already surrounds a range.
 */
#include "engine/editing/edits/block_wrapping_edit.h"

#include <array>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/block_boundaries.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/editing/positions/position_range.h"
#include "engine/html/elements/html_element_classes.h"

namespace engine {
namespace {

constexpr BoundaryCrossing kNever = BoundaryCrossing::Never;

DisplayPosition Shown(const Position& position) {
  return MakeDisplayPosition({position, Affinity::kDownstream});
}

// Affinity is left out, so the two sides of a soft line wrap count as one place.
bool SamePlace(const DisplayPosition& a, const DisplayPosition& b) {
  return Position::Equals(a.position(), b.position());
}

// The tags the format-block command makes and reports: the headings, the quoting block, the
// division, the definition list and paragraph, and twelve further block-level tags. Made once,
// on first use, and kept for the process's life.
using BlockFormatTags = std::array<const InternedString*, 22>;

const BlockFormatTags& BlockFormatTagSet() {
  static const BlockFormatTags tags = {
      &PermanentTagName("h1"),         &PermanentTagName("h2"),      &PermanentTagName("h3"),
      &PermanentTagName("h4"),         &PermanentTagName("h5"),      &PermanentTagName("h6"),
      &PermanentTagName("blockquote"), &PermanentTagName("div"),     &PermanentTagName("dl"),
      &PermanentTagName("p"),          &PermanentTagName("address"), &PermanentTagName("article"),
      &PermanentTagName("aside"),      &PermanentTagName("dd"),      &PermanentTagName("dt"),
      &PermanentTagName("footer"),     &PermanentTagName("header"),  &PermanentTagName("hgroup"),
      &PermanentTagName("main"),       &PermanentTagName("nav"),     &PermanentTagName("pre"),
      &PermanentTagName("section"),
  };
  return tags;
}

// The element test has to precede the cast; null and text nodes answer false.
bool HasBlockFormatTag(const Node* node) {
  return node != nullptr && node->IsElementNode() &&
         IsBlockFormatTag(static_cast<const Element*>(node)->TagQName());
}

// Prefixes are not compared: two names with the same local name and namespace are the same tag.
bool SameTag(const QualifiedName* a, const QualifiedName* b) {
  return a == b || (a->local_name() == b->local_name() && a->namespace_uri() == b->namespace_uri());
}

// A cell without a layout object is judged by its tag, so it still stops the climb in
// OutermostBlockToReplace.
bool IsTableCellNode(const Node* node) {
  if (node->GetLayoutNode() != nullptr) return IsTableCell(node);
  return IsTableCellTagElement(node);
}

}  // namespace

// The namespace is tested first, so a `p` outside the HTML namespace is refused.
bool IsBlockFormatTag(const QualifiedName* name) {
  if (name == nullptr || name->namespace_uri() != GetDomNames().html_namespace) return false;
  for (const InternedString* tag : BlockFormatTagSet()) {
    if (name->local_name() == *tag) return true;
  }
  return false;
}

BlockWrappingEdit::BlockWrappingEdit(Document* document, QualifiedName* tag_name)
    : BlockFormatEdit(document, tag_name, RefString()) {}

void BlockWrappingEdit::FormatSelection(const DisplayPosition& start, const DisplayPosition& end,
                                        EditAbortFlag* abort) {
  if (!IsBlockFormatTag(tag_name())) return;
  BlockFormatEdit::FormatSelection(start, end, abort);
  // Set without looking at `*abort`: it tells that the tag was accepted, not that each paragraph
  // was changed.
  did_apply_ = true;
}

void BlockWrappingEdit::FormatRange(const Position& start, const Position& end,
                                    const Position& selection_end, Element** block_for_next_indent,
                                    EditAbortFlag* abort) {
  // 1.
  const DisplayPosition visible_end = Shown(end);
  Element* end_block =
      visible_end.IsNull() ? nullptr : NearestBlockFlowElement(visible_end.position().AnchorNode());
  Element* root = EditingRootOfPosition(start);
  // Leaves before the first mutation, so such a paragraph stays as it is and the walk is not
  // aborted.
  if (end_block == nullptr || root == nullptr || start.AnchorNode() == nullptr) return;

  // 2. The paragraph's top node, below the outermost block it may replace.
  Node* start_node = start.AnchorNode();
  Node* outer = OutermostBlockToReplace(start_node);
  Node* top = start_node;
  // Splitting below `outer` makes the paragraph begin at a direct child of it. In an editable
  // division holding `one`, a line break and a bold `two`, `outer` for `two` is the division and
  // `top` the bold element, which is then cloned with its text.
  if (outer != nullptr && outer != start_node) top = SplitAncestorsUpTo(start_node, outer, false);
  if (top == nullptr) return;
  Node* insert_before = top;

  // 3.
  const PositionRange range = PositionRange::FromStartAndEnd(start, selection_end);
  // The split may have changed the tree, and the display positions compared next depend on current
  // layout.
  StyleAndLayoutUpdate();

  // 4. A block of a block-format tag that holds just this paragraph is replaced.
  const DisplayPosition visible_start = Shown(start);
  // The block must start with this paragraph, and either end with it or lie wholly in the
  // selection. With `a`, a line break and `b` in one h1, both selected, the h1 already qualifies
  // at `a`, because `range` runs to the selection's end and not to the paragraph's. The editing
  // root and the elements around it are never replaced.
  if (HasBlockFormatTag(end_block) && SamePlace(visible_start, BlockStart(visible_start, kNever)) &&
      (SamePlace(Shown(end), BlockEnd(Shown(end), kNever)) ||
       IsNodeVisuallyWithinRange(end_block, range.start, range.end)) &&
      end_block != root && !root->IsDescendantOf(end_block)) {
    // The paragraph already has the wanted tag: no block is made and `*block_for_next_indent`
    // keeps its value.
    if (SameTag(end_block->TagQName(), tag_name())) return;
    insert_before = end_block;
  }

  // 5.
  if (*block_for_next_indent == nullptr) {
    // Made only when no block was kept from an earlier paragraph, so consecutive lines can gather
    // in one block.
    Element* block = MakeBlockElement();
    *block_for_next_indent = block;
    InsertBefore(block, insert_before, abort, kEditabilityUnchecked);
    if (*abort != 0) return;
    StyleAndLayoutUpdate();
  }
  Element* block = *block_for_next_indent;

  // 6. Where an appended paragraph starts, when the block holds content already.
  Position destination;
  // For an empty block `destination` stays null, which makes the last step return early.
  if (Node* last = block->lastChild()) destination = Position(last, AnchorKind::After);
  // Has to be read before the move, while nothing follows the old content yet.
  const bool destination_ends_paragraph =
      !destination.IsNull() &&
      SamePlace(Shown(destination), ParagraphEndOf(Shown(destination), kNever));

  // 7.
  MoveParagraphAsClones(Shown(start), Shown(end), block, top, abort);
  if (*abort != 0) return;

  // 8. A replaced block passes its inline style on.
  if (insert_before != top && insert_before->IsElementNode()) {
    // The move may have taken this element out of the tree, but its attributes can still be read.
    // In a shared block the style of a block replaced later overwrites an earlier one.
    Element* replaced = static_cast<Element*>(insert_before);
    QualifiedName* style = GetDomNames().style_attr;
    if (replaced->HasAttribute(style)) {
      block->SetAttribute(style, replaced->GetAttributeByQualifiedName(style));
    }
  }

  // 9. An appended paragraph stays on a line of its own.
  StyleAndLayoutUpdate();
  if (!destination_ends_paragraph) return;
  const DisplayPosition at = Shown(destination);
  // With `one` in the block and `two` appended, the old end now falls inside `onetwo`, so a line
  // break goes there. If the place still starts or ends a paragraph, the two are already apart and
  // a break would add an empty line.
  if (at.IsNull() || IsParagraphEnd(at, kNever) || IsParagraphStart(at, kNever)) return;
  InsertAtPosition(LineBreakElement::Create(*document()), at.position(), abort);
}

// Climbs from `node` while the parents are editable and stops at the first limit: a table cell,
// the body, a shadow root, the top editable node or a block-format tag. Text in a `p` inside a
// `div` gives the `p`. Text in an item of a list inside that `div` gives the `div`, so that
// FormatRange splits the list itself.
Node* OutermostBlockToReplace(Node* node) {
  Node* result = node;
  for (Node* current = node; current != nullptr && current->IsEditableByStyle();
       current = current->parentNode()) {
    Node* parent = current->parentNode();
    if (IsTableCellNode(current) || IsBodyTagElement(current) || current->IsShadowRoot() ||
        parent == nullptr) {
      return current;
    }
    if (!parent->IsEditableByStyle() || HasBlockFormatTag(current)) return current;
    // Inside a list the new block goes around the list, never around one of its items.
    if (IsListContainerElement(current)) return parent->IsEditableByStyle() ? parent : current;
    if (IsEnclosingBlock(current)) result = current;
  }
  // Reached only when `node` itself is null or not editable, and then gives it back unchanged.
  return result;
}

Element* EnclosingBlockFormatElement(const Position& start, const Position& end) {
  Node* common = PositionRange::FromStartAndEnd(start, end).CommonAncestorContainer();
  Element* found = nullptr;
  for (Node* node = common; node != nullptr; node = node->parentNode()) {
    // The search does not go on from a shadow tree to the elements around its host.
    if (node->IsShadowRoot()) return nullptr;
    if (HasBlockFormatTag(node)) {
      found = static_cast<Element*>(node);
      break;
    }
  }
  if (found == nullptr) return nullptr;
  Node* start_container = start.ContainerNode();
  Element* root = start_container != nullptr ? start_container->EditingRoot() : nullptr;
  // Only the nearest match is considered. A caret directly in an editable `div` finds that `div`,
  // which is the editing root, and so gets null.
  if (root == nullptr || found == root || root->IsDescendantOf(found)) return nullptr;
  return found;
}

}  // namespace engine
