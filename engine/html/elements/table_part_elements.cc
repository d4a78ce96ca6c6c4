/*
 * Implements the DOM behaviour of table sections, rows and cells: inserting and deleting children
 * by index, computing positions, and turning legacy attributes into style. Index calls check the
 * range against a cached collection, report errors through the caller's BindingErrorState, and
 * only then change the tree. Presentation attributes pass from the cell's own rules to the shared
 * table-part mapping and from there to HtmlElement. Sections and cells also fetch extra style from
 * the nearest table in the flat tree. Attribute names are compared by pointer with one shared set
 * that is built on first use.
 */
#include "engine/html/elements/table_part_elements.h"

#include <algorithm>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/collections/element_collection.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/html/elements/table_element.h"
#include "engine/html/html_dimension.h"
#include "engine/html/legacy_color.h"

namespace engine {
namespace {

QualifiedName* Name(const char* local) { return AttributeName(local); }

// Names are looked up once and then compared by address, so each comparison below is a pointer
// test and not a string compare.
struct TablePartNames {
  QualifiedName* bgcolor = Name("bgcolor");
  QualifiedName* background = Name("background");
  QualifiedName* align = Name("align");
  QualifiedName* valign = Name("valign");
  QualifiedName* nowrap = Name("nowrap");
  QualifiedName* width = Name("width");
  QualifiedName* height = Name("height");
  QualifiedName* colspan = Name("colspan");
  QualifiedName* rowspan = Name("rowspan");
  QualifiedName* tr_tag = HtmlTagName("tr");
  QualifiedName* td_tag = HtmlTagName("td");
  QualifiedName* th_tag = HtmlTagName("th");
};

// Built on the first call, which C++ makes thread-safe, and never freed, so no destructor runs at
// exit while other code might still hold the names.
const TablePartNames& Names() {
  static const TablePartNames* const names = new TablePartNames;
  return *names;
}

// Accepts null and answers false. RowIndex relies on this when a section has no parent.
bool IsHtmlTag(const Node* node, const char* tag) {
  return node != nullptr && node->IsElementNode() &&
         static_cast<const Element*>(node)->HasHtmlTagName(InternedString(tag));
}

bool IsSection(const Node* node) {
  return IsHtmlTag(node, "thead") || IsHtmlTag(node, "tbody") || IsHtmlTag(node, "tfoot");
}

// Counts td and th alike, which is what CellIndex needs.
bool IsCell(const Node* node) { return IsHtmlTag(node, "td") || IsHtmlTag(node, "th"); }

void SetKeyword(MutablePropertySet* style, int32_t id, int32_t keyword) {
  (void)style->SetExpandingShorthand(
      id, StyleValuePool::Instance().GetIdentifierStyleValue(keyword), false);
}

// The nearest table element above `node` in the flat tree, or null.
TableElement* EnclosingTable(const Node* node) {
  // The walk starts at the parent and stops at the first table, so a cell of a nested table gets
  // the inner table. Using the flat tree means that slotted content finds the table it is rendered
  // in.
  for (Node* parent = FlatTreeParent(node); parent != nullptr; parent = FlatTreeParent(parent)) {
    if (TableElement* table = ToTableElement(parent)) return table;
  }
  return nullptr;
}

// Throws the index error of a row or cell position. Indices run from -1 (the last place) up to the
// count, which is a place to insert at but holds nothing to delete.
void ReportIndexError(BindingErrorState* errors, const char* name, int32_t index, uint32_t count,
                      int32_t count_kind) {
  // The lower bound -1 is always allowed, and `count_kind` says whether the count itself is. With
  // 3 rows, inserting at 4 reports a range of -1 to 3 inclusive, while deleting at 3 reports 3 as
  // excluded.
  std::string text = OutOfBoundsMessage(name, index, -1, kBoundIncluded, count, count_kind);
  errors->ThrowDomException(kIndexSizeErrorCode, text.c_str());
}

// Inserts `made` into `parent` at `index` among `items` (-1 or the count: appended).
bool InsertAt(ParentNode* parent, ElementCollection* items, Element* made, int32_t index,
              BindingErrorState* errors) {
  // The caller must have checked that `index` lies between -1 and the count, and `items` must hold
  // children of `parent`, because InsertBefore needs a child as its reference.
  uint32_t count = items->Length();
  // -1 is tested before the cast, which would turn it into 4294967295. With 2 items, index 2
  // appends and index 1 inserts before the second item. An empty collection always appends.
  if (index == -1 || static_cast<uint32_t>(index) == count) {
    parent->AppendChild(made, errors);
  } else {
    parent->InsertBefore(made, items->Item(static_cast<uint32_t>(index)), errors);
  }
  return !errors->HadError();
}

// The span attribute as a non-negative integer; false when it is missing, empty or no such
// integer.
bool ParseSpan(const Element& element, const QualifiedName* name, uint32_t* number) {
  // The lookup is a non-const member, hence the cast.
  RefString value = const_cast<Element&>(element).GetAttributeByQualifiedName(name);
  // Must come before record() is used below, since a null string has no characters to point at.
  if (value.IsNull() || value.IsEmpty()) return false;
  // Strings are stored with 8-bit or 16-bit characters, and each form needs its own pointer type.
  // `value` stays alive until the parser returns, which keeps the pointers valid.
  if (value.Is8Bit()) {
    const uint8_t* first = value.record()->Characters8();
    return ParseHtmlNonNegativeInteger(first, first + value.Length(), number);
  }
  const char16_t* first = value.record()->Characters16();
  return ParseHtmlNonNegativeInteger(first, first + value.Length(), number);
}

}  // namespace

// Walks the collection from the start until it meets `node`, so the cost grows with the position.
// A null collection and a node that is not in it both give -1.
int32_t IndexInCollection(ElementCollection* collection, const Node* node) {
  if (collection == nullptr) return -1;
  for (uint32_t i = 0; Node* item = collection->Item(i); ++i) {
    if (item == node) return static_cast<int32_t>(i);
  }
  return -1;
}

// The shared table-part mapping. -----------------------------------------------------------------

bool IsTablePartPresentationAttribute(const QualifiedName* name) {
  // Must list the same names that TablePartApplyPresentationAttributeStyle handles itself. A name
  // added to only one of the two would either never be mapped or fall through to HtmlElement.
  const TablePartNames& names = Names();
  return name == names.bgcolor || name == names.background || name == names.align ||
         name == names.valign || name == names.height;
}

void TablePartApplyPresentationAttributeStyle(HtmlElement& element, const QualifiedName* name,
                                              const RefString& value, MutablePropertySet* style) {
  const TablePartNames& names = Names();
  if (name == names.bgcolor) {
    AddColorToStyle(style, kPropertyBackgroundColor, value);
  } else if (name == names.background) {
    AddBackgroundImageStyle(element, value, style);
  } else if (name == names.valign) {
    // The four common keywords are matched without regard to ASCII case and set directly. Other
    // non-empty text is parsed as a CSS vertical-align value, and an empty attribute adds nothing.
    if (EqualsIgnoringAsciiCase(value, "top")) {
      SetKeyword(style, kPropertyVerticalAlign, kKeywordTop);
    } else if (EqualsIgnoringAsciiCase(value, "middle")) {
      SetKeyword(style, kPropertyVerticalAlign, kKeywordMiddle);
    } else if (EqualsIgnoringAsciiCase(value, "bottom")) {
      SetKeyword(style, kPropertyVerticalAlign, kKeywordBottom);
    } else if (EqualsIgnoringAsciiCase(value, "baseline")) {
      SetKeyword(style, kPropertyVerticalAlign, kKeywordBaseline);
    } else if (!value.IsEmpty()) {
      (void)style->ParseAndSetProperty(kPropertyVerticalAlign, value, false, nullptr);
    }
  } else if (name == names.align) {
    // Table parts align their content as the HTML rendering rules say: the -webkit- keywords
    // also align the blocks inside.
    if (EqualsIgnoringAsciiCase(value, "middle") || EqualsIgnoringAsciiCase(value, "center")) {
      SetKeyword(style, kPropertyTextAlign, kKeywordWebkitCenter);
    } else if (EqualsIgnoringAsciiCase(value, "absmiddle")) {
      // "absmiddle" gets plain center, which aligns only inline content, unlike "middle" and
      // "center" above.
      SetKeyword(style, kPropertyTextAlign, kKeywordCenter);
    } else if (EqualsIgnoringAsciiCase(value, "left")) {
      SetKeyword(style, kPropertyTextAlign, kKeywordWebkitLeft);
    } else if (EqualsIgnoringAsciiCase(value, "right")) {
      // Remaining values such as "justify" go to the CSS parser below.
      SetKeyword(style, kPropertyTextAlign, kKeywordWebkitRight);
    } else if (!value.IsEmpty()) {
      (void)style->ParseAndSetProperty(kPropertyTextAlign, value, false, nullptr);
    }
  } else if (name == names.height) {
    // An empty height adds no declaration. Cells do not reach this branch, because
    // TableCellElement handles height itself with a stricter check.
    if (!value.IsEmpty()) {
      AddLengthToStyle(element, style, kPropertyHeight, value, /*allow_percentage=*/true);
    }
  } else {
    // The qualified call bypasses virtual dispatch. A plain call would land in the
    // TablePartElement override, which calls this function again without end.
    element.HtmlElement::ApplyPresentationAttributeStyle(name, value, style);
  }
}

// Adds a background-image declaration for a legacy background attribute.
void AddBackgroundImageStyle(Element& element, const RefString& value, MutablePropertySet* style) {
  // Null is kept apart from the stripping step, and the spaces around the URL are removed before
  // it is tested, so an attribute of blanks counts as empty.
  RefString url = value.IsNull() ? RefString() : StripMarkupSpaces(value);
  Document* document = element.document();
  // Without this an empty URL would resolve to the document's own address and be fetched as an
  // image. The feature is counted only after this test.
  if (url.IsNull() || url.IsEmpty() || document == nullptr) return;
  document->CountFeatureUse(kTableBackgroundAttributeFeature);
  // The value keeps the written URL beside the one resolved against the document now (the
  // written one is resolved again should the document's base change), and fetches with the
  // document's referrer and policy.
  runtime_base::ParsedUrl resolved = document->ResolveUrl(url);
  RefString absolute;
  // The resolved text is passed with its size and converted from UTF-8.
  MakeRefStringFromUtf8(&absolute, resolved.text().data(), resolved.text().size());
  auto* image = MakeStyleValue<ImageStyleValue>(InternedString(url), InternedString(absolute),
                                                InternedString(document->OutgoingReferrer()),
                                                document->ReferrerPolicy());
  // Labels the image with the tag that asked for it, for example td.
  image->set_initiator_name(element.localName());
  (void)style->SetExpandingShorthand(kPropertyBackgroundImage, image, false);
}

// TablePartElement. ------------------------------------------------------------------------------

bool TablePartElement::IsPresentationAttribute(const QualifiedName* name) const {
  // The union of the shared names and those of HtmlElement, which matches the fallback at the end
  // of the shared mapping.
  return IsTablePartPresentationAttribute(name) || HtmlElement::IsPresentationAttribute(name);
}

void TablePartElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                       const RefString& value,
                                                       MutablePropertySet* style) {
  TablePartApplyPresentationAttributeStyle(*this, name, value, style);
}

