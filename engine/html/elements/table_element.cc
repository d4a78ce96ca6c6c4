/*
 * Implements the table element and its caption: editing of sections and rows, parsing of legacy
 * attributes, and the border and padding styles that a table lends to its parts.
 * OnAttributeChanged reduces border, bordercolor, frame, rules and cellpadding to a few fields,
 * from which AdditionalStyle, GroupStyle and CellBorders derive their results. The cell style is
 * built on first request, cached in shared_cell_style_ and dropped by CellStyleChanged when its
 * inputs change. Fixed border styles are shared by the tables of a thread and must not be
 * modified. Structure edits go through helpers that discard DOM errors, while bad row indices and
 * a wrong thead are reported to the caller.
 */
#include "engine/html/elements/table_element.h"

#include <algorithm>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/collections/element_collection.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/elements/table_part_elements.h"
#include "engine/html/html_dimension.h"
#include "engine/html/legacy_color.h"

namespace engine {
namespace {

struct TableNames {
  QualifiedName* table_tag = HtmlTagName("table");
  QualifiedName* caption_tag = HtmlTagName("caption");
  QualifiedName* thead_tag = HtmlTagName("thead");
  QualifiedName* tbody_tag = HtmlTagName("tbody");
  QualifiedName* tfoot_tag = HtmlTagName("tfoot");
  QualifiedName* tr_tag = HtmlTagName("tr");
  QualifiedName* width = AttributeName("width");
  QualifiedName* height = AttributeName("height");
  QualifiedName* bgcolor = AttributeName("bgcolor");
  QualifiedName* background = AttributeName("background");
  QualifiedName* valign = AttributeName("valign");
  QualifiedName* vspace = AttributeName("vspace");
  QualifiedName* hspace = AttributeName("hspace");
  QualifiedName* align = AttributeName("align");
  QualifiedName* cellspacing = AttributeName("cellspacing");
  QualifiedName* cellpadding = AttributeName("cellpadding");
  QualifiedName* border = AttributeName("border");
  QualifiedName* bordercolor = AttributeName("bordercolor");
  QualifiedName* frame = AttributeName("frame");
  QualifiedName* rules = AttributeName("rules");
  QualifiedName* summary = AttributeName("summary");
};

// Made on first use and left on the heap, so no destructor runs at exit. Attribute dispatch
// compares these pointers, which relies on a name having one shared QualifiedName.
const TableNames& Names() {
  static const TableNames* const names = new TableNames;
  return *names;
}

// The node type is tested before the casts. Requiring an HTML element keeps out an element of
// another namespace with the same local name.
bool IsHtmlChildWithTag(const Node* node, const char* tag) {
  return node->IsElementNode() && static_cast<const Element*>(node)->IsHtmlElement() &&
         static_cast<const Element*>(node)->localName().string().EqualsCString(tag);
}

// A new element of `tag` in the table's document, made by the document's element creation so
// that it has its class (a section, a row).
Element* MakeChild(Document* document, QualifiedName* tag) { return document->CreateElement(tag); }

// Accepts null and detached nodes, so callers can pass the result of a lookup without testing it.
// A failed removal is not passed on.
void RemoveQuietly(Node* child) {
  if (child == nullptr || child->parentNode() == nullptr) return;
  SilentBindingErrorState errors(nullptr);
  (void)child->parentNode()->RemoveChild(child, &errors);
}

// A null `before` means the end of `parent`, so callers can pass nextSibling() or firstChild()
// directly, even when it is null.
void InsertQuietly(ParentNode* parent, Node* child, Node* before) {
  SilentBindingErrorState errors(nullptr);
  if (before == nullptr) {
    (void)parent->AppendChild(child, &errors);
  } else {
    (void)parent->InsertBefore(child, before, &errors);
  }
}

// Throws the index error of a row position of `table`. Indices run from -1 (the last place) up to
// the row count, which is a place to insert at (`count_kind` included) but holds nothing to delete.
void ReportRowIndex(BindingErrorState* errors, const TableElement& table, int32_t index,
                    int32_t count_kind) {
  // Rows are counted here, on the error path, so a valid index does not pay for a full walk. With
  // two rows, insertion accepts -1 to 2 and deletion -1 to 1.
  uint32_t count = 0;
  for (Element* row = TableRowsCollection::RowAfter(table, nullptr); row != nullptr;
       row = TableRowsCollection::RowAfter(table, row)) {
    ++count;
  }
  std::string text = OutOfBoundsMessage("row index", index, -1, kBoundIncluded, count, count_kind);
  errors->ThrowDomException(kIndexSizeErrorCode, text.c_str());
}

// Expands shorthands, so an id such as kPropertyBorderWidth sets the four sides in one call.
void SetKeyword(MutablePropertySet* style, int32_t id, int32_t keyword) {
  (void)style->SetExpandingShorthand(
      id, StyleValuePool::Instance().GetIdentifierStyleValue(keyword), false);
}

void SetPixels(MutablePropertySet* style, int32_t id, double pixels) {
  (void)style->SetExpandingShorthand(
      id, StyleValuePool::Instance().CreateNumeric(pixels, kUnitPixels), false);
}

// The four border styles set to one keyword.
void SetBorderStyles(MutablePropertySet* style, int32_t keyword) {
  SetKeyword(style, kPropertyBorderTopStyle, keyword);
  SetKeyword(style, kPropertyBorderBottomStyle, keyword);
  SetKeyword(style, kPropertyBorderLeftStyle, keyword);
  SetKeyword(style, kPropertyBorderRightStyle, keyword);
}

// Thin solid borders at the top and bottom (`rows`) or the left and right.
void SetThinSolidSides(MutablePropertySet* style, bool rows) {
  // `rows` picks the edges that separate rows, top and bottom; otherwise the left and right edges
  // separate columns. The remaining two sides are left unset, so other rules can still supply
  // them.
  if (rows) {
    SetKeyword(style, kPropertyBorderTopWidth, kKeywordThin);
    SetKeyword(style, kPropertyBorderBottomWidth, kKeywordThin);
    SetKeyword(style, kPropertyBorderTopStyle, kKeywordSolid);
    SetKeyword(style, kPropertyBorderBottomStyle, kKeywordSolid);
  } else {
    SetKeyword(style, kPropertyBorderLeftWidth, kKeywordThin);
    SetKeyword(style, kPropertyBorderRightWidth, kKeywordThin);
    SetKeyword(style, kPropertyBorderLeftStyle, kKeywordSolid);
    SetKeyword(style, kPropertyBorderRightStyle, kKeywordSolid);
  }
}

// A style made once for the thread and kept for its life.
using StyleMaker = void (*)(MutablePropertySet* style);
// Fills `slot` on the first call and returns the same object afterwards. The root handle keeps the
// style alive across collections, since no traced object has to refer to it. A separate slot is
// needed for each `make`, because a filled slot ignores the function passed.
const PropertySet* FixedStyle(GcRootHandle<MutablePropertySet>** slot, StyleMaker make) {
  if (*slot == nullptr) {
    MutablePropertySet* style = MutablePropertySet::Create(kQuirksParserMode);
    make(style);
    *slot = new GcRootHandle<MutablePropertySet>(style);
  }
  return (*slot)->Get();
}

const PropertySet* HiddenBordersStyle() {
  // The slot is thread_local because the style belongs to the heap of the thread that made it. A
  // plain static would hand it to other threads.
  thread_local GcRootHandle<MutablePropertySet>* style = nullptr;
  return FixedStyle(&style, [](MutablePropertySet* s) { SetBorderStyles(s, kKeywordHidden); });
}

const PropertySet* SolidBordersStyle() {
  thread_local GcRootHandle<MutablePropertySet>* style = nullptr;
  return FixedStyle(&style, [](MutablePropertySet* s) { SetBorderStyles(s, kKeywordSolid); });
}

const PropertySet* OutsetBordersStyle() {
  thread_local GcRootHandle<MutablePropertySet>* style = nullptr;
  return FixedStyle(&style, [](MutablePropertySet* s) { SetBorderStyles(s, kKeywordOutset); });
}

const PropertySet* RowGroupStyle() {
  thread_local GcRootHandle<MutablePropertySet>* style = nullptr;
  return FixedStyle(&style, [](MutablePropertySet* s) { SetThinSolidSides(s, true); });
}

const PropertySet* ColumnGroupStyle() {
  thread_local GcRootHandle<MutablePropertySet>* style = nullptr;
  return FixedStyle(&style, [](MutablePropertySet* s) { SetThinSolidSides(s, false); });
}

// Hands the characters to `parse` in their stored width, so `parse` must accept both uint8_t and
// char16_t pointers, as a generic lambda does. Returns false for null or empty text without
// calling it.
template <typename Parse>
bool ParseNumber(const RefString& value, Parse parse) {
  if (value.IsNull() || value.IsEmpty()) return false;
  if (value.Is8Bit()) {
    const uint8_t* first = value.record()->Characters8();
    return parse(first, first + value.Length());
  }
  const char16_t* first = value.record()->Characters16();
  return parse(first, first + value.Length());
}

// The cellpadding attribute: its integer, at least 0 and clamped to what the table keeps; 1 for
// an empty or missing value, 0 for one that is no integer.
uint16_t CellPaddingFrom(const RefString& value) {
  // Kept apart from the parse failure below: cellpadding="" gives 1, while cellpadding="abc" gives
  // 0. Removing the attribute arrives as null and also gives 1. A negative number such as -5
  // parses and is then clamped to 0.
  if (value.IsNull() || value.IsEmpty()) return 1;
  int32_t number = 0;
  const bool ok = ParseNumber(value, [&](const auto* first, const auto* last) {
    return ParseHtmlInteger(first, last, &number);
  });
  if (!ok) return 0;
  // Note: the padding is kept in 16 bits; a larger value clamps instead of wrapping around.
  return static_cast<uint16_t>(std::clamp<int64_t>(number, 0, kMaxTableCellPadding));
}

// The result is the word's position plus one, so the order of kWords must match the kTableRules
// constants: "groups" is at index 1 and gives 2. Case is ignored, and an unknown, empty or missing
// word gives kTableRulesUnset.
int32_t RulesFrom(const RefString& value) {
  static constexpr const char* kWords[] = {"none", "groups", "rows", "cols", "all"};
  for (int32_t i = 0; i < 5; ++i) {
    if (EqualsIgnoringAsciiCase(value, kWords[i])) return i + 1;
  }
  return kTableRulesUnset;
}

// CellStyleChanged uses this to decide where to stop descending.
bool IsCellElement(const Node* node) {
  if (!node->IsElementNode()) return false;
  const auto* element = static_cast<const Element*>(node);
  return element->HasHtmlTagName(InternedString("td")) ||
         element->HasHtmlTagName(InternedString("th"));
}

}  // namespace

// Looks at direct children, not deeper descendants, so the sections of a nested table are not
// found. Returns null when nothing matches or `parent` cannot have children.
Element* FirstChildWithTag(const Node* parent, const char* tag) {
  if (!parent->IsContainerNode()) return nullptr;
  for (Node* child = parent->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (IsHtmlChildWithTag(child, tag)) return static_cast<Element*>(child);
  }
  return nullptr;
}

// Searches from the end, so that new bodies and rows can be placed after the last existing section
// of that tag.
Element* LastChildWithTag(const Node* parent, const char* tag) {
  if (!parent->IsContainerNode()) return nullptr;
  for (Node* child = parent->lastChild(); child != nullptr; child = child->previousSibling()) {
    if (IsHtmlChildWithTag(child, tag)) return static_cast<Element*>(child);
  }
  return nullptr;
}

// The return value tells a recognised word from an absent or unknown one; `sides` alone cannot.
// "void" returns true with no side set, which hides every border, while an unknown word returns
// false with the same empty sides. "lhs" returns true with left set.
bool ParseFrameAttribute(const RefString& value, TableFrameSides* sides) {
  *sides = TableFrameSides();
  if (value.IsNull()) return false;
  if (EqualsIgnoringAsciiCase(value, "above")) {
    sides->top = true;
  } else if (EqualsIgnoringAsciiCase(value, "below")) {
    sides->bottom = true;
  } else if (EqualsIgnoringAsciiCase(value, "hsides")) {
    sides->top = sides->bottom = true;
  } else if (EqualsIgnoringAsciiCase(value, "vsides")) {
    sides->left = sides->right = true;
  } else if (EqualsIgnoringAsciiCase(value, "lhs")) {
    sides->left = true;
  } else if (EqualsIgnoringAsciiCase(value, "rhs")) {
    sides->right = true;
  } else if (EqualsIgnoringAsciiCase(value, "box") || EqualsIgnoringAsciiCase(value, "border")) {
    sides->top = sides->bottom = sides->left = sides->right = true;
  } else if (!EqualsIgnoringAsciiCase(value, "void")) {
    return false;
  }
  return true;
}

TableElement* TableElement::Create(Document& document) { return MakeNode<TableElement>(&document); }

TableElement::TableElement(Document* document) : HtmlElement(Names().table_tag, document) {}

// The cached cell style is a collected object held by this table. Without tracing it here the
// collector could free it while shared_cell_style_ still points to it.
void TableElement::Trace(GcTracer* tracer) const {
  tracer->TraceMember(shared_cell_style_);
  HtmlElement::Trace(tracer);
}

// --- Structure ---

Element* TableElement::Caption() const { return FirstChildWithTag(this, "caption"); }
Element* TableElement::THead() const { return FirstChildWithTag(this, "thead"); }
Element* TableElement::TFoot() const { return FirstChildWithTag(this, "tfoot"); }

RefString TableElement::Rules() const {
  // The cast is needed because the attribute lookup is not a const method.
  return const_cast<TableElement*>(this)->GetAttributeByQualifiedName(Names().rules);
}

RefString TableElement::Summary() const {
  return const_cast<TableElement*>(this)->GetAttributeByQualifiedName(Names().summary);
}

void TableElement::SetTHead(Element* section, BindingErrorState* errors) {
  // Checked before anything is removed, so a rejected section leaves the current thead in place.
  // Null is allowed and just removes the head.
  if (section != nullptr && !IsHtmlChildWithTag(section, "thead")) {
    errors->ThrowDomException(kHierarchyRequestErrorCode, "Not a thead element.");
    return;
  }
  RemoveQuietly(THead());
  if (section == nullptr) return;
  // The position is searched after the old head is gone, so `before` cannot be the removed node,
  // even when `section` is the current head. Text, comments, captions and colgroups are passed
  // over: in caption, colgroup, tbody the head lands before the tbody. If nothing else remains it
  // is appended.
  Node* before = firstChild();
  while (before != nullptr && (!before->IsElementNode() || IsHtmlChildWithTag(before, "caption") ||
                               IsHtmlChildWithTag(before, "colgroup"))) {
    before = before->nextSibling();
  }
  InsertQuietly(this, section, before);
}

Element* TableElement::CreateTHead() {
  // An existing head is returned unchanged, so repeated calls do not add a second one.
  if (Element* head = THead()) return head;
  Element* head = MakeChild(document(), Names().thead_tag);
  SilentBindingErrorState errors(nullptr);
  SetTHead(head, &errors);
  return head;
}

void TableElement::DeleteTHead() { RemoveQuietly(THead()); }

Element* TableElement::CreateTFoot() {
  if (Element* foot = TFoot()) return foot;
  Element* foot = MakeChild(document(), Names().tfoot_tag);
  // A new foot goes to the very end, after any bodies.
  InsertQuietly(this, foot, nullptr);
  return foot;
}

void TableElement::DeleteTFoot() { RemoveQuietly(TFoot()); }

Element* TableElement::CreateTBody() {
  Element* body = MakeChild(document(), Names().tbody_tag);
  // Unlike the head, foot and caption, a body is created on every call. It follows the last tbody,
  // so a tfoot behind that body stays behind the new one. Without a tbody it is appended.
  Element* last = LastChildWithTag(this, "tbody");
  InsertQuietly(this, body, last != nullptr ? last->nextSibling() : nullptr);
  return body;
}

Element* TableElement::CreateCaption() {
  if (Element* caption = Caption()) return caption;
  Element* caption = TableCaptionElement::Create(*document());
  // The caption becomes the first child; in an empty table firstChild() is null and it is
  // appended.
  InsertQuietly(this, caption, firstChild());
  return caption;
}

void TableElement::DeleteCaption() { RemoveQuietly(Caption()); }

// Finds either `reference`, the row now at `index`, or `last`, the row to follow, and puts a new
// tr beside it. The index is settled before the row is created, so a failing call changes nothing.
// Both stay null when the table has no rows.
Element* TableElement::InsertRow(int32_t index, BindingErrorState* errors) {
  if (index < -1) {
    ReportRowIndex(errors, *this, index, kBoundIncluded);
    return nullptr;
  }
  Element* reference = nullptr;
  Element* last = nullptr;
  if (index == -1) {
    last = TableRowsCollection::LastRow(*this);
  } else {
    for (int32_t i = 0;; ++i) {
      Element* row = TableRowsCollection::RowAfter(*this, last);
      if (row == nullptr) {
        // The rows ran out after exactly `index` of them, so this is the place behind the last
        // row. With two rows, index 2 stops here with `last` as the second row; index 3 reaches
        // this point with i at 2 and is an error.
        if (i == index) break;
        ReportRowIndex(errors, *this, index, kBoundIncluded);
        return nullptr;
      }
      if (i == index) {
        reference = row;
        break;
      }
      last = row;
    }
  }
  Element* row = MakeChild(document(), Names().tr_tag);
  if (reference == nullptr && last == nullptr) {
    // No rows: the new row goes into the last body, or into a new one at the end.
    Element* body = LastChildWithTag(this, "tbody");
    if (body == nullptr) {
      body = MakeChild(document(), Names().tbody_tag);
      // The row is put into the new body first, so the body enters the table already filled.
      InsertQuietly(body, row, nullptr);
      InsertQuietly(this, body, nullptr);
      return row;
    }
    InsertQuietly(body, row, nullptr);
    return row;
  }
  // The new row joins the section of its neighbour, which need not be the table itself. Inserting
  // before the first row of a tbody therefore extends that tbody.
  Node* parent = reference != nullptr ? reference->parentNode() : last->parentNode();
  InsertQuietly(static_cast<ParentNode*>(parent), row,
                reference != nullptr ? reference : last->nextSibling());
  return row;
}

void TableElement::DeleteRow(int32_t index, BindingErrorState* errors) {
  if (index < -1) {
    ReportRowIndex(errors, *this, index, kBoundExcluded);
    return;
  }
  // Deleting the last row of a table without rows does nothing, whereas index 0 on such a table is
  // reported as an error.
  if (index == -1) {
    RemoveQuietly(TableRowsCollection::LastRow(*this));
    return;
  }
  Element* row = nullptr;
  // Steps index + 1 times from null, so index 0 takes one step and ends on the first row.
  for (int32_t i = 0; i <= index; ++i) {
    row = TableRowsCollection::RowAfter(*this, row);
    if (row == nullptr) {
      ReportRowIndex(errors, *this, index, kBoundExcluded);
      return;
    }
  }
  RemoveQuietly(row);
}

// The collection is cached on this element by type, so repeated calls do not build a new one.
ElementCollection* TableElement::Rows() {
  return static_cast<ElementCollection*>(EnsureCachedCollectionOfType(kTableRowsCollection));
}

ElementCollection* TableElement::TBodies() {
  return static_cast<ElementCollection*>(EnsureCachedCollectionOfType(kTableBodiesCollection));
}

// --- Attributes ---

void TableElement::OnAttributeChanged(const AttributeChange& change) {
  // The shared bookkeeping first (selectors on attributes, presentation style), then what each
  // attribute means to the table's cells.
  const int32_t old_borders = CellBorders();
  // Both old values must be read before the fields below change, because the comparison at the end
  // decides whether cells need new style.
  const uint16_t old_padding = cell_padding_;
  HtmlElement::OnAttributeChanged(change);
  const TableNames& names = Names();
  const QualifiedName* name = change.name;
  const RefString& value = change.new_value;
  if (name == names.border) {
    // Null, a removed attribute, is tested first. A width that parses to 0 counts as no border, so
    // border=0 does not give the cells inset borders.
    border_attribute_present_ = !value.IsNull() && ParseBorderWidthAttribute(*this, value) != 0;
  } else if (name == names.bordercolor) {
    border_color_attribute_present_ = !value.IsNull() && !value.IsEmpty();
  } else if (name == names.frame) {
    TableFrameSides sides;
    // Just whether the word is recognised is kept; the sides are parsed again when the attribute
    // is turned into style.
    frame_attribute_present_ = ParseFrameAttribute(value, &sides);
  } else if (name == names.rules) {
    rules_ = RulesFrom(value);
  } else if (name == names.cellpadding) {
    cell_padding_ = CellPaddingFrom(value);
  } else {
    return;
  }
  // Compares the derived border kind rather than the raw fields. With rules=all, adding a border
  // attribute leaves CellBorders at kTableCellBordersSolid, so the cells are not restyled.
  if (old_borders != CellBorders() || old_padding != cell_padding_) CellStyleChanged();
}

void TableElement::CellStyleChanged() {
  // Dropped before the nodes are marked, so their next style calculation gets a freshly built
  // style from SharedCellStyle.
  shared_cell_style_ = nullptr;
  // Sections, rows and cells take the cell style or their borders from the table; the contents
  // of cells do not.
  Node* node = firstChild();
  while (node != nullptr) {
    if (node->IsElementNode()) {
      node->MarkForStyleRecalc(kNodeLocalStyleChange,
                               StyleChangeReason("table rules", Names().rules->local_name()));
    }
    // A cell is marked but its subtree is skipped, which also leaves tables nested in cells
    // untouched.
    Node* next = IsCellElement(node) ? nullptr : node->firstChild();
    if (next == nullptr) {
      // The next node after `node` in pre-order that is still inside the table.
      for (Node* up = node; up != nullptr && up != this; up = up->parentNode()) {
        if ((next = up->nextSibling()) != nullptr) break;
      }
    }
    node = next;
  }
}

// Cellpadding is absent because it does not style the table; it reaches the cells through
// CreateSharedCellStyle.
bool TableElement::IsPresentationAttribute(const QualifiedName* name) const {
  const TableNames& n = Names();
  return name == n.width || name == n.height || name == n.bgcolor || name == n.background ||
         name == n.valign || name == n.vspace || name == n.hspace || name == n.align ||
         name == n.cellspacing || name == n.border || name == n.bordercolor || name == n.frame ||
         name == n.rules || HtmlElement::IsPresentationAttribute(name);
}

void TableElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                   const RefString& value,
                                                   MutablePropertySet* style) {
  const TableNames& n = Names();
  if (name == n.width) {
    AddHtmlLengthStyle(*this, style, kPropertyWidth, value, /*allow_percentage=*/true);
  } else if (name == n.height) {
    AddHtmlLengthStyle(*this, style, kPropertyHeight, value, /*allow_percentage=*/true);
  } else if (name == n.border) {
    SetPixels(style, kPropertyBorderWidth, ParseBorderWidthAttribute(*this, value));
  } else if (name == n.bordercolor) {
    if (!value.IsEmpty()) AddHtmlColorStyle(style, kPropertyBorderColor, value);
  } else if (name == n.bgcolor) {
    AddHtmlColorStyle(style, kPropertyBackgroundColor, value);
  } else if (name == n.background) {
    AddBackgroundImageStyle(*this, value, style);
  } else if (name == n.valign) {
    if (!value.IsEmpty()) {
      (void)style->ParseAndSetProperty(kPropertyVerticalAlign, value, false, nullptr);
    }
  } else if (name == n.cellspacing) {
    if (!value.IsEmpty()) {
      // Percentages are refused here, unlike for width and height.
      AddHtmlLengthStyle(*this, style, kPropertyBorderSpacing, value, /*allow_percentage=*/false);
    }
  } else if (name == n.align) {
    if (value.IsEmpty()) return;
    // A centred table has automatic inline margins; any other alignment floats it.
    if (EqualsIgnoringAsciiCase(value, "center")) {
      SetKeyword(style, kPropertyWebkitMarginStart, kKeywordAuto);
      SetKeyword(style, kPropertyWebkitMarginEnd, kKeywordAuto);
    } else {
      (void)style->ParseAndSetProperty(kPropertyFloat, value, false, nullptr);
    }
  } else if (name == n.rules) {
    // Uses the parsed rules_ instead of `value`, so an unknown word does not collapse the borders.
    if (rules_ != kTableRulesUnset) SetKeyword(style, kPropertyBorderCollapse, kKeywordCollapse);
  } else if (name == n.frame) {
    TableFrameSides sides;
    // An unknown word adds no declarations. For frame=lhs the code below makes the left border
    // solid and the other three hidden; with collapsed borders, hidden also suppresses a competing
    // border on the same edge.
    if (!ParseFrameAttribute(value, &sides)) return;
    SetKeyword(style, kPropertyBorderWidth, kKeywordThin);
    SetKeyword(style, kPropertyBorderTopStyle, sides.top ? kKeywordSolid : kKeywordHidden);
    SetKeyword(style, kPropertyBorderBottomStyle, sides.bottom ? kKeywordSolid : kKeywordHidden);
    SetKeyword(style, kPropertyBorderLeftStyle, sides.left ? kKeywordSolid : kKeywordHidden);
    SetKeyword(style, kPropertyBorderRightStyle, sides.right ? kKeywordSolid : kKeywordHidden);
  } else {
    HtmlElement::ApplyPresentationAttributeStyle(name, value, style);
  }
}

