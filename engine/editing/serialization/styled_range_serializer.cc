// The styled range serializer (styled_range_serializer.h).

#include "engine/editing/serialization/styled_range_serializer.h"

#include <stdint.h>

#include <algorithm>
#include <vector>

#include "base/check/check.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/property_set_serializer.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/editable_region_clamps.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/flat_tree_walks.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/positions/position_range.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_endpoints.h"
#include "engine/editing/style/edit_style.h"
#include "engine/editing/style/style_comparison.h"
#include "engine/heap/string_accumulator.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

// The opening of a span carrying the style the copied text shares with its surroundings, up to
// the attribute value, and what closes the attribute and the tag; the span's end tag.
constexpr char kStyleSpanOpen[] = "<span style=\"";
constexpr char kStyleSpanOpenClose[] = "\">";
constexpr char kStyleSpanEnd[] = "</span>";
static_assert(sizeof(kStyleSpanOpen) - 1 == 13 && sizeof(kStyleSpanEnd) - 1 == 7);
// The URL notation a body's background attribute is written in.
constexpr char kUrlNotationStart[] = "url('";
constexpr char kUrlNotationEnd[] = "')";
// The open-ancestor stack never holds more nodes than this.
constexpr size_t kMaxOpenAncestors = size_t{1} << 24;

// The element whose content is serialised even where nothing is rendered (its options are not
// laid out as children of their own).
const QualifiedName& KeepsUnrenderedTag() {
  static const QualifiedName* const kTag = HtmlTagName("select");
  return *kTag;
}

// The element whose text child is written as it stands, never as rendered text.
bool IsRawTextHolder(const Node* node) { return IsFormControlTagAElement(node); }

// Navigation of the node tree or of the flat tree.
struct Walk {
  // This must agree with the `flat_tree` flag of the context used beside it: SharesWrappingStyle
  // builds its own Walk from the context, so a mismatch would compare parents in one tree while
  // the nodes are visited in the other.
  bool flat;

  Node* Parent(const Node* node) const {
    return flat ? FlatTreeParent(node) : const_cast<Node*>(node)->parentNode();
  }
  Node* FirstChild(const Node* node) const {
    return flat ? FlatTreeFirstChild(node) : node->firstChild();
  }
  Node* NextSibling(const Node* node) const {
    return flat ? FlatTreeSibling(node, kFlatTreeNext) : node->nextSibling();
  }
  // Preorder step: the first child if there is one, otherwise the node after this subtree.
  // WalkRangeNodes relies on this order to meet a parent before its children.
  Node* Next(const Node* node) const {
    if (Node* child = FirstChild(node)) return child;
    return NextSkippingChildren(node);
  }
  Node* NextSkippingChildren(const Node* node) const {
    if (flat) return FlatTreeNextSkippingChildren(node);
    return TreeTraversal::NextSkippingChildren(node, nullptr);
  }
  // Strict test by climbing parents in the walk's tree: a node is not its own descendant, and a
  // null on either side gives false. The cost grows with the depth of `node`.
  bool IsDescendantOf(const Node* node, const Node* ancestor) const {
    if (node == nullptr || ancestor == nullptr) return false;
    for (Node* at = Parent(node); at != nullptr; at = Parent(at)) {
      if (at == ancestor) return true;
    }
    return false;
  }
};

Position FirstPositionOf(Node* node) {
  if (node == nullptr) return Position();
  if (node->IsTextNode()) return Position::Make(node, 0);
  return Position::FirstInNode(node);
}

bool InsideKeepsUnrenderedElement(Node* node) {
  return NearestAncestorWithTag(FirstPositionOf(node), KeepsUnrenderedTag()) != nullptr;
}

// A style object may exist without a property set, so both are tested. Text spans depend on this
// check, because they write into the copied style's properties without testing for null again.
bool HasProperties(const EditStyle* style) {
  return style != nullptr && style->properties() != nullptr;
}

// A shadow host shown through a built-in shadow tree: its youngest root, passing legacy roots
// towards older ones, is built-in.
bool HostsBuiltInShadowTree(const Node* node) {
  if (!node->IsElementNode()) return false;
  ElementShadow* shadow = static_cast<const Element*>(node)->Shadow();
  if (shadow == nullptr) return false;
  // Only legacy roots are passed over. With a legacy youngest root and a built-in one behind it
  // the answer is true; a youngest root of another kind ends the search at once with false.
  ShadowRoot* root = shadow->YoungestShadowRoot();
  while (root != nullptr && root->kind() == kShadowRootLegacy) root = root->OlderShadowRoot();
  return root != nullptr && root->kind() == kShadowRootBuiltIn;
}

