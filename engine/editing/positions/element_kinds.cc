/*
 * Answers questions about a node's role in editing, mostly in one of two ways. Tag tests compare
 * an HTML element's tag with interned names, and they check for null and for an HTML element
 * before casting, so callers may pass nodes of other types. Layout tests fetch the node's layout
 * node through one helper and ask for its kind or whether it is inline-level, so the answer
 * changes with styling and is usually false for a node that is not rendered. The functions at the
 * end combine both with position helpers to recognise password fields, mergeable elements and text
 * direction.
 */
#include "engine/editing/positions/element_kinds.h"

#include <initializer_list>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/position.h"
#include "engine/heap/ref_string.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/text_control_element.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

// Each call allocates a new object that is never freed, so call this only to initialise a static,
// never once per test.
const InternedString& PermanentTagName(const char* name) {
  // Interned names live for the process; each call site keeps its own.
  return *new InternedString(name);
}

// An empty list gives false. The entries are dereferenced without a check, so none may be null.
bool IsHtmlElementWithAnyTag(const Node* node, std::initializer_list<const InternedString*> tags) {
  if (node == nullptr || !node->IsHtmlElement()) return false;
  for (const InternedString* tag : tags) {
    if (static_cast<const Element*>(node)->HasHtmlTagName(*tag)) return true;
  }
  return false;
}

namespace {

// Layout kinds editing reads beyond the named ones.
constexpr int32_t kLayoutKindLineBreak = 0;
// Handed to IsOfKind, so the number has to agree with the numbering the layout code uses.
constexpr int32_t kLayoutKindTableColumn = 9;
constexpr int32_t kLayoutKindRubyText = 35;

// The display-kind bits of the first style word.
constexpr uint32_t kDisplayInline = 0;
// The style keeps the direction as a right-to-left bit.
bool StyleIsLeftToRight(const ComputedStyle& style) { return !style.IsRightToLeft(); }

// The null and HTML checks must run before the cast, because HasHtmlTagName is called on the node
// as an Element.
bool HasTag(const Node* node, const InternedString& tag) {
  return node != nullptr && node->IsHtmlElement() &&
         static_cast<const Element*>(node)->HasHtmlTagName(tag);
}

// Folds "no node" and "node not rendered" into one null result, which lets the layout tests below
// check a single pointer.
LayoutNode* LayoutOf(const Node* node) { return node != nullptr ? node->GetLayoutNode() : nullptr; }

}  // namespace

// The static is initialised on the first call of the enclosing function and reused afterwards. It
// is a reference to a permanent object, so its address can go into the tag lists passed to
// IsHtmlElementWithAnyTag.
#define KILN_EDITING_TAG(variable, text) \
  static const InternedString& variable = PermanentTagName(text)

bool IsListItemTagElement(const Node* node) {
  KILN_EDITING_TAG(li, "li");
  return HasTag(node, li);
}

bool IsListTagAElement(const Node* node) {
  KILN_EDITING_TAG(ul, "ul");
  return HasTag(node, ul);
}

bool IsListTagBElement(const Node* node) {
  KILN_EDITING_TAG(ol, "ol");
  return HasTag(node, ol);
}

bool IsListContainerElement(const Node* node) {
  KILN_EDITING_TAG(dl, "dl");
  return IsListTagAElement(node) || IsListTagBElement(node) || HasTag(node, dl);
}

bool IsSpecialTagHtmlElement(const Node* node) {
  KILN_EDITING_TAG(table, "table");
  return HasTag(node, table);
}

bool IsBodyTagElement(const Node* node) {
  KILN_EDITING_TAG(body, "body");
  return HasTag(node, body);
}

bool IsLineBreakTagElement(const Node* node) {
  KILN_EDITING_TAG(br, "br");
  return HasTag(node, br);
}

bool IsTableCellTagElement(const Node* node) {
  KILN_EDITING_TAG(td, "td");
  KILN_EDITING_TAG(th, "th");
  return IsHtmlElementWithAnyTag(node, {&td, &th});
}

bool IsSpanTagElement(const Node* node) {
  KILN_EDITING_TAG(span, "span");
  return HasTag(node, span);
}

bool IsFormControlTagAElement(const Node* node) {
  KILN_EDITING_TAG(textarea, "textarea");
  return HasTag(node, textarea);
}

bool IsFormControlTagCElement(const Node* node) {
  KILN_EDITING_TAG(select, "select");
  return HasTag(node, select);
}

// Every input element matches whatever its type, so a checkbox counts just as a text field does.
bool ContainsSelectionAsControl(const Node* node) {
  KILN_EDITING_TAG(input, "input");
  return IsFormControlTagAElement(node) || HasTag(node, input) || IsFormControlTagCElement(node);
}

bool IsPresentationalElement(const Node* node) {
  KILN_EDITING_TAG(b, "b");
  KILN_EDITING_TAG(i, "i");
  KILN_EDITING_TAG(u, "u");
  KILN_EDITING_TAG(s, "s");
  KILN_EDITING_TAG(strike, "strike");
  KILN_EDITING_TAG(sub, "sub");
  KILN_EDITING_TAG(sup, "sup");
  return IsHtmlElementWithAnyTag(node, {&b, &i, &u, &s, &strike, &sub, &sup});
}

