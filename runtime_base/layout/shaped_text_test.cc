#include "runtime_base/layout/shaped_text.h"

#include <memory>
#include <vector>

#include "gtest/gtest.h"
#include "runtime_base/fonts/test/test_font_configuration.h"
#include "runtime_base/layout/collapsed_text.h"

namespace runtime_base {
namespace {

class ShapedTextTest : public TestFontConfigurationTest {};

TEST_F(ShapedTextTest, RangesOfACollapsedTextMeasureInWholeAdvances) {
  std::shared_ptr<const Font> font = Font::ForDescription({{kTestFontFamily}, 10});
  ASSERT_TRUE(font);
  const CollapsedText collapsed = CollapsedText::Collapse(u"aa \n  bb", WhiteSpace::kNormal, false);
  const ShapedText run = ShapedText::Shape(*font, collapsed.text());
  EXPECT_EQ(run.length(), 5);
  EXPECT_EQ(run.Width(), SubpixelFromInt(50));
  EXPECT_EQ(run.WidthOf(0, 2), SubpixelFromInt(20));
  EXPECT_EQ(run.WidthOf(3, 99), SubpixelFromInt(20));
  EXPECT_EQ(run.WidthOf(4, 2), SubpixelLength());
  EXPECT_EQ(ShapedText().Width(), SubpixelLength());
}

TEST_F(ShapedTextTest, ALigatureSplitsItsAdvanceSoRangesStillAddUp) {
  std::shared_ptr<const Font> font = Font::ForDescription({{"DejaVu Sans"}, 16});
  ASSERT_TRUE(font);
  const ShapedText run = ShapedText::Shape(*font, u"office");
  ASSERT_EQ(run.glyphs().size(), 4u);
  EXPECT_EQ(run.WidthOf(0, 2) + run.WidthOf(2, 6), run.Width());
  EXPECT_EQ(run.WidthOf(1, 4).Raw(), run.glyphs()[1].x_advance);
}

TEST_F(ShapedTextTest, TheWidestPrefixAndTheEdgesFollowEachUnitsAdvance) {
  std::shared_ptr<const Font> font = Font::ForDescription({{kTestFontFamily}, 10});
  ASSERT_TRUE(font);
  ShapedText run = ShapedText::Shape(*font, u"ab cd");
  EXPECT_EQ(run.WidestPrefix(), SubpixelFromInt(50));
  std::vector<SubpixelLength> edges;
  run.AppendEdges(1, 3, &edges);
  EXPECT_EQ(edges, (std::vector<SubpixelLength>{SubpixelLength(), SubpixelFromInt(10),
                                                 SubpixelFromInt(20)}));
  // A space 30 px narrower than nothing: "ab" is wider than the whole run.
  run.AddSpacing(u"ab cd", SubpixelLength(), SubpixelFromInt(-40));
  EXPECT_EQ(run.Width(), SubpixelFromInt(10));
  EXPECT_EQ(run.WidestPrefix(), SubpixelFromInt(20));
  EXPECT_EQ(ShapedText().WidestPrefix(), SubpixelLength());
}

}  // namespace
}  // namespace runtime_base