// Does nothing in a dry run (null buffer) or for nodes without tags, so the walk can call it for
// whatever it closes.
void WriteEndMarkup(RangeWalkContext* context, Node* node) {
  if (context->buffer == nullptr || !node->IsElementNode()) return;
  context->buffer->AppendEndTagOf(*static_cast<Element*>(node));
}

// Grows by about a quarter instead of leaving it to the vector: capacity 0 becomes 4, then 4
// becomes max(5, 4, 6) = 6, and 6 becomes 8. The limit is checked before anything is reserved.
void PushOpenAncestor(std::vector<Node*>* stack, Node* node) {
  KILN_CHECK(stack->size() < kMaxOpenAncestors, "too many open ancestors in a range");
  if (stack->size() == stack->capacity()) {
    const size_t capacity = stack->capacity();
    stack->reserve(std::max({stack->size() + 1, size_t{4}, capacity + capacity / 4 + 1}));
  }
  stack->push_back(node);
}

// Declared ahead because the walk and SerializeHostWithOwnChildren call each other.
Node* WalkRangeNodes(RangeWalkContext* context, const Walk& walk, Node* start, Node* past_end);

// A built-in shadow host in the flat walk: the host and its own children as the node tree has
// them, its built-in content left out.
void SerializeHostWithOwnChildren(RangeWalkContext* context, Node* host) {
  AppendStartMarkupInRange(context, host);
  if (Node* first = host->firstChild()) {
    // The copy shares the buffer, so the children land in the same output, while the caller's
    // context keeps its flat flag. The nested walk ends at the node that follows the host's
    // subtree in the node tree, so it stays inside the host.
    RangeWalkContext own = *context;
    own.flat_tree = false;
    WalkRangeNodes(&own, Walk{false}, first, TreeTraversal::NextSkippingChildren(host, nullptr));
  }
  WriteEndMarkup(context, host);
}

// Writes start tags on the way down and keeps opened nodes on a stack until the next node lies
// outside them. Ancestors of `start` were never on that stack, so they are wrapped around the
// output once the walk leaves them. The path taken does not depend on the buffer, which lets a dry
// run with a null buffer find the same last closed node as the real run.
Node* WalkRangeNodes(RangeWalkContext* context, const Walk& walk, Node* start, Node* past_end) {
  std::vector<Node*> ancestors;
  Node* last_closed = nullptr;
  Node* next = nullptr;
  for (Node* node = start; node != nullptr && node != past_end; node = next) {
    // Taken before the node is handled; the branches that skip a subtree replace it.
    next = walk.Next(node);
    // A block that would be opened just before the end writes nothing.
    if (!node->IsTextNode() && IsEnclosingBlock(node) && node->firstChild() != nullptr &&
        next == past_end) {
      continue;
    }
    if (node->GetLayoutNode() == nullptr && !InsideKeepsUnrenderedElement(node)) {
      // Unrendered: left out with its subtree.
      next = walk.NextSkippingChildren(node);
      // When the end lies inside the skipped subtree, stepping over that subtree would also step
      // over `past_end`, and the loop would run on past the range. Setting `next` to the end stops
      // it here.
      if (past_end != nullptr && walk.IsDescendantOf(past_end, node)) next = past_end;
    } else if (walk.flat && HostsBuiltInShadowTree(node)) {
      SerializeHostWithOwnChildren(context, node);
      last_closed = node;
      next = walk.NextSkippingChildren(node);
      if (past_end != nullptr && walk.IsDescendantOf(past_end, node)) next = past_end;
    } else {
      AppendStartMarkupInRange(context, node);
      if (walk.FirstChild(node) != nullptr) {
        // The end tag is owed from here on. The `continue` goes straight to the first child, and
        // the closing loop below pays the tag when the walk leaves this node.
        PushOpenAncestor(&ancestors, node);
        continue;
      }
      // A node without children in the walk's tree is closed at once and never reaches the stack.
      WriteEndMarkup(context, node);
      last_closed = node;
    }

    // With a sibling still to come, the parent stays open and there is nothing to close. Reaching
    // the end of the range overrides this, since the open ancestors must then be closed whatever
    // follows.
    if (walk.NextSibling(node) != nullptr && next != past_end) continue;
    // Close what the next node is not inside of.
    while (!ancestors.empty()) {
      // Innermost first, so the tags nest. For a `p` inside a `div`, with the next node after the
      // `div`, this closes `p`, then `div`, and stops at the first ancestor that still holds the
      // next node. At the end of the range the whole stack is emptied.
      Node* ancestor = ancestors.back();
      if (next != nullptr && next != past_end && walk.IsDescendantOf(next, ancestor)) break;
      ancestors.pop_back();
      WriteEndMarkup(context, ancestor);
      last_closed = ancestor;
    }
    // At the end of the range no further wrapping is done here; SerializeRange decides how far up
    // the result is wrapped.
    if (next == past_end || next == nullptr) continue;
    Node* next_parent = walk.Parent(next);
    if (node == next_parent) continue;
    // Ancestors of the range's start that were never opened are written around it.
    Node* from =
        last_closed != nullptr && walk.IsDescendantOf(node, last_closed) ? last_closed : node;
    // Say the range starts at the text "x" in a `b` in a first `p`, and a second `p` follows.
    // Neither `b` nor the first `p` was opened, so both are wrapped around "x", and the climb
    // stops at the parent of the second `p`. The climb begins above the last closed node when that
    // node holds `node`, so an ancestor closed from the stack is not written twice.
    for (Node* parent = walk.Parent(from); parent != nullptr && parent != next_parent;
         parent = walk.Parent(parent)) {
      // Wrapping does not cross out of a shadow tree, and an ancestor that has no layout node is
      // passed over without a tag.
      if (parent->IsShadowRoot()) break;
      if (parent->GetLayoutNode() == nullptr) continue;
      WrapWithAncestor(context, parent, StyleForAncestor(context, parent));
      last_closed = parent;
    }
  }
  // Null when nothing was closed, for example when the nodes of the range were all unrendered.
  // Otherwise the caller goes on wrapping from this node's parent.
  return last_closed;
}