// The order of tests sets the precedence. A recognised frame has already given its own side
// styles, so nothing is added. With neither border nor bordercolor, any rules word hides the outer
// borders. Otherwise bordercolor gives solid borders and a plain border outset ones.
const PropertySet* TableElement::AdditionalStyle() {
  if (frame_attribute_present_) return nullptr;
  if (!border_attribute_present_ && !border_color_attribute_present_) {
    return rules_ != kTableRulesUnset ? HiddenBordersStyle() : nullptr;
  }
  return border_color_attribute_present_ ? SolidBordersStyle() : OutsetBordersStyle();
}

// --- Styles lent to groups and cells ---

int32_t TableElement::CellBorders() const {
  // A recognised rules word outranks border and bordercolor. Groups yields no cell borders because
  // the lines are drawn on the row and column groups through GroupStyle.
  switch (rules_) {
    case kTableRulesNone:
    case kTableRulesGroups:
      return kTableCellBordersNone;
    case kTableRulesRows:
      return kTableCellBordersSolidRows;
    case kTableRulesCols:
      return kTableCellBordersSolidColumns;
    case kTableRulesAll:
      return kTableCellBordersSolid;
    default:
      break;
  }
  // Without a rules word, border alone gives inset cells and border with bordercolor solid ones;
  // bordercolor alone gives the cells none.
  if (!border_attribute_present_) return kTableCellBordersNone;
  return border_color_attribute_present_ ? kTableCellBordersSolid : kTableCellBordersInset;
}

