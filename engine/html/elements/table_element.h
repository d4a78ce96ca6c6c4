// TableElement: the HTML table element. Its structure operations are those of its script
// interface: the caption, head and foot it finds or makes, bodies made after the last one, rows
// inserted and deleted by their index in the rows order (head rows, then body rows and the
// table's own rows in tree order, then foot rows), and the cached rows and tBodies collections.
// Its presentation: the attributes (border, bordercolor, frame, rules, cellpadding, cellspacing,
// align, width, height, bgcolor, background, valign) become style declarations of the table; it
// lends extra style to itself (border styles by border, colour and rules), to its row and column
// groups (borders between groups under rules=groups) and to its cells (a cell style shared by
// every cell of the table, with the borders the rules give and the cell padding).
// TableCaptionElement: the caption element, whose align attribute sets the caption side.
//
//   auto* table = static_cast<engine::TableElement*>(document->CreateElement(table_tag));
//   engine::Element* row = table->InsertRow(-1, &errors);  // an empty table: a tbody with a tr
//   table->CreateTHead();                                   // the first thead, made when missing
//   table->DeleteRow(0, &errors);                           // the head row first, if any
//
//   <table border=1 cellpadding=5>   every td and th gets 1px inset borders and 5px padding
//   table->CellBorders() == engine::kTableCellBordersInset
//   const engine::PropertySet* cells = table->SharedCellStyle();   // made on first use
//
// Script-visible failures (an index outside the rows: IndexSizeError, code 1; a head that is no
// thead: HierarchyRequestError, code 2) change nothing; the tree edits the operations make run
// with a silent error state. The shared cell style is kept until the cell borders or the padding
// change; the fixed styles (border styles, group styles) live for the thread. Collected with its
// node arena; main thread only.

#ifndef ENGINE_HTML_ELEMENTS_TABLE_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_TABLE_ELEMENT_H_

#include <stdint.h>

#include "engine/dom/nodes/element.h"

namespace engine {

class BindingErrorState;
class ElementCollection;
class MutablePropertySet;
class PropertySet;

// The rules attribute.
inline constexpr int32_t kTableRulesUnset = 0;
inline constexpr int32_t kTableRulesNone = 1;
inline constexpr int32_t kTableRulesGroups = 2;
inline constexpr int32_t kTableRulesRows = 3;
inline constexpr int32_t kTableRulesCols = 4;
inline constexpr int32_t kTableRulesAll = 5;

// The borders the table gives its cells.
inline constexpr int32_t kTableCellBordersNone = 0;
inline constexpr int32_t kTableCellBordersSolid = 1;
inline constexpr int32_t kTableCellBordersInset = 2;
inline constexpr int32_t kTableCellBordersSolidColumns = 3;
inline constexpr int32_t kTableCellBordersSolidRows = 4;

// The largest cell padding the table keeps, in pixels: larger values are clamped to it.
inline constexpr uint32_t kMaxTableCellPadding = 65535;
// Counted when a table or a table part names a background image.
inline constexpr uint16_t kTableBackgroundAttributeFeature = 1869;

// The sides a frame attribute draws.
struct TableFrameSides {
  bool top = false;
  bool bottom = false;
  bool left = false;
  bool right = false;
};
// The frame keyword of `value` (ASCII case ignored) and the sides it draws; false for any other
// value, the null text included.
bool ParseFrameAttribute(const RefString& value, TableFrameSides* sides);

class TableElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  static TableElement* Create(Document& document);
  explicit TableElement(Document* document);
  void Trace(GcTracer* tracer) const override;

  // --- Structure ---

  // The first caption, thead and tfoot child (HTML elements only), or null.
  Element* Caption() const;
  Element* THead() const;
  Element* TFoot() const;
  // The rules and summary attributes (the null text when absent).
  RefString Rules() const;
  RefString Summary() const;

  // Replaces the first thead child: a non-null section that is no thead raises code 2 and
  // changes nothing; otherwise the old head goes and `section` (when given) is inserted before
  // the first child that is neither a caption nor a colgroup.
  void SetTHead(Element* section, BindingErrorState* errors);
  // The first thead, made and set as the head when missing.
  Element* CreateTHead();
  void DeleteTHead();
  // The first tfoot, made and appended when missing.
  Element* CreateTFoot();
  void DeleteTFoot();
  // A new tbody after the last tbody child (at the end without one).
  Element* CreateTBody();
  // The first caption, made and inserted as the first child when missing.
  Element* CreateCaption();
  void DeleteCaption();
  // A new row at `index` of the rows order (-1 or the row count: after the last row); code 1
  // for an index below -1 or above the count, and null.
  Element* InsertRow(int32_t index, BindingErrorState* errors);
  // Removes the row at `index` (-1: the last, nothing without rows); code 1 outside the rows.
  void DeleteRow(int32_t index, BindingErrorState* errors);

  // The cached collections: the rows in their order, and the tbody children.
  ElementCollection* Rows();
  ElementCollection* TBodies();

  // --- Presentation ---

  void OnAttributeChanged(const AttributeChange& change) override;
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
  // The table's own border styles: none with a frame attribute; hidden borders under rules
  // without border or colour; solid borders with a border colour, outset ones with a border.
  const PropertySet* AdditionalStyle() override;

  // The borders the cells get, from the rules, border and bordercolor attributes.
  int32_t CellBorders() const;
  // The style of row groups (`rows`) or column groups: borders between groups under
  // rules=groups, null under every other rules value.
  const PropertySet* GroupStyle(bool rows) const;
  // A new style for the table's cells: the borders of CellBorders, then the padding.
  MutablePropertySet* CreateSharedCellStyle() const;
  // The style every cell of the table shares, made on first use and kept until the cell borders
  // or the padding change.
  const PropertySet* SharedCellStyle();

  bool border_attribute_present() const { return border_attribute_present_; }
  bool border_color_attribute_present() const { return border_color_attribute_present_; }
  bool frame_attribute_present() const { return frame_attribute_present_; }
  int32_t rules() const { return rules_; }
  uint16_t cell_padding() const { return cell_padding_; }

 private:
  // The cell style is dropped and every element inside the table (but the contents of its
  // cells) is marked for style recalculation.
  void CellStyleChanged();

  bool border_attribute_present_ = false;
  bool border_color_attribute_present_ = false;
  bool frame_attribute_present_ = false;
  int32_t rules_ = kTableRulesUnset;
  uint16_t cell_padding_ = 1;
  const PropertySet* shared_cell_style_ = nullptr;
};

// The table element of `node`, or null.
TableElement* ToTableElement(Node* node);

// The first (last) HTML element child of `parent` whose local name is `tag`, or null.
Element* FirstChildWithTag(const Node* parent, const char* tag);
Element* LastChildWithTag(const Node* parent, const char* tag);

class TableCaptionElement final : public HtmlElement {
 public:
  static TableCaptionElement* Create(Document& document);
  explicit TableCaptionElement(Document* document);
  // Its script interface (plain_element_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  // align with a value sets caption-side from its text; other names the shared handling.
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_TABLE_ELEMENT_H_
