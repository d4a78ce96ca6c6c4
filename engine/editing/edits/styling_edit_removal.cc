// Removing what in a range says something else than the style about to be applied, and pushing
// styles that ancestors only partly inside the range carry down to their other children.

#include <vector>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/edits/styling_edit.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/style/edit_style.h"
#include "engine/editing/undo/edit_step.h"
#include "engine/editing/undo/text_edit_steps.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/html_names.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

// Takes styling that conflicts with a new style out of a range and keeps it alive outside that
// range. RemoveInlineStyle first calls PushStyleDownAround for both ends, so that ancestors
// reaching past the range lose the style while the children beside the path get it back, then
// walks the range and strips the HTML elements lying fully inside. Both phases go through
// RemoveStyleFromElement, where `styled_element_` and `element_predicate_` decide which elements
// go entirely; its inquire mode answers without editing. Edits can detach nodes, so neighbours are
// read before each removal and a nonzero `*abort` ends the work early.
bool IsScopeRoot(const Node* node) { return node->IsShadowRoot(); }

// The string is allocated and never freed, so a call belongs only in the initialiser of a
// function-local static.
const InternedString& Tag(const char* name) { return *new InternedString(name); }

// `name` must be one of the six names held below. The last arm of the chain is the fallback, so
// any other name would be compared as "th"; a new name needs its own static and its own arm.
bool IsHtmlTag(const Node* node, const char* name) {
  static const InternedString& span = Tag("span");
  static const InternedString& font = Tag("font");
  static const InternedString& a = Tag("a");
  static const InternedString& iframe = Tag("iframe");
  static const InternedString& td = Tag("td");
  static const InternedString& th = Tag("th");
  if (node == nullptr || !node->IsHtmlElement()) return false;
  const Element* element = static_cast<const Element*>(node);
  const std::string_view wanted(name);
  const InternedString* tag = wanted == "span"     ? &span
                              : wanted == "font"   ? &font
                              : wanted == "a"      ? &a
                              : wanted == "iframe" ? &iframe
                              : wanted == "td"     ? &td
                                                   : &th;
  return element->localName() == *tag;
}

// Elements that can carry inline style.
bool CanCarryInlineStyle(const Node* node) {
  // HTML elements always qualify; an element of another namespace does so only if it already has
  // an inline style.
  return node != nullptr && node->IsElementNode() &&
         (node->IsHtmlElement() || static_cast<const Element*>(node)->InlineStyle() != nullptr);
}

// The first position in or before `node`, and the last in or after it.
Position FirstPlaceInOrBefore(Node* node) {
  // Text gets offset 0 inside itself, while other childless kinds and atomic nodes get a place in
  // their parent, because no position inside them is wanted.
  if (IsAtomicForEditing(node) || !node->IsContainerNode()) {
    return node->IsTextNode() ? Position::Make(node, 0) : Position::BeforeNodeInParent(node);
  }
  return Position::FirstInNode(node);
}

// Mirror of FirstPlaceInOrBefore: a text of length 5 gives offset 5, an atomic node the place
// after it in its parent.
Position LastPlaceInOrAfter(Node* node) {
  if (IsAtomicForEditing(node) || !node->IsContainerNode()) {
    return node->IsTextNode()
               ? Position::Make(node, static_cast<int32_t>(static_cast<Text*>(node)->length()))
               : Position::AfterNodeInParent(node);
  }
  return Position::LastInNode(node);
}

// The next node in tree order, skipping the subtree of an atomic node.
Node* NextSkippingAtomic(Node* node) {
  if (IsAtomicForEditing(node)) return TreeTraversal::NextSkippingChildrenInScope(node);
  return TreeTraversal::Next(node);
}