// TableSectionElement. ---------------------------------------------------------------------------

TableSectionElement::TableSectionElement(QualifiedName* tag, Document* document)
    : TablePartElement(tag, document) {}

// The cast relies on this collection type being an ElementCollection. Script and the index methods
// below work on the same cached object.
ElementCollection* TableSectionElement::Rows() {
  return static_cast<ElementCollection*>(EnsureCachedCollectionOfType(kSectionRowsCollection));
}

TableRowElement* TableSectionElement::InsertRow(int32_t index, BindingErrorState* errors) {
  ElementCollection* rows = Rows();
  uint32_t count = rows->Length();
  // After the first test the only negative value left is -1, and `index >= 0` keeps it away from
  // the unsigned cast. With 3 rows, -1 to 3 pass, while -2 and 4 fail.
  if (index < -1 || (index >= 0 && static_cast<uint32_t>(index) > count)) {
    ReportIndexError(errors, "row index", index, count, kBoundIncluded);
    return nullptr;
  }
  // The row is created only after the range check, so a bad index allocates nothing.
  TableRowElement* row = TableRowElement::Create(*document());
  return InsertAt(this, rows, row, index, errors) ? row : nullptr;
}

void TableSectionElement::DeleteRow(int32_t index, BindingErrorState* errors) {
  ElementCollection* rows = Rows();
  uint32_t count = rows->Length();
  // -1 means the last row: with 3 rows it becomes 2. On an empty section it does nothing and
  // reports no error.
  if (index == -1) {
    if (count == 0) return;
    index = static_cast<int32_t>(count) - 1;
  }
  // Unlike insertion, the count itself is rejected, since no row stands there. Values below -1
  // were not rewritten above and fail here too.
  if (index < 0 || static_cast<uint32_t>(index) >= count) {
    ReportIndexError(errors, "row index", index, count, kBoundExcluded);
    return;
  }
  // The range check guarantees that Item finds a row here.
  RemoveChild(rows->Item(static_cast<uint32_t>(index)), errors);
}

