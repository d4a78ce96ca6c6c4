// Styling the content of an isolated range: the nodes between a start node and a past-end node
// are grouped into runs of inline siblings, and each run that does not already show the style
// gets its markup (an existing container's attributes, or new wrappers).

#include <vector>

#include "engine/css/values/property_set.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/editing/edits/styling_edit.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/positions/editing_node_offsets.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/style/edit_style.h"
#include "engine/editing/style/style_comparison.h"
#include "engine/editing/undo/edit_step.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

// Gives the nodes of a range a style by grouping inline siblings into runs and writing markup for
// each run that lacks it. ApplyInlineStyleToRange turns two positions into a start node and an
// excluded past-end node, and StyleNodeRun does the rest in fixed phases: collect runs, strip
// conflicts and pick a position per run, update layout once, compute what is missing, write.
// AddInlineStyleIfNeeded takes the same path for a single stretch of siblings. Both end in
// WriteStyleMarkup, which reuses a container where it can and otherwise wraps through
// SurroundNodesWithElement.
bool IsScopeRoot(const Node* node) { return node->IsShadowRoot(); }

// Null gives false; WriteStyleMarkup relies on this while it has no style container yet.
bool HasHtmlTag(const Node* node, const InternedString& tag) {
  return node != nullptr && node->IsHtmlElement() &&
         static_cast<const Element*>(node)->localName() == tag;
}

const InternedString& SpanTag() {
  static const InternedString& tag = *new InternedString("span");
  return tag;
}

const InternedString& FontTag() {
  static const InternedString& tag = *new InternedString("font");
  return tag;
}

// Such nodes accept edits but no new elements inside, so StyleNodeRun styles the element itself.
bool IsPlainTextOnlyEditable(const Node* node) {
  return node->IsEditableByStyle() && !node->IsRichlyEditableByStyle();
}

// The offset a position stands for in its anchor: 0 before it (or its children), its last
// editing offset after it (or its children), else the stored offset.
int32_t EditingOffsetOf(const Position& position) {
  if (position.Kind() == AnchorKind::After || position.Kind() == AnchorKind::AfterChildren) {
    return LastOffsetForEditing(position.AnchorNode());
  }
  if (position.Kind() == AnchorKind::Before || position.Kind() == AnchorKind::BeforeChildren) {
    return 0;
  }
  return position.StoredOffset();
}

// Only a space goes between the parts, so the existing text has to bring its own closing
// semicolon: "color: red;" and "color: blue;" give "color: red; color: blue;". The addition comes
// last because the later of two equal CSS properties wins.
RefString JoinStyleText(const PropertySet* current, const RefString& addition) {
  const RefString old = current != nullptr ? current->AsText() : RefString();
  std::u16string text;
  for (uint32_t i = 0; i < old.Length(); ++i) text.push_back(old[i]);
  if (!text.empty()) text.push_back(u' ');
  for (uint32_t i = 0; i < addition.Length(); ++i) text.push_back(addition[i]);
  return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
}

}  // namespace

Element* CreateHtmlElementByName(Document* document, const char* local_name) {
  return document->CreateElement(HtmlTagName(local_name));
}

// The node itself counts, not just its subtree. `past` is null when nothing follows the subtree,
// and the walk then ends with the tree.
bool HasUneditableContent(Node* node) {
  if (!node->IsEditableByStyle()) return true;
  if (!node->IsContainerNode()) return false;
  Node* past = TreeTraversal::NextSkippingChildrenInScope(node);
  for (Node* inside = TreeTraversal::Next(node); inside != nullptr && inside != past;
       inside = TreeTraversal::Next(inside)) {
    if (!inside->IsEditableByStyle()) return true;
  }
  return false;
}

// --- The range

