/*
 * Exercises the read and the write of several-length properties on real computed styles: layer
 * positions, dash lengths, a plain pair, a corner radius and the transform origin. The tests edit
 * a style's records directly or through SetLengthListProperty, then read back either the flat
 * vector or the stored fields. Some also compare record pointers between a style and its copy,
 * because a write that changes nothing has to leave shared data shared.
 */
#include "engine/animation/interpolation/length_list_property_access.h"

#include "engine/css/properties/style_ids.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

using runtime_base::ComputedStyle;
using runtime_base::LayerField;
using runtime_base::LayerFieldBit;
using runtime_base::LayerRecord;
using runtime_base::Length;
using runtime_base::LengthVector;

// The bit that makes a layer count for the x axis; a stored x_position without it is ignored by
// the read.
constexpr uint16_t kXSet = LayerFieldBit(LayerField::kPositionX);

LengthVector Lengths(std::initializer_list<Length> items) {
  LengthVector lengths;
  for (const Length& item : items) lengths.Append(item);
  return lengths;
}

// The background layers of `style` with x positions set on the first `set` of `count` layers.
void MakeLayers(ComputedStyle* style, int count, int set) {
  LayerRecord* layer = &style->MutableLayers()->first;
  for (int i = 0; i < count; ++i) {
    // The list already holds its first layer, so a count of 3 appends only two.
    if (i > 0) layer = layer->AppendLayer();
    // The unset layers get a position too (10, 20, 30 and so on), so a read that overlooked the
    // set bit would return extra lengths.
    layer->x_position = Length::Fixed(static_cast<float>(10 * (i + 1)));
    if (i < set) layer->is_set |= kXSet;
  }
}

TEST(LengthListPropertyAccessTest, LayerPositionsStopAtTheFirstUnsetLayer) {
  ComputedStyle* style = ComputedStyle::Create();
  MakeLayers(style, 3, 2);
  // The second layer's position is measured from the right edge.
  LayerRecord* second = style->MutableLayers()->first.next();
  // Sets the low bit of the two-bit field that starts at bit 24; the write further down leaves 3
  // in that field.
  second->bits |= 1u << 24;
  LengthVector lengths;
  ASSERT_TRUE(GetLengthListProperty(kPropertyBackgroundPositionX, *style, &lengths));
  ASSERT_EQ(lengths.size(), 2u);
  EXPECT_EQ(lengths[0], Length::Fixed(10));
  ASSERT_TRUE(lengths[1].IsCalculated());  // 100% - 20px
  EXPECT_EQ(lengths[1].Calculation().pixels, -20);
  EXPECT_EQ(lengths[1].Calculation().percent, 100);
  // Written back, the position is measured from the near edge.
  SetLengthListProperty(kPropertyBackgroundPositionX, style, lengths);
  second = style->MutableLayers()->first.next();
  EXPECT_EQ((second->bits >> 24) & 3, 3u);
  // The whole calculation is stored, not the 20 it came from, so the position stays the same
  // although its edge changed.
  EXPECT_EQ(second->x_position, lengths[1]);
  ComputedStyle::Release(style);
}

// Covers both mismatches: two lengths over four layers, then three lengths over an untouched
// style.
TEST(LengthListPropertyAccessTest, ThePositionWriteAppendsAndClearsLayers) {
  ComputedStyle* style = ComputedStyle::Create();
  MakeLayers(style, 4, 4);
  SetLengthListProperty(kPropertyBackgroundPositionX, style,
                        Lengths({Length::Fixed(1), Length::Fixed(2)}));
  const LayerRecord* layer = &style->layers().first;
  // The layers past the vector stay linked and lose only their bit. The explicit uint16_t zeros
  // keep the braced list to one element type, which the loop needs to deduce it.
  for (uint16_t expected : {kXSet, kXSet, uint16_t{0}, uint16_t{0}}) {
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->is_set & kXSet, expected);
    layer = layer->next();
  }

  ComputedStyle* single = ComputedStyle::Create();
  // Appended layers must be marked set as well, or the read below would stop before the third
  // length.
  SetLengthListProperty(kPropertyWebkitMaskPositionX, single,
                        Lengths({Length::Fixed(1), Length::Fixed(2), Length::Percent(3)}));
  EXPECT_EQ(single->extra().mask_layers.LayerCount(), 3u);
  LengthVector read;
  ASSERT_TRUE(GetLengthListProperty(kPropertyWebkitMaskPositionX, *single, &read));
  EXPECT_EQ(read.items(),
            Lengths({Length::Fixed(1), Length::Fixed(2), Length::Percent(3)}).items());
  ComputedStyle::Release(single);
  ComputedStyle::Release(style);
}