// The style belongs to the table, which derives it for its row groups. A section outside a table
// gets none.
const PropertySet* TableSectionElement::AdditionalStyle() {
  TableElement* table = EnclosingTable(this);
  return table != nullptr ? table->GroupStyle(/*rows=*/true) : nullptr;
}

// TableRowElement. -------------------------------------------------------------------------------

TableRowElement* TableRowElement::Create(Document& document) {
  return MakeNode<TableRowElement>(&document);
}

// The tag is fixed, unlike in sections and cells, where one class serves several tags and the
// caller passes the tag in.
TableRowElement::TableRowElement(Document* document) : TablePartElement(Names().tr_tag, document) {}

ElementCollection* TableRowElement::Cells() {
  return static_cast<ElementCollection*>(EnsureCachedCollectionOfType(kRowCellsCollection));
}

// Follows the same steps as InsertRow, and always makes a td, even in a row of th cells.
TableCellElement* TableRowElement::InsertCell(int32_t index, BindingErrorState* errors) {
  ElementCollection* cells = Cells();
  uint32_t count = cells->Length();
  // The same range as for rows: -1 up to and including the count.
  if (index < -1 || (index >= 0 && static_cast<uint32_t>(index) > count)) {
    ReportIndexError(errors, "cell index", index, count, kBoundIncluded);
    return nullptr;
  }
  auto* cell = MakeNode<TableCellElement>(Names().td_tag, document());
  return InsertAt(this, cells, cell, index, errors) ? cell : nullptr;
}

