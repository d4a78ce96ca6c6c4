/*
 * Checks the mapping from flow-relative properties to physical ones through its public functions,
 * using tables of inputs and expected ids. One test pins the order of the side lists, because the
 * mapping picks a side by position in them. The others walk the side families and the sizes
 * through combinations of direction and writing mode, including values outside the named
 * constants. No state is shared between tests.
 */
#include "engine/css/computed/direction_aware_property.h"

#include "engine/css/properties/style_ids.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Local names for the raw mode numbers that the resolver takes. It compares against 0 and 2, so 1
// stands for the remaining vertical modes.
constexpr uint32_t kHorizontal = 0;
constexpr uint32_t kVerticalRl = 1;
constexpr uint32_t kVerticalLr = 2;

TEST(DirectionAwarePropertyTest, UsageExample) {
  EXPECT_EQ(ResolveDirectionAwareProperty(kPropertyWebkitMarginStart, kDirectionRtl, kHorizontal),
            kPropertyMarginRight);
}

// The four-sided lists are top, right, bottom, left, as the mapping expects.
TEST(DirectionAwarePropertyTest, SideListsAreTopRightBottomLeft) {
  LonghandList sides = SideShorthandList();
  // ASSERT rather than EXPECT: a wrong count ends the test before the indexed reads below could
  // run past the list.
  ASSERT_EQ(sides.count, 4u);
  EXPECT_EQ(sides.shorthand, static_cast<uint32_t>(kPropertyBorder));
  EXPECT_EQ(sides.longhands[0], kPropertyBorderTop);
  EXPECT_EQ(sides.longhands[3], kPropertyBorderLeft);
  LonghandList margin = ShorthandLonghands(kPropertyMargin);
  ASSERT_EQ(margin.count, 4u);
  EXPECT_EQ(margin.longhands[0], kPropertyMarginTop);
  EXPECT_EQ(margin.longhands[1], kPropertyMarginRight);
  EXPECT_EQ(margin.longhands[2], kPropertyMarginBottom);
  EXPECT_EQ(margin.longhands[3], kPropertyMarginLeft);
}

TEST(DirectionAwarePropertyTest, Sides) {
  struct Case {
    int32_t id;
    uint32_t direction;
    uint32_t mode;
    int32_t physical;
  };
  // As a trace, the border end row with right to left and mode 1 matches the inline end family.
  // Right to left swaps it to the inline start, which is the top in vertical text, so position 0
  // of the side shorthands gives the top border. A colour id lies one past its family's shorthand
  // and picks from the border colour list instead.
  const Case cases[] = {
      // Block sides: direction does not matter.
      {kPropertyWebkitBorderAfter, kDirectionLtr, kHorizontal, kPropertyBorderBottom},
      {kPropertyWebkitBorderAfter, kDirectionRtl, kVerticalRl, kPropertyBorderLeft},
      {kPropertyWebkitBorderAfter, kDirectionLtr, kVerticalLr, kPropertyBorderRight},
      {kPropertyWebkitBorderAfterColor, kDirectionLtr, kHorizontal, kPropertyBorderBottomColor},
      {kPropertyWebkitBorderBeforeWidth, kDirectionLtr, kHorizontal, kPropertyBorderTopWidth},
      {kPropertyWebkitBorderBeforeStyle, kDirectionLtr, kVerticalRl, kPropertyBorderRightStyle},
      {kPropertyWebkitMarginBefore, kDirectionLtr, kVerticalLr, kPropertyMarginLeft},
      {kPropertyWebkitPaddingAfter, kDirectionLtr, 7, kPropertyPaddingLeft},  // acts as mode 1
      // Inline sides: start is left in horizontal left-to-right text, top in vertical text.
      {kPropertyWebkitBorderStart, kDirectionLtr, kHorizontal, kPropertyBorderLeft},
      {kPropertyWebkitBorderStart, kDirectionRtl, kHorizontal, kPropertyBorderRight},
      {kPropertyWebkitBorderStart, kDirectionLtr, kVerticalRl, kPropertyBorderTop},
      {kPropertyWebkitBorderStart, kDirectionRtl, kVerticalLr, kPropertyBorderBottom},
      {kPropertyWebkitBorderEnd, kDirectionLtr, kHorizontal, kPropertyBorderRight},
      {kPropertyWebkitBorderEnd, kDirectionRtl, kHorizontal, kPropertyBorderLeft},
      {kPropertyWebkitBorderEnd, kDirectionLtr, kVerticalLr, kPropertyBorderBottom},
      {kPropertyWebkitBorderEnd, kDirectionRtl, kVerticalRl, kPropertyBorderTop},
      {kPropertyWebkitBorderEndColor, kDirectionLtr, kHorizontal, kPropertyBorderRightColor},
      {kPropertyWebkitBorderStartWidth, 5, kHorizontal, kPropertyBorderLeftWidth},  // 5 is ltr
      {kPropertyWebkitMarginStart, kDirectionLtr, kHorizontal, kPropertyMarginLeft},
      {kPropertyWebkitMarginEnd, kDirectionRtl, kHorizontal, kPropertyMarginLeft},
      {kPropertyWebkitPaddingStart, kDirectionRtl, kHorizontal, kPropertyPaddingRight},
      {kPropertyWebkitPaddingEnd, kDirectionLtr, kVerticalRl, kPropertyPaddingBottom},
  };
  for (const Case& c : cases) {
    // Every row fails at the same EXPECT line, so the trace names the row's inputs in the failure
    // message.
    SCOPED_TRACE(testing::Message() << c.id << " dir " << c.direction << " mode " << c.mode);
    EXPECT_EQ(ResolveDirectionAwareProperty(c.id, c.direction, c.mode), c.physical);
  }
}