// Both tests must hold: nothing but space, tab, newline or carriage return, and no text boxes in
// layout. An empty text passes the first test, a no-break space fails it, and a single space that
// is rendered between two words fails the second.
bool IsCollapsibleWhitespaceText(Node* node) {
  if (!node->IsTextNode()) return false;
  const RefString& data = static_cast<Text*>(node)->data();
  for (uint32_t i = 0; i < data.Length(); ++i) {
    const char16_t c = data[i];
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return false;
  }
  return !HasTextBoxes(node->GetLayoutNode());
}

}  // namespace

// --- Node questions

bool NodeFullyInRange(Node* node, const Position& start, const Position& end) {
  if (node == nullptr) return false;
  if (Document* document = node->document()) document->RunStyleAndLayoutUpdate();
  // Touching an edge counts as inside, since both comparisons accept equality. The node's last
  // place is first moved to its backward equivalent, so a node whose end differs from `end` only
  // by such a move still counts as inside.
  return ComparePositions(FirstPlaceInOrBefore(node), start) >= 0 &&
         ComparePositions(
             BackwardEquivalentPosition(LastPlaceInOrAfter(node), BoundaryCrossing::StopAfter),
             end) <= 0;
}

// With `require_empty_style` unset, a lone style attribute passes whatever it holds. So a span
// with style="color: red" passes only when the flag is false, one with an empty style passes
// either way, and one with an id fails either way.
bool HasNoAttributesOrOnlyStyle(const Element* element, bool require_empty_style) {
  if (element == nullptr) return false;
  const uint32_t count = element->AttributeCount();
  if (count == 0) return true;
  if (count != 1 || element->AttributeAt(0).name.get() != GetDomNames().style_attr) return false;
  if (!require_empty_style) return true;
  const PropertySet* style = element->InlineStyle();
  return style == nullptr || style->size() == 0;
}

// A span with no attributes at all passes too.
bool IsSpanWithOnlyStyleAttribute(const Node* node) {
  return IsHtmlTag(node, "span") &&
         HasNoAttributesOrOnlyStyle(static_cast<const Element*>(node), false);
}

// Tells that unwrapping the span would lose no attribute but an empty style.
bool IsUnstyledSpan(const Node* node) {
  return IsHtmlTag(node, "span") &&
         HasNoAttributesOrOnlyStyle(static_cast<const Element*>(node), true);
}

// In a text of length 3, offset 2 gives true and 3 gives false. Containers are measured by
// counting children, and other nodes have no inside, so the answer for them is false.
bool IsOffsetBeforeEndOfNode(int32_t offset, const Node* node) {
  if (node->IsCharacterDataNode()) {
    return offset < static_cast<int32_t>(static_cast<const CharacterData*>(node)->length());
  }
  if (!node->IsContainerNode()) return false;
  int32_t count = 0;
  for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) ++count;
  return offset < count;
}

// Climbs from the anchor to the nearest table cell, so that a style is not pushed down from beyond
// the cell; without a cell on the way, the editing root is the limit.
Node* PushDownBoundary(const Position& position) {
  Node* root = OutermostEditableRoot(position);
  for (Node* node = position.AnchorNode(); node != nullptr; node = node->parentNode()) {
    // Given an editable root, only editable nodes can be the boundary. With no root, every
    // ancestor is considered.
    if (root == nullptr || node->IsEditableByStyle()) {
      const LayoutNode* box = node->GetLayoutNode();
      // Layout decides when there is a box, so any element laid out as a table cell counts, and a
      // td laid out otherwise does not. The tag is consulted only for nodes without a box.
      if (box != nullptr ? box->IsOfKind(kLayoutKindTableCell)
                         : IsHtmlTag(node, "td") || IsHtmlTag(node, "th")) {
        return node;
      }
    }
    if (node == root) break;
  }
  return EditingRootOfPosition(position);
}

// --- Removal from elements