// Close to IsStructuralElement but not interchangeable with it: this list has table and lacks li,
// while that one has li and lacks table.
bool IsBlockElementOtherThanCell(const Node* node) {
  KILN_EDITING_TAG(address, "address");
  KILN_EDITING_TAG(blockquote, "blockquote");
  KILN_EDITING_TAG(dd, "dd");
  KILN_EDITING_TAG(div, "div");
  KILN_EDITING_TAG(dl, "dl");
  KILN_EDITING_TAG(dt, "dt");
  KILN_EDITING_TAG(ol, "ol");
  KILN_EDITING_TAG(p, "p");
  KILN_EDITING_TAG(pre, "pre");
  KILN_EDITING_TAG(table, "table");
  KILN_EDITING_TAG(ul, "ul");
  return IsHtmlElementWithAnyTag(
      node, {&address, &blockquote, &dd, &div, &dl, &dt, &ol, &p, &pre, &table, &ul});
}

bool IsStructuralElement(const Node* node) {
  KILN_EDITING_TAG(p, "p");
  KILN_EDITING_TAG(div, "div");
  KILN_EDITING_TAG(blockquote, "blockquote");
  KILN_EDITING_TAG(pre, "pre");
  KILN_EDITING_TAG(ul, "ul");
  KILN_EDITING_TAG(ol, "ol");
  KILN_EDITING_TAG(li, "li");
  KILN_EDITING_TAG(dl, "dl");
  KILN_EDITING_TAG(dd, "dd");
  KILN_EDITING_TAG(dt, "dt");
  KILN_EDITING_TAG(address, "address");
  return IsHtmlElementWithAnyTag(
      node, {&p, &div, &blockquote, &pre, &ul, &ol, &li, &dl, &dd, &dt, &address});
}

bool IsQuotationBlock(const Node* node) {
  KILN_EDITING_TAG(blockquote, "blockquote");
  if (!HasTag(node, blockquote)) return false;
  static const InternedString* const kType = new InternedString("type");
  RefString type =
      const_cast<Element*>(static_cast<const Element*>(node))->GetAttributeByName(kType->string());
  // A missing attribute is ruled out before the comparison, so a plain blockquote is not a
  // quotation block.
  return !type.IsNull() && type.EqualsCString("cite");
}

// Only the first child is examined, but a tab anywhere in its data is enough: "a\tb" qualifies,
// while an empty first text does not, even if a later child holds a tab.
bool IsTabSpanElement(const Node* node) {
  if (!IsSpanTagElement(node)) return false;
  const Node* first = node->firstChild();
  if (first == nullptr || !first->IsCharacterDataNode()) return false;
  const RefString& data = static_cast<const CharacterData*>(first)->data();
  for (uint32_t i = 0; i < data.Length(); ++i) {
    if (data[i] == u'\t') return true;
  }
  return false;
}

// The test is on the parent, so a later text child without a tab of its own also passes when the
// span's first child holds one.
bool IsTabSpanTextNode(const Node* node) {
  return node != nullptr && node->IsTextNode() && IsTabSpanElement(node->parentNode());
}

// The cast holds because the check above has already shown that the parent is a span element.
Element* TabSpanOfTextNode(const Node* node) {
  if (!IsTabSpanTextNode(node)) return nullptr;
  return static_cast<Element*>(static_cast<Node*>(node->parentNode()));
}

// True for the table element itself, not for nodes inside it. FlatPosition::ToParentAnchored uses
// this to move a position at a table's edge out into the parent.
bool DisplaysInsideTable(const Node* node) {
  return LayoutOf(node) != nullptr && IsSpecialTagHtmlElement(node);
}

bool IsTableCell(const Node* node) {
  if (node == nullptr) return false;
  // Layout decides when there is a layout node: a div displayed as a table cell is a cell, and a
  // td displayed as a block is not. The tag counts only for nodes that are not rendered.
  if (LayoutNode* box = LayoutOf(node)) return box->IsOfKind(kLayoutKindTableCell);
  return IsTableCellTagElement(node);
}

// Covers the parts of a table but not the table box. Unlike IsTableCell there is no fallback on
// the tag, so an unrendered td gives false.
bool IsTableStructure(const Node* node) {
  LayoutNode* box = LayoutOf(node);
  return box != nullptr &&
         (box->IsOfKind(kLayoutKindTableCell) || box->IsOfKind(kLayoutKindTableRow) ||
          box->IsOfKind(kLayoutKindTableSection) || box->IsOfKind(kLayoutKindTableColumn));
}

// Goes by layout kind, so it can disagree with IsListItemTagElement, for instance on an li that is
// not rendered.
bool IsListItem(const Node* node) {
  LayoutNode* box = LayoutOf(node);
  return box != nullptr && box->IsOfKind(kLayoutKindListItem);
}