void StylingEdit::ApplyInlineStyleToRange(EditStyle* style, const Position& start,
                                          const Position& end, EditAbortFlag* abort) {
  Node* start_node = start.AnchorNode();
  if (start_node == nullptr || end.AnchorNode() == nullptr) return;
  // A start at the end of its node, such as offset 3 of "abc", covers nothing there, so styling
  // begins with the next node. If that node already lies beyond `end`, the range is empty.
  if (EditingOffsetOf(start) >= CaretMaxOffsetOf(start_node)) {
    start_node = TreeTraversal::Next(start_node);
    if (start_node == nullptr) return;
    if (ComparePositions(end, Position::FirstInNode(start_node)) < 0) return;
  }

  // `past_end` is excluded. With an end at offset 5 of a five-character text the text is included;
  // at offset 2 the text itself is `past_end` and stays out of the runs.
  Node* past_end = end.AnchorNode();
  if (EditingOffsetOf(end) >= CaretMaxOffsetOf(past_end)) {
    past_end = TreeTraversal::NextSkippingChildrenInScope(past_end);
  }
  // A collapsed range at a line break would otherwise have the break as its own `past_end`,
  // leaving no node to style.
  if (Position::Equals(start, end) && IsLineBreakTagElement(start.AnchorNode())) {
    past_end = TreeTraversal::Next(start.AnchorNode());
  }

  // Climbs to the highest ancestor below the editing root that lies within the range, so a fully
  // selected italic element is handled as one unit and a wrapper goes around it, not around its
  // text.
  Node* editing_root = start_node->EditingRoot();
  while (start_node->parentNode() != nullptr && start_node->parentNode() != editing_root &&
         IsNodeVisuallyWithinRange(start_node->parentNode(), start, end)) {
    start_node = start_node->parentNode();
  }
  StyleNodeRun(style, start_node, past_end, abort);
}

// True as soon as one leaf lacks the style. Containers with children are passed over, since what
// is visible shows in their leaves.
bool StylingEdit::RunNeedsStyle(EditStyle* style, Node* start, Node* past_end) {
  for (Node* node = start; node != nullptr && node != past_end; node = TreeTraversal::Next(node)) {
    if (node->IsContainerNode() && node->firstChild() != nullptr) continue;
    if (style->properties() != nullptr && style->properties()->size() != 0) {
      ComputedStyleDeclaration* declaration = ComputedDeclarationOfNode(node);
      if (declaration == nullptr) return true;
      // For a bold style, a leaf already computed as bold yields an empty set and the search goes
      // on; any other leaf settles the answer.
      const MutablePropertySet* missing =
          PropertiesDifferentFromComputed(*style->properties(), StyleValueSource(declaration));
      if (missing->size() != 0) return true;
    }
    // A styled element must also be present as an ancestor, matched by local name and namespace,
    // up to and including the outermost editable root. Matching properties alone are not enough.
    if (styled_element_ != nullptr) {
      bool inside = false;
      Node* root = OutermostEditableRoot(Position::BeforeNodeInParent(node));
      for (Node* up = node->parentNode(); up != nullptr; up = up->parentNode()) {
        if (up->IsElementNode() &&
            static_cast<Element*>(up)->localName() == styled_element_->localName() &&
            static_cast<Element*>(up)->namespaceURI() == styled_element_->namespaceURI()) {
          inside = true;
          break;
        }
        if (up == root) break;
      }
      if (!inside) return true;
    }
  }
  return false;
}

// --- The runs

