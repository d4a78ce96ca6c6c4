#include "runtime_base/layout/shaped_text.h"

#include <math.h>

#include <memory>
#include <string>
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

// On vertical lines an upright font stands every character upright, a mixed one the characters
// of the scripts written upright (the ideograph, the kana, the ideograph beyond the first plane),
// each advancing by the font's height; the rest keep their horizontal advances, turned sideways.
struct UprightCase {
  uint8_t orientation;
  std::u16string text;
  // Per unit: 'u' an upright character's first unit, '-' its second, 's' a sideways one.
  const char* units;
};

TEST_F(ShapedTextTest, UprightCharactersAdvanceByTheFontsHeight) {
  const UprightCase cases[] = {
      {kHorizontalFontOrientation, u"ab\u6f22", "sss"},
      {kSidewaysFontOrientation, u"ab\u6f22", "sss"},
      {kUprightFontOrientation, u"ab c", "uuuu"},
      {kMixedFontOrientation, u"a\u6f22b\u3042", "susu"},
      {kMixedFontOrientation, u"x\U00020000y", "su-s"},
      {kUprightFontOrientation, u"\U00020000", "u-"},
  };
  FontDescription description{{"DejaVu Sans Mono"}, 20};
  std::shared_ptr<const Font> horizontal = Font::ForDescription(description);
  ASSERT_TRUE(horizontal);
  const int32_t height = static_cast<int32_t>(
      lroundf((horizontal->metrics().float_ascent + horizontal->metrics().float_descent) * 64.0f));
  for (const UprightCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.orientation} << " " << c.units);
    description.orientation = c.orientation;
    std::shared_ptr<const Font> font = Font::ForDescription(description);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->description().orientation, c.orientation);
    const ShapedText flat = ShapedText::Shape(*horizontal, c.text);
    const ShapedText run = ShapedText::Shape(*font, c.text);
    ASSERT_EQ(run.length(), static_cast<int32_t>(c.text.size()));
    int64_t total = 0;
    for (int32_t i = 0; i < run.length(); ++i) {
      const char kind = c.units[i];
      const int32_t expected = kind == 'u'   ? height
                               : kind == '-' ? 0
                                             : flat.WidthOf(i, i + 1).Raw();
      EXPECT_EQ(run.WidthOf(i, i + 1).Raw(), expected) << "unit " << i;
      total += expected;
    }
    EXPECT_EQ(run.Width().Raw(), total);
    // Glyphs advance as their characters do; upright ones keep their own width to be centred by.
    int64_t advances = 0;
    ASSERT_EQ(run.glyphs().size(), flat.glyphs().size());
    for (size_t g = 0; g < run.glyphs().size(); ++g) {
      const ShapedGlyph& glyph = run.glyphs()[g];
      EXPECT_EQ(glyph.upright, c.units[glyph.cluster] == 'u') << "glyph " << g;
      if (glyph.upright) {
        EXPECT_EQ(glyph.upright_width, flat.glyphs()[g].x_advance);
      }
      advances += glyph.x_advance;
    }
    EXPECT_EQ(advances, total);
  }
  EXPECT_GT(height, ShapedText::Shape(*horizontal, u"a").Width().Raw());
}

}  // namespace
}  // namespace runtime_base