bool StylingEdit::ShouldRemoveElementEntirely(const Element* element) const {
  if (element == nullptr) return false;
  // Two elements match on the whole qualified name or on local name plus namespace, so a different
  // prefix alone does not keep an element.
  if (styled_element_ != nullptr &&
      (element->TagQName() == styled_element_->TagQName() ||
       (element->localName() == styled_element_->localName() &&
        element->namespaceURI() == styled_element_->namespaceURI()))) {
    return true;
  }
  return element_predicate_ != nullptr && element_predicate_(element);
}

// A bold element without attributes is unwrapped, while one with an id is turned into a span
// instead of being dropped.
void StylingEdit::ReplaceWithSpanOrUnwrap(Element* element, EditAbortFlag* abort) {
  if (HasNoAttributesOrOnlyStyle(element, true)) {
    RemoveKeepingChildren(element, abort);
    return;
  }
  ApplyWithLocalFlag(MakeGarbageCollected<ReplaceWithSpanStep>(element));
}

// Returns true if something was removed or, under kRemoveInquire, would be. The checks run from
// the largest change to the smallest: the whole element, then what its tag or attributes imply,
// then single inline declarations. When `extracted` is given it collects what was taken, for the
// caller to hand to the children.
bool StylingEdit::RemoveStyleFromElement(EditStyle* style, Element* element, EditAbortFlag* abort,
                                         StyleRemovalMode mode, EditStyle* extracted) {
  if (element == nullptr) return false;
  if (Document* current = element->document()) current->UpdateStyleForNodeIfNeeded(element);
  Node* parent = element->parentNode();
  // Unwrapping or replacing an element changes its parent's child list, so the parent has to be
  // editable. An editable element directly under an uneditable parent is therefore left alone, and
  // so are detached nodes and shadow roots.
  if (IsScopeRoot(element) || parent == nullptr || !parent->IsEditableByStyle()) return false;
  if (ShouldRemoveElementEntirely(element)) {
    if (mode == kRemoveInquire) return true;
    // The inline style goes away with the element, so it is saved before the removal.
    if (extracted != nullptr && element->InlineStyle() != nullptr) {
      extracted->MergeProperties(element->InlineStyle(), kOverrideValues);
    }
    RemoveKeepingChildren(element, abort);
    return *abort == 0;
  }
  const bool result = RemovePresentationalEquivalents(style, element, mode, extracted, abort);
  if (*abort != 0) return false;
  // The step above may have unwrapped or replaced the element; a detached one has no inline style
  // left worth editing.
  if (!element->IsConnected()) return result;
  // Runs even when the step above already removed something, because one element can carry the
  // same style twice, for example as a colour attribute and as an inline colour.
  if (RemoveConflictingInlineProperties(style, element, mode, extracted, abort)) return true;
  return result;
}

bool StylingEdit::RemovePresentationalEquivalents(EditStyle* style, Element* element,
                                                  StyleRemovalMode mode, EditStyle* extracted,
                                                  EditAbortFlag* abort) {
  // Both questions get null outputs here, so nothing is collected and nothing is edited.
  if (mode == kRemoveInquire) {
    if (style->properties() == nullptr || style->properties()->size() == 0) return false;
    return style->ConflictsWithImpliedStyle(element, nullptr, true) ||
           style->ExtractConflictingAttributes(element, true, nullptr, nullptr, kRemoveIfNeeded);
  }
  // A tag that itself implies the conflicting style ends the work: the element is replaced or
  // unwrapped, and its attributes are not looked at.
  if (style->ConflictsWithImpliedStyle(element, extracted, mode != kRemoveAlways)) {
    ReplaceWithSpanOrUnwrap(element, abort);
    return *abort == 0;
  }
  std::vector<const InternedString*> names;
  // A push-down keeps the writing direction where it is: dir is left out then.
  if (!style->ExtractConflictingAttributes(element, extracted == nullptr, extracted, &names,
                                           mode)) {
    return false;
  }
  // The names were gathered beforehand, so the attributes are not changed while they are being
  // examined. Setting a null string is how an attribute is cleared here.
  for (const InternedString* name : names) {
    QualifiedName* qualified = AttributeName(RefStringToUtf8(name->string()).c_str());
    SetAttribute(element, qualified, RefString());
  }
  // Clearing the colour of a font element that had only a colour leaves nothing to keep, so it is
  // unwrapped; with a size as well it stays. Elements other than font and span stay even when
  // bare.
  if ((IsHtmlTag(element, "font") || IsHtmlTag(element, "span")) &&
      HasNoAttributesOrOnlyStyle(element, true)) {
    RemoveKeepingChildren(element, abort);
    return *abort == 0;
  }
  return true;
}

