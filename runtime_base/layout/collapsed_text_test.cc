#include "runtime_base/layout/collapsed_text.h"

#include <string>

#include "gtest/gtest.h"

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

}  // namespace
}  // namespace runtime_base