bool IsEnclosingBlock(const Node* node) {
  LayoutNode* box = LayoutOf(node);
  return box != nullptr && !box->IsInlineLevel() && !box->IsOfKind(kLayoutKindRubyText);
}

// The layout node's style comes first. Without one, only an element has a stored style to read, so
// an unrendered text node gives false.
bool IsInline(const Node* node) {
  if (node == nullptr) return false;
  const ComputedStyle* style = nullptr;
  if (LayoutNode* box = LayoutOf(node)) {
    style = box->style();
  } else if (node->IsElementNode()) {
    style = static_cast<const Element*>(node)->CurrentComputedStyle();
  }
  // The word, bit position and width have to match how ComputedStyle packs its display kind.
  return style != nullptr && style->Bits(0, 26, 5) == kDisplayInline;
}

// The element check lets callers such as NearestBlockFlowElement cast a match to Element.
bool IsBlockFlowElement(const Node* node) {
  if (node == nullptr || !node->IsElementNode()) return false;
  LayoutNode* box = LayoutOf(node);
  return box != nullptr && box->IsBlockFlow();
}

// The table case goes by layout kind, so other elements displayed as tables match too. Tables and
// images must not be inline-level, while an hr needs only a layout node.
bool RendersAsBlockTableImageOrRule(const Node* node) {
  KILN_EDITING_TAG(img, "img");
  KILN_EDITING_TAG(hr, "hr");
  LayoutNode* box = LayoutOf(node);
  if (box == nullptr) return false;
  if (box->IsOfKind(kLayoutKindTable) && !box->IsInlineLevel()) return true;
  if (HasTag(node, img) && !box->IsInlineLevel()) return true;
  return HasTag(node, hr);
}

bool IsEmptyTableCell(const Node* node) {
  const Node* at = node;
  // Climbs to the first node that has a layout node, so an unrendered text inside an empty cell is
  // answered for by the cell. A shadow root without a layout node ends the climb.
  while (at != nullptr && LayoutOf(at) == nullptr) {
    if (at->IsShadowRoot()) return false;
    at = at->parentNode();
  }
  if (at == nullptr) return false;
  LayoutNode* box = LayoutOf(at);
  // A line break is judged by its parent box, which gives the br in a cell the same answer as the
  // cell.
  if (box->IsOfKind(kLayoutKindLineBreak) || box->IsLineBreak()) {
    box = box->Parent();
    if (box == nullptr) return false;
  }
  if (!box->IsOfKind(kLayoutKindTableCell)) return false;
  LayoutNode* first = box->FirstChild();
  if (first == nullptr) return true;
  if (!first->IsOfKind(kLayoutKindLineBreak) && !first->IsLineBreak()) return false;
  // The break must stand alone: a cell holding one br is empty, but one holding two is not,
  // because the first then has a next sibling.
  return first->NextSibling() == nullptr;
}

bool IsInPasswordField(const Position& position) {
  KILN_EDITING_TAG(input, "input");
  KILN_EDITING_TAG(password, "password");
  Element* host = TextControlHostOf(position.ContainerNode());
  // HasTag is false for a null host and for a textarea, so the cast is reached only for an input
  // element.
  return HasTag(host, input) && static_cast<InputElement*>(host)->FormControlType() == password;
}

bool ElementsMatchForMerge(const Element* a, const Element* b) {
  if (a == nullptr || b == nullptr) return false;
  // The namespace is compared along with the local name, so an HTML element never matches an SVG
  // element of the same name.
  if (a->localName() != b->localName() || a->namespaceURI() != b->namespaceURI()) return false;
  if (!Element::HasSameAttributes(const_cast<Element*>(a), const_cast<Element*>(b))) return false;
  return a->IsEditableByStyle() && b->IsEditableByStyle();
}

int32_t PrimaryDirectionOf(const Node* node) {
  // Climbs layout parents rather than DOM parents, starting with the node's own box. For a span in
  // a right-to-left div, the span's box is no block flow, the div's is, and the result is 0.
  for (LayoutNode* box = LayoutOf(node); box != nullptr; box = box->Parent()) {
    if (box->IsBlockFlow())
      return box->style() != nullptr && !StyleIsLeftToRight(*box->style()) ? 0 : 1;
  }
  return 1;
}

// Unlike PrimaryDirectionOf, this looks for the block with an ancestor search that may not leave
// the editable region. A missing block, a block that is not an element and a missing style all
// fall back to 1.
int32_t EnclosingBlockDirection(const Position& position) {
  Position start = Position::StartOfNode(position.ContainerNode());
  Node* block = NearestAncestorMatching(start, &IsEnclosingBlock, BoundaryCrossing::Never);
  if (block == nullptr || !block->IsElementNode()) return 1;
  LayoutNode* box = LayoutOf(block);
  if (box == nullptr || box->style() == nullptr) return 1;
  return StyleIsLeftToRight(*box->style()) ? 1 : 0;
}

#undef KILN_EDITING_TAG

}  // namespace engine
