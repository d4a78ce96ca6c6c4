/*
 * Implements the col and colgroup elements by turning their attributes into a cached span and into
 * style. A change of the span attribute is parsed once into span_, which span() then returns,
 * while the width and table-part attributes become style properties through the
 * presentation-attribute hooks. AdditionalStyle links a colgroup to its table: it walks up the
 * flat tree and borrows the border style that the table lends to column groups.
 */
#include "engine/html/elements/table_col_element.h"

#include <algorithm>
#include <string>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/html/elements/table_element.h"
#include "engine/html/elements/table_part_elements.h"
#include "engine/html/html_dimension.h"

namespace engine {
namespace {

struct ColNames {
  QualifiedName* span = AttributeName("span");
  QualifiedName* width = AttributeName("width");
  InternedString colgroup{"colgroup"};
};

// Built on first use and left on the heap, so it is not destroyed at exit. The attribute tests
// below compare these pointers, not text.
const ColNames& Names() {
  static const ColNames* const names = new ColNames;
  return *names;
}

// The span of `value`: 1 when empty, no non-negative integer or 0; at most kMaxColumnSpan.
int32_t SpanFrom(const RefString& value) {
  if (value.IsNull() || value.IsEmpty()) return 1;
  uint32_t number = 0;
  bool ok;
  if (value.Is8Bit()) {
    const uint8_t* first = value.record()->Characters8();
    ok = ParseHtmlNonNegativeInteger(first, first + value.Length(), &number);
  } else {
    const char16_t* first = value.record()->Characters16();
    ok = ParseHtmlNonNegativeInteger(first, first + value.Length(), &number);
  }
  // For example, span=0 parses but gives 1, as does a word that is no integer.
  if (!ok || number < 1) return 1;
  // The clamp comes before the cast, so a number above the int32_t range cannot turn negative.
  return static_cast<int32_t>(std::min<uint32_t>(number, kMaxColumnSpan));
}

}  // namespace

TableColElement* TableColElement::Create(QualifiedName* tag, Document& document) {
  return MakeNode<TableColElement>(tag, &document);
}

TableColElement::TableColElement(QualifiedName* tag, Document* document)
    : HtmlElement(tag, document) {}

void TableColElement::OnAttributeChanged(const AttributeChange& change) {
  HtmlElement::OnAttributeChanged(change);
  if (change.name == Names().span) {
    // FIXME: a column box takes the new span once tables lay out as tables; until then no box
    // reads it (and none reads the width either).
    span_ = SpanFrom(change.new_value);
  }
}

bool TableColElement::IsPresentationAttribute(const QualifiedName* name) const {
  return name == Names().width || IsTablePartPresentationAttribute(name) ||
         HtmlElement::IsPresentationAttribute(name);
}

// Names other than width go to the table-part mapping, which needs the element itself as well as
// the value.
void TableColElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                      const RefString& value,
                                                      MutablePropertySet* style) {
  if (name == Names().width) {
    AddHtmlLengthStyle(*this, style, kPropertyWidth, value, /*allow_percentage=*/true);
    return;
  }
  TablePartApplyPresentationAttributeStyle(*this, name, value, style);
}

const PropertySet* TableColElement::AdditionalStyle() {
  if (!HasHtmlTagName(Names().colgroup)) return nullptr;
  // The search stops at the first table, even if its GroupStyle is null, so a colgroup in a nested
  // table takes nothing from the outer one.
  for (Node* parent = FlatTreeParent(this); parent != nullptr; parent = FlatTreeParent(parent)) {
    if (TableElement* table = ToTableElement(parent)) return table->GroupStyle(/*rows=*/false);
  }
  return nullptr;
}

// Writes the attribute and leaves span_ to OnAttributeChanged. The text is not clamped here:
// SetSpan(9000) stores "9000", and SpanFrom reduces it to 8190.
void TableColElement::SetSpan(uint32_t span) {
  RefString text;
  MakeRefString(&text, std::to_string(span).c_str());
  SetAttribute(Names().span, text);
}

}  // namespace engine