void StylingEdit::StyleNodeRun(EditStyle* style, Node* start_node, Node* past_end,
                               EditAbortFlag* abort) {
  // When only removal is wanted, no markup may be added.
  if (remove_only_ != 0 || start_node == nullptr) return;
  StyleAndLayoutUpdate();
  std::vector<StyledRun> runs;
  Node* node = start_node;
  while (node != nullptr && node != past_end) {
    // Moves on by one node and not past the subtree, so editable, rendered descendants are still
    // found.
    if (node->GetLayoutNode() == nullptr || !node->IsEditableByStyle()) {
      node = TreeTraversal::Next(node);
      continue;
    }
    if (IsPlainTextOnlyEditable(node) && node->IsHtmlElement()) {
      // Styling this element would also affect content past the range, so collecting stops here;
      // the runs found so far are still processed.
      if (past_end != nullptr && node->Contains(past_end)) break;
      Element* element = static_cast<Element*>(node);
      if (style->properties() != nullptr && style->properties()->size() != 0) {
        const PropertySet* own = element->InlineStyle();
        MutablePropertySet* merged =
            own != nullptr ? MutablePropertySet::CreateCopy(*own) : MutablePropertySet::Create(1);
        // The new values override the element's own. The subtree is then skipped, as no wrappers
        // may go inside.
        merged->MergeAndOverride(*style->properties());
        SetAttribute(element, GetDomNames().style_attr, merged->AsText());
      }
      node = TreeTraversal::NextSkippingChildrenInScope(node);
      continue;
    }
    // Blocks are entered and not wrapped, which keeps the inline wrappers inside them.
    if (IsEnclosingBlock(node)) {
      node = TreeTraversal::Next(node);
      continue;
    }
    if (node->IsContainerNode() && node->firstChild() != nullptr) {
      // A container that reaches past the range, or holds something uneditable, cannot be wrapped
      // whole; descending lets its eligible parts form runs of their own.
      if ((past_end != nullptr && node->Contains(past_end)) || HasUneditableContent(node)) {
        node = TreeTraversal::Next(node);
        continue;
      }
      Node* parent = node->parentNode();
      // A wrapper would have to be inserted into the parent, which must be editable for that.
      if (parent == nullptr || !parent->IsEditableByStyle()) {
        node = TreeTraversal::Next(node);
        continue;
      }
      if (IsAtomicForEditing(node)) {
        node = TreeTraversal::NextSkippingChildrenInScope(node);
        continue;
      }
    }
    // Grows the run over following siblings so that one wrapper serves them all: with x, an italic
    // element and a paragraph, the run is x up to the italic element. A line break never ends a
    // run for being a block.
    Node* run_start = node;
    Node* run_end = node;
    for (Node* sibling = node->nextSibling(); sibling != nullptr;
         sibling = sibling->nextSibling()) {
      if (sibling == past_end || (past_end != nullptr && sibling->Contains(past_end))) break;
      if (IsEnclosingBlock(sibling) && !IsLineBreakTagElement(sibling)) break;
      if (HasUneditableContent(sibling)) break;
      run_end = sibling;
    }
    Node* after_run = TreeTraversal::NextSkippingChildrenInScope(run_end);
    // A run that already shows the style is dropped, but the walk resumes after it in either case.
    if (RunNeedsStyle(style, run_start, after_run)) {
      StyledRun run;
      run.start = run_start;
      run.end = run_end;
      run.past_end = after_run;
      runs.push_back(run);
    }
    node = after_run;
  }

  for (StyledRun& run : runs) {
    // May replace `run.start` and `run.end`, so the position for style computation is chosen
    // afterwards.
    RemoveStyleFromRun(style, run.start, run.end, run.past_end, abort);
    if (*abort != 0) return;
    // Skipping leaves the position null, and the same test in the last loop keeps such a run from
    // being written.
    if (run.start == nullptr || run.end == nullptr || !run.start->IsConnected() ||
        !run.end->IsConnected()) {
      continue;
    }
    run.position_for_style = PositionForStyleComputation(run.start, &run.placeholder, abort);
    if (*abort != 0) return;
  }

  // All stripping and placeholder insertion is done by now, so one update serves every run. The
  // loop below makes no edits, which keeps the computed styles valid from the first run to the
  // last.
  StyleAndLayoutUpdate();
  for (StyledRun& run : runs) {
    if (!run.position_for_style.IsNull()) {
      run.change = StyleMarkupDelta::Construct(style, run.position_for_style);
    }
  }

  for (StyledRun& run : runs) {
    if (run.placeholder != nullptr && !IsScopeRoot(run.placeholder) &&
        run.placeholder->parentNode() != nullptr && !IsScopeRoot(run.placeholder->parentNode())) {
      // Must go before the markup is written: an empty span between two wrappers would stop
      // SurroundNodesWithElement from seeing them as neighbours to merge.
      RemoveNode(run.placeholder, abort);
      if (*abort != 0) return;
    }
    if (run.start != nullptr && run.end != nullptr && run.start->IsConnected() &&
        run.end->IsConnected()) {
      WriteStyleMarkup(run.start, run.end, run.change, false, abort);
      if (*abort != 0) return;
    }
  }
}

