// The element roles editing treats specially (tables and cells, lists and items, line breaks,
// tab spans, quotation blocks, form controls the caret does not enter, presentational inline
// elements, blocks), told by tag or by the kind of the layout node, and the direction tests
// editing commands use. Each is cheap and side-effect free; several are passed as predicates to
// the ancestor searches of editing_roots.h. Tag tests are false for nodes that are not HTML
// elements, and every test is false for null. Main thread.
//
//   if (engine::IsTableCell(node)) ...
//   engine::NearestAncestorMatching(position, &engine::IsEnclosingBlock, BoundaryCrossing::Never);

#ifndef ENGINE_EDITING_POSITIONS_ELEMENT_KINDS_H_
#define ENGINE_EDITING_POSITIONS_ELEMENT_KINDS_H_

#include <stdint.h>

#include <initializer_list>

namespace engine {

class Element;
class InternedString;
class Node;
class Position;
class Text;

// A tag name made once for the process: each caller keeps it in a function-local static.
const InternedString& PermanentTagName(const char* name);
// Whether `node` is an HTML element whose tag is one of `tags`.
bool IsHtmlElementWithAnyTag(const Node* node, std::initializer_list<const InternedString*> tags);

// Tags.
bool IsListItemTagElement(const Node* node);      // li
bool IsListTagAElement(const Node* node);         // ul
bool IsListTagBElement(const Node* node);         // ol
bool IsListContainerElement(const Node* node);    // ul, ol, dl
bool IsSpecialTagHtmlElement(const Node* node);   // table
bool IsBodyTagElement(const Node* node);          // body
bool IsLineBreakTagElement(const Node* node);     // br
bool IsTableCellTagElement(const Node* node);     // td, th
bool IsSpanTagElement(const Node* node);          // span
bool IsFormControlTagAElement(const Node* node);  // textarea
bool IsFormControlTagCElement(const Node* node);  // select
// textarea, input or select: controls whose content positions and walks do not enter.
bool ContainsSelectionAsControl(const Node* node);
// b, i, u, s, strike, sub, sup.
bool IsPresentationalElement(const Node* node);
// The block tags that are not table cells: address, blockquote, dd, div, dl, dt, ol, p, pre,
// table, ul.
bool IsBlockElementOtherThanCell(const Node* node);
// The eleven block tags that give content its structure (no table cells): p, div, blockquote,
// pre, ul, ol, li, dl, dd, dt, address.
bool IsStructuralElement(const Node* node);
// A blockquote whose type attribute is "cite".
bool IsQuotationBlock(const Node* node);
// A span whose first child is character data holding a tab.
bool IsTabSpanElement(const Node* node);
bool IsTabSpanTextNode(const Node* node);
Element* TabSpanOfTextNode(const Node* node);

// Layout and style.
// A table element with a layout node: positions go before or after it.
bool DisplaysInsideTable(const Node* node);
bool IsTableCell(const Node* node);
bool IsTableStructure(const Node* node);
bool IsListItem(const Node* node);
// The node has a layout node that is not inline-level and not ruby text.
bool IsEnclosingBlock(const Node* node);
// The node's style (its layout node's, or an undisplayed element's stored one) is display inline.
bool IsInline(const Node* node);
bool IsBlockFlowElement(const Node* node);
bool RendersAsBlockTableImageOrRule(const Node* node);
// A table cell with no layout child, or only one line break; true for that line break too.
bool IsEmptyTableCell(const Node* node);
// Whether the position's container lies in a password field.
bool IsInPasswordField(const Position& position);
// Same tag, the same attributes, and both editable.
bool ElementsMatchForMerge(const Element* a, const Element* b);

// 1 for left-to-right: the direction of the nearest block flow of the node's layout node, 1 when
// there is none.
int32_t PrimaryDirectionOf(const Node* node);
// 1 for left-to-right: the direction of the enclosing block of the position's container inside
// its editable region, 1 when there is none.
int32_t EnclosingBlockDirection(const Position& position);

}  // namespace engine

#endif  // ENGINE_EDITING_POSITIONS_ELEMENT_KINDS_H_