bool StylingEdit::RemoveConflictingInlineProperties(EditStyle* style, Element* element,
                                                    StyleRemovalMode mode, EditStyle* extracted,
                                                    EditAbortFlag* abort) {
  if (mode == kRemoveInquire) return style->ConflictsWithInlineStyle(element, nullptr, nullptr);
  std::vector<int32_t> conflicting;
  if (!style->ConflictsWithInlineStyle(element, extracted, &conflicting)) return false;
  // The ids are complete before the first step runs, since each step alters the declarations that
  // were just compared.
  for (int32_t id : conflicting) {
    ApplyWithLocalFlag(
        MakeGarbageCollected<RemoveInlineStylePropertyStep>(document(), element, id));
  }
  // A span that lost its last declaration goes away, unless it has another attribute such as an
  // id. The result is true either way, so callers learn of a failed unwrapping from `abort` alone.
  if (IsUnstyledSpan(element)) {
    RemoveKeepingChildren(element, abort);
  }
  return true;
}

// `run_start` and `run_end` are references because removal can unwrap the very elements that mark
// the run's edges; on return they name the nodes now standing there. `past_end` is excluded and
// may be null, which means up to the end of the tree.
void StylingEdit::RemoveStyleFromRun(EditStyle* style, Node*& run_start, Node*& run_end,
                                     Node* past_end, EditAbortFlag* abort) {
  Node* next = nullptr;
  for (Node* node = run_start; node != nullptr && node != past_end; node = next) {
    if (!node->IsConnected()) return;
    // Taken before the removal: an element replaced by its children hands them on in place.
    next = NextSkippingAtomic(node);
    if (!node->IsHtmlElement()) continue;
    Element* element = static_cast<Element*>(node);
    // Read now because a detached element no longer knows its neighbours or parent.
    Node* previous_sibling = element->previousSibling();
    Node* next_sibling = element->nextSibling();
    Node* parent = element->parentNode();
    RemoveStyleFromElement(style, element, abort, kRemoveIfNeeded, nullptr);
    if (*abort != 0) return;
    if (element->IsConnected() || parent == nullptr) continue;
    // Take siblings a, E, c, where E holds x and y and is both edges of the run. Once E is
    // unwrapped the order is a, x, y, c: the start becomes the node after a, which is x, and the
    // end becomes the node before c, which is y. Without a neighbour, the parent's first or last
    // child takes its place.
    if (run_start == element) {
      run_start =
          previous_sibling != nullptr ? previous_sibling->nextSibling() : parent->firstChild();
    }
    if (run_end == element) {
      run_end = next_sibling != nullptr ? next_sibling->previousSibling() : parent->lastChild();
    }
  }
}

// --- Removing over a range

