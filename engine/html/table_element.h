// TableElement: the HTML table element's structure operations as its script interface has them:
// the caption, head and foot it finds or makes, bodies made after the last one, rows inserted
// and deleted by their index in the rows order (head rows, then body rows and the table's own
// rows in tree order, then foot rows), and the cached rows and tBodies collections.
// TableCaptionElement: the caption element, whose align attribute sets the caption side.
//
//   auto* table = static_cast<engine::TableElement*>(document->CreateElement(table_tag));
//   engine::Element* row = table->InsertRow(-1, &errors);  // an empty table: a tbody with a tr
//   table->CreateTHead();                                   // the first thead, made when missing
//   table->DeleteRow(0, &errors);                           // the head row first, if any
//
// Script-visible failures (an index outside the rows: IndexSizeError, code 1; a head that is no
// thead: HierarchyRequestError, code 2) change nothing; the tree edits the operations make run
// with a silent error state. Main thread only; elements live in the node arena of their thread.

#ifndef ENGINE_HTML_TABLE_ELEMENT_H_
#define ENGINE_HTML_TABLE_ELEMENT_H_

#include <stdint.h>

#include "engine/dom/nodes/element.h"

namespace engine {

class BindingErrorState;
class ElementCollection;
class MutablePropertySet;

class TableElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  static TableElement* Create(Document& document);
  explicit TableElement(Document* document);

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
};

// The first (last) HTML element child of `parent` whose local name is `tag`, or null.
Element* FirstChildWithTag(const Node* parent, const char* tag);
Element* LastChildWithTag(const Node* parent, const char* tag);

class TableCaptionElement final : public HtmlElement {
 public:
  static TableCaptionElement* Create(Document& document);
  explicit TableCaptionElement(Document* document);
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  // align with a value sets caption-side from its text; other names the shared handling.
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
};

}  // namespace engine

#endif  // ENGINE_HTML_TABLE_ELEMENT_H_
