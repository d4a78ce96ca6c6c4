/*
 * Builds size values from the style value pool, converts and merges them in pairs, mixes them at a
 * fraction, applies the result to a style and reads it back with GetLayerSizes. The fixture keeps
 * one interpolator and one resolution state per test, and each MixAndApply writes into that same
 * style, so a check sees whatever was applied last. Other tests call the layer accessors, the size
 * vector and the guards directly, without mixing anything.
 */
#include "engine/animation/interpolation/layer_size_list_interpolator.h"

#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/property_applier_groups.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/shape_style_values.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"
#include "runtime_base/style/style_group_access.h"

namespace engine {
namespace {

using runtime_base::Length;

const StyleValue* Px(double value) {
  return StyleValuePool::Instance().CreateNumeric(value, kUnitPixels);
}
const StyleValue* KeywordValue(int32_t keyword) {
  return StyleValuePool::Instance().GetIdentifierStyleValue(keyword);
}
const StyleValue* Size(const StyleValue* width, const StyleValue* height) {
  return StyleValuePair::Create(width, height, 0);
}
// The list is comma separated, one item per layer; an item may be a keyword, a pair or a lone
// width.
const StyleValue* List(std::initializer_list<const StyleValue*> items) {
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  for (const StyleValue* item : items) list->Append(item);
  return list;
}

// Leaves `kind` at its default, kExplicit, which is what makes the two lengths count.
LayerSize Explicit(Length width, Length height) {
  LayerSize size;
  size.width = width;
  size.height = height;
  return size;
}

// The state is built without an element or a parent, so it needs the initial style set here before
// anything can be applied. Tests of inheritance have to supply a parent themselves.
class LayerSizeListInterpolatorTest : public testing::Test {
 protected:
  LayerSizeListInterpolatorTest()
      : sizes_(AnimatedPropertyKey::ForProperty(kPropertyBackgroundSize)),
        state_(nullptr, ElementStyleContext(), nullptr, nullptr) {
    state_.SetStyle(CreateInitialStyle());
  }

  // Guards are dropped on return, so tests that look at them call the interpolator with a list of
  // their own.
  ConvertedValue Convert(const StyleValue* value) {
    ConversionGuardList guards;
    return sizes_.ConvertValue(*value, &state_, guards);
  }

  // Mixes and applies; false when the two do not merge.
  bool MixAndApply(const StyleValue* from, const StyleValue* to, double fraction) {
    ConvertedPair pair = sizes_.MergeSingles(Convert(from), Convert(to));
    if (!pair) return false;
    // The clone only supplies a result of the right shape, with as many entries as the merged
    // start; Interpolate then fills it in.
    std::unique_ptr<MixValue> result = pair.start->Clone();
    pair.start->Interpolate(*pair.end, fraction, *result);
    // Keywords travel in the fixed part that both ends share, not in the mix, so applying needs
    // both.
    sizes_.ApplyToStyle(*result, pair.fixed.get(), state_);
    return true;
  }

  LayerSizeVector Applied() { return GetLayerSizes(kPropertyBackgroundSize, *state_.style()); }

  LayerSizeListInterpolator sizes_;
  StyleResolutionState state_;
};

TEST_F(LayerSizeListInterpolatorTest, ListsOfOneAndTwoMixAsFourEntries) {
  ConvertedPair pair =
      sizes_.MergeSingles(Convert(List({Size(Px(10), Px(20))})),
                          Convert(List({Size(Px(30), Px(40)), Size(Px(50), Px(60))})));
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair.start->AsList().size(), 4u);
  EXPECT_EQ(pair.end->AsList().size(), 4u);