void TableRowElement::DeleteCell(int32_t index, BindingErrorState* errors) {
  ElementCollection* cells = Cells();
  uint32_t count = cells->Length();
  // Resolved before the range check, so that -1 on a row with cells passes and -1 on an empty row
  // returns quietly.
  if (index == -1) {
    if (count == 0) return;
    index = static_cast<int32_t>(count) - 1;
  }
  if (index < 0 || static_cast<uint32_t>(index) >= count) {
    ReportIndexError(errors, "cell index", index, count, kBoundExcluded);
    return;
  }
  RemoveChild(cells->Item(static_cast<uint32_t>(index)), errors);
}

// Finds the row's place among all the rows of its table.
int32_t TableRowElement::RowIndex() const {
  Node* parent = parentNode();
  if (parent == nullptr) return -1;
  // Climbs one level only: a row belongs to a table as its child or through one section. A
  // detached section leaves `parent` null, which the next test turns into -1.
  if (IsSection(parent)) parent = parent->parentNode();
  if (!IsHtmlTag(parent, "table")) return -1;
  auto* rows = static_cast<ElementCollection*>(
      static_cast<Element*>(parent)->EnsureCachedCollectionOfType(kTableRowsCollection));
  return IndexInCollection(rows, this);
}

// Counts within the row's direct container. For a row placed straight in a table that container is
// the table, so the result equals RowIndex.
int32_t TableRowElement::SectionRowIndex() const {
  Node* parent = parentNode();
  if (parent == nullptr) return -1;
  uint32_t kind;
  if (IsSection(parent)) {
    kind = kSectionRowsCollection;
  } else if (IsHtmlTag(parent, "table")) {
    kind = kTableRowsCollection;
  } else {
    return -1;
  }
  auto* items = static_cast<ElementCollection*>(
      static_cast<Element*>(parent)->EnsureCachedCollectionOfType(kind));
  return IndexInCollection(items, this);
}

const QualifiedName* TableRowElement::SubResourceAttribute() const { return Names().background; }

// TableCellElement. ------------------------------------------------------------------------------

TableCellElement::TableCellElement(QualifiedName* tag, Document* document)
    : TablePartElement(tag, document) {}

// td and th share this class, so the tag is the only thing that tells them apart.
bool TableCellElement::IsHeaderCell() const { return HasHtmlTagName(InternedString("th")); }

