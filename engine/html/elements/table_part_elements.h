// The HTML elements inside a table: TableSectionElement (thead, tbody, tfoot), TableRowElement
// (tr) and TableCellElement (td, th), over TablePartElement, and the presentation attributes they
// share with columns (TablePartApplyPresentationAttributeStyle: bgcolor, background, align,
// valign and height). Rows and cells are inserted and deleted by index, -1 meaning at the end;
// an index outside the list reports IndexSizeError (code 1) and changes nothing.
//
//   auto* body = static_cast<engine::TableSectionElement*>(document->CreateElement(tbody_tag));
//   engine::TableRowElement* row = body->InsertRow(-1, &errors);   // appended
//   engine::TableCellElement* cell = row->InsertCell(0, &errors);  // a td
//   cell->CellIndex() == 0; row->SectionRowIndex() == 0;
//
// Their boxes are whatever layout makes of their display types. Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_TABLE_PART_ELEMENTS_H_
#define ENGINE_HTML_ELEMENTS_TABLE_PART_ELEMENTS_H_

#include <stdint.h>

#include "engine/dom/nodes/element.h"

namespace engine {

class BindingErrorState;
class ElementCollection;
class MutablePropertySet;
class PropertySet;

// Span limits of cells.
inline constexpr uint32_t kMaxColSpan = 8190;
inline constexpr uint32_t kMaxRowSpan = 65534;
// Features a column span counts: every valid span, and a span above 1000 or above the limit.
inline constexpr uint16_t kColSpanFeature = 1783;
inline constexpr uint16_t kColSpanAbove1000Feature = 1784;
inline constexpr uint16_t kColSpanAboveLimitFeature = 1785;

// Whether `name` is one the table parts map to style: bgcolor, background, align, valign, height.
bool IsTablePartPresentationAttribute(const QualifiedName* name);
// The presentation mapping shared by table sections, rows, cells and columns: bgcolor to
// background-color (a colour the legacy rules parse); background to background-image (below);
// valign to vertical-align and align to text-align (their keywords in any case, else the value
// as style text); a non-empty height to height (percentages allowed). Any other name goes to the
// generic HTML element mapping.
void TablePartApplyPresentationAttributeStyle(HtmlElement& element, const QualifiedName* name,
                                              const RefString& value, MutablePropertySet* style);
// The background attribute of a table or a table part: the value without surrounding spaces,
// when anything is left, is counted (kTableBackgroundAttributeFeature) and becomes an image of
// the URL resolved against the element's document, fetched with the document's referrer and
// referrer policy.
void AddBackgroundImageStyle(Element& element, const RefString& value, MutablePropertySet* style);

// Sections, rows and cells: the table-part mapping first, then the generic one.
class TablePartElement : public HtmlElement {
 public:
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;

 protected:
  TablePartElement(QualifiedName* tag, Document* document) : HtmlElement(tag, document) {}
};

class TableRowElement;

class TableSectionElement final : public TablePartElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  TableSectionElement(QualifiedName* tag, Document* document);

  // The section's rows (its tr children), live.
  ElementCollection* Rows();
  // A new row at `index` (-1 or the row count: at the end); null with code 1 outside that.
  TableRowElement* InsertRow(int32_t index, BindingErrorState* errors);
  // Removes the row at `index` (-1: the last, nothing without rows); code 1 outside the rows.
  void DeleteRow(int32_t index, BindingErrorState* errors);
  // The shared border style of sections of a table that draws rules between groups; null
  // otherwise.
  const PropertySet* AdditionalStyle() override;
};

class TableCellElement;

class TableRowElement final : public TablePartElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  static TableRowElement* Create(Document& document);
  explicit TableRowElement(Document* document);

  // The row's cells (its td and th children), live.
  ElementCollection* Cells();
  // A new td at `index` (-1 or the cell count: at the end); null with code 1 outside that.
  TableCellElement* InsertCell(int32_t index, BindingErrorState* errors);
  // Removes the cell at `index` (-1: the last, nothing without cells); code 1 outside.
  void DeleteCell(int32_t index, BindingErrorState* errors);
  // The row's position among its table's rows; -1 outside a table (directly or through a
  // section).
  int32_t RowIndex() const;
  // The row's position among its section's rows (or its table's, for a row directly in a
  // table); -1 in any other parent.
  int32_t SectionRowIndex() const;
  // The attribute naming a resource a saved copy of the page keeps: background.
  const QualifiedName* SubResourceAttribute() const;
};

class TableCellElement final : public TablePartElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  TableCellElement(QualifiedName* tag, Document* document);

  bool IsHeaderCell() const;
  // The colspan attribute as a non-negative integer clamped to 1..8190 (1 when missing or not
  // one); a valid value counts kColSpanFeature and the size features.
  uint32_t ColSpan() const;
  // The rowspan attribute the same way, clamped to 1..65534.
  uint32_t RowSpan() const;
  // The number of td and th siblings before the cell; -1 when its parent is no tr.
  int32_t CellIndex() const;

  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
  void OnAttributeChanged(const AttributeChange& change) override;
  // The cell style the enclosing table shares between its cells; null outside a table.
  const PropertySet* AdditionalStyle() override;
  bool IsUrlAttribute(const AttributeEntry& entry) const override;
  // Whether `name` holds a link a saved copy of the page rewrites: background, on data cells.
  bool HasLegalLinkAttribute(const QualifiedName* name) const;
  // The attribute naming a resource a saved copy keeps: background on data cells, null on
  // header cells.
  const QualifiedName* SubResourceAttribute() const;
};

// The position of `node` among the items of `collection`, or -1.
int32_t IndexInCollection(ElementCollection* collection, const Node* node);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_TABLE_PART_ELEMENTS_H_