template <typename PositionType>
Node* ContainerTextNode(const PositionType& position) {
  Node* container = position.ContainerNode();
  return container != nullptr && container->IsTextNode() ? container : nullptr;
}

// The node-tree positions the buffer cuts text at: text boundaries only.
Position TextBoundaryOf(const Position& position) {
  // A null position tells the buffer that this end cuts no text, so an end between elements leaves
  // text nodes whole.
  if (ContainerTextNode(position) == nullptr) return Position();
  return Position::Make(position.ContainerNode(), position.OffsetInContainer());
}
Position TextBoundaryOf(const FlatPosition& position) {
  if (ContainerTextNode(position) == nullptr) return Position();
  return Position::Make(position.ContainerNode(), position.OffsetInContainer());
}

// The display-position steps of the two trees.
DisplayPosition MakeDisplay(const Position& position) {
  // The overloads from here on give both position types the same function names, so SerializeRange
  // can be written once as a template.
  return MakeDisplayPosition({position, Affinity::kDownstream});
}
FlatDisplayPosition MakeDisplay(const FlatPosition& position) {
  return MakeDisplayPositionInFlatTree({position, Affinity::kDownstream});
}
DisplayPosition NextDisplay(const DisplayPosition& position) {
  return NextCaretPlace(position, BoundaryCrossing::StopAfter);
}
FlatDisplayPosition NextDisplay(const FlatDisplayPosition& position) {
  // The forward step is made in the node tree and its result converted back, keeping the affinity.
  // The null test comes before the conversion, so a missing next place is returned as a null flat
  // position.
  const DisplayPosition next = NextCaretPlace(
      MakeDisplayPosition({DomTreePositionOf(position.position()), position.affinity()}),
      BoundaryCrossing::StopAfter);
  if (next.IsNull()) return FlatDisplayPosition();
  return MakeDisplayPositionInFlatTree({ToFlatPosition(next.position()), next.affinity()});
}
DisplayPosition PreviousDisplay(const DisplayPosition& position) {
  return PreviousCaretPlace(position, BoundaryCrossing::StopAfter);
}
FlatDisplayPosition PreviousDisplay(const FlatDisplayPosition& position) {
  return PreviousCaretPlaceInFlatTree(position);
}
Node* NodeOfDisplay(const DisplayPosition& position) {
  return position.position().RangeFirstNode();
}
Node* NodeOfDisplay(const FlatDisplayPosition& position) {
  return position.position().RangeFirstNode();
}
Position DomPositionOf(const Position& position) { return position; }
Position DomPositionOf(const FlatPosition& position) { return DomTreePositionOf(position); }
Node* PastLastNodeOf(const Position& position) { return position.RangePastLastNode(); }
Node* PastLastNodeOf(const FlatPosition& position) { return position.RangePastLastNode(); }
Node* FirstNodeOf(const Position& position) { return position.RangeFirstNode(); }
Node* FirstNodeOf(const FlatPosition& position) { return position.RangeFirstNode(); }