void StylingEdit::RemoveInlineStyle(EditStyle* style, const Position& start, const Position& end,
                                    EditAbortFlag* abort) {
  StyleAndLayoutUpdate();
  // A start at the end of a text, such as offset 3 of "abc", selects nothing in that text. Moving
  // on to the next caret place makes the push-down aim at the node where selected content begins.
  Position push_down_start = ForwardEquivalentPosition(start, BoundaryCrossing::StopAfter);
  if (Node* node = push_down_start.AnchorNode();
      node != nullptr && node->IsTextNode() &&
      !IsOffsetBeforeEndOfNode(push_down_start.OffsetInContainer(), node)) {
    push_down_start = NextCaretPlace(MakeDisplayPosition({push_down_start, Affinity::kDownstream}),
                                     BoundaryCrossing::StopAfter)
                          .position();
  }
  // The same at the other edge: an end at offset 0 of a text selects none of it, so the previous
  // caret place is used.
  Position push_down_end = BackwardEquivalentPosition(end, BoundaryCrossing::StopAfter);
  if (Node* node = push_down_end.AnchorNode();
      node != nullptr && node->IsTextNode() && push_down_end.OffsetInContainer() == 0) {
    push_down_end = PreviousCaretPlace(MakeDisplayPosition({push_down_end, Affinity::kDownstream}),
                                       BoundaryCrossing::StopAfter)
                        .position();
  }
  // Push-down comes before the walk because the walk strips only elements fully inside the range;
  // a conflicting ancestor that reaches past an edge would otherwise keep showing its style. The
  // call for the end works on the tree left by the call for the start.
  if (push_down_start.AnchorNode() != nullptr) {
    PushStyleDownAround(style, push_down_start.AnchorNode(), abort);
    if (*abort != 0) return;
  }
  if (push_down_end.AnchorNode() != nullptr) {
    PushStyleDownAround(style, push_down_end.AnchorNode(), abort);
    if (*abort != 0) return;
  }

  // Push-down may have detached an anchor; the moved position then stands in for the original one.
  Position new_start =
      start.AnchorNode() != nullptr && start.AnchorNode()->IsConnected() ? start : push_down_start;
  Position new_end =
      end.AnchorNode() != nullptr && end.AnchorNode()->IsConnected() ? end : push_down_end;
  if (new_start.ContainerNode() == nullptr || new_end.ContainerNode() == nullptr) return;

  Node* end_node = new_end.AnchorNode();
  Node* node = new_start.AnchorNode();
  while (node != nullptr) {
    Node* next = NextSkippingAtomic(node);
    if (node->IsHtmlElement() && NodeFullyInRange(node, start, end)) {
      Element* element = static_cast<Element*>(node);
      Node* last_child = element->lastChild();
      // `last_child` is where `new_end` retreats if this element disappears. An empty element has
      // no child for that, so the nearest preceding sibling, its own or an ancestor's, is taken.
      if (last_child == nullptr) {
        for (Node* up = element; up != nullptr && last_child == nullptr; up = up->parentNode()) {
          last_child = up->previousSibling();
        }
      }
      Node* next_node = element->firstChild() != nullptr
                            ? element->firstChild()
                            : TreeTraversal::NextSkippingChildrenInScope(element);
      EditStyle* extracted = nullptr;
      Node* first_child = nullptr;
      // A style is collected only from an element that goes entirely, as only then do its children
      // lose inline declarations that may have nothing to do with `style`. In the other cases
      // `extracted` stays null, which also lets a conflicting dir attribute be removed.
      if (ShouldRemoveElementEntirely(element)) {
        extracted = EditStyle::Create();
        first_child = element->firstChild();
      }
      RemoveStyleFromElement(style, element, abort, kRemoveAlways, extracted);
      if (*abort != 0) return;
      if (!element->IsConnected()) {
        // If both positions are anchored in an element holding just the text "one", unwrapping it
        // moves the start to offset 0 of that text and the end to offset 3.
        if (new_start.AnchorNode() == element) {
          new_start = next_node != nullptr ? FirstPlaceInOrBefore(next_node) : Position();
        }
        if (new_end.AnchorNode() == element) {
          new_end = last_child != nullptr ? LastPlaceInOrAfter(last_child) : Position();
        }
        // The children now stand in the element's place, so the walk goes on with the first of
        // them, even where `next` had skipped the subtree of an atomic element.
        next = next_node;
      }
      if (extracted != nullptr) {
        for (Node* child = first_child; child != nullptr; child = child->nextSibling()) {
          ApplyInlineStyleToPushDown(child, extracted, abort);
          if (*abort != 0) return;
          // The former children now sit among the element's old siblings, so the loop has to stop
          // at the last of them or it would style nodes that were never inside.
          if (child == last_child) break;
        }
      }
      // `end_node` was fixed before the walk, so the comparison works even if the element has just
      // been detached.
      if (element == end_node) break;
    } else if (node == end_node) {
      break;
    }
    node = next;
  }
  // Stores the adjusted range for the steps that follow; the early returns above leave the stored
  // one as it was.
  UpdateStartAndEnd(new_start, new_end);
}

