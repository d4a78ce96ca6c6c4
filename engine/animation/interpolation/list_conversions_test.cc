#include "engine/animation/interpolation/list_conversions.h"

#include <memory>
#include <vector>

#include "engine/animation/interpolation/mix_value.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

int g_live_parts = 0;
int g_live_mixes = 0;

// Parts and mixes that count how many of them live.
class CountedPart final : public FixedPart {
 public:
  CountedPart() { ++g_live_parts; }
  ~CountedPart() override { --g_live_parts; }
  static const void* Tag() {
    // The address of this static serves as the kind's identity; its value is irrelevant.
    static const char kMarker = 0;
    return &kMarker;
  }
  const void* KindTag() const override { return Tag(); }
};

class CountedMix final : public MixValue {
 public:
  CountedMix() { ++g_live_mixes; }
  ~CountedMix() override { --g_live_mixes; }
  bool IsNumeric() const override { return true; }
  bool Equals(const MixValue&) const override { return false; }
  // Goes through the default constructor, so clones are counted as well and the destructor's
  // decrement stays balanced.
  std::unique_ptr<MixValue> Clone() const override { return std::make_unique<CountedMix>(); }
  std::unique_ptr<MixValue> CloneAndZero() const override { return Clone(); }
  void Scale(double) override {}
  void ScaleAndAdd(double, const MixValue&) override {}
  void Interpolate(const MixValue&, double, MixValue&) const override {}
};

const StyleValue* Pixels(double value) {
  return StyleValuePool::Instance().CreateNumeric(value, kUnitPixels);
}
const StyleValue* Keyword(int32_t keyword) {
  return StyleValuePool::Instance().GetIdentifierStyleValue(keyword);
}

TEST(ListConversionsTest, AFailedItemFailsTheWholeListAndKeepsNothing) {
  struct Case {
    size_t items;
    // `failing` equal to `items` is an index the loop never reaches, so {3, 3} is the successful
    // case; the others fail at the first, middle, last or sole item.
    size_t failing;  // items: none fail
  } cases[] = {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {1, 0}};
  for (const Case& c : cases) {
    {
      ConvertedValue value = ConvertListItems(c.items, [&](size_t k) -> ConvertedValue {
        // The failing item still carries a part. That makes the missing mix alone the sign of
        // failure, and the stray part must be released too.
        if (k == c.failing) return {nullptr, base::MakeRefCounted<CountedPart>()};
        return {std::make_unique<CountedMix>(), base::MakeRefCounted<CountedPart>()};
      });
      EXPECT_EQ(static_cast<bool>(value), c.failing >= c.items) << c.failing;
      if (value) {
        EXPECT_EQ(BlendableListLength(value), c.items);
        // The cast is unchecked and relies on a successful non-empty conversion storing a
        // FixedPartList.
        const auto& parts = static_cast<const FixedPartList&>(*value.fixed);
        EXPECT_EQ(parts.size(), c.items);
      } else {
        EXPECT_EQ(value.fixed.get(), nullptr);
        // Checked while `value` is still in scope: a count of 0 here shows that the failed result
        // itself holds nothing. The checks after the block cover the successful case, once its
        // list is destroyed.
        EXPECT_EQ(g_live_parts, 0) << c.failing;
        EXPECT_EQ(g_live_mixes, 0) << c.failing;
      }
    }
    EXPECT_EQ(g_live_parts, 0) << c.failing;
    EXPECT_EQ(g_live_mixes, 0) << c.failing;
  }
}

TEST(ListConversionsTest, NoItemsGiveAnEmptyListWithoutAPart) {
  // The null array is fine because no item is ever looked up.
  ConvertedValue value = ConvertPositionList(0, nullptr);
  ASSERT_TRUE(value);
  EXPECT_EQ(BlendableListLength(value), 0u);
  EXPECT_EQ(value.fixed.get(), nullptr);
}

TEST(ListConversionsTest, PairsAndPositionLists) {
  const StyleValue* left = Keyword(kKeywordPositionLeft);
  const StyleValue* ten = Pixels(10);
  const StyleValue* pair = StyleValuePair::Create(left, ten, 0);
  const StyleValue* lengths = StyleValuePair::Create(ten, Pixels(20), 0);
  struct Case {
    const char* name;
    ConvertedValue value;
    size_t length;  // 0: the empty value
  };
  const StyleValue* three[] = {left, ten, Pixels(3)};
  // Differs from `three` only in the last item, so the different outcome comes from the converter
  // used at index 2.
  const StyleValue* keyword_third[] = {left, ten, left};
  Case cases[] = {
      {"position pair", ConvertPositionPair(*pair), 2},
      {"position pair of a single value", ConvertPositionPair(*ten), 0},
      {"length pair", ConvertLengthPair(*lengths), 2},
      {"length pair with a keyword", ConvertLengthPair(*pair), 0},
      {"single length as a pair", ConvertLengthPair(*ten), 2},
      // The third item converts as a length: an edge keyword there fails the list.
      {"position list", ConvertPositionList(3, three), 3},
      {"position list with a keyword third", ConvertPositionList(3, keyword_third), 0},
      {"no-op", ConvertValueNoOp(*ten), 0},
  };
  for (const Case& c : cases) {
    // A length of 0 can mean "empty value" in this table because none of its cases yields a valid
    // empty list.
    EXPECT_EQ(static_cast<bool>(c.value), c.length != 0) << c.name;
    EXPECT_EQ(BlendableListLength(c.value), c.length) << c.name;
  }
}

}  // namespace
}  // namespace engine
