/*
 * Exercises chains of layer records: short lists repeated over a chain, layers counted by their
 * image bits, calculated lengths shared along a chain, and equality that includes the
 * reached-field bits. Each test keeps the first record on the stack and grows the rest from it
 * with AppendLayer, so leaving the scope frees the whole chain. Image pointers are made-up
 * addresses, and each is set back to null before its record is destroyed.
 */
#include "runtime_base/style/style_layers.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "runtime_base/style/style_layer_images.h"
#include "runtime_base/style/style_length.h"

namespace runtime_base {
namespace {

constexpr uint16_t kRepeatXSet = LayerFieldBit(LayerField::kRepeatX);

uint32_t RepeatXOf(const LayerRecord& layer) { return (layer.bits >> 6) & 7u; }

// A chain of `length` layers whose first `values.size()` layers have their repeat-x field set
// by a list of those values.
void BuildChain(LayerRecord* first, uint32_t length, const std::vector<uint32_t>& values) {
  // Counts from 1 because the first layer already exists; a length of 3 appends two records.
  for (uint32_t i = 1; i < length; ++i) first->AppendLayer();
  LayerRecord* layer = first;
  // The list may be at most as long as the chain: after the last layer the pointer is null, and
  // one more value would write through it.
  for (uint32_t value : values) {
    // Clears the three bits before setting them, so the neighbouring fields in the word survive. A
    // value must stay below 8; 2 becomes 2 << 6 = 128.
    layer->bits = (layer->bits & ~(7u << 6)) | (value << 6);
    layer->is_set |= kRepeatXSet;
    layer = layer->next();
  }
}

std::vector<uint32_t> RepeatXValues(const LayerRecord& first) {
  std::vector<uint32_t> values;
  for (const LayerRecord* layer = &first; layer != nullptr; layer = layer->next()) {
    values.push_back(RepeatXOf(*layer));
  }
  return values;
}

TEST(LayerRecordTest, AShorterListRepeatsOverTheLayersItDidNotReach) {
  struct Case {
    uint32_t length;
    std::vector<uint32_t> list;
    std::vector<uint32_t> expected;
    bool already_repeated;
  } cases[] = {
      {3, {1}, {1, 1, 1}, false},
      {4, {1, 2, 3}, {1, 2, 3, 1}, false},
      {5, {2, 3}, {2, 3, 2, 3, 2}, false},
      // The initial value repeated is what the unreached layers hold already.
      {3, {0}, {0, 0, 0}, true},
      // A list as long as the chain, and no list at all, change nothing.
      {2, {1, 2}, {1, 2}, true},
      {3, {}, {0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " layers, " + std::to_string(c.list.size()) +
                 " values");
    LayerRecord first;
    BuildChain(&first, c.length, c.list);
    EXPECT_EQ(first.ShorterListsRepeated(), c.already_repeated);
    // With four layers and the list 1, 2, 3, the fourth layer starts the list again and gets 1;
    // with five layers and 2, 3, the fifth gets 2.
    first.RepeatShorterLists();
    EXPECT_EQ(RepeatXValues(first), c.expected);
    EXPECT_TRUE(first.ShorterListsRepeated());
    // The repeated layers stay unset, so a second pass (after the list changed) repeats anew.
    uint32_t set = 0;
    for (const LayerRecord* layer = &first; layer != nullptr; layer = layer->next()) {
      set += (layer->is_set & kRepeatXSet) != 0;
    }
    EXPECT_EQ(set, c.list.size());
    // The copy takes the whole chain, so the comparison below covers every layer and its set bits,
    // not just the first.
    LayerRecord before(first);
    first.RepeatShorterLists();
    EXPECT_TRUE(first == before);
  }
}

TEST(LayerRecordTest, ImagesAreNotRepeatedAndCountTheLayers) {
  StyleImage* const image = reinterpret_cast<StyleImage*>(uintptr_t{0x1000});
  LayerRecord first;
  BuildChain(&first, 3, {1});
  EXPECT_EQ(first.ImageLayerCount(), 1u);  // no image list: one layer
  first.image = image;
  first.is_set |= LayerFieldBit(LayerField::kImage);
  // The second layer gets the bit but keeps a null image, which shows that the count of 2 below
  // follows the bits and not the pointers.
  first.next()->is_set |= LayerFieldBit(LayerField::kImage);  // url(...), none
  first.RepeatShorterLists();
  EXPECT_EQ(first.ImageLayerCount(), 2u);
  EXPECT_EQ(first.next()->image, nullptr);
  EXPECT_EQ(first.next()->next()->image, nullptr);
  first.image = nullptr;
}

TEST(LayerRecordTest, AChainHasAnImageWhenAnyOfItsLayersHasOne) {
  StyleImage* const image = reinterpret_cast<StyleImage*>(uintptr_t{0x1000});
  struct Case {
    int layers;
    int image_at;  // -1: no layer has an image
    bool expected;
  };
  const Case cases[] = {
      {1, -1, false}, {1, 0, true}, {3, -1, false}, {3, 0, true}, {3, 1, true}, {3, 2, true},
  };
  // A null chain is a valid argument and has no image.
  EXPECT_FALSE(ScopeChainHasEntry(nullptr));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.layers) + " layers, image at " + std::to_string(c.image_at));
    LayerRecord first;
    for (int i = 1; i < c.layers; ++i) first.AppendLayer();
    LayerRecord* with_image = nullptr;
    if (c.image_at >= 0) {
      with_image = &first;
      // Every case keeps image_at below layers, so this walk never runs off the chain.
      for (int i = 0; i < c.image_at; ++i) with_image = with_image->next();
      with_image->image = image;
    }
    EXPECT_EQ(ScopeChainHasEntry(&first), c.expected);
    if (with_image != nullptr) with_image->image = nullptr;
  }
}

TEST(LayerRecordTest, RepeatedLengthsKeepTheirCalculations) {
  // Taken before the inner scope, so the final comparison also covers what destroying the chain
  // releases.
  const uint32_t calculations = LiveStyleCalculationCount();
  {
    LayerRecord first;
    first.AppendLayer();
    first.AppendLayer();
    first.x_position = Length::Calculated(-4, 100, false);
    first.width = Length::Fixed(3);
    first.height = Length::Percent(50);
    // Both lists reach only the first record. The size field covers width and height together,
    // while the y position has no list and must keep its default in the layers behind.
    first.is_set |= LayerFieldBit(LayerField::kPositionX) | LayerFieldBit(LayerField::kSize);
    first.RepeatShorterLists();
    for (const LayerRecord* layer = first.next(); layer != nullptr; layer = layer->next()) {
      EXPECT_TRUE(layer->x_position == first.x_position);
      EXPECT_TRUE(layer->width == Length::Fixed(3));
      EXPECT_TRUE(layer->height == Length::Percent(50));
      EXPECT_TRUE(layer->y_position == Length::Percent(0));
    }
  }
  EXPECT_EQ(LiveStyleCalculationCount(), calculations);
}

TEST(LayerRecordTest, WhetherAListReachedAFieldTakesPartInEquality) {
  LayerRecord a;
  LayerRecord b;
  EXPECT_TRUE(a == b);
  // The clip bits in both records still hold the same default, so the set bit alone makes them
  // differ.
  b.is_set = LayerFieldBit(LayerField::kClip);
  EXPECT_FALSE(a == b);
  a.CopyField(LayerField::kClip, b);
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(LayerRecord(b) == b);
}

}  // namespace
}  // namespace runtime_base