// Whether the node before which `a` stands comes before the one of `b`, in the walk's tree.
bool IsBeforeNode(const Walk& walk, Node* a, Node* b) {
  // Compares the places in front of the two nodes, not the nodes' contents. The test is strict, so
  // a node is not before itself; SerializeRange relies on that to treat a start equal to the end
  // as an empty range.
  if (walk.flat) {
    return ComparePositionsInFlatTreeForm(FlatPosition::BeforeNodeInParent(a),
                                          FlatPosition::BeforeNodeInParent(b)) < 0;
  }
  return ComparePositions(Position::BeforeNodeInParent(a), Position::BeforeNodeInParent(b)) < 0;
}

// Climbs from `a` and returns the first node that is `b` or holds it, so the result may be `a` or
// `b` itself. Null when `a` is null or the two share no ancestor.
Node* CommonAncestorOf(const Walk& walk, Node* a, Node* b) {
  for (Node* x = a; x != nullptr; x = walk.Parent(x)) {
    if (x == b || walk.IsDescendantOf(b, x)) return x;
  }
  return nullptr;
}

// The order of steps matters: a leading paragraph break is settled first, since it can move the
// start; then the highest node and its surrounding style are found, because start tags depend on
// them; then the nodes are written, the ancestors wrapped around them, and last the trailing break
// is added.
template <typename PositionType>
RefString SerializeRange(const RangeSerialisationOptionsIn<PositionType>& options, bool flat) {
  Node* start_node = options.start.AnchorNode();
  // A range lacking either end gives a null string, not an empty piece of markup.
  if (start_node == nullptr || options.end.IsNull()) return RefString();
  const Walk walk{flat};
  Document* document = start_node->document();
  StyledMarkupBuffer buffer(document, options.url_resolution, TextBoundaryOf(options.start),
                            TextBoundaryOf(options.end), options.annotate, options.convert_blocks);
  // The node range is half open: `first` is written, `past_end` is not. A null `past_end` lets the
  // walk run to the end of the tree.
  Node* first = FirstNodeOf(options.start);
  Node* past_end = PastLastNodeOf(options.end);
  auto visible_start = MakeDisplay(options.start);
  auto visible_end = MakeDisplay(options.end);

  // Start after "a" in a paragraph "a" followed by a paragraph "b". The break between them is part
  // of the selection but belongs to no node in it, so it is written as a marker and the start
  // moves on to "b". Without the move, the tail of the first paragraph would be walked too.
  if (buffer.annotating() && NeedsInterchangeNewlineAfter(visible_start)) {
    buffer.AppendInterchangeNewline();
    const auto before_end = PreviousDisplay(visible_end);
    const bool same = before_end.IsNull() ? visible_start.IsNull()
                                          : !visible_start.IsNull() && before_end == visible_start;
    // The range holds nothing but the break, as from after "a" to before "b", so the marker is the
    // whole result.
    if (same) return buffer.TakeResult();
    visible_start = NextDisplay(visible_start);
    first = NodeOfDisplay(visible_start);
    if (first == nullptr) return buffer.TakeResult();
    // Moving the start may have carried it to the end node or beyond. A walk from there would
    // never meet `past_end`, so the marker alone is returned.
    if (past_end != nullptr && !IsBeforeNode(walk, first, past_end)) return buffer.TakeResult();
  }

  Node* working = options.working_highest_node;
  bool wrap_working = false;
  if (working == nullptr) {
    // A dry run finds the node that will be closed last. The style shared with the surroundings is
    // read from that node's parent and must be known before the first real tag is written.
    RangeWalkContext dry;
    dry.flat_tree = flat;
    working = WalkRangeNodes(&dry, walk, first, past_end);
    if (working != nullptr && working->IsTextNode()) {
      Node* parent = walk.Parent(working);
      // Bare text directly in a presentational element, such as "x" in a `b`, would lose that
      // element's look. The element becomes the highest node instead and, when no highest node was
      // asked for, is wrapped around the text at the end.
      if (IsPresentationalElement(parent)) {
        working = parent;
        wrap_working = true;
      }
    }
  }

  RangeWalkContext context;
  context.buffer = &buffer;
  context.highest_node = working;
  context.flat_tree = flat;
  if (working != nullptr) {
    // The style is read from the parent, because it stands for what the content takes from outside
    // the highest node. With annotation it is the effective style, otherwise only what inline
    // styles contribute.
    if (Node* parent = walk.Parent(working)) {
      context.wrapping_style = buffer.annotating()
                                   ? EditStyle::EffectiveStyleForSerialization(parent)
                                   : EditStyle::InlineStyleForSerialization(parent);
    }
  }
  Node* last_closed = WalkRangeNodes(&context, walk, first, past_end);

  if (options.highest_node != nullptr && last_closed != nullptr) {
    Node* common =
        CommonAncestorOf(walk, options.start.ContainerNode(), options.end.ContainerNode());
    static const QualifiedName* const kBodyTag = HtmlTagName("body");
    Element* body =
        common != nullptr ? NearestAncestorWithTag(FirstPositionOf(common), *kBodyTag) : nullptr;
    Element* fully_selected_body =
        body != nullptr &&
                NodeFullySelected(body, DomPositionOf(options.start), DomPositionOf(options.end))
            ? body
            : nullptr;
    // Starts above what the walk already closed and wraps outwards. The test against the highest
    // node comes after the wrapping, so that node is itself included; if it is never met, the
    // climb ends at a shadow root or at the top of the tree.
    for (Node* ancestor = walk.Parent(last_closed); ancestor != nullptr;
         ancestor = walk.Parent(ancestor)) {
      if (ancestor->IsShadowRoot()) break;
      // A body selected from end to end is replaced by a styled block that carries its look, since
      // a body tag has no place in the middle of another page. When blocks are being converted,
      // the body is wrapped like the other ancestors.
      if (ancestor == fully_selected_body && !buffer.converting_blocks()) {
        EditStyle* style = StyleOfFullySelectedBody(fully_selected_body);
        MutablePropertySet* properties = style->properties();
        static const QualifiedName* const kBackground = AttributeName("background");
        // The attribute counts only where the style names no background image, so CSS wins over
        // the attribute. A value of a.png becomes url('a.png') and is then parsed as the
        // property's value.
        if (properties != nullptr &&
            properties->GetPropertyValue(kPropertyBackgroundImage) == nullptr &&
            fully_selected_body->HasAttribute(kBackground)) {
          const RefString value = fully_selected_body->GetAttributeByQualifiedName(kBackground);
          StringAccumulator text;
          text.AppendCString(kUrlNotationStart);
          text.AppendSpan(RefStringSpan::FromRefString(value));
          text.AppendCString(kUrlNotationEnd);
          RefString composed;
          text.ToString(&composed);
          if (composed.IsEmpty()) {
            properties->RemoveProperty(kPropertyBackgroundImage, nullptr);
          } else {
            properties->ParseAndSetProperty(kPropertyBackgroundImage, composed, false, nullptr);
          }
        }
        if (properties != nullptr) {
          // A decoration already on the content would be drawn a second time by the block, so a
          // value such as underline is set to none. An absent property stays absent and adds
          // nothing to the style attribute.
          for (int32_t id : {kPropertyTextDecoration, kPropertyWebkitTextDecorationsInEffect}) {
            if (!PropertyIsAbsentOrKeyword3(properties, id)) {
              properties->SetIdentifierValue(id, kKeywordNone, false);
            }
          }
        }
        buffer.WrapWithStyleBlock(properties);
      } else {
        EditStyle* style = StyleForAncestor(&context, ancestor);
        if (style != nullptr && style->properties() != nullptr) {
          // The wrapper surrounds the whole result, so a float left on it would float everything
          // that is pasted.
          style->properties()->RemoveProperty(kPropertyFloat, nullptr);
        }
        WrapWithAncestor(&context, ancestor, style);
      }
      if (ancestor == options.highest_node) break;
    }
  } else if (wrap_working) {
    WrapWithAncestor(&context, working, StyleForAncestor(&context, working));
  }

  // Comes after the wrapping because a wrapper's end tag goes behind what has been written so far;
  // added earlier, the marker would end up inside the wrappers.
  if (buffer.annotating() && NeedsInterchangeNewlineAtEnd(visible_end)) {
    buffer.AppendInterchangeNewline();
  }
  return buffer.TakeResult();
}

