// TableColElement: the HTML col and colgroup elements. Their span (1 to 8190) says how many
// columns they stand for; their width maps to style, their bgcolor, background, valign, align
// and height attributes as the other table parts' do (TablePartApplyPresentationAttributeStyle),
// and a colgroup takes the borders its table draws between column groups (rules=groups).
//
//   <colgroup span=9000>   span() == 8190
//
// Tables lay out as blocks, so no column box reads the span or the width yet. Collected with its
// node arena; main thread only.

#ifndef ENGINE_HTML_ELEMENTS_TABLE_COL_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_TABLE_COL_ELEMENT_H_

#include <stdint.h>

#include "engine/dom/nodes/element.h"

namespace engine {

// The largest span of a column or column group.
inline constexpr int32_t kMaxColumnSpan = 8190;

class TableColElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  // `tag` is col or colgroup.
  static TableColElement* Create(QualifiedName* tag, Document& document);
  TableColElement(QualifiedName* tag, Document* document);

  void OnAttributeChanged(const AttributeChange& change) override;
  // width, the table-part names and the generic ones.
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  // width (percentages allowed); every other name through the table-part mapping.
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
  // A colgroup's borders between column groups, from the nearest table around it in the flat
  // tree; null for a col and outside a table.
  const PropertySet* AdditionalStyle() override;

  // The span attribute: a non-negative integer of at least 1 (1 otherwise), at most 8190.
  int32_t span() const { return span_; }
  // Sets the span attribute to the decimal text of `span`.
  void SetSpan(uint32_t span);

 private:
  int32_t span_ = 1;
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_TABLE_COL_ELEMENT_H_