TEST(LengthListPropertyAccessTest, DashLists) {
  ComputedStyle* style = ComputedStyle::Create();
  LengthVector lengths;
  // No dashes: true with nothing appended.
  ASSERT_TRUE(GetLengthListProperty(kPropertyStrokeDasharray, *style, &lengths));
  EXPECT_TRUE(lengths.empty());
  // An empty list over no dashes changes nothing, not even the stroke record's sharing.
  ComputedStyle* copy = ComputedStyle::CreateCopy(*style);
  SetLengthListProperty(kPropertyStrokeDasharray, copy, LengthVector());
  EXPECT_EQ(copy->paint().stroke.get(), style->paint().stroke.get());
  SetLengthListProperty(kPropertyStrokeDasharray, copy, Lengths({Length::Fixed(4)}));
  EXPECT_EQ(copy->paint().stroke->dash_array.size(), 1u);
  // An empty list is skipped only when there are no dashes already; over one dash it has to clear
  // the array.
  SetLengthListProperty(kPropertyStrokeDasharray, copy, LengthVector());
  EXPECT_TRUE(copy->paint().stroke->dash_array.empty());
  ComputedStyle::Release(copy);
  ComputedStyle::Release(style);
}

TEST(LengthListPropertyAccessTest, PairsAndTheTransformOrigin) {
  ComputedStyle* style = ComputedStyle::Create();
  ComputedStyle* copy = ComputedStyle::CreateCopy(*style);
  // An equal pair leaves the groups shared.
  SetLengthListProperty(kPropertyObjectPosition, copy,
                        Lengths({Length::Percent(50), Length::Percent(50)}));
  // 50% 50% is what the fresh style already holds, so the copy still points at the same group.
  EXPECT_EQ(copy->extra_ref().get(), style->extra_ref().get());
  SetLengthListProperty(kPropertyBorderTopLeftRadius, copy,
                        Lengths({Length::Fixed(3), Length::Percent(4)}));
  EXPECT_EQ(copy->box().edges.corners[0].second, Length::Percent(4));
  // The original keeps its 0, which shows that the copy got its own box group before the radius
  // was written.
  EXPECT_EQ(style->box().edges.corners[0].second, Length::Fixed(0));

  SetLengthListProperty(kPropertyTransformOrigin, copy,
                        Lengths({Length::Fixed(1), Length::Fixed(2), Length::Fixed(3)}));
  LengthVector origin;
  ASSERT_TRUE(GetLengthListProperty(kPropertyTransformOrigin, *copy, &origin));
  // The flat order is x, y, then the depth as a fixed length.
  EXPECT_EQ(origin.items(),
            Lengths({Length::Fixed(1), Length::Fixed(2), Length::Fixed(3)}).items());
  // Width holds a single length, so it is not a length list and the read refuses it.
  EXPECT_FALSE(GetLengthListProperty(kPropertyWidth, *copy, &origin));
  EXPECT_TRUE(LengthListPropertyIsNonNegative(kPropertyBorderTopLeftRadius));
  EXPECT_FALSE(LengthListPropertyIsNonNegative(kPropertyObjectPosition));
  ComputedStyle::Release(copy);
  ComputedStyle::Release(style);
}

}  // namespace
}  // namespace engine
