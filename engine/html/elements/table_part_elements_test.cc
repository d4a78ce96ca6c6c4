/*
 * Checks table sections, rows and cells in a real tree: markup goes through the parser, elements
 * are found again by id, and the results of DOM calls are compared with written-out expectations.
 * Several tests loop over a table of cases and name the case in the failure trace. The fixture
 * shares one document across a test. Where counted features matter, elements are made in a test
 * frame's document and the counts are read from the frame hooks.
 */
#include "engine/html/elements/table_part_elements.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/collections/element_collection.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/table_element.h"

namespace engine {
namespace {

// Installs the HTML element factory hooks before any element is made, so that tags become their
// real classes and the static_casts from NewElement in the tests hold.
class TablePartElementsTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    scope_ = std::make_unique<ScopedDomServices>(
        DomServices{.frame = &frames_, .html = GetHtmlElementFactoryHooks()});
    root_ = NewElement("div");
    document()->AppendChild(root_, &errors_);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the frames go while the services that point at frames_ are still
    // installed, and the base class comes last.
    frames_.Clear();
    scope_.reset();
    DomTest::TearDown();
  }

  // Puts the markup in a fresh div under root_, so a second call adds to the document instead of
  // replacing the first. Being attached to the document is what lets ById find the parsed ids.
  Element* Parse(const char* markup) {
    Element* holder = NewElement("div");
    root_->AppendChild(holder, &errors_);
    holder->SetInnerHtml(Str(markup), &errors_);
    return holder;
  }
  Element* ById(const char* id) { return document()->GetElementById(InternedString(id)); }
  template <typename T>
  T* As(const char* id) {
    // Null both for a missing id and for an element of another class, so a non-null result also
    // proves which class the parser chose.
    return dynamic_cast<T*>(ById(id));
  }
  // The ids of the element children of `parent`, space-separated ("-" for none).
  static std::string Ids(Node* parent) {
    // Rows and cells inserted by the tests carry no id, so a "-" shows where an insertion landed.
    std::string out;
    for (Node* n = parent->firstChild(); n != nullptr; n = n->nextSibling()) {
      if (!n->IsElementNode()) continue;
      RefString id = static_cast<Element*>(n)->GetAttributeByName(Str("id"));
      out += (out.empty() ? "" : " ") + (id.IsNull() ? std::string("-") : Utf8(id));
    }
    return out;
  }

  DomLog log_;
  TestFrameHooks frames_{&log_};
  std::unique_ptr<ScopedDomServices> scope_;
  Element* root_ = nullptr;
};

TEST_F(TablePartElementsTest, RowAndCellInsertionAndDeletionByIndex) {
  Parse(
      "<table><tbody id=b><tr id=r0><td id=c0></td><th id=c1></th></tr><tr id=r1></tr>"
      "</tbody></table>");
  auto* body = As<TableSectionElement>("b");
  auto* row = As<TableRowElement>("r0");
  ASSERT_NE(body, nullptr);
  ASSERT_NE(row, nullptr);

  // The cases build on each other and cannot be reordered freely. The section starts with 2 rows,
  // has 4 after the two appends and 5 after the insertion at 0, so index 6 is one past the last
  // position an insertion accepts. A refused call must leave the list as it was.
  struct Case {
    const char* what;
    int32_t index;
    bool ok;
    const char* rows;  // the section's children after the call
  } inserts[] = {
      {"-1 appends", -1, true, "r0 r1 -"},      {"N appends", 3, true, "r0 r1 - -"},
      {"0 goes first", 0, true, "- r0 r1 - -"}, {"N + 1", 6, false, "- r0 r1 - -"},
      {"-2", -2, false, "- r0 r1 - -"},
  };
  for (const Case& c : inserts) {
    SCOPED_TRACE(c.what);
    BindingErrorState errors;
    TableRowElement* made = body->InsertRow(c.index, &errors);
    EXPECT_EQ(made != nullptr, c.ok);
    EXPECT_EQ(errors.HadError(), !c.ok);
    EXPECT_EQ(errors.code(), c.ok ? kNoError : kIndexSizeErrorCode);
    EXPECT_EQ(Ids(body), c.rows);
  }
  BindingErrorState at_count;
  // With 5 rows, 5 would be a valid place to insert but names no row to delete.
  body->DeleteRow(5, &at_count);  // N
  EXPECT_EQ(at_count.code(), kIndexSizeErrorCode);
  BindingErrorState fine;
  body->DeleteRow(-1, &fine);
  EXPECT_EQ(Ids(body), "- r0 r1 -");
  body->DeleteRow(0, &fine);
  EXPECT_EQ(Ids(body), "r0 r1 -");
  EXPECT_FALSE(fine.HadError());

  // Cells: a new cell is a td; deleting at -1 from an empty row does nothing.
  BindingErrorState cell_errors;
  TableCellElement* cell = row->InsertCell(1, &cell_errors);
  ASSERT_NE(cell, nullptr);
  EXPECT_FALSE(cell->IsHeaderCell());
  EXPECT_EQ(Ids(row), "c0 - c1");
  // The row now holds 3 cells: 3 would append, 4 is outside.
  EXPECT_EQ(row->InsertCell(4, &cell_errors), nullptr);
  EXPECT_EQ(cell_errors.code(), kIndexSizeErrorCode);
  auto* empty = As<TableRowElement>("r1");
  BindingErrorState quiet;
  empty->DeleteCell(-1, &quiet);
  EXPECT_FALSE(quiet.HadError());
  empty->DeleteCell(0, &quiet);
  EXPECT_EQ(quiet.code(), kIndexSizeErrorCode);
  BindingErrorState last;
  // The last cell is the th c1, so this also shows that header cells can be deleted by index.
  row->DeleteCell(-1, &last);
  EXPECT_FALSE(last.HadError());
  EXPECT_EQ(Ids(row), "c0 -");
}

