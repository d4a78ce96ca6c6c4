#include "engine/html/elements/table_element.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/collections/element_collection.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/html/elements/html_element_classes.h"

namespace engine {
namespace {

class TableElementTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    scope_ = std::make_unique<ScopedDomServices>(
        DomServices{.frame = &frames_, .html = GetHtmlElementFactoryHooks()});
    root_ = NewElement("div");
    document()->AppendChild(root_, &errors_);
  }
  void TearDown() override {
    frames_.Clear();
    scope_.reset();
    DomTest::TearDown();
  }
  TableElement* Parse(const char* markup) {
    root_->SetInnerHtml(Str(markup), &errors_);
    return dynamic_cast<TableElement*>(root_->firstChild());
  }
  TableElement* NewTable() { return dynamic_cast<TableElement*>(NewElement("table")); }
  void Set(Element* element, const char* name, const char* value) {
    element->SetAttribute(AttributeName(name), Str(value));
  }
  Element* ById(const char* id) { return document()->GetElementById(InternedString(id)); }
  static std::string Label(const Node* node) {
    if (node == nullptr) return "null";
    RefString id =
        const_cast<Element*>(static_cast<const Element*>(node))->GetAttributeByName(Str("id"));
    return id.IsNull() ? Utf8(static_cast<const Element*>(node)->localName().string()) : Utf8(id);
  }
  // The labels of the rows in order, walked with RowAfter, and the last row.
  static std::string Rows(const TableElement& table) {
    std::string out;
    for (Element* row = TableRowsCollection::RowAfter(table, nullptr); row != nullptr;
         row = TableRowsCollection::RowAfter(table, row)) {
      out += (out.empty() ? "" : " ") + Label(row);
    }
    return out + " | " + Label(TableRowsCollection::LastRow(table));
  }
  // The labels of the table's element children.
  static std::string Children(const Node& parent) {
    std::string out;
    for (Node* n = parent.firstChild(); n != nullptr; n = n->nextSibling()) {
      if (n->IsElementNode()) out += (out.empty() ? "" : " ") + Label(n);
    }
    return out;
  }

  DomLog log_;
  TestFrameHooks frames_{&log_};
  std::unique_ptr<ScopedDomServices> scope_;
  Element* root_ = nullptr;
};

TEST_F(TableElementTest, RowsComeHeadThenBodiesAndOwnRowsThenFoot) {
  TableElement* table = Parse(
      "<table><tfoot><tr id=f1></tr><tr id=f2></tr></tfoot><thead></thead>"
      "<tbody><tr id=b1></tr></tbody><thead><tr id=h1></tr></thead><tbody></tbody>"
      "<tbody><tr id=b2></tr></tbody><tfoot><tr id=f3></tr></tfoot></table>");
  ASSERT_NE(table, nullptr);
  // Every head section's rows come first, in order; an empty thead is skipped.
  EXPECT_EQ(Rows(*table), "h1 b1 b2 f1 f2 f3 | f3");
  // Rows straight in the table interleave with the bodies in tree order (the parser never puts
  // them there, script does).
  Element* own = NewElement("tr");
  own->SetAttributeByName(Str("id"), Str("own"), &errors_);
  table->InsertBefore(own, ById("b2")->parentNode(), &errors_);
  EXPECT_EQ(Rows(*table), "h1 b1 own b2 f1 f2 f3 | f3");
  EXPECT_EQ(table->Rows()->Length(), 7u);
  EXPECT_EQ(table->Rows()->Item(2), own);
  // Without foot rows the last row is the last body or own row, then the last head row.
  table->DeleteTFoot();
  table->DeleteTFoot();
  EXPECT_EQ(Rows(*table), "h1 b1 own b2 | b2");
  ById("b2")->parentNode()->RemoveChild(ById("b2"), &errors_);
  EXPECT_EQ(Rows(*table), "h1 b1 own | own");
  // Elements of other namespaces named tr are no rows.
  table->AppendChild(document()->CreateElementNS(Str("urn:x"), Str("tr"), &errors_), &errors_);
  EXPECT_EQ(Rows(*table), "h1 b1 own | own");
}