// --- Push-down

Element* StylingEdit::HighestAncestorWithConflictingStyle(EditStyle* style, Node* node) {
  // The search starts with `node` itself, so the result can be the node and not an ancestor. Each
  // match overwrites the one before, leaving the topmost, and the boundary is still examined
  // before the loop stops.
  if (node == nullptr) return nullptr;
  Node* boundary = PushDownBoundary(FirstPlaceInOrBefore(node));
  Element* highest = nullptr;
  for (Node* current = node; current != nullptr && !IsScopeRoot(current);
       current = current->parentNode()) {
    if (current->IsHtmlElement()) {
      // Inquire mode makes no edits, so a throwaway flag is enough.
      EditAbortFlag ignored = 0;
      if (RemoveStyleFromElement(style, static_cast<Element*>(current), &ignored, kRemoveInquire,
                                 nullptr)) {
        highest = static_cast<Element*>(current);
      }
    }
    if (current == boundary) break;
  }
  return highest;
}

// Say a bold element holds a, an italic element around the target T, and c. Bold is taken off the
// outer element and given back to a, the italic element and c. The next round strips it from the
// italic element, and T, being the target, gets nothing. The loop ends when the target is reached.
void StylingEdit::PushStyleDownAround(EditStyle* style, Node* target, EditAbortFlag* abort) {
  Element* highest = HighestAncestorWithConflictingStyle(style, target);
  if (highest == nullptr) return;
  Node* current = highest;
  std::vector<Element*> pushed;
  while (current != nullptr && current != target && current->Contains(target)) {
    // A snapshot is needed: removing `current` moves its children to its parent, and wrapping them
    // changes their sibling links.
    std::vector<Node*> children;
    for (Node* child = current->firstChild(); child != nullptr; child = child->nextSibling()) {
      children.push_back(child);
    }
    const bool current_pushed = CanCarryInlineStyle(current) && current->IsElementNode() &&
                                ShouldRemoveElementEntirely(static_cast<Element*>(current));
    // Elements that go entirely are remembered across levels, so children beside the path further
    // down are wrapped in copies of all of them. The outermost comes first in the list and so ends
    // up as the outermost wrapper.
    if (current_pushed) pushed.push_back(static_cast<Element*>(current));
    EditStyle* extracted = EditStyle::Create();
    if (current->IsHtmlElement()) {
      RemoveStyleFromElement(style, static_cast<Element*>(current), abort, kRemoveAlways,
                             extracted);
      if (*abort != 0) return;
    }
    Node* next_current = nullptr;
    for (Node* child : children) {
      if (child->parentNode() == nullptr || IsScopeRoot(child)) continue;
      const bool holds_target = child == target || child->Contains(target);
      if (!holds_target) {
        for (Element* element : pushed) {
          Element* clone = element->CloneWithoutChildren();
          // The inline style is already in `extracted` and reaches the child separately, so the
          // copy must not carry it as well.
          clone->RemoveAttribute(GetDomNames().style_attr);
          // Only the first clone keeps the identity of the element it copies.
          SetAttribute(element, GetDomNames().id_attr, RefString());
          if (IsHtmlTag(element, "a")) SetAttribute(element, GetDomNames().name_attr, RefString());
          SurroundNodesWithElement(child, child, clone, abort);
          if (*abort != 0) return;
        }
      }
      // The target is normally spared, as it is what should lose the style. If `current` went
      // entirely, though, its other inline declarations went too, and the target has to get them
      // back.
      if (child != target || current_pushed) {
        ApplyInlineStyleToPushDown(child, extracted, abort);
        if (*abort != 0) return;
      }
      if (holds_target) next_current = child;
    }
    current = next_current;
  }
}