// An element can be asked about its own style. For other nodes an empty span is put in front,
// whose computed style shows what the node gets from its parent. When `*placeholder` is set, the
// caller has to remove that span; after an abort it stays null and the position is null.
Position StylingEdit::PositionForStyleComputation(Node* node, Element** placeholder,
                                                  EditAbortFlag* abort) {
  *placeholder = nullptr;
  if (node->IsElementNode()) return Position::StartOfNode(node);
  Element* span = CreateHtmlElementByName(document(), "span");
  InsertBefore(span, node, abort);
  if (*abort != 0) return Position();
  *placeholder = span;
  return Position::BeforeNodeInParent(span);
}

// The start and end must be connected siblings. The styled element is suppressed, so only the
// style itself is written.
void StylingEdit::AddInlineStyleIfNeeded(EditStyle* style, Node* start_node, Node* end_node,
                                         EditAbortFlag* abort) {
  if (start_node == nullptr || end_node == nullptr || !start_node->IsConnected() ||
      !end_node->IsConnected()) {
    return;
  }
  Element* placeholder = nullptr;
  const Position position = PositionForStyleComputation(start_node, &placeholder, abort);
  if (*abort != 0) return;
  StyleAndLayoutUpdate();
  const StyleMarkupDelta change = StyleMarkupDelta::Construct(style, position);
  // The delta has been computed, so the helper span goes before any wrapper is placed.
  if (placeholder != nullptr) {
    RemoveNode(placeholder, abort);
    if (*abort != 0) return;
  }
  WriteStyleMarkup(start_node, end_node, change, true, abort);
}

// --- The markup

void StylingEdit::WriteStyleMarkup(Node* start_node, Node* end_node, const StyleMarkupDelta& change,
                                   bool suppress_styled_element, EditAbortFlag* abort) {
  Element* font_container = nullptr;
  Element* style_container = nullptr;
  Node* start = start_node;
  Node* end = end_node;
  // Descends while the range is a single node, looking for elements to reuse. For a font element
  // holding just a span with text, the font becomes the font container; it is also the first style
  // container, until the span replaces it. Once a span is held, only a deeper span replaces it. A
  // range of several nodes never enters the loop, so new wrappers are made.
  while (start == end) {
    if (HasHtmlTag(start, FontTag())) {
      font_container = static_cast<Element*>(start);
    }
    if (start->IsHtmlElement()) {
      const bool is_span = HasHtmlTag(start, SpanTag());
      if (is_span || (start->firstChild() != nullptr && !HasHtmlTag(style_container, SpanTag()))) {
        style_container = static_cast<Element*>(start);
      }
    }
    if (!start->IsContainerNode() || start->firstChild() == nullptr) break;
    start = start->firstChild();
    end = end->lastChild();
  }

  if (!change.font_colour.IsEmpty() || !change.font_face.IsEmpty() || !change.font_size.IsEmpty()) {
    static QualifiedName* const color_attr = AttributeName("color");
    static QualifiedName* const face_attr = AttributeName("face");
    static QualifiedName* const size_attr = AttributeName("size");
    if (font_container != nullptr) {
      if (!change.font_colour.IsEmpty())
        SetAttribute(font_container, color_attr, change.font_colour);
      if (!change.font_face.IsEmpty()) SetAttribute(font_container, face_attr, change.font_face);
      if (!change.font_size.IsEmpty()) SetAttribute(font_container, size_attr, change.font_size);
    } else {
      // Not in the tree yet, so its attributes are set directly; inserting it is the edit.
      Element* font = CreateHtmlElementByName(document(), "font");
      if (!change.font_colour.IsEmpty()) font->SetAttribute(color_attr, change.font_colour);
      if (!change.font_face.IsEmpty()) font->SetAttribute(face_attr, change.font_face);
      if (!change.font_size.IsEmpty()) font->SetAttribute(size_attr, change.font_size);
      SurroundNodesWithElement(start_node, end_node, font, abort);
      if (*abort != 0) return;
    }
  }

  if (!change.css_text.IsEmpty()) {
    if (style_container != nullptr) {
      // Keeps the existing declarations and appends the new ones. The container found above is
      // still valid, because a new font element goes around it.
      SetAttribute(style_container, GetDomNames().style_attr,
                   JoinStyleText(style_container->InlineStyle(), change.css_text));
    } else {
      Element* span = CreateHtmlElementByName(document(), "span");
      span->SetAttribute(GetDomNames().style_attr, change.css_text);
      SurroundNodesWithElement(start_node, end_node, span, abort);
      if (*abort != 0) return;
    }
  }

  struct Wrapper {
    uint8_t flag;
    const char* tag;
  };
  // The order sets the nesting: each wrapper goes directly around the nodes, inside the ones
  // before it, so bold with italic gives b around i. If both subscript and superscript are set,
  // only sub is written.
  const Wrapper wrappers[] = {
      {change.bold, "b"},
      {change.italic, "i"},
      {change.underline, "u"},
      {change.line_through, "strike"},
      {change.subscript, "sub"},
      {static_cast<uint8_t>(change.superscript != 0 && change.subscript == 0), "sup"},
  };
  for (const Wrapper& wrapper : wrappers) {
    if (wrapper.flag == 0) continue;
    SurroundNodesWithElement(start_node, end_node, CreateHtmlElementByName(document(), wrapper.tag),
                             abort);
    if (*abort != 0) return;
  }

  if (styled_element_ != nullptr && !suppress_styled_element) {
    // A fresh copy per call lets one styled element serve many runs. Coming last, it is the
    // innermost new wrapper.
    SurroundNodesWithElement(start_node, end_node, styled_element_->CloneWithoutChildren(), abort);
  }
}