TEST_F(TableElementTest, InsertAndDeleteRowByIndex) {
  TableElement* table = Parse("<table></table>");
  BindingErrorState quiet;
  table->DeleteRow(-1, &quiet);  // no rows: nothing, no error
  EXPECT_FALSE(quiet.HadError());
  Element* first = table->InsertRow(-1, &quiet);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Children(*table), "tbody");
  EXPECT_EQ(first->parentNode(), table->firstChild());

  // A head row: index 0 now goes before it; the row count appends to the last row's parent.
  table->CreateTHead()->AppendChild(NewElement("tr"), &errors_);
  struct Case {
    const char* what;
    int32_t index;
    int32_t code;
    uint32_t rows;  // after the call
  } cases[] = {
      {"at the count", 2, kNoError, 3},
      {"one past the count", 4, kIndexSizeErrorCode, 3},
      {"below -1", -2, kIndexSizeErrorCode, 3},
      {"first", 0, kNoError, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BindingErrorState errors;
    Element* row = table->InsertRow(c.index, &errors);
    EXPECT_EQ(errors.code(), c.code);
    EXPECT_EQ(row == nullptr, c.code != kNoError);
    EXPECT_EQ(table->Rows()->Length(), c.rows);
    if (row != nullptr) {
      EXPECT_EQ(table->Rows()->Item(c.index), row);
    }
  }
  EXPECT_EQ(table->Rows()->Item(3)->parentNode(), first->parentNode());
  EXPECT_EQ(table->Rows()->Item(0)->parentNode(), table->THead());

  BindingErrorState past;
  table->DeleteRow(4, &past);
  EXPECT_EQ(past.code(), kIndexSizeErrorCode);
  BindingErrorState below;
  table->DeleteRow(-2, &below);
  EXPECT_EQ(below.code(), kIndexSizeErrorCode);
  EXPECT_EQ(table->Rows()->Length(), 4u);
  table->DeleteRow(-1, &quiet);
  table->DeleteRow(0, &quiet);
  EXPECT_FALSE(quiet.HadError());
  EXPECT_EQ(table->Rows()->Length(), 2u);
  EXPECT_EQ(table->Rows()->Item(1), first);
}

TEST_F(TableElementTest, HeadFootBodyAndCaption) {
  TableElement* table = Parse(
      "<table><caption id=c></caption><colgroup id=g></colgroup><tbody id=b1></tbody>"
      "<tbody id=b2></tbody><tr id=r></tr></table>");
  // The parser put the row in a body of its own.
  EXPECT_EQ(Children(*table), "c g b1 b2 tbody");
  EXPECT_EQ(table->CreateCaption(), ById("c"));

  // A head that is no thead is refused and changes nothing; null only removes the head.
  BindingErrorState refused;
  table->SetTHead(ById("b1"), &refused);
  EXPECT_EQ(refused.code(), kHierarchyRequestErrorCode);
  EXPECT_EQ(Children(*table), "c g b1 b2 tbody");
  Element* head = table->CreateTHead();
  EXPECT_EQ(Children(*table), "c g thead b1 b2 tbody");
  EXPECT_EQ(table->CreateTHead(), head);
  BindingErrorState fine;
  table->SetTHead(nullptr, &fine);
  EXPECT_FALSE(fine.HadError());
  EXPECT_EQ(table->THead(), nullptr);

  // A new body goes right after the last one; a foot at the end.
  Element* body = table->CreateTBody();
  EXPECT_EQ(body->previousSibling(), LastChildWithTag(table, "tbody")->previousSibling());
  EXPECT_EQ(LastChildWithTag(table, "tbody"), body);
  Element* foot = table->CreateTFoot();
  EXPECT_EQ(table->lastChild(), foot);
  EXPECT_EQ(table->CreateTFoot(), foot);
  EXPECT_EQ(table->TBodies()->Length(), 4u);

  table->DeleteCaption();
  table->DeleteCaption();
  EXPECT_EQ(table->Caption(), nullptr);
  Element* caption = table->CreateCaption();
  EXPECT_EQ(table->firstChild(), caption);
  EXPECT_NE(dynamic_cast<TableCaptionElement*>(caption), nullptr);
  EXPECT_EQ(FirstChildWithTag(NewText("t"), "tbody"), nullptr);
}

TEST_F(TableElementTest, CellBordersFollowRulesBorderAndColour) {
  struct Case {
    const char* rules;        // null: no attribute
    const char* border;       // null: no attribute
    const char* bordercolor;  // null: no attribute
    int32_t cell_borders;
  } cases[] = {
      {nullptr, nullptr, nullptr, kTableCellBordersNone},
      {nullptr, "", nullptr, kTableCellBordersInset},  // an empty border is 1
      {nullptr, "0", "red", kTableCellBordersNone},
      {nullptr, "3", "red", kTableCellBordersSolid},
      {"none", "3", nullptr, kTableCellBordersNone},
      {"groups", "3", nullptr, kTableCellBordersNone},
      {"rows", nullptr, nullptr, kTableCellBordersSolidRows},
      {"cols", nullptr, nullptr, kTableCellBordersSolidColumns},
      {"ALL", nullptr, nullptr, kTableCellBordersSolid},
      {"every", "1", nullptr, kTableCellBordersInset},  // unknown rules stay unset
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.rules ? c.rules : "-") << " " << (c.border ? c.border : "-") << " "
                 << (c.bordercolor ? c.bordercolor : "-"));
    TableElement* table = NewTable();
    ASSERT_NE(table, nullptr);
    if (c.rules) Set(table, "rules", c.rules);
    if (c.border) Set(table, "border", c.border);
    if (c.bordercolor) Set(table, "bordercolor", c.bordercolor);
    EXPECT_EQ(table->CellBorders(), c.cell_borders);
  }
}