bool IsOwnLineBreak(const Position& backward, Node* own) {
  Node* node = backward.AnchorNode();
  return node != nullptr && IsLineBreakTagElement(node) && node == own;
}

}  // namespace

// A null set and an absent property give opposite answers: no set is false, a set without the
// property is true. The keyword tested for is `kKeywordNone`.
bool PropertyIsAbsentOrKeyword3(const PropertySet* set, int32_t id) {
  if (set == nullptr) return false;
  if (set->GetPropertyValue(id) == nullptr) return true;
  return IdentifierOfProperty(set, id) == kKeywordNone;
}

// StyledMarkupBuffer.

StyledMarkupBuffer::StyledMarkupBuffer(Document* document, int32_t url_resolution,
                                       const Position& start, const Position& end, int32_t annotate,
                                       int32_t convert_blocks)
    : MarkupWriter(document, kFollowDocument, start, end, url_resolution),
      start_(start),
      end_(end),
      annotate_(annotate),
      convert_blocks_(convert_blocks) {}

void StyledMarkupBuffer::AppendTextInRange(const Text& text) { AppendTextOfNode(text); }

void StyledMarkupBuffer::AppendElementWithStyle(StringAccumulator* out, const Element& element,
                                                const EditStyle* style) {
  AppendStartTagWithStyle(out, element, style);
}