  // The shorter list repeats to two layers, giving 10, 20, 10, 20 against 30, 40, 50, 60. Halfway
  // that is 20, 30, 30, 40, so the second layer's width starts from 10 again.
  ASSERT_TRUE(MixAndApply(List({Size(Px(10), Px(20))}),
                          List({Size(Px(30), Px(40)), Size(Px(50), Px(60))}), 0.5));
  LayerSizeVector applied = Applied();
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_EQ(applied[0].width, Length::Fixed(20));
  EXPECT_EQ(applied[0].height, Length::Fixed(30));
  EXPECT_EQ(applied[1].width, Length::Fixed(30));
  EXPECT_EQ(applied[1].height, Length::Fixed(40));
}

// Merging is all or nothing: one entry whose keyword differs refuses the whole pair, as with an
// auto width beside two heights that would mix.
TEST_F(LayerSizeListInterpolatorTest, EntriesMergeOnlyWithTheSameKeyword) {
  struct Case {
    const char* name;
    const StyleValue* from;
    const StyleValue* to;
    bool merges;
  } cases[] = {
      {"keyword against lengths", KeywordValue(kKeywordCover), Size(Px(1), Px(2)), false},
      {"equal keywords", KeywordValue(kKeywordContain), KeywordValue(kKeywordContain), true},
      {"different keywords", KeywordValue(kKeywordContain), KeywordValue(kKeywordCover), false},
      {"auto width against a length", Size(KeywordValue(kKeywordAuto), Px(2)), Size(Px(1), Px(2)),
       false},
      {"auto width on both", Size(KeywordValue(kKeywordAuto), Px(2)),
       Size(KeywordValue(kKeywordAuto), Px(8)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<bool>(sizes_.MergeSingles(Convert(c.from), Convert(c.to))), c.merges);
  }
  // Both entries of a contain layer have an empty mix, so the kind read back can come only from
  // the fixed part.
  ASSERT_TRUE(MixAndApply(KeywordValue(kKeywordContain), KeywordValue(kKeywordContain), 0.5));
  ASSERT_EQ(Applied().size(), 1u);
  EXPECT_EQ(Applied()[0].kind, LayerSize::kContain);
  // The auto width stays auto while the height mixes from 2 to 8, which is 5 at the midpoint.
  ASSERT_TRUE(MixAndApply(Size(KeywordValue(kKeywordAuto), Px(2)),
                          Size(KeywordValue(kKeywordAuto), Px(8)), 0.5));
  EXPECT_TRUE(Applied()[0].width.IsAuto());
  EXPECT_EQ(Applied()[0].height, Length::Fixed(5));
}

TEST_F(LayerSizeListInterpolatorTest, MixedSizesAreNeverNegative) {
  // A fraction of -2 extrapolates to 10 - 2 * 10 = -10 for the width and 10 - 2 * 20 = -30 for the
  // height; both must be stored as 0.
  ASSERT_TRUE(MixAndApply(Size(Px(10), Px(10)), Size(Px(20), Px(30)), -2));
  EXPECT_EQ(Applied()[0].width, Length::Fixed(0));
  EXPECT_EQ(Applied()[0].height, Length::Fixed(0));
}

TEST_F(LayerSizeListInterpolatorTest, ALoneValueIsAOneItemListWithAnAutoHeight) {
  ConvertedValue single = Convert(Px(10));
  ConvertedValue listed = Convert(List({Px(10)}));
  ASSERT_TRUE(single);
  ASSERT_TRUE(listed);
  EXPECT_TRUE(single.mix->Equals(*listed.mix));
  // One layer takes two entries, even though only the width was given.
  ASSERT_EQ(single.mix->AsList().size(), 2u);

  // The height is auto, as the style keeps a lone width, so 10px against 20px mixes the width
  // only.
  ASSERT_TRUE(MixAndApply(Px(10), Px(20), 0.5));
  EXPECT_EQ(Applied()[0].width, Length::Fixed(15));
  EXPECT_TRUE(Applied()[0].height.IsAuto());
  // And it does not merge with an explicit height.
  EXPECT_FALSE(sizes_.MergeSingles(Convert(Px(10)), Convert(Size(Px(1), Px(2)))));
  // Values of other classes do not convert.
  EXPECT_FALSE(Convert(MakeStyleValue<CircleShapeValue>()));
}

// The bits of a layer's word that say how its size is given.
constexpr uint32_t kSizeKindBits = 3u << 16;

TEST_F(LayerSizeListInterpolatorTest, WritingFewerSizesLeavesTheRestWithout) {
  ComputedStyle* style = state_.style();
  LayerSizeVector three;
  for (int i = 1; i <= 3; ++i) three.Append(Explicit(Length::Fixed(i), Length::Fixed(i)));
  SetLayerSizes(kPropertyBackgroundSize, style, three);
  EXPECT_EQ(style->layers().first.LayerCount(), 3u);
  ASSERT_EQ(GetLayerSizes(kPropertyBackgroundSize, *style).size(), 3u);
  // Appended layers are laid out as fresh layers of their kind.
  runtime_base::LayerRecord fresh;
  style_appliers::InitializeLayer(&fresh, /*mask=*/false);
  // The size kind bits are masked out because writing a size changes them; the remaining bits must
  // equal those of a newly initialized layer.
  EXPECT_EQ(style->layers().first.next()->bits & ~kSizeKindBits, fresh.bits & ~kSizeKindBits);

  LayerSizeVector one;
  one.Append(Explicit(Length::Auto(), Length::Percent(50)));
  SetLayerSizes(kPropertyBackgroundSize, style, one);
  // Writing one size keeps all three layers, since the others may still be needed for their other
  // values; only their sizes are marked as not given, which is where reading stops.
  EXPECT_EQ(style->layers().first.LayerCount(), 3u);
  LayerSizeVector read = GetLayerSizes(kPropertyBackgroundSize, *style);
  EXPECT_TRUE(LayerSizeVector::Equals(read, one));

  // The mask sizes live in their own layers.
  EXPECT_TRUE(GetLayerSizes(kPropertyWebkitMaskSize, *style).size() <= 1);
  SetLayerSizes(kPropertyWebkitMaskSize, style, three);
  EXPECT_TRUE(LayerSizeVector::Equals(GetLayerSizes(kPropertyWebkitMaskSize, *style), three));
  runtime_base::LayerRecord fresh_mask;
  style_appliers::InitializeLayer(&fresh_mask, /*mask=*/true);
  EXPECT_EQ(style->extra().mask_layers.next()->bits & ~kSizeKindBits,
            fresh_mask.bits & ~kSizeKindBits);
  // The background still reads as the single size, so writing three mask sizes did not reach its
  // layers.
  EXPECT_TRUE(LayerSizeVector::Equals(GetLayerSizes(kPropertyBackgroundSize, *style), one));
  // Width has no layers to read, so the result is an empty list.
  EXPECT_TRUE(GetLayerSizes(kPropertyWidth, *style).empty());
}

TEST_F(LayerSizeListInterpolatorTest, UnchangedSizesLeaveASharedGroupShared) {
  LayerSizeVector one;
  one.Append(Explicit(Length::Fixed(4), Length::Auto()));
  SetLayerSizes(kPropertyBackgroundSize, state_.style(), one);
  ComputedStyle* copy = ComputedStyle::CreateCopy(*state_.style());
  // The group's address is taken before the write, while the copy still shares it with the
  // original style.
  const runtime_base::LayerData* shared = &copy->layers();
  // These are the sizes the layers already hold, so the write must leave the group alone; an
  // unchanged address shows that the copy did not get a group of its own.
  SetLayerSizes(kPropertyBackgroundSize, copy, one);
  EXPECT_EQ(&copy->layers(), shared);
  ComputedStyle::Release(copy);
}

TEST_F(LayerSizeListInterpolatorTest, AppendingAnElementOfTheVectorSurvivesGrowth) {
  LayerSizeVector sizes;
  sizes.Append(Explicit(Length::Fixed(7), Length::Percent(3)));
  // sizes[0] refers into the vector's own buffer, which growth replaces. Append has to keep the
  // value alive across that move, or a later element would read a freed one.
  for (int i = 0; i < 20; ++i) sizes.Append(sizes[0]);
  ASSERT_EQ(sizes.size(), 21u);
  // Only a lower bound is checked, because growth doubles and rounds up to the buffer's slot.
  EXPECT_GE(sizes.capacity(), 21u);
  for (size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(sizes[i].width, Length::Fixed(7));
}

// Covers both guards: the neutral one depends on the keywords and count of the underlying list,
// the inherited one on the parent's sizes.
TEST_F(LayerSizeListInterpolatorTest, GuardsFollowTheUnderlyingKeywordsAndTheParent) {
  ConvertedValue underlying = Convert(List({KeywordValue(kKeywordCover), Size(Px(1), Px(2))}));
  ConversionGuardList guards;
  ConvertedValue neutral = sizes_.ConvertNeutral(underlying, guards);
  ASSERT_TRUE(neutral);
  EXPECT_EQ(neutral.mix->AsList().size(), 4u);
  ASSERT_EQ(guards.size(), 1u);
  InterpolationContext context{nullptr, &state_, nullptr};
  EXPECT_TRUE(guards[0]->IsStillValid(context, underlying));
  // Other lengths under the same keywords keep the guard valid, since neutral entries take only
  // the keywords from the underlying value.
  EXPECT_TRUE(guards[0]->IsStillValid(
      context, Convert(List({KeywordValue(kKeywordCover), Size(Px(5), Px(6))}))));
  // A single explicit size has two entries instead of four and no cover keyword, so the neutral
  // value no longer fits.
  EXPECT_FALSE(guards[0]->IsStillValid(context, Convert(Size(Px(5), Px(6)))));

  // Composed onto the underlying list, the neutral value leaves it as it was.
  UnderlyingSlot slot;
  UnderlyingSlot::Replace(slot, &sizes_, &underlying);
  // An underlying fraction of 1 keeps the underlying lengths whole, and the neutral entries add
  // nothing to them.
  sizes_.Composite(slot, 1, neutral, 1);
  EXPECT_TRUE(UnderlyingSlot::Value(slot).mix->Equals(*underlying.mix));

  // Clearing drops the neutral guard, so the count of one further down is the inherited guard
  // alone.
  guards.clear();
  EXPECT_FALSE(sizes_.ConvertInherit(state_, guards));  // no parent
  ComputedStyle* parent = CreateInitialStyle();
  LayerSizeVector one;
  one.Append(Explicit(Length::Fixed(3), Length::Fixed(4)));
  SetLayerSizes(kPropertyBackgroundSize, parent, one);
  state_.SetParentStyle(parent);
  ASSERT_TRUE(sizes_.ConvertInherit(state_, guards));
  ASSERT_EQ(guards.size(), 1u);
  EXPECT_TRUE(guards[0]->IsStillValid(context, {}));
  // The guard holds its own copy of the sizes, so editing `one` does nothing until it is written
  // into the parent, whose height then reads 5 against the stored 4.
  one[0].height = Length::Fixed(5);
  SetLayerSizes(kPropertyBackgroundSize, parent, one);
  EXPECT_FALSE(guards[0]->IsStillValid(context, {}));
}

}  // namespace
}  // namespace engine