TEST_F(TableElementTest, AdditionalStyleAndSharedCellStyle) {
  TableElement* table = NewTable();
  // Nothing set: no extra style; the cells get the 1px padding only.
  EXPECT_EQ(table->AdditionalStyle(), nullptr);
  const PropertySet* cells = table->SharedCellStyle();
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(cells->GetPropertyText(kPropertyPaddingLeft).EqualsCString("1px"), true);
  EXPECT_EQ(cells->GetPropertyValue(kPropertyBorderTopStyle), nullptr);
  EXPECT_EQ(table->SharedCellStyle(), cells);  // kept
  // A border: outset on the table; the cell style is made anew with inset borders.
  Set(table, "border", "");
  const PropertySet* outset = table->AdditionalStyle();
  ASSERT_NE(outset, nullptr);
  EXPECT_TRUE(outset->GetPropertyText(kPropertyBorderTopStyle).EqualsCString("outset"));
  const PropertySet* inset = table->SharedCellStyle();
  EXPECT_NE(inset, cells);
  EXPECT_TRUE(inset->GetPropertyText(kPropertyBorderTopStyle).EqualsCString("inset"));
  // A frame suppresses the table's extra style.
  Set(table, "frame", "lhs");
  EXPECT_TRUE(table->frame_attribute_present());
  EXPECT_EQ(table->AdditionalStyle(), nullptr);
  // Group styles only under rules=groups.
  EXPECT_EQ(table->GroupStyle(true), nullptr);
  Set(table, "rules", "groups");
  ASSERT_NE(table->GroupStyle(true), nullptr);
  EXPECT_NE(table->GroupStyle(true)->GetPropertyValue(kPropertyBorderTopStyle), nullptr);
  EXPECT_EQ(table->GroupStyle(true)->GetPropertyValue(kPropertyBorderLeftStyle), nullptr);
  EXPECT_NE(table->GroupStyle(false)->GetPropertyValue(kPropertyBorderLeftStyle), nullptr);
}

TEST_F(TableElementTest, CellPaddingIsClampedToSixteenBits) {
  TableElement* table = NewTable();
  struct Case {
    const char* value;
    uint16_t padding;
  } cases[] = {{"5", 5},
               {"-5", 0},
               {"", 1},
               {"70000", 65535},
               {"65535", 65535},
               {"abc", 0},
               {" 7px", 7},
               // Past 32 bits the text is no integer at all.
               {"99999999999", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Set(table, "cellpadding", c.value);
    EXPECT_EQ(table->cell_padding(), c.padding);
  }
  // No padding, no padding declaration.
  Set(table, "cellpadding", "0");
  EXPECT_EQ(table->CreateSharedCellStyle()->GetPropertyValue(kPropertyPaddingTop), nullptr);
}

TEST_F(TableElementTest, FrameKeywords) {
  struct Case {
    const char* value;
    bool known, top, bottom, left, right;
  } cases[] = {
      {"above", true, true, false, false, false}, {"BELOW", true, false, true, false, false},
      {"hsides", true, true, true, false, false}, {"vsides", true, false, false, true, true},
      {"lhs", true, false, false, true, false},   {"rhs", true, false, false, false, true},
      {"box", true, true, true, true, true},      {"border", true, true, true, true, true},
      {"void", true, false, false, false, false}, {"sides", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TableFrameSides sides;
    EXPECT_EQ(ParseFrameAttribute(Str(c.value), &sides), c.known);
    EXPECT_EQ(sides.top, c.top);
    EXPECT_EQ(sides.bottom, c.bottom);
    EXPECT_EQ(sides.left, c.left);
    EXPECT_EQ(sides.right, c.right);
  }
  TableFrameSides sides;
  EXPECT_FALSE(ParseFrameAttribute(RefString(), &sides));
}

}  // namespace
}  // namespace engine
