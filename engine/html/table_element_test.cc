/*
 * Checks how a table's presentation attributes become cell border kinds, generated styles, clamped
 * padding and frame sides. Most tests set attributes on a real element through Set and read the
 * derived value back, so attribute handling and getters are exercised together; the frame keywords
 * go straight to the parser. The fixture installs the DOM services before a test body makes its
 * first element and takes them away before the base class tears down.
 */
#include "engine/html/table_element.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/property_set.h"
#include "engine/css/style_ids.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/html/html_element_classes.h"

namespace engine {
namespace {

class TableElementTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // The services hold a pointer to frames_, so the scope must not outlive it.
    scope_ = std::make_unique<ScopedDomServices>(
        DomServices{.frame = &frames_, .html = GetHtmlElementFactoryHooks()});
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the hooks are cleared while the scope is still installed, and the
    // scope goes before the base fixture's state.
    frames_.Clear();
    scope_.reset();
    DomTest::TearDown();
  }
  // Null when the element made for the tag is not a TableElement.
  TableElement* NewTable() { return dynamic_cast<TableElement*>(NewElement("table")); }
  void Set(Element* element, const char* name, const char* value) {
    element->SetAttribute(AttributeName(name), Str(value));
  }

  // log_ comes before frames_, which keeps its address: members are destroyed in reverse order, so
  // the log outlives the hooks.
  DomLog log_;
  TestFrameHooks frames_{&log_};
  std::unique_ptr<ScopedDomServices> scope_;
  BindingErrorState errors_;
};

// A recognised rules value wins over border: "none" with border 3 gives no cell borders. Without
// one, border decides, and a colour turns inset into solid, except that width 0 gives none even
// with "red".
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
    // A new table for each case, since a null field means the attribute was never set, which
    // differs from an empty one.
    TableElement* table = NewTable();
    ASSERT_NE(table, nullptr);
    if (c.rules) Set(table, "rules", c.rules);
    if (c.border) Set(table, "border", c.border);
    if (c.bordercolor) Set(table, "bordercolor", c.bordercolor);
    EXPECT_EQ(table->CellBorders(), c.cell_borders);
  }
}

// The steps build on one table: border stays set when frame is added, and both are still there
// when rules becomes groups.
TEST_F(TableElementTest, AdditionalStyleAndSharedCellStyle) {
  TableElement* table = NewTable();
  // Nothing set: no extra style; the cells get the 1px padding only.
  EXPECT_EQ(table->AdditionalPresentationStyle(), nullptr);
  const PropertySet* cells = table->SharedCellStyle();
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(cells->GetPropertyText(kPropertyPaddingLeft).EqualsCString("1px"), true);
  EXPECT_EQ(cells->GetPropertyValue(kPropertyBorderTopStyle), nullptr);
  EXPECT_EQ(table->SharedCellStyle(), cells);  // kept
  // A border: outset on the table; the cell style is made anew with inset borders.
  Set(table, "border", "");
  const PropertySet* outset = table->AdditionalPresentationStyle();
  ASSERT_NE(outset, nullptr);
  EXPECT_TRUE(outset->GetPropertyText(kPropertyBorderTopStyle).EqualsCString("outset"));
  const PropertySet* inset = table->SharedCellStyle();
  // Compares addresses only; the earlier style is not read again after the attribute change.
  EXPECT_NE(inset, cells);
  EXPECT_TRUE(inset->GetPropertyText(kPropertyBorderTopStyle).EqualsCString("inset"));
  // A frame suppresses the table's extra style.
  Set(table, "frame", "lhs");
  EXPECT_TRUE(table->frame_attribute_present());
  EXPECT_EQ(table->AdditionalPresentationStyle(), nullptr);
  // Group styles only under rules=groups.
  EXPECT_EQ(table->GroupStyle(true), nullptr);
  Set(table, "rules", "groups");
  ASSERT_NE(table->GroupStyle(true), nullptr);
  // With true the group style has a top border and no left one; with false it has a left one.
  EXPECT_NE(table->GroupStyle(true)->GetPropertyValue(kPropertyBorderTopStyle), nullptr);
  EXPECT_EQ(table->GroupStyle(true)->GetPropertyValue(kPropertyBorderLeftStyle), nullptr);
  EXPECT_NE(table->GroupStyle(false)->GetPropertyValue(kPropertyBorderLeftStyle), nullptr);
}

// One table serves all the cases, so each value must replace the last: "abc" after 65535 has to
// give 0, not keep the old padding. 70000 must stop at 65535, where plain truncation to 16 bits
// would give 4464.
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
  // Calls the creating method itself, as SharedCellStyle may hand back a kept style.
  EXPECT_EQ(table->CreateSharedCellStyle()->GetPropertyValue(kPropertyPaddingTop), nullptr);
}

TEST_F(TableElementTest, FrameKeywords) {
  struct Case {
    const char* value;
    // `known` is the parser's return value, the only thing that tells "void" (valid, no sides)
    // from "sides" (not a keyword).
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
    // Declared inside the loop so that sides set by "box" can't carry over into "void".
    TableFrameSides sides;
    EXPECT_EQ(ParseFrameAttribute(Str(c.value), &sides), c.known);
    EXPECT_EQ(sides.top, c.top);
    EXPECT_EQ(sides.bottom, c.bottom);
    EXPECT_EQ(sides.left, c.left);
    EXPECT_EQ(sides.right, c.right);
  }
  TableFrameSides sides;
  // A null text is refused like an unknown keyword.
  EXPECT_FALSE(ParseFrameAttribute(RefString(), &sides));
}

}  // namespace
}  // namespace engine