// A size depends on whether the mode is horizontal, not on which vertical mode it is, so two
// expected ids per row suffice. Ids that are already physical must come back unchanged.
TEST(DirectionAwarePropertyTest, SizesAndOtherIds) {
  struct Case {
    int32_t id;
    int32_t horizontal;
    int32_t vertical;
  };
  // The last rows are pass-through cases. Id 0 matches no side family and no size, so the resolver
  // returns it as it came.
  const Case cases[] = {
      {kPropertyWebkitLogicalHeight, kPropertyHeight, kPropertyWidth},
      {kPropertyBlockSize, kPropertyHeight, kPropertyWidth},
      {kPropertyInlineSize, kPropertyWidth, kPropertyHeight},
      {kPropertyWebkitLogicalWidth, kPropertyWidth, kPropertyHeight},
      {kPropertyMaxBlockSize, kPropertyMaxHeight, kPropertyMaxWidth},
      {kPropertyWebkitMaxLogicalWidth, kPropertyMaxWidth, kPropertyMaxHeight},
      {kPropertyMinBlockSize, kPropertyMinHeight, kPropertyMinWidth},
      {kPropertyWebkitMinLogicalWidth, kPropertyMinWidth, kPropertyMinHeight},
      {kPropertyWidth, kPropertyWidth, kPropertyWidth},
      {kPropertyMarginLeft, kPropertyMarginLeft, kPropertyMarginLeft},
      {kPropertyBorderTop, kPropertyBorderTop, kPropertyBorderTop},
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Both directions expect the same result: a size has no start or end to swap. Both vertical
    // modes share one expected id as well.
    for (uint32_t direction : {kDirectionLtr, kDirectionRtl}) {
      EXPECT_EQ(ResolveDirectionAwareProperty(c.id, direction, kHorizontal), c.horizontal);
      EXPECT_EQ(ResolveDirectionAwareProperty(c.id, direction, kVerticalRl), c.vertical);
      EXPECT_EQ(ResolveDirectionAwareProperty(c.id, direction, kVerticalLr), c.vertical);
    }
  }
}

}  // namespace
}  // namespace engine