// The markup has foot, body, head, but RowIndex follows the order head, bodies, foot: h is 0, b0
// and b1 are 1 and 2, f is 3. SectionRowIndex restarts in each section, so b1 is 1 there.
TEST_F(TablePartElementsTest, RowIndexesCountHeadBodyAndFootRows) {
  Parse(
      "<table id=t><tfoot><tr id=f></tr></tfoot><tbody><tr id=b0></tr><tr id=b1></tr></tbody>"
      "<thead><tr id=h></tr></thead></table>"
      "<div id=d><table><tr id=loose></tr></table></div>");
  struct Case {
    const char* id;
    int32_t row_index;
    int32_t section_row_index;
  } cases[] = {{"h", 0, 0}, {"b0", 1, 0}, {"b1", 2, 1}, {"f", 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto* row = As<TableRowElement>(c.id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->RowIndex(), c.row_index);
    EXPECT_EQ(row->SectionRowIndex(), c.section_row_index);
  }
  // The parser puts a row written directly in a table into a body of its own.
  EXPECT_EQ(As<TableRowElement>("loose")->RowIndex(), 0);

  // A row in a div, or one with no parent, has no index; a row directly in a table has both.
  auto* detached = static_cast<TableRowElement*>(NewElement("tr"));
  EXPECT_EQ(detached->RowIndex(), -1);
  EXPECT_EQ(detached->SectionRowIndex(), -1);
  // The div also contains a table, but what counts is the row's own parent, which is neither a
  // table nor a section.
  ById("d")->AppendChild(detached, &errors_);
  EXPECT_EQ(detached->RowIndex(), -1);
  EXPECT_EQ(detached->SectionRowIndex(), -1);
  // The row is the table's last child, yet f still comes after it: h, b0 and b1 precede it, which
  // gives 3. With no section around it, SectionRowIndex counts among the table's rows too.
  ById("t")->AppendChild(detached, &errors_);
  EXPECT_EQ(detached->RowIndex(), 3);  // after the bodies' rows, before the foot's
  EXPECT_EQ(detached->SectionRowIndex(), 3);
}

TEST_F(TablePartElementsTest, CellIndexCountsCellSiblingsUnderARowOnly) {
  Parse("<table><tr><td id=a></td><th id=b></th><td id=c></td></tr></table>");
  EXPECT_EQ(As<TableCellElement>("a")->CellIndex(), 0);
  EXPECT_EQ(As<TableCellElement>("c")->CellIndex(), 2);
  // The span makes c the fourth child of the row, yet its index stays 2 because only td and th
  // siblings count.
  ById("a")->parentNode()->InsertBefore(NewElement("span"), ById("c"), &errors_);
  EXPECT_EQ(As<TableCellElement>("c")->CellIndex(), 2);
  // Under a section (moved there by script) a cell has no index, nor without a parent.
  auto* cell = As<TableCellElement>("b");
  // The parser wraps the tr in a tbody, so two steps up from cell a reach the section. Appending b
  // there takes it out of its row.
  Node* section = ById("a")->parentNode()->parentNode();
  section->AppendChild(cell, &errors_);
  EXPECT_EQ(cell->CellIndex(), -1);
  section->RemoveChild(cell, &errors_);
  EXPECT_EQ(cell->CellIndex(), -1);
}

// Leading spaces and trailing text are tolerated: " 3 cells" gives 3, while "x" gives the default
// 1 and counts nothing. "0" is a valid number, so it is counted, but it is raised to 1. 1001 adds
// the above-1000 feature; 9000 adds only the above-limit one and becomes 8190, though it fits as a
// row span.
TEST_F(TablePartElementsTest, SpansAreClampedAndCounted) {
  struct Case {
    const char* value;  // null: absent
    uint32_t col_span;
    std::vector<uint16_t> features;
    uint32_t row_span;
  } cases[] = {
      {nullptr, 1, {}, 1},
      {"0", 1, {kColSpanFeature}, 1},
      {"x", 1, {}, 1},
      {" 3 cells", 3, {kColSpanFeature}, 3},
      {"1001", 1001, {kColSpanFeature, kColSpanAbove1000Feature}, 1001},
      {"9000", 8190, {kColSpanFeature, kColSpanAboveLimitFeature}, 9000},
      {"70000", 8190, {kColSpanFeature, kColSpanAboveLimitFeature}, 65534},
  };
  TestFrame* frame = frames_.NewFrame("a");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "absent" : c.value);
    auto* cell =
        static_cast<TableCellElement*>(frame->document->CreateElement(Str("td"), &errors_));
    if (c.value != nullptr) {
      cell->SetAttributeByName(Str("colspan"), Str(c.value), &errors_);
      cell->SetAttributeByName(Str("rowspan"), Str(c.value), &errors_);
    }
    // Drops what earlier steps left, so the list holds just what this ColSpan call counts. RowSpan
    // runs after the comparison, so its counts are not checked.
    frames_.page_features.clear();
    EXPECT_EQ(cell->ColSpan(), c.col_span);
    EXPECT_EQ(frames_.page_features, c.features);
    EXPECT_EQ(cell->RowSpan(), c.row_span);
  }
}