void StylingEdit::ApplyInlineStyleToPushDown(Node* node, EditStyle* style, EditAbortFlag* abort) {
  if (node == nullptr) return;
  // The layout node is read next, so the node's style has to be current.
  if (Document* current = node->document()) current->UpdateStyleForNodeIfNeeded(node);
  if (style == nullptr || style->IsEmpty() || node->GetLayoutNode() == nullptr ||
      IsHtmlTag(node, "iframe")) {
    return;
  }
  EditStyle* new_style = style;
  // The node's own declarations win: a pushed red on a node that says blue stays blue. The merge
  // is done on a copy because the caller passes the same `style` to the following siblings.
  if (node->IsHtmlElement() && static_cast<Element*>(node)->InlineStyle() != nullptr) {
    new_style = style->Copy();
    new_style->MergeProperties(static_cast<Element*>(node)->InlineStyle(), kOverrideValues);
  }
  const LayoutNode* box = node->GetLayoutNode();
  // The attribute can be overwritten whole because the old declarations were merged in above.
  // Text, non-HTML elements and empty blocks take the wrapper path below.
  if ((box->IsInlineLevel() || (node->IsContainerNode() && node->firstChild() != nullptr)) &&
      node->IsHtmlElement()) {
    SetAttribute(static_cast<Element*>(node), GetDomNames().style_attr, new_style->AsText());
    return;
  }
  // Whitespace that renders nothing would only gain a useless wrapper.
  if (IsCollapsibleWhitespaceText(node)) return;
  AddInlineStyleIfNeeded(new_style, node, node, abort);
}

void StylingEdit::RemoveBidiEmbeddings(Node* node, Node* stop, EditAbortFlag* abort) {
  if (node == nullptr) return;
  Element* block = EnclosingBlock(node, BoundaryCrossing::Never);
  if (block == nullptr) return;
  // Starts at the parent, so `node` itself is not changed, and stops before the enclosing block or
  // `stop`, whichever comes first.
  for (Node* current = node->parentNode();
       current != nullptr && current != block && current != stop; current = current->parentNode()) {
    if (!current->IsElementNode() || !CanCarryInlineStyle(current)) continue;
    const int32_t keyword = ComputedBidiKeyword(current);
    if (keyword == 0 || keyword == kKeywordNormal) continue;
    Element* element = static_cast<Element*>(current);
    // Clearing dir is the whole treatment for such an element; its inline style is left as it is.
    if (element->HasAttribute(GetHtmlNames().dir_attr)) {
      SetAttribute(element, GetHtmlNames().dir_attr, RefString());
      continue;
    }
    const PropertySet* own = element->InlineStyle();
    // Edits a copy and writes it back as the style attribute, so the change goes through
    // SetAttribute like the other edits.
    MutablePropertySet* properties =
        own != nullptr ? MutablePropertySet::CreateCopy(*own) : MutablePropertySet::Create(1);
    properties->SetIdentifierValue(kPropertyUnicodeBidi, kKeywordNormal, false);
    properties->RemoveProperty(kPropertyDirection, nullptr);
    SetAttribute(element, GetDomNames().style_attr, properties->AsText());
    if (IsUnstyledSpan(element)) {
      RemoveKeepingChildren(element, abort);
      if (*abort != 0) return;
    }
  }
}

}  // namespace engine
