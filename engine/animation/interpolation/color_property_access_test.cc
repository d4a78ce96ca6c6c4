/*
 * Tests the colour accessors directly on ComputedStyle objects, without an interpolator or a
 * document. The tests write through the setters and read back through the getters, or look at the
 * stored records to see that neighbouring bits survive. Some also compare group pointers between a
 * style and its copy, which shows whether a write made the copy take its own group.
 */
#include "engine/animation/interpolation/color_property_access.h"

#include "engine/css/properties/style_ids.h"
#include "gtest/gtest.h"
#include "runtime_base/style/style_group_access.h"

namespace engine {
namespace {

using runtime_base::ComputedStyle;
using runtime_base::PropertyColor;

constexpr uint32_t kOpaqueRed = 0xFFFF0000;
constexpr uint32_t kOpaqueGreen = 0xFF00FF00;

TEST(ColorPropertyAccessTest, BothLinkStatesReadBackWhatWasWritten) {
  // The list holds the colours that can be written separately for each link state. Those with one
  // shared colour, and those that are never written, have tests of their own below.
  for (int32_t property :
       {kPropertyColor, kPropertyBackgroundColor, kPropertyBorderBottomColor,
        kPropertyBorderLeftColor, kPropertyBorderRightColor, kPropertyBorderTopColor,
        kPropertyCaretColor, kPropertyColumnRuleColor, kPropertyOutlineColor,
        kPropertyTextDecorationColor, kPropertyWebkitTextStrokeColor}) {
    SCOPED_TRACE(property);
    // Styles are released by hand: each Create or CreateCopy in these tests needs a matching
    // Release.
    ComputedStyle* style = ComputedStyle::Create();
    SetColorProperty(property, style, kOpaqueRed);
    // The visited write comes second and uses another colour, so the unvisited check below also
    // proves that it did not spill into the unvisited slot.
    SetVisitedColorProperty(property, style, kOpaqueGreen);
    EXPECT_EQ(GetColorProperty(property, *style).color, PropertyColor::Plain(kOpaqueRed));
    EXPECT_FALSE(GetColorProperty(property, *style).invalid);
    EXPECT_EQ(GetVisitedColorProperty(property, *style).color, PropertyColor::Plain(kOpaqueGreen));
    ComputedStyle::Release(style);
  }
}

// 143, 177 and 269 keep one colour for both link states: the visited result must not replace
// the unvisited one, or every style would show the visited-link colour.
TEST(ColorPropertyAccessTest, SingleSlotColorsKeepTheUnvisitedResult) {
  for (int32_t property : {kPropertyFloodColor, kPropertyLightingColor, kPropertyStopColor}) {
    SCOPED_TRACE(property);
    ComputedStyle* style = ComputedStyle::Create();
    SetColorProperty(property, style, kOpaqueRed);
    SetVisitedColorProperty(property, style, kOpaqueGreen);
    EXPECT_EQ(GetColorProperty(property, *style).color, PropertyColor::Plain(kOpaqueRed));
    // The visited read has no word of its own here and returns the unvisited red, so green
    // appearing in either check would mean the second write was stored.
    EXPECT_EQ(GetVisitedColorProperty(property, *style).color, PropertyColor::Plain(kOpaqueRed));
    ComputedStyle::Release(style);
  }
}

TEST(ColorPropertyAccessTest, FlagBitColors) {
  ComputedStyle* original = ComputedStyle::Create();
  runtime_base::EdgeRecord& left = original->MutableBox()->edges.edges[runtime_base::kLeftSide];
  // The word already holds the green that is written later, so just the flag tells the two states
  // apart. A setter that compared words alone would skip the write and leave the border on the
  // current colour.
  left.color = kOpaqueGreen;
  left.SetCurrentColor(true);
  left.SetWidthUnits(3 * 64);
  // A set flag reads as the current colour, whatever the colour word holds.
  EXPECT_EQ(GetColorProperty(kPropertyBorderLeftColor, *original).color, PropertyColor::Current());
  EXPECT_EQ(GetColorProperty(kPropertyBorderLeftColor, *original).color.color, 0u);

  // The copy starts out sharing its groups with the original, so the write below has to give it a
  // box group of its own.
  ComputedStyle* copy = ComputedStyle::CreateCopy(*original);
  SetColorProperty(kPropertyBorderLeftColor, copy, kOpaqueGreen);
  const runtime_base::EdgeRecord& written = copy->box().edges.edges[runtime_base::kLeftSide];
  EXPECT_FALSE(written.IsCurrentColor());
  EXPECT_EQ(written.color, kOpaqueGreen);
  EXPECT_EQ(written.WidthUnits(), 3u * 64);  // the width bits of the word stay
  // The same plain colour again copies nothing.
  ComputedStyle* again = ComputedStyle::CreateCopy(*copy);
  SetColorProperty(kPropertyBorderLeftColor, again, kOpaqueGreen);
  // Equal pointers mean that both styles still share one box group: the setter found the plain
  // green in place and never asked for a writable group.
  EXPECT_EQ(again->box_ref().get(), copy->box_ref().get());
  ComputedStyle::Release(again);
  ComputedStyle::Release(copy);
  ComputedStyle::Release(original);
}

TEST(ColorPropertyAccessTest, CaretColorStates) {
  ComputedStyle* style = ComputedStyle::Create();
  // Auto: no unvisited colour; the visited one stands for the current colour.
  EXPECT_TRUE(GetColorProperty(kPropertyCaretColor, *style).invalid);
  EXPECT_EQ(GetVisitedColorProperty(kPropertyCaretColor, *style).color, PropertyColor::Current());
  // State 1 is the current colour. Leaving auto counts as a change and returns true; the second
  // call below returns false because the colour argument has no meaning in this state.
  EXPECT_TRUE(style->SetTriStateColorIfChanged(1, 0));
  EXPECT_EQ(GetColorProperty(kPropertyCaretColor, *style).color, PropertyColor::Current());
  EXPECT_FALSE(style->SetTriStateColorIfChanged(1, kOpaqueRed));  // current colour either way
  ComputedStyle::Release(style);
}

TEST(ColorPropertyAccessTest, ColorsThatAreNotWrittenStayAsTheyAre) {
  ComputedStyle* original = ComputedStyle::Create();
  // Three of these have a colour that can be read but not written; opacity has no colour at all
  // and covers the default branches.
  for (int32_t property : {kPropertyWebkitTapHighlightColor, kPropertyWebkitTextEmphasisColor,
                           kPropertyWebkitTextFillColor, kPropertyOpacity}) {
    SCOPED_TRACE(property);
    ComputedStyle* copy = ComputedStyle::CreateCopy(*original);
    const ColorFetch before = GetColorProperty(property, *copy);
    SetColorProperty(property, copy, kOpaqueRed);
    SetVisitedColorProperty(property, copy, kOpaqueRed);
    // The pointer check is stricter than comparing colours: it would also catch a setter that took
    // its own copy of the group and then stored the same values.
    EXPECT_EQ(copy->inherited_extra_ref().get(), original->inherited_extra_ref().get());
    // For opacity both sides are the placeholder colour of an invalid fetch, so the check after
    // the loop tests the `invalid` flag itself.
    EXPECT_EQ(GetColorProperty(property, *copy).color, before.color);
    ComputedStyle::Release(copy);
  }
  EXPECT_TRUE(GetColorProperty(kPropertyOpacity, *original).invalid);
  ComputedStyle::Release(original);
}

TEST(ColorPropertyAccessTest, PaintColorSetsBothPaints) {
  ComputedStyle* style = ComputedStyle::Create();
  SetPaintColorProperty(kPropertyStroke, style, kOpaqueRed);
  const runtime_base::PaintRecord& paint = style->paint().stroke->paint;
  // Kind 1 is a plain colour. The kind is checked for both link states because a colour word under
  // another kind would not make the paint a plain colour.
  EXPECT_EQ(paint.kind, 1u);
  EXPECT_EQ(paint.color, kOpaqueRed);
  EXPECT_EQ(paint.visited_kind, 1u);
  EXPECT_EQ(paint.visited_color, kOpaqueRed);
  // Setting the same kind and colour again returns false, which shows that the setter compares
  // both paints with the stored ones before it writes.
  EXPECT_FALSE(runtime_base::StyleRecord9b::SetPaintsIfChanged(style->MutablePaint(), 1, kOpaqueRed,
                                                               true, true));
  ComputedStyle::Release(style);
}

}  // namespace
}  // namespace engine