void StyledMarkupBuffer::AppendElementPlain(StringAccumulator* out, const Element& element) {
  AppendStartTag(out, element);
}

void StyledMarkupBuffer::WrapWithStyleBlock(const PropertySet* properties) {
  WrapWithStyleContainer(properties);
}

void StyledMarkupBuffer::AppendInterchangeNewline() { AppendFixedMarker(); }

void StyledMarkupBuffer::AppendEndTagOf(const Element& element) { AppendEndMarkup(element); }

// Calls must run from the inside out. Wrapping "x" with `b` and then `p` puts the `p` start tag
// before the `b` one and the `p` end tag after the `b` one, so the pairs nest.
void StyledMarkupBuffer::WrapWithStartTag(const RefString& start_tag, const Element& element) {
  AddPrefixPiece(start_tag);
  AppendEndMarkup(element);
}

void StyledMarkupBuffer::PrependXmlDeclaration(const Document& document) {
  // Only the version is written. The declaration goes in front as a prefix piece and has no
  // closing part; it is asked for when the climb through the ancestors reaches the document, so it
  // stands before the tags of the inner wrappers.
  if (!document.has_xml_declaration()) return;
  StringAccumulator declaration;
  declaration.AppendCString("<?xml version=\"");
  declaration.AppendSpan(RefStringSpan::FromRefString(document.xml_version()));
  declaration.AppendCString("\"?>");
  RefString text;
  declaration.ToString(&text);
  AddPrefixPiece(text);
}

// The walk.

RefString SerializeRangeToMarkup(const RangeSerialisationOptions& options) {
  return SerializeRange(options, /*flat=*/false);
}

RefString SerializeFlatTreeRangeToMarkup(const FlatRangeSerialisationOptions& options) {
  return SerializeRange(options, /*flat=*/true);
}

Node* SerializeRangeNodes(RangeWalkContext* context, Node* start, Node* past_end) {
  // Overwrites what the caller set, so that SharesWrappingStyle looks up parents in the same tree
  // the walk follows.
  context->flat_tree = false;
  return WalkRangeNodes(context, Walk{false}, start, past_end);
}

Node* SerializeFlatTreeRangeNodes(RangeWalkContext* context, Node* start, Node* past_end) {
  context->flat_tree = true;
  return WalkRangeNodes(context, Walk{true}, start, past_end);
}

// For an element this writes only the start tag, and the walk writes the end tag later. A text
// node is written complete, including a style span around it where one is needed.
void AppendStartMarkupInRange(RangeWalkContext* context, Node* node) {
  StyledMarkupBuffer* buffer = context->buffer;
  if (buffer == nullptr || node == nullptr) return;
  Document* document = buffer->document();
  const bool html = document != nullptr && document->IsHtmlDocument();
  if (node->IsElementNode()) {
    auto* element = static_cast<Element*>(node);
    // A style attribute is rebuilt for HTML elements when annotating, and for whatever stands
    // beside the highest node. Other elements keep their attributes as they are.
    if ((element->IsHtmlElement() && buffer->annotating()) ||
        SharesWrappingStyle(*context, element)) {
      buffer->AppendElementWithStyle(buffer->output(), *element, StyleForNode(context, element));
    } else {
      buffer->AppendElementPlain(buffer->output(), *element);
    }
    return;
  }
  if (!node->IsTextNode()) {
    buffer->AppendStartMarkup(*node, nullptr);
    return;
  }
  const Text& text = *static_cast<Text*>(node);
  Node* parent = node->parentNode();
  // Such text gets neither a style span nor whitespace conversion, since tags inside it would show
  // up as literal text.
  if (IsRawTextHolder(parent)) {
    buffer->AppendTextInRange(text);
    return;
  }
  EditStyle* style = nullptr;
  // Text beside the highest node has no tag of its own to carry the surrounding style, so a span
  // is opened for it. The style is copied first because the changes below must not reach the other
  // nodes that share it.
  if (SharesWrappingStyle(*context, node)) {
    style = context->wrapping_style->Copy();
    style->AddForcedProperty();
    style->properties()->SetIdentifierValue(kPropertyFloat, kKeywordNone, false);
    StringAccumulator* out = buffer->output();
    out->AppendCString(kStyleSpanOpen);
    const RefString declarations = PropertySetSerializer(*style->properties()).AsText();
    // The declarations stand between double quotes, so they are escaped by attribute rules, and
    // the mask depends on whether the document is HTML.
    AppendEscapedText(out, declarations, 0, declarations.Length(),
                      html ? kHtmlAttributeMask : kXmlAttributeMask);
    out->AppendCString(kStyleSpanOpenClose);
  }
  if (buffer->annotating()) {
    RefString content;
    // Content in this element may have no rendering, and asking for its rendered text could give
    // nothing, so the node's own data is used.
    if (InsideKeepsUnrenderedElement(node)) {
      content = text.data();
    } else {
      const Position& start = buffer->start_position();
      const Position& end = buffer->end_position();
      const int32_t length = static_cast<int32_t>(text.length());
      // An end of the range cuts the text only when it is anchored in this very node. For "hello"
      // with a start at 1 and an end at 4, both in this node, the range is 1 to 4 and "ell" is
      // written; a text node in the middle runs from 0 to its full length.
      const int32_t from = start.AnchorNode() == node ? start.OffsetInContainer() : 0;
      const int32_t to = end.AnchorNode() == node ? end.OffsetInContainer() : length;
      content = PlainTextOfRange(
          PositionRange::Make(Position::Make(node, from), Position::Make(node, to)),
          RangeTextWalkerFlags());
    }
    StringAccumulator escaped;
    // Escaping comes before the whitespace conversion, so whatever that conversion puts in is not
    // escaped in turn.
    AppendEscapedText(&escaped, content, 0, content.Length(), kXmlTextMask);
    RefString escaped_text;
    escaped.ToString(&escaped_text);
    const RefString converted = ConvertCollapsibleWhitespace(escaped_text, text);
    buffer->output()->AppendSpan(RefStringSpan::FromRefString(converted));
  } else {
    buffer->AppendTextInRange(text);
  }
  if (style != nullptr) buffer->output()->AppendCString(kStyleSpanEnd);
}

