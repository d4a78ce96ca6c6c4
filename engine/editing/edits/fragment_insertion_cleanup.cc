// The fragment insertion edit's record of what it inserted, where its content goes and how the
// inserted markup is cleaned so that it looks as its source looked (fragment_insertion_edit.h).

#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/edits/fragment_insertion_edit.h"
#include "engine/editing/edits/line_breaks_at_positions.h"
#include "engine/editing/edits/node_composite_edits.h"
#include "engine/editing/edits/prepared_fragment.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/editing/style/edit_style.h"
#include "engine/editing/style/style_equivalents.h"
#include "engine/editing/undo/edit_step.h"
#include "engine/editing/undo/text_edit_steps.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/html_names.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/line_box_sequence.h"

namespace engine {
namespace {

// Brings a raw DOM position to the caret place it is shown at. The affinity is fixed to
// downstream, so two calls can be compared without the affinity making a difference.
DisplayPosition Canonical(const Position& position) {
  return MakeDisplayPosition({position, Affinity::kDownstream});
}

// Two positions that differ in the DOM count as the same here when they resolve to one caret
// place, for example the end of a text and the point just after the inline element around it. The
// cleanup steps use this to ask whether a move changes anything visible. It reads rendered state,
// so callers that have just changed the tree bring layout up to date first.
bool SameCanonical(const Position& a, const Position& b) {
  return Position::Equals(Canonical(a).position(), Canonical(b).position());
}

// Follows last children down to a leaf. A node without children is its own answer, and null gives
// null.
Node* DeepestLastDescendant(Node* node) {
  if (node == nullptr) return nullptr;
  while (Node* child = node->lastChild()) node = child;
  return node;
}

// An inline style element the content should not inherit from: a span or presentational element
// whose attributes are all presentational, not laid out as a block.
bool IsStyledInline(const Node* node) {
  // The block test comes first, so a span laid out as a block is never treated as a styled inline
  // and never chosen for splitting.
  if (node == nullptr || !node->IsHtmlElement() || IsEnclosingBlock(node)) return false;
  return IsSpanOrPresentationalEquivalent(const_cast<Element*>(static_cast<const Element*>(node)));
}

bool IsRenderedAsBlockBox(const Node* node) {
  return node != nullptr && node->IsElementNode() && IsEnclosingBlock(node);
}

// A span with no attribute but style (or none at all).
bool IsSpanWithOnlyStyleAttribute(const Node* node) {
  if (!IsSpanTagElement(node)) return false;
  const Element* element = static_cast<const Element*>(node);
  const uint32_t count = element->AttributeCount();
  if (count == 0) return true;
  // A span left with only a style attribute still passes, because RemoveRedundantStyles asks this
  // after it has found the style empty but before the attribute itself is taken off.
  return count == 1 && element->AttributeAt(0).name->local_name() == InternedNameOf("style");
}

// A font element with a further attribute, such as color or size, does not pass: that attribute
// carries a look that unwrapping the element would lose.
bool IsBareFont(const Node* node) {
  if (!IsHtmlElementWithAnyTag(node, {&InternedNameOf("font")})) return false;
  const Element* element = static_cast<const Element*>(node);
  const uint32_t count = element->AttributeCount();
  if (count == 0) return true;
  return count == 1 && element->AttributeAt(0).name->local_name() == InternedNameOf("style");
}

// The elements whose text the trailing cleanup keeps (the first also confines the end of the
// inserted content).
const InternedString& FirstTextKeepingTag() { return InternedNameOf("select"); }
const InternedString& SecondTextKeepingTag() { return InternedNameOf("option"); }

bool IsInsideTextKeepingElement(const Position& position) {
  // The walk begins at the container itself, so a position directly inside one of the two elements
  // counts as inside.
  for (Node* at = position.ContainerNode(); at != nullptr; at = at->parentNode()) {
    if (IsHtmlElementWithAnyTag(at, {&FirstTextKeepingTag(), &SecondTextKeepingTag()})) {
      return true;
    }
  }
  return false;
}

// Finds the nearest p above the node. The search starts at the parent, so a p is not its own
// enclosing paragraph, and the out parameter is written only when the result is true.
bool HasEnclosingParagraphElement(Node* node, Element** paragraph) {
  for (Node* at = TreeParentOf(node); at != nullptr; at = TreeParentOf(at)) {
    if (IsHtmlElementWithAnyTag(at, {&InternedNameOf("p")})) {
      *paragraph = static_cast<Element*>(at);
      return true;
    }
  }
  return false;
}

// The highest heading among the ancestors of `node` below `root`.
Element* HighestHeadingAncestor(Node* node, const Node* root) {
  Element* found = nullptr;
  for (Node* at = TreeParentOf(node); at != nullptr && at != root; at = TreeParentOf(at)) {
    // Each match overwrites the one before, so after the loop the outermost heading remains. With
    // h1 around h2 around the node, h2 is found first and h1 is returned. A null root lets the
    // walk run to the top of the tree.
    if (IsHeadingElement(at)) found = static_cast<Element*>(at);
  }
  return found;
}

QualifiedName* StyleAttributeName() { return GetDomNames().style_attr; }

}  // namespace

bool IsParagraphBreakingTag(const InternedString& local_name) {
  // Built on the first call and kept for the life of the process. The list holds pointers, which
  // relies on the tag names being permanent.
  static const std::vector<const InternedString*>* const kTags = [] {
    auto* tags = new std::vector<const InternedString*>();
    for (const char* name :
         {"address",   "article",    "aside",   "blockquote", "caption", "center",   "col",
          "colgroup",  "dd",         "details", "dir",        "div",     "dl",       "dt",
          "fieldset",  "figcaption", "figure",  "footer",     "form",    "frameset", "h1",
          "h2",        "h3",         "h4",      "h5",         "h6",      "header",   "hgroup",
          "hr",        "li",         "listing", "menu",       "nav",     "ol",       "p",
          "plaintext", "pre",        "section", "summary",    "table",   "tbody",    "td",
          "tfoot",     "th",         "thead",   "tr",         "ul",      "xmp"}) {
      tags->push_back(&PermanentTagName(name));
    }
    return tags;
  }();
  for (const InternedString* tag : *kTags) {
    if (*tag == local_name) return true;
  }
  return false;
}

bool IsHeadingElement(const Node* node) {
  return IsHtmlElementWithAnyTag(
      node, {&InternedNameOf("h1"), &InternedNameOf("h2"), &InternedNameOf("h3"),
             &InternedNameOf("h4"), &InternedNameOf("h5"), &InternedNameOf("h6")});
}

// Adds up the characters of this node's text boxes in all lines of its block. Text that is in the
// DOM but got no box, such as white space collapsed between blocks, sums to 0 and counts as not
// rendered. A node without a layout object or without line boxes gives false as well, so the
// answer means something only after layout has run.
bool HasRenderedText(const Node* text) {
  if (text == nullptr || !text->IsTextNode()) return false;
  const LayoutNode* layout_node = text->GetLayoutNode();
  if (layout_node == nullptr || !layout_node->IsTextNode()) return false;
  const runtime_base::LayoutNodeBase* block = runtime_base::LineBlockOf(*layout_node);
  if (block == nullptr || block->line_boxes() == nullptr) return false;
  int64_t length = 0;
  for (const runtime_base::RootLineBox& line : block->line_boxes()->lines()) {
    for (const runtime_base::TextBox& box : line.text_boxes) {
      if (box.node == layout_node) length += box.length;
    }
  }
  return length > 0;
}

bool HaveSameTagName(const Node* a, const Node* b) {
  return a != nullptr && b != nullptr && a->nodeName() == b->nodeName();
}

// --- InsertionBounds

Node* InsertionBounds::LastLeaf() const { return DeepestLastDescendant(last); }

// The first node in tree order after everything inserted, used as the stop mark of the cleanup
// walks. It is taken from the deepest last leaf because the node after `last` itself could be one
// of its own children. Null means the content runs to the end of the tree.
Node* InsertionBounds::PastLastLeaf() const {
  Node* leaf = LastLeaf();
  return leaf != nullptr ? TreeTraversal::Next(leaf) : nullptr;
}

// Must run before the node is removed, since the replacements are found through its siblings and
// parents, which are gone afterwards.
void InsertionBounds::WillRemoveNode(Node* node) {
  if (node == nullptr) return;
  if (first == node) {
    if (last == node) {
      first = nullptr;
      last = nullptr;
    } else {
      first = TreeTraversal::NextSkippingChildrenInScope(node);
    }
  } else if (last == node) {
    // The end moves back to the nearest earlier sibling, climbing while there is none. If `last`
    // is the only text of an i that follows the text "a", the text has no previous sibling, so the
    // walk goes up to the i and "a" becomes `last`. The climb ends at a shadow root, so the bound
    // never leaves its tree.
    Node* at = node;
    while (at != nullptr && at->previousSibling() == nullptr) {
      at = at->parentNode();
      if (at != nullptr && at->IsShadowRoot()) at = nullptr;
    }
    last = at != nullptr ? at->previousSibling() : nullptr;
  }
  // The reference is lost with any subtree that holds it, so a removed ancestor moves it just as
  // its own removal does.
  if (reference != nullptr && (reference == node || reference->IsDescendantOf(node))) {
    reference = TreeTraversal::NextSkippingChildrenInScope(node);
  }
}

void InsertionBounds::WillRemoveKeepingChildren(Node* node) {
  if (node == nullptr) return;
  // The children stay in the tree, so the start moves to the next node in tree order, which is the
  // first child if there is one. Skipping the children, as WillRemoveNode does, would leave them
  // outside the bounds.
  if (first == node) first = TreeTraversal::Next(node);
  if (last == node) {
    last = node->lastChild() != nullptr ? node->lastChild()
                                        : TreeTraversal::NextSkippingChildrenInScope(node);
  }
  if (reference == node) reference = TreeTraversal::Next(node);
}

// --- Placement

void FragmentInsertionEdit::NoteInsertedNode(Node* node) {
  if (node == nullptr) return;
  // The start is set once, by the first node noted, while the end moves with each call. The pair
  // therefore spans the inserted content only if nodes are noted in document order.
  if (start_of_inserted_content_.IsNull()) start_of_inserted_content_ = Position::StartOfNode(node);
  end_of_inserted_content_ = Position::EndOfNode(DeepestLastDescendant(node));
}

// Climbs out of inline containers as long as the caret place and the enclosing block stay the
// same. From offset 3 in the text "foo" of a b inside a p, it steps to after the text, then to
// after the b, and stops because the container is now the block. From offset 2 the first step
// would already pass an "o", so the position is returned unchanged.
Position FragmentInsertionEdit::PositionPastPrecedingInlines(const Position& position) {
  Position at = position;
  if (IsAtomicForEditing(at.AnchorNode())) return at;
  Element* block = EnclosingBlock(at.ContainerNode(), BoundaryCrossing::StopAfter);
  while (true) {
    Node* container = at.ContainerNode();
    // At a line break the position stays where it is, since leaving the container could put the
    // content on the other side of the break.
    if (container == nullptr || container == block || HasLineBreakAtPosition(at)) break;
    const Position next =
        TreeParentOf(container) != nullptr ? Position::AfterNodeInParent(container) : at;
    if (Position::Equals(next, at)) break;
    if (EnclosingBlock(next.ContainerNode(), BoundaryCrossing::StopAfter) != block) break;
    if (!SameCanonical(at, next)) break;
    at = next;
  }
  return at;
}

Element* FragmentInsertionEdit::StyledInlineToSplit(const Position& position) {
  Node* container = position.ContainerNode();
  if (container == nullptr) return nullptr;
  Element* block = EnclosingBlock(container, BoundaryCrossing::StopAfter);
  // The search for the outermost match is bounded by the enclosing block, so splitting the result
  // does not break up the block itself.
  Node* found = OutermostAncestorMatching(position, IsStyledInline, BoundaryCrossing::Never, block);
  return found != nullptr && found->IsElementNode() ? static_cast<Element*>(found) : nullptr;
}

Node* FragmentInsertionEdit::EnclosingInline(Node* node) {
  Node* at = node;
  while (at != nullptr && !at->IsShadowRoot()) {
    Node* parent = at->parentNode();
    if (parent == nullptr || IsRenderedAsBlockBox(parent) || IsBodyTagElement(parent)) break;
    for (Node* sibling = at->previousSibling(); sibling != nullptr;
         sibling = sibling->previousSibling()) {
      // A block among the earlier siblings means the parent inline holds more than this line of
      // inline content, so the climb ends below it. For a b holding a div and then a text, the
      // walk from the text returns the text, not the b.
      if (IsRenderedAsBlockBox(sibling)) return at;
    }
    at = parent;
  }
  return at;
}

Node* FragmentInsertionEdit::InsertAsListItems(Node* list, Node* target_item,
                                               const Position& position, InsertionBounds* bounds,
                                               EditAbortFlag* abort) {
  // Unwraps lists whose only child is another list, so the items inserted are those of the
  // innermost list and no empty nesting levels come along.
  while (list->firstChild() != nullptr && list->firstChild() == list->lastChild() &&
         IsListContainerElement(list->firstChild())) {
    list = list->firstChild();
  }
  StyleAndLayoutUpdate();
  const DisplayPosition at = Canonical(position);
  const bool at_start = !at.IsNull() && IsParagraphStart(at, BoundaryCrossing::Never);
  const bool at_end = !at.IsNull() && IsParagraphEnd(at, BoundaryCrossing::Never);
  // A position that resolves to no caret place also lands here, as both flags are then false. In
  // an empty item both flags are true, and the start case wins below.
  const bool middle = !at_start && !at_end;
  Node* target = target_item;
  if (middle) {
    Node* anchor = position.AnchorNode();
    if (position.Kind() == AnchorKind::Offset && anchor != nullptr && anchor->IsTextNode() &&
        position.OffsetInContainer() > 0) {
      // The text is split before its ancestors, so that the split up to the item can run along a
      // node boundary. At offset 0 there is nothing in front to separate.
      ApplyWithLocalFlag(MakeGarbageCollected<SplitTextStep>(
          static_cast<Text*>(anchor), static_cast<uint32_t>(position.OffsetInContainer())));
    }
    if (anchor != nullptr) SplitAncestorsUpTo(anchor, target, true);
  }
  while (Node* child = list->firstChild()) {
    PreparedFragment::RemoveNode(child);
    // If the removal did not take effect the child is still first in the list, and without this
    // break the loop would never end.
    if (child->parentNode() == list) break;
    if (at_start || middle) {
      // The target stays put, so items a and b inserted one by one in front of it end up as a, b,
      // target.
      InsertBefore(child, target, abort, kParentMustBeEditable);
    } else {
      InsertAfter(child, target, abort);
      // Here the target has to move on with each item. Inserting both a and b after the original
      // one would give target, b, a.
      target = child;
    }
    if (*abort != 0) return nullptr;
    bounds->NoteInserted(child);
  }
  // Either way the result is the last item inserted: in front of the target it is the previous
  // sibling, and after it `target` has already advanced to it. With nothing in front, the target
  // itself is returned.
  if (at_start || middle) {
    return target->previousSibling() != nullptr ? target->previousSibling() : target;
  }
  return target;
}

// --- Cleanup

void FragmentInsertionEdit::RemoveUnrenderedTextAtEnds(InsertionBounds* bounds) {
  StyleAndLayoutUpdate();
  Node* leaf = bounds->LastLeaf();
  // The trailing end is checked at its deepest leaf, and text inside the two text-keeping elements
  // stays even when it has no line boxes of its own.
  if (leaf != nullptr && leaf->IsTextNode() && !HasRenderedText(leaf) &&
      !IsInsideTextKeepingElement(Position::StartOfNode(leaf))) {
    bounds->WillRemoveNode(leaf);
    // A separate flag, so a failed removal of this leftover text does not stop the insertion.
    EditAbortFlag local = 0;
    RemoveNode(leaf, &local, kParentMustBeEditable);
  }
  // Read only now, because removing the leaf may have changed or cleared it when both ends were
  // the same node. Unlike the trailing end, only the first node itself is looked at, not its
  // descendants.
  Node* first = bounds->first;
  if (first != nullptr && first->IsTextNode() && !HasRenderedText(first)) {
    bounds->WillRemoveNode(first);
    EditAbortFlag local = 0;
    RemoveNode(first, &local, kParentMustBeEditable);
  }
}

void FragmentInsertionEdit::NormaliseInsertedMarkup(InsertionBounds* bounds, EditAbortFlag* abort) {
  Node* past = bounds->PastLastLeaf();
  for (Node* node = bounds->first; node != nullptr && node != past;) {
    // Taken before any move, since a moved element has a different successor in tree order and
    // content would be skipped or visited twice.
    Node* next = TreeTraversal::Next(node);
    if (node->IsHtmlElement() && node->IsConnected()) {
      Element* element = static_cast<Element*>(node);
      Element* paragraph = nullptr;
      // Headings are in the paragraph-breaking list too, so a heading inside a p takes this
      // branch. The branch below handles a heading that has no p above it but may sit in another
      // heading.
      if (IsParagraphBreakingTag(element->localName()) &&
          HasEnclosingParagraphElement(element, &paragraph)) {
        MoveElementOutOf(element, paragraph, abort);
        if (*abort != 0) return;
      } else if (IsHeadingElement(element)) {
        // Limits the search to headings inside the editable content, so one around the whole
        // editing host is not split.
        const Node* root = OutermostEditableRoot(Position::BeforeNodeInParent(element));
        if (Element* heading = HighestHeadingAncestor(element, root)) {
          MoveElementOutOf(element, heading, abort);
          if (*abort != 0) return;
        }
      }
    }
    node = next;
  }
}

void FragmentInsertionEdit::MoveElementOutOf(Element* element, Element* ancestor,
                                             EditAbortFlag* abort) {
  Node* parent = TreeParentOf(ancestor);
  if (parent == nullptr || !parent->IsEditableByStyle()) return;
  StyleAndLayoutUpdate();
  // The element ends where the ancestor ends, so nothing visible follows it and no split is
  // needed. A p holding "a" and a div becomes the p with "a", followed by the div.
  if (SameCanonical(Position::EndOfNode(element), Position::LastInNode(ancestor))) {
    RemoveNode(element, abort, kParentMustBeEditable);
    if (*abort != 0) return;
    if (Node* after = ancestor->nextSibling()) {
      InsertBefore(element, after, abort, kParentMustBeEditable);
    } else {
      AppendToParent(element, parent, abort);
    }
  } else {
    // Content follows the element, so the ancestor is split and the element goes between the
    // halves. A p holding "a", a div and "c" becomes a p with "a", the div, and a p with "c".
    Node* split = SplitAncestorsUpTo(element, ancestor, true);
    RemoveNode(element, abort, kParentMustBeEditable);
    if (*abort != 0) return;
    if (split != nullptr) InsertBefore(element, split, abort, kParentMustBeEditable);
  }
  if (*abort != 0) return;
  // An ancestor that held nothing but the element would stay behind as an empty paragraph or
  // heading.
  if (ancestor->firstChild() == nullptr) RemoveNode(ancestor, abort, kParentMustBeEditable);
}

void FragmentInsertionEdit::RemoveRedundantStyles(InsertionBounds* bounds, EditAbortFlag* abort) {
  Node* past = bounds->PastLastLeaf();
  for (Node* node = bounds->first; node != nullptr && node != past;) {
    Node* next = TreeTraversal::Next(node);
    if (!node->IsElementNode() || !node->IsConnected()) {
      node = next;
      continue;
    }
    Element* element = static_cast<Element*>(node);
    // Only HTML elements carry the inline styles this cleanup understands.
    if (!element->IsHtmlElement()) {
      node = next;
      continue;
    }
    PropertySet* inline_style = element->InlineStyle();
    EditStyle* style = EditStyle::FromPropertySet(inline_style);
    bool continue_with_block_test = false;
    if (inline_style != nullptr) {
      if (element->IsHtmlElement() && style->properties() != nullptr &&
          style->properties()->size() > 0) {
        if (style->ConflictsWithImpliedStyle(element, nullptr, true)) {
          // The tag's own effect clashes with the inline style, so a span takes its place and the
          // style alone decides the look.
          auto* step = MakeGarbageCollected<ReplaceWithSpanStep>(element);
          ApplyWithLocalFlag(step);
          if (Element* span = step->span(); span != nullptr && span->IsConnected()) {
            // The replaced element is out of the tree, so each bound that named it moves to the
            // span, and the rest of this pass works on the span as well.
            if (bounds->first == element) bounds->first = span;
            if (bounds->last == element) bounds->last = span;
            if (bounds->reference == element) bounds->reference = span;
            element = span;
            inline_style = element->InlineStyle();
          }
        } else {
          std::vector<const InternedString*> names;
          style->ExtractConflictingAttributes(element, false, nullptr, &names, 1);
          for (const InternedString* name : names) {
            // The scan starts again for each name and ends right after a change, because the step
            // may have altered the attribute list it is indexing.
            for (uint32_t i = 0; i < element->AttributeCount(); ++i) {
              QualifiedName* attribute = element->AttributeAt(i).name.get();
              if (attribute->local_name() == *name) {
                ApplyWithLocalFlag(
                    MakeGarbageCollected<SetAttributeStep>(element, attribute, RefString()));
                break;
              }
            }
          }
        }
      }
      Node* quote = nullptr;
      for (Node* at = TreeParentOf(element); at != nullptr; at = TreeParentOf(at)) {
        if (IsQuotationBlock(at)) {
          quote = at;
          break;
        }
      }
      StyleAndLayoutUpdate();
      // Only the presence of a quotation matters, not which one it is. Inside one, the style is
      // reduced against the root element first and then, as everywhere, against the parent.
      if (quote != nullptr && document()->documentElement() != nullptr) {
        style->RemoveRuleAndContextStyle(element, document()->documentElement());
      }
      style->RemoveRuleAndContextStyle(element, TreeParentOf(element));
      // A relative font size change is kept outside the property set, so an empty set alone does
      // not mean the style has nothing left to say.
      const bool empty = (style->properties() == nullptr || style->properties()->size() == 0) &&
                         style->font_size_delta() == kNoFontSizeDelta;
      if (!empty) {
        const uint32_t before = inline_style != nullptr ? inline_style->size() : 0;
        // The attribute is rewritten only when the number of properties changed. With 3 before and
        // 3 after, it stays as written and no undo step is added.
        if (style->properties() == nullptr || style->properties()->size() != before) {
          SetAttribute(element, StyleAttributeName(), style->AsText());
        }
        continue_with_block_test = true;
      }
    }
    if (!continue_with_block_test) {
      if (IsSpanWithOnlyStyleAttribute(element) || IsBareFont(element)) {
        // Has to come before the unwrapping, while the element still has its children. `next` is
        // usually its first child, which stays in the tree, so the walk goes on through the former
        // content.
        bounds->WillRemoveKeepingChildren(element);
        if (document()->frame() == nullptr) {
          *abort = 1;
          return;
        }
        ApplyChild(UnwrapNodeEdit::Create(element, kParentMustBeEditable), abort);
        if (*abort != 0) return;
        node = next;
        continue;
      }
      if (element->HasAttribute(StyleAttributeName())) {
        RemoveAttribute(element, StyleAttributeName());
      }
    }
    // The changes above can alter what is rendered, and the caret comparisons below depend on it.
    StyleAndLayoutUpdate();
    Node* parent = TreeParentOf(element);
    // The element repeats its parent, and both start and end at the same caret places, so it adds
    // only a nesting level. Both ends must agree: otherwise the parent has content of its own
    // beside the element, and unwrapping would run the two together.
    if (parent != nullptr && parent->IsElementNode() && IsStructuralElement(element) &&
        ElementsMatchForMerge(element, static_cast<Element*>(parent)) &&
        SameCanonical(Position::FirstInNode(element), Position::FirstInNode(parent)) &&
        SameCanonical(Position::LastInNode(element), Position::LastInNode(parent))) {
      bounds->WillRemoveKeepingChildren(element);
      RemoveKeepingChildren(element, abort, kParentMustBeEditable);
      if (*abort != 0) return;
    } else if (parent != nullptr && parent->IsRichlyEditableByStyle() &&
               element->IsRichlyEditableByStyle() &&
               element->HasAttribute(GetHtmlNames().contenteditable_attr)) {
      RemoveAttribute(element, GetHtmlNames().contenteditable_attr);
    }
    node = next;
  }
}

const RefString& PlainTextWrapperMarker() {
  static const InternedString& kMarker = InternedNameOf("kiln-plain-text-line");
  return kMarker.string();
}

bool IsPlainTextWrapperDiv(const Node* node) {
  if (!IsHtmlElementWithAnyTag(node, {&InternedNameOf("div")})) return false;
  Element* element = const_cast<Element*>(static_cast<const Element*>(node));
  const RefString value = element->GetAttributeByName(InternedNameOf("class").string());
  // The whole class value must equal the marker. A div with the marker and a second class name is
  // not taken for a wrapper.
  return !value.IsNull() && value == PlainTextWrapperMarker();
}

}  // namespace engine