// Zero, negative and empty widths give no style, whereas nowrap works by being present: its empty
// value still sets white-space. Only the presence of a declaration is checked, not its value.
TEST_F(TablePartElementsTest, CellPresentationAttributes) {
  struct Case {
    const char* attribute;
    const char* value;
    int32_t property;  // 0: no style
  } cases[] = {
      {"width", "40", kPropertyWidth},
      {"width", "0", 0},
      {"width", "-5", 0},
      {"width", "", 0},
      {"height", "12", kPropertyHeight},
      {"nowrap", "", kPropertyWhiteSpace},
      {"bgcolor", "red", kPropertyBackgroundColor},
      {"valign", "top", kPropertyVerticalAlign},
      {"align", "center", kPropertyTextAlign},
      {"background", "tile.png", kPropertyBackgroundImage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.attribute) + "=" + c.value);
    auto* cell = static_cast<TableCellElement*>(NewElement("td"));
    cell->SetAttributeByName(Str(c.attribute), Str(c.value), &errors_);
    MutablePropertySet* style = PresentationAttributeStyle(*cell);
    if (c.property == 0) {
      EXPECT_TRUE(style == nullptr || style->count() == 0);
      continue;
    }
    ASSERT_NE(style, nullptr);
    EXPECT_NE(style->FindEntry(c.property, nullptr), nullptr);
  }
}

// Table t has rules=groups, so its sections get the border set; u has rules=rows and its section
// gets null, as does a section outside any table. The set is one object for b and b2, so it must
// not be treated as belonging to one section.
TEST_F(TablePartElementsTest, SectionsTakeTheSharedBorderStyleOfATableWithGroupRules) {
  Parse(
      "<table id=t rules=groups><tbody id=b><tr><td id=c></td></tr></tbody>"
      "<tbody id=b2></tbody></table>"
      "<table id=u rules=rows><tbody id=o></tbody></table>");
  auto* body = As<TableSectionElement>("b");
  const PropertySet* style = body->AdditionalStyle();
  ASSERT_NE(style, nullptr);
  EXPECT_NE(style->GetPropertyValue(kPropertyBorderTopStyle), nullptr);
  EXPECT_EQ(As<TableSectionElement>("o")->AdditionalStyle(), nullptr);
  // Every such section shares the one set.
  EXPECT_EQ(As<TableSectionElement>("b2")->AdditionalStyle(), style);
  auto* detached = static_cast<TableSectionElement*>(NewElement("tbody"));
  EXPECT_EQ(detached->AdditionalStyle(), nullptr);
}