// `end_node` must be `start_node` or a later sibling, as the loop follows sibling links until it
// meets it.
void StylingEdit::SurroundNodesWithElement(Node* start_node, Node* end_node, Element* element,
                                           EditAbortFlag* abort) {
  Node* node = start_node;
  InsertBefore(element, start_node, abort);
  if (*abort != 0) return;
  if (Document* current = element->document()) current->UpdateStyleForNodeIfNeeded(element);
  while (node != nullptr) {
    // Read before the removal, which clears the node's sibling link.
    Node* next = node->nextSibling();
    // Uneditable nodes stay where they are and so end up after the wrapper.
    if (node->IsEditableByStyle()) {
      RemoveNode(node, abort);
      if (*abort != 0) return;
      AppendToParent(node, element, abort);
      if (*abort != 0) return;
    }
    if (node == end_node) break;
    node = next;
  }
  // Joins equal neighbours so that styling adjacent text twice does not leave two wrappers side by
  // side. The following element is the one kept, so `element` is moved to it before the preceding
  // side is checked.
  Node* next_sibling = element->nextSibling();
  if (next_sibling != nullptr && next_sibling->IsElementNode() &&
      ElementsMatchForMerge(element, static_cast<Element*>(next_sibling))) {
    MergeAdjacentElements(element, static_cast<Element*>(next_sibling), abort);
    if (*abort != 0) return;
    element = static_cast<Element*>(next_sibling);
  }
  // With a b around x directly before the new b around y, the two become one b holding both.
  Node* previous = element->previousSibling();
  if (previous != nullptr && previous->IsElementNode() && previous->IsEditableByStyle() &&
      previous->nextSibling() != nullptr && previous->nextSibling()->IsElementNode() &&
      ElementsMatchForMerge(static_cast<Element*>(previous),
                            static_cast<Element*>(previous->nextSibling()))) {
    MergeAdjacentElements(static_cast<Element*>(previous),
                          static_cast<Element*>(previous->nextSibling()), abort);
  }
}

}  // namespace engine