// Called by the parts themselves, as TableColElement::AdditionalStyle does with `rows` false. Null
// means the table lends no group borders.
const PropertySet* TableElement::GroupStyle(bool rows) const {
  if (rules_ != kTableRulesGroups) return nullptr;
  return rows ? RowGroupStyle() : ColumnGroupStyle();
}

MutablePropertySet* TableElement::CreateSharedCellStyle() const {
  MutablePropertySet* style = MutablePropertySet::Create(kQuirksParserMode);
  // Cell border colours inherit, so a colour set on the table reaches a cell as far as the
  // elements between them pass it on.
  const StyleValue* inherit = StyleValuePool::Instance().inherit_value();
  switch (CellBorders()) {
    case kTableCellBordersSolid:
    case kTableCellBordersInset:
      SetPixels(style, kPropertyBorderWidth, 1);
      SetKeyword(style, kPropertyBorderStyle,
                 CellBorders() == kTableCellBordersSolid ? kKeywordSolid : kKeywordInset);
      (void)style->SetExpandingShorthand(kPropertyBorderColor, inherit, false);
      break;
    case kTableCellBordersSolidColumns:
    case kTableCellBordersSolidRows:
      SetThinSolidSides(style, CellBorders() == kTableCellBordersSolidRows);
      (void)style->SetExpandingShorthand(kPropertyBorderColor, inherit, false);
      break;
    default:
      break;
  }
  // Zero padding adds no declaration. For border=1 and cellpadding=4 the style holds 1px inset
  // borders with inherited colour and 4px padding.
  if (cell_padding_ != 0) SetPixels(style, kPropertyPadding, cell_padding_);
  return style;
}