// The start tag is built in a separate accumulator, not in the buffer's output, because it has to
// go in front of text that is already written. A document contributes its XML declaration, and
// other nodes that are not elements contribute nothing.
void WrapWithAncestor(RangeWalkContext* context, Node* ancestor, EditStyle* style) {
  StyledMarkupBuffer* buffer = context->buffer;
  if (buffer == nullptr || ancestor == nullptr) return;
  if (ancestor->nodeType() == Node::kDocumentNode) {
    buffer->PrependXmlDeclaration(*static_cast<Document*>(ancestor));
    return;
  }
  if (!ancestor->IsElementNode()) return;
  auto* element = static_cast<Element*>(ancestor);
  StringAccumulator tag;
  // The given style is used only if one of these cases holds; otherwise the element keeps its
  // original attributes and `style` is ignored. Converting blocks brings in HTML block elements
  // even without annotation.
  const bool with_style =
      SharesWrappingStyle(*context, element) ||
      (element->IsHtmlElement() &&
       (buffer->annotating() || (buffer->converting_blocks() && IsEnclosingBlock(element))));
  if (with_style) {
    buffer->AppendElementWithStyle(&tag, *element, style);
  } else {
    buffer->AppendElementPlain(&tag, *element);
  }
  RefString start_tag;
  tag.ToString(&start_tag);
  buffer->WrapWithStartTag(start_tag, *element);
}

EditStyle* StyleForAncestor(RangeWalkContext* context, Node* ancestor) {
  if (ancestor == nullptr || !ancestor->IsElementNode()) return nullptr;
  EditStyle* style = StyleForNode(context, static_cast<Element*>(ancestor));
  if (context->buffer != nullptr && context->buffer->converting_blocks() &&
      IsEnclosingBlock(ancestor)) {
    style->AddForcedProperty();
  }
  return style;
}

// Builds the style in layers: the surrounding style where it is shared, then the element's inline
// style over it, then the matched rules when annotating. The result is a new object, so callers
// may change it, as they do when dropping the float from an ancestor.
EditStyle* StyleForNode(RangeWalkContext* context, Element* element) {
  EditStyle* style = nullptr;
  if (SharesWrappingStyle(*context, element)) {
    style = context->wrapping_style->Copy();
    if (style->properties() != nullptr && style->properties()->size() > 0) {
      // What the element's own rules or the element itself set is taken out of the surrounding
      // style. Otherwise the inherited value, written as an inline style, would beat the element's
      // own.
      if (MutablePropertySet* matched = StyleFromMatchedRules(element, 2)) {
        RemovePropertiesPresentIn(style->properties(), *matched);
      }
      style->RemoveStyleSetByElement(element);
    }
  } else {
    style = EditStyle::Create();
  }
  static const InternedString* const kMathNamespace =
      new InternedString("http://www.w3.org/1998/Math/MathML");
  // Inline styles are read for HTML, SVG and MathML elements; elements in other namespaces skip
  // this layer.
  if (element->IsHtmlElement() || element->namespaceURI() == GetDomNames().svg_namespace ||
      element->namespaceURI() == *kMathNamespace) {
    if (const PropertySet* inline_style = element->InlineStyle()) {
      style->OverrideWithProperties(*inline_style);
    }
  }
  if (context->buffer != nullptr && context->buffer->annotating() && element->IsHtmlElement()) {
    style->MergeMatchedRulesForSerialization(element);
  }
  return style;
}