uint32_t TableCellElement::ColSpan() const {
  uint32_t span = 0;
  // A missing or unreadable span gives 1 and is not counted as a use of the feature.
  if (!ParseSpan(*this, Names().colspan, &span)) return 1;
  // Reading the span has a side effect: each successful parse is counted. The two counters for
  // large spans exclude each other, so a value above the limit is recorded only as that.
  if (Document* document = this->document()) {
    document->CountFeatureUse(kColSpanFeature);
    if (span > kMaxColSpan) {
      document->CountFeatureUse(kColSpanAboveLimitFeature);
    } else if (span > 1000) {
      document->CountFeatureUse(kColSpanAbove1000Feature);
    }
  }
  // Zero becomes 1 and large values are cut to the limit, so callers can rely on at least one
  // column.
  return std::clamp<uint32_t>(span, 1, kMaxColSpan);
}

// Works like ColSpan with its own upper limit, but counts no feature use.
uint32_t TableCellElement::RowSpan() const {
  uint32_t span = 0;
  if (!ParseSpan(*this, Names().rowspan, &span)) return 1;
  return std::clamp<uint32_t>(span, 1, kMaxRowSpan);
}

// Counts the td and th siblings before this cell, skipping text and other elements. In a row
// holding a td, some text and a th, the th has index 1.
int32_t TableCellElement::CellIndex() const {
  Node* parent = parentNode();
  if (parent == nullptr || !IsHtmlTag(parent, "tr")) return -1;
  int32_t index = 0;
  for (Node* node = previousSibling(); node != nullptr; node = node->previousSibling()) {
    if (IsCell(node)) ++index;
  }
  return index;
}

// Adds nowrap and width to the shared set. The list must agree with the branches of
// ApplyPresentationAttributeStyle below.
bool TableCellElement::IsPresentationAttribute(const QualifiedName* name) const {
  const TablePartNames& names = Names();
  return name == names.nowrap || name == names.width || name == names.height ||
         TablePartElement::IsPresentationAttribute(name);
}

void TableCellElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                       const RefString& value,
                                                       MutablePropertySet* style) {
  const TablePartNames& names = Names();
  if (name == names.nowrap) {
    // The value is not looked at: the presence of nowrap is enough, even when it is empty.
    SetKeyword(style, kPropertyWhiteSpace, kKeywordWebkitNowrap);
    return;
  }
  // Height is caught here before the shared mapping sees it, because that mapping would take any
  // non-empty value.
  if (name == names.width || name == names.height) {
    // Only a positive integer sizes the cell.
    int32_t number = 0;
    bool ok = false;
    if (!value.IsEmpty()) {
      if (value.Is8Bit()) {
        const uint8_t* first = value.record()->Characters8();
        ok = ParseHtmlInteger(first, first + value.Length(), &number);
      } else {
        const char16_t* first = value.record()->Characters16();
        ok = ParseHtmlInteger(first, first + value.Length(), &number);
      }
    }
    // The number serves only as a test. By the HTML integer rules "50%" parses as 50 and passes,
    // while "0", "-5" and "wide" add nothing.
    if (!ok || number <= 0) return;
    // The original text is passed on, not `number`, so that "50%" keeps its percent sign.
    AddLengthToStyle(*this, style, name == names.width ? kPropertyWidth : kPropertyHeight, value,
                     /*allow_percentage=*/true);
    return;
  }
  TablePartElement::ApplyPresentationAttributeStyle(name, value, style);
}

void TableCellElement::OnAttributeChanged(const AttributeChange& change) {
  HtmlElement::OnAttributeChanged(change);
  // A new span moves the cells of the table's grid: its layout counts them again.
  if (change.name == Names().colspan || change.name == Names().rowspan) {
    // A cell without a layout box has no place in a grid yet, so there is nothing to notify.
    if (LayoutNode* box = GetLayoutNode()) DomServices::Current().layout->TableCellSpanChanged(box);
  }
}

// Cells take the table's shared cell style, where sections take its group style. It comes from the
// nearest table only.
const PropertySet* TableCellElement::AdditionalStyle() {
  TableElement* table = EnclosingTable(this);
  return table != nullptr ? table->SharedCellStyle() : nullptr;
}

// Only a td treats its background as a link. SubResourceAttribute makes the same distinction, so
// keep the two in step.
bool TableCellElement::HasLegalLinkAttribute(const QualifiedName* name) const {
  return name == Names().background && !IsHeaderCell();
}

const QualifiedName* TableCellElement::SubResourceAttribute() const {
  return IsHeaderCell() ? nullptr : Names().background;
}

// Makes no difference between td and th: background holds a URL on both, and the other names are
// left to HtmlElement.
bool TableCellElement::IsUrlAttribute(const AttributeEntry& entry) const {
  return entry.name.get() == Names().background || HtmlElement::IsUrlAttribute(entry);
}

}  // namespace engine
