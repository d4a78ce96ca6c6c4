#include "runtime_base/layout/collapsed_text.h"

#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "runtime_base/layout/layout_text_record.h"

namespace runtime_base {
namespace {

std::string Utf8(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(CollapsedTextTest, CollapsesByWhiteSpaceValue) {
  struct Case {
    const char16_t* data;
    WhiteSpace white_space;
    bool after_space;
    const char16_t* text;
    bool ends_with_space;
  } cases[] = {
      {u"a  b", WhiteSpace::kNormal, false, u"a b", false},
      {u" \t\n a \n\n b\t", WhiteSpace::kNormal, false, u" a b ", true},
      {u"a \n b", WhiteSpace::kNoWrap, false, u"a b", false},
      {u"  a", WhiteSpace::kNormal, true, u"a", false},  // the previous text's space stands
      {u"   ", WhiteSpace::kNormal, true, u"", true},
      {u"a \u00a0 b", WhiteSpace::kNormal, false, u"a \u00a0 b", false},  // no-break space stays
      {u"a  \t \n  b  c\n", WhiteSpace::kPreLine, false, u"a\nb c\n", false},
      {u"a\n\nb", WhiteSpace::kPreLine, true, u"a\n\nb", false},
      {u" a\t \n", WhiteSpace::kPre, false, u" a\t \n", false},
      {u" a\t \n", WhiteSpace::kPreWrap, true, u" a\t \n", false},
      {u"", WhiteSpace::kNormal, false, u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.data) + " / " + std::to_string(static_cast<int>(c.white_space)));
    const CollapsedText text = CollapsedText::Collapse(c.data, c.white_space, c.after_space);
    EXPECT_EQ(text.text(), c.text);
    EXPECT_EQ(text.ends_with_collapsible_space(), c.ends_with_space);
  }
  EXPECT_TRUE(CollapsedText::Collapse(u"  ", WhiteSpace::kNormal, true).IsAllCollapsed());
  EXPECT_FALSE(CollapsedText::Collapse(u"", WhiteSpace::kNormal, true).IsAllCollapsed());
}

TEST(CollapsedTextTest, OffsetsMapBothWays) {
  // "a", a collapsed run at 1..4, "bc", a pre-line run keeping the newline at 8.
  const CollapsedText normal = CollapsedText::Collapse(u"a \n  bc", WhiteSpace::kNormal, false);
  ASSERT_EQ(normal.text(), u"a bc");
  const int32_t data_for_text[] = {0, 1, 5, 6, 7};
  for (int32_t t = 0; t <= 4; ++t) EXPECT_EQ(normal.DataOffsetFor(t), data_for_text[t]) << t;
  // Characters inside the collapsed run map to the first kept unit after the run's space.
  const int32_t text_for_data[] = {0, 1, 2, 2, 2, 2, 3, 4};
  for (int32_t d = 0; d <= 7; ++d) EXPECT_EQ(normal.TextOffsetFor(d), text_for_data[d]) << d;
  EXPECT_EQ(normal.DataOffsetFor(-3), 0);
  EXPECT_EQ(normal.DataOffsetFor(99), 7);
  EXPECT_EQ(normal.TextOffsetFor(99), 4);

  const CollapsedText pre_line = CollapsedText::Collapse(u"ab  \n c", WhiteSpace::kPreLine, false);
  ASSERT_EQ(pre_line.text(), u"ab\nc");
  EXPECT_EQ(pre_line.DataOffsetFor(2), 4);  // the newline
  EXPECT_EQ(pre_line.DataOffsetFor(3), 6);
  EXPECT_EQ(pre_line.TextOffsetFor(3), 2);  // a dropped space before the newline

  // A leading run that collapsed away maps to the first kept character.
  const CollapsedText gone = CollapsedText::Collapse(u"  x", WhiteSpace::kNormal, true);
  EXPECT_EQ(gone.TextOffsetFor(0), 0);
  EXPECT_EQ(gone.DataOffsetFor(0), 2);
}

TEST(CollapsedTextTest, TextsKeptInPlaceMapEachOffsetToItself) {
  // Texts whose every unit stays at its own offset (a newline shown as a space included), and
  // texts that keep their units in place until the end drops some or a run collapses late.
  struct Case {
    std::u16string_view data;
    WhiteSpace white_space;
    bool after_space;
    std::u16string_view text;
    std::vector<int32_t> data_for_text;  // every text offset, its length included
    std::vector<int32_t> text_for_data;  // every data offset, its length included
  };
  const Case cases[] = {
      {u"box 12",
       WhiteSpace::kNormal,
       false,
       u"box 12",
       {0, 1, 2, 3, 4, 5, 6},
       {0, 1, 2, 3, 4, 5, 6}},
      {u"a\nb", WhiteSpace::kNormal, false, u"a b", {0, 1, 2, 3}, {0, 1, 2, 3}},
      {u"a\t b", WhiteSpace::kPre, false, u"a\t b", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
      {u"", WhiteSpace::kNormal, false, u"", {0}, {0}},
      {u"ab  ", WhiteSpace::kNormal, false, u"ab ", {0, 1, 2, 4}, {0, 1, 2, 3, 3}},
      {u"a ", WhiteSpace::kNormal, true, u"a ", {0, 1, 2}, {0, 1, 2}},
      {u" a", WhiteSpace::kNormal, true, u"a", {1, 2}, {0, 0, 1}},
      {u"ab c  d",
       WhiteSpace::kNormal,
       false,
       u"ab c d",
       {0, 1, 2, 3, 4, 6, 7},
       {0, 1, 2, 3, 4, 5, 5, 6}},
      {u"ab \nc", WhiteSpace::kPreLine, false, u"ab\nc", {0, 1, 3, 4, 5}, {0, 1, 2, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.data.begin(), c.data.end()));
    const CollapsedText collapsed = CollapsedText::Collapse(c.data, c.white_space, c.after_space);
    EXPECT_EQ(collapsed.text(), c.text);
    EXPECT_EQ(collapsed.data_length(), static_cast<int32_t>(c.data.size()));
    for (size_t t = 0; t < c.data_for_text.size(); ++t) {
      EXPECT_EQ(collapsed.DataOffsetFor(static_cast<int32_t>(t)), c.data_for_text[t]) << t;
    }
    for (size_t d = 0; d < c.text_for_data.size(); ++d) {
      EXPECT_EQ(collapsed.TextOffsetFor(static_cast<int32_t>(d)), c.text_for_data[d]) << d;
    }
    EXPECT_EQ(collapsed.DataOffsetFor(99), static_cast<int32_t>(c.data.size()));
    EXPECT_EQ(collapsed.TextOffsetFor(99), static_cast<int32_t>(c.text.size()));
  }
}

TEST(CollapsedTextTest, ARecordCollapsedAgainFollowsTheTextBeforeItWhereThatCounts) {
  // One record collapsed pass after pass: a space before it only changes data that starts with
  // white space or is empty, and each pass shows what collapsing its data afresh would.
  struct Step {
    WhiteSpace white_space;
    bool after_collapsible_space;
    std::u16string text;
    bool ends_with_collapsible_space;
  };
  struct Case {
    const char* name;
    std::u16string data;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a leading space",
       u" a",
       {{WhiteSpace::kNormal, true, u"a", false},
        {WhiteSpace::kNormal, false, u" a", false},
        {WhiteSpace::kNormal, true, u"a", false}}},
      {"a leading newline", u"\na", {{WhiteSpace::kNormal, true, u"a", false}}},
      {"no leading space",
       u"a ",
       {{WhiteSpace::kNormal, true, u"a ", true}, {WhiteSpace::kNormal, false, u"a ", true}}},
      {"empty data",
       u"",
       {{WhiteSpace::kNormal, true, u"", true}, {WhiteSpace::kNormal, false, u"", false}}},
      {"another white space",
       u"a  b",
       {{WhiteSpace::kNormal, true, u"a b", false}, {WhiteSpace::kPre, true, u"a  b", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutTextRecord record(c.data);
    for (const Step& step : c.steps) {
      record.Collapse(step.white_space, step.after_collapsible_space);
      EXPECT_EQ(record.collapsed().text(), step.text);
      EXPECT_EQ(record.collapsed().ends_with_collapsible_space(), step.ends_with_collapsible_space);
      EXPECT_EQ(record.white_space(), step.white_space);
    }
  }
}

}  // namespace
}  // namespace runtime_base