bool SharesWrappingStyle(const RangeWalkContext& context, const Node* node) {
  if (context.highest_node == nullptr || node == nullptr) return false;
  const Walk walk{context.flat_tree};
  // Compares parents, so the highest node and its siblings qualify but their children do not. With
  // a `p` holding "a", a `b` and "c", and `b` as the highest node, those three share the style,
  // while the text inside `b` gets it by inheritance.
  return walk.Parent(node) == walk.Parent(context.highest_node) &&
         HasProperties(context.wrapping_style);
}

bool NodeFullySelected(Node* node, const Position& start, const Position& end) {
  if (node == nullptr) return false;
  SelectionEndpoints ends;
  ends.base = Position::FirstInNode(node);
  ends.extent = Position::LastInNode(node);
  // Selects everything in the node and compares the resulting ends with the given ones. The given
  // ends are first brought to parent-anchored form, so that one place described in two ways can
  // still match. Both ends must match exactly.
  const PositionRange selected = DisplaySelection::FromEndpoints(ends).FirstRange();
  return Position::Equals(selected.start, start.ToParentAnchored()) &&
         Position::Equals(selected.end, end.ToParentAnchored());
}

bool NeedsInterchangeNewlineAfter(const DisplayPosition& position) {
  // Two tests must hold: this place ends a paragraph and the next place starts one. After "a" in a
  // paragraph followed by another, both do; in the middle of a word the first fails.
  if (position.IsNull() || !IsParagraphEnd(position, BoundaryCrossing::Never)) return false;
  const DisplayPosition next = NextDisplay(position);
  if (next.IsNull() || !IsParagraphStart(next, BoundaryCrossing::Never)) return false;
  const Position backward =
      BackwardEquivalentPosition(next.position(), BoundaryCrossing::StopAfter);
  // When the next place sits on a line break element that is also what lies just behind it, that
  // element makes the break itself and no marker is needed.
  return !IsOwnLineBreak(backward, next.position().AnchorNode());
}

bool NeedsInterchangeNewlineAfter(const FlatDisplayPosition& position) {
  if (position.IsNull()) return false;
  return NeedsInterchangeNewlineAfter(
      MakeDisplayPosition({DomTreePositionOf(position.position()), position.affinity()}));
}

bool NeedsInterchangeNewlineAtEnd(const DisplayPosition& position) {
  if (position.IsNull()) return false;
  // Asks the question one place earlier. For a range ending just before "b" in a second paragraph,
  // the earlier place is the end of the first paragraph, so a marker is due. For a range ending
  // after "a", the earlier place is before "a" and none is.
  DisplayPosition before = PreviousDisplay(position);
  if (before.IsNull()) return false;
  // Kept inside the editable region of the end.
  const PositionWithAffinity kept =
      ClampToEditableRegionBefore(before.ToPositionWithAffinity(), position.position());
  if (kept.IsNull()) return false;
  return NeedsInterchangeNewlineAfter(MakeDisplayPosition(kept));
}

bool NeedsInterchangeNewlineAtEnd(const FlatDisplayPosition& position) {
  if (position.IsNull()) return false;
  return NeedsInterchangeNewlineAtEnd(
      MakeDisplayPosition({DomTreePositionOf(position.position()), position.affinity()}));
}

EditStyle* StyleOfFullySelectedBody(Element* body) {
  // An empty style, not null, comes back for a null body, so the caller can read its properties
  // pointer without testing the style first.
  EditStyle* style = EditStyle::Create();
  if (body == nullptr) return style;
  if (const PropertySet* inline_style = body->InlineStyle()) {
    style->OverrideWithProperties(*inline_style);
  }
  if (MutablePropertySet* matched = StyleFromMatchedRules(body, 20)) {
    // Merged after the inline style and told to keep existing values, so matched rules only fill
    // in what the inline style leaves open.
    style->MergeProperties(matched, kKeepValues);
  }
  // A new style starts with the neutral font-size change and no fixed-pitch flag.
  return style;
}

}  // namespace engine
