/*
 * Implements a table element's script-facing editing: finding, creating and removing its caption,
 * sections and rows, and mapping a caption's align attribute to style. Nothing about the structure
 * is stored here; each call walks the current children or asks TableRowsCollection, so the results
 * follow any change to the tree. Edits go through RemoveQuietly and InsertQuietly, which drop DOM
 * errors, so only a wrong section type or a bad row index is reported to the caller.
 */
#include "engine/html/table_element.h"

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/property_set.h"
#include "engine/css/style_ids.h"
#include "engine/dom/collections/element_collection.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/html/table_part_elements.h"

namespace engine {
namespace {

struct TableNames {
  QualifiedName* table = HtmlTagName("table");
  QualifiedName* caption = HtmlTagName("caption");
  QualifiedName* thead = HtmlTagName("thead");
  QualifiedName* tbody = HtmlTagName("tbody");
  QualifiedName* tfoot = HtmlTagName("tfoot");
  QualifiedName* tr = HtmlTagName("tr");
  QualifiedName* align = AttributeName("align");
  QualifiedName* rules = AttributeName("rules");
  QualifiedName* summary = AttributeName("summary");
};

// Built on first use and never destroyed, so the name pointers stay usable for the life of the
// process.
const TableNames& Names() {
  static const TableNames* const names = new TableNames;
  return *names;
}

// Tests the node itself and not its parent, so it also serves for a section not yet inserted. An
// element outside the HTML namespace does not match even when its local name does.
bool IsHtmlChildWithTag(const Node* node, const char* tag) {
  return node->IsElementNode() && static_cast<const Element*>(node)->IsHtmlElement() &&
         static_cast<const Element*>(node)->localName().string().EqualsCString(tag);
}

// A new element of `tag` in the table's document, made by the document's element creation so
// that it has its class (a section, a row).
Element* MakeChild(Document* document, QualifiedName* tag) { return document->CreateElement(tag); }

// A null or parentless child is a no-op, which lets callers pass a lookup result straight in.
void RemoveQuietly(Node* child) {
  if (child == nullptr || child->parentNode() == nullptr) return;
  SilentBindingErrorState errors(nullptr);
  (void)child->parentNode()->RemoveChild(child, &errors);
}

// A null `before` appends. Failure is not signalled, so callers return their new element whether
// or not it went in.
void InsertQuietly(ParentNode* parent, Node* child, Node* before) {
  SilentBindingErrorState errors(nullptr);
  if (before == nullptr) {
    (void)parent->AppendChild(child, &errors);
  } else {
    (void)parent->InsertBefore(child, before, &errors);
  }
}

void ReportRowIndex(BindingErrorState* errors, const std::string& text) {
  errors->ThrowDomException(kIndexSizeErrorCode, text.c_str());
}

std::string BelowMinusOne(int32_t index) {
  return "The index provided (" + std::to_string(index) + ") is less than -1.";
}

std::string PastTheRows(int32_t index, int32_t count) {
  return "The index provided (" + std::to_string(index) +
         ") is greater than the number of rows in the table (" + std::to_string(count) + ").";
}

}  // namespace

// Looks at direct children only: a section of a table nested in a cell is not found.
Element* FirstChildWithTag(const Node* parent, const char* tag) {
  if (!parent->IsContainerNode()) return nullptr;
  for (Node* child = parent->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (IsHtmlChildWithTag(child, tag)) return static_cast<Element*>(child);
  }
  return nullptr;
}

Element* LastChildWithTag(const Node* parent, const char* tag) {
  if (!parent->IsContainerNode()) return nullptr;
  for (Node* child = parent->lastChild(); child != nullptr; child = child->previousSibling()) {
    if (IsHtmlChildWithTag(child, tag)) return static_cast<Element*>(child);
  }
  return nullptr;
}

TableElement* TableElement::Create(Document& document) { return MakeNode<TableElement>(&document); }

TableElement::TableElement(Document* document) : HtmlElement(Names().table, document) {}

Element* TableElement::Caption() const { return FirstChildWithTag(this, "caption"); }
Element* TableElement::THead() const { return FirstChildWithTag(this, "thead"); }
Element* TableElement::TFoot() const { return FirstChildWithTag(this, "tfoot"); }

RefString TableElement::Rules() const {
  return const_cast<TableElement*>(this)->GetAttributeByQualifiedName(Names().rules);
}

RefString TableElement::Summary() const {
  return const_cast<TableElement*>(this)->GetAttributeByQualifiedName(Names().summary);
}

// The type is checked before anything is removed, so a rejected section leaves the present head in
// place. Null just removes the head.
void TableElement::SetTHead(Element* section, BindingErrorState* errors) {
  if (section != nullptr && !IsHtmlChildWithTag(section, "thead")) {
    errors->ThrowDomException(kHierarchyRequestErrorCode, "Not a thead element.");
    return;
  }
  RemoveQuietly(THead());
  if (section == nullptr) return;
  // Read after the removal, so that the old head cannot serve as the insertion point. The walk
  // passes text, comments, captions and column groups: with caption, colgroup, tbody the head
  // lands before the tbody, and with nothing else left it is appended.
  Node* before = firstChild();
  while (before != nullptr && (!before->IsElementNode() || IsHtmlChildWithTag(before, "caption") ||
                               IsHtmlChildWithTag(before, "colgroup"))) {
    before = before->nextSibling();
  }
  InsertQuietly(this, section, before);
}

Element* TableElement::CreateTHead() {
  if (Element* head = THead()) return head;
  Element* head = MakeChild(document(), Names().thead);
  SilentBindingErrorState errors(nullptr);
  // The element was just made with the thead tag, so the type check has nothing to report here.
  SetTHead(head, &errors);
  return head;
}

void TableElement::DeleteTHead() { RemoveQuietly(THead()); }

Element* TableElement::CreateTFoot() {
  if (Element* foot = TFoot()) return foot;
  Element* foot = MakeChild(document(), Names().tfoot);
  InsertQuietly(this, foot, nullptr);
  return foot;
}

void TableElement::DeleteTFoot() { RemoveQuietly(TFoot()); }

// Makes a new body on each call, unlike the head, foot and caption, which are reused. It goes
// right after the last body, so ahead of a foot that follows it; without a body it is appended,
// even behind a foot.
Element* TableElement::CreateTBody() {
  Element* body = MakeChild(document(), Names().tbody);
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

// Accepts -1 (at the end) and 0 up to the row count. The index is settled before the row is made,
// so a bad one changes nothing.
Element* TableElement::InsertRow(int32_t index, BindingErrorState* errors) {
  if (index < -1) {
    ReportRowIndex(errors, BelowMinusOne(index));
    return nullptr;
  }
  Element* reference = nullptr;
  Element* last = nullptr;
  if (index == -1) {
    last = TableRowsCollection::LastRow(*this);
  } else {
    // `last` trails one row behind `row`. With two rows, index 1 stops with the second row as
    // `reference`; index 2 runs out at i = 2 and breaks with `last` on the second row, meaning
    // append after it; index 3 runs out at i = 2 too and reports a count of 2.
    for (int32_t i = 0;; ++i) {
      Element* row = TableRowsCollection::RowAfter(*this, last);
      if (row == nullptr) {
        if (i == index) break;
        ReportRowIndex(errors, PastTheRows(index, i));
        return nullptr;
      }
      if (i == index) {
        reference = row;
        break;
      }
      last = row;
    }
  }
  Element* row = MakeChild(document(), Names().tr);
  if (reference == nullptr && last == nullptr) {
    // No rows: the new row goes into the last body, or into a new one at the end.
    Element* body = LastChildWithTag(this, "tbody");
    if (body == nullptr) {
      body = MakeChild(document(), Names().tbody);
      // The row enters the body first, so the table receives the finished body in one insertion.
      InsertQuietly(body, row, nullptr);
      InsertQuietly(this, body, nullptr);
      return row;
    }
    InsertQuietly(body, row, nullptr);
    return row;
  }
  // The new row joins the section of the row it is placed against, which need not be the table
  // itself. `reference` wins when both are set, since `last` is then merely the row before it.
  Node* parent = reference != nullptr ? reference->parentNode() : last->parentNode();
  InsertQuietly(static_cast<ParentNode*>(parent), row,
                reference != nullptr ? reference : last->nextSibling());
  return row;
}

void TableElement::DeleteRow(int32_t index, BindingErrorState* errors) {
  if (index < -1) {
    ReportRowIndex(errors, BelowMinusOne(index));
    return;
  }
  if (index == -1) {
    // With no rows, -1 removes nothing and reports no error, whereas index 0 does report one.
    RemoveQuietly(TableRowsCollection::LastRow(*this));
    return;
  }
  Element* row = nullptr;
  // Running out at step i means the table has exactly i rows. An index equal to the row count is
  // an error here, though InsertRow accepts it.
  for (int32_t i = 0; i <= index; ++i) {
    row = TableRowsCollection::RowAfter(*this, row);
    if (row == nullptr) {
      ReportRowIndex(errors, PastTheRows(index, i));
      return;
    }
  }
  RemoveQuietly(row);
}

ElementCollection* TableElement::Rows() {
  return static_cast<ElementCollection*>(EnsureCachedCollectionOfType(kTableRowsCollection));
}

ElementCollection* TableElement::TBodies() {
  return static_cast<ElementCollection*>(EnsureCachedCollectionOfType(kTableBodiesCollection));
}

TableCaptionElement* TableCaptionElement::Create(Document& document) {
  return MakeNode<TableCaptionElement>(&document);
}

TableCaptionElement::TableCaptionElement(Document* document)
    : HtmlElement(Names().caption, document) {}

bool TableCaptionElement::IsPresentationAttribute(const QualifiedName* name) const {
  // Names are compared by pointer, which relies on equal attribute names sharing one
  // QualifiedName.
  return name == Names().align || HtmlElement::IsPresentationAttribute(name);
}

void TableCaptionElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                          const RefString& value,
                                                          MutablePropertySet* style) {
  // Align on a caption sets caption-side and returns, so the base class never applies its own
  // handling of it. An empty value sets nothing, and the parse result is ignored.
  if (name == Names().align) {
    if (!value.IsEmpty()) {
      (void)style->ParseAndSetProperty(kPropertyCaptionSide, value, false, nullptr);
    }
    return;
  }
  HtmlElement::ApplyPresentationAttributeStyle(name, value, style);
}

}  // namespace engine