TEST_F(TablePartElementsTest, SharedTablePartPresentationMapping) {
  // The mapping sections, rows, cells and columns share, applied to each of them.
  struct Case {
    // For align, center and middle both become -webkit-center, while absmiddle becomes plain
    // center.
    const char* attribute;
    const char* value;
    int32_t property;
    const char* text;  // the declaration's text, "" for none
  } cases[] = {
      {"valign", "MIDDLE", kPropertyVerticalAlign, "middle"},
      {"valign", "baseline", kPropertyVerticalAlign, "baseline"},
      // Other text is parsed as style: a length is one, center is no vertical alignment.
      {"valign", "3px", kPropertyVerticalAlign, "3px"},
      {"valign", "center", kPropertyVerticalAlign, ""},
      {"align", "Center", kPropertyTextAlign, "-webkit-center"},
      {"align", "middle", kPropertyTextAlign, "-webkit-center"},
      {"align", "absmiddle", kPropertyTextAlign, "center"},
      {"align", "RIGHT", kPropertyTextAlign, "-webkit-right"},
      {"align", "justify", kPropertyTextAlign, "justify"},
      {"bgcolor", "red", kPropertyBackgroundColor, "rgb(255, 0, 0)"},
      {"height", "30", kPropertyHeight, "30px"},
      {"height", "40%", kPropertyHeight, "40%"},
      {"height", "", kPropertyHeight, ""},
      {"background", "   ", kPropertyBackgroundImage, ""},
  };
  TestFrame* frame = frames_.NewFrame("a");
  // The 14 cases on 4 tags use a new element each time, which keeps one case's attribute out of
  // the next one's style.
  for (const char* tag : {"tbody", "tr", "col", "colgroup"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(tag) + " " + c.attribute + "=" + c.value);
      auto* element = static_cast<HtmlElement*>(frame->document->CreateElement(Str(tag), &errors_));
      ASSERT_TRUE(element->IsPresentationAttribute(AttributeName(c.attribute)));
      element->SetAttributeByName(Str(c.attribute), Str(c.value), &errors_);
      MutablePropertySet* style = PresentationAttributeStyle(*element);
      // A null set reads as empty text, just like a set without the property, so cases expecting
      // no declaration accept either.
      std::string text = style != nullptr ? Utf8(style->GetPropertyText(c.property)) : "";
      EXPECT_EQ(text, c.text);
    }
  }
  // Only spaces name no image and count nothing; a URL is resolved against the document and
  // counted once per mapping.
  EXPECT_TRUE(frames_.page_features.empty());
  auto* row = static_cast<HtmlElement*>(frame->document->CreateElement(Str("tr"), &errors_));
  row->SetAttributeByName(Str("background"), Str(" tile.png\n"), &errors_);
  MutablePropertySet* style = PresentationAttributeStyle(*row);
  ASSERT_NE(style, nullptr);
  const auto* image =
      static_cast<const ImageStyleValue*>(style->GetPropertyValue(kPropertyBackgroundImage));
  ASSERT_NE(image, nullptr);
  // The static_cast above verifies nothing, so the value's class is checked before any image
  // member is read.
  ASSERT_TRUE(image->IsA(StyleValueClass::kImage));
  EXPECT_EQ(Utf8(image->relative().string()), "tile.png");
  EXPECT_EQ(Utf8(image->absolute().string()), "https://a.test/tile.png");
  EXPECT_EQ(Utf8(image->referrer().string()), Utf8(frame->document->OutgoingReferrer()));
  EXPECT_EQ(image->referrer_policy(), frame->document->ReferrerPolicy());
  // Building the style records the URL and referrer but attaches no loaded image yet.
  EXPECT_EQ(image->cached_image(), nullptr);
  EXPECT_EQ(frames_.page_features, std::vector<uint16_t>{kTableBackgroundAttributeFeature});
}

}  // namespace
}  // namespace engine