// One style serves the table's cells, so it is handed out as const. It is rebuilt on the next
// request after CellStyleChanged has cleared it.
const PropertySet* TableElement::SharedCellStyle() {
  if (shared_cell_style_ == nullptr) shared_cell_style_ = CreateSharedCellStyle();
  return shared_cell_style_;
}

// Gives null for a null node or one that is no table, which lets ancestor walks test each node
// directly.
TableElement* ToTableElement(Node* node) { return dynamic_cast<TableElement*>(node); }

// TableCaptionElement. ---------------------------------------------------------------------------

TableCaptionElement* TableCaptionElement::Create(Document& document) {
  return MakeNode<TableCaptionElement>(&document);
}

TableCaptionElement::TableCaptionElement(Document* document)
    : HtmlElement(Names().caption_tag, document) {}

bool TableCaptionElement::IsPresentationAttribute(const QualifiedName* name) const {
  return name == Names().align || HtmlElement::IsPresentationAttribute(name);
}

void TableCaptionElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                          const RefString& value,
                                                          MutablePropertySet* style) {
  if (name == Names().align) {
    // For a caption, align names the side of the table it sits on, so it maps to caption-side and
    // not to text alignment. An empty value adds nothing.
    if (!value.IsEmpty()) {
      (void)style->ParseAndSetProperty(kPropertyCaptionSide, value, false, nullptr);
    }
    return;
  }
  HtmlElement::ApplyPresentationAttributeStyle(name, value, style);
}

}  // namespace engine
