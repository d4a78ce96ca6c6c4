/*
 * Checks who owns the parts of AnimValue and TypedKeyframeValue by counting live number objects,
 * and checks how PropertyValueSnapshot::Equals treats types. The count is shared by the tests, so
 * each must release its values before it ends.
 */
#include "engine/animation/interpolation/anim_value.h"

#include "gtest/gtest.h"

namespace engine {
namespace {

// A number part that counts the live instances, so a leak or a double free shows.
class CountedNumber final : public InterpolableValue {
 public:
  // Clone goes through this constructor, so clones are counted too; an implicit copy would lower
  // the count without having raised it.
  explicit CountedNumber(double value) : value(value) { ++live; }
  ~CountedNumber() override { --live; }
  std::unique_ptr<InterpolableValue> Clone() const override {
    return std::make_unique<CountedNumber>(value);
  }
  double value;
  static inline int live = 0;
};

// Needs a non-null interpolable part that is a CountedNumber, since the cast is unchecked.
double NumberOf(const AnimValue& value) {
  return static_cast<const CountedNumber&>(*value.interpolable).value;
}

TEST(AnimValueTest, ConstructMoveAndCloneKeepOneOwnerPerPart) {
  {
    // The inner block destroys all values before the final check that the count is back to 0.
    std::unique_ptr<InterpolableValue> number = std::make_unique<CountedNumber>(4);
    base::RefPtr<FixedPartValue> unit = base::MakeRefCounted<FixedPartValue>();
    FixedPartValue* unit_object = unit.get();
    AnimValue value = AnimValue::Construct(number, unit);
    EXPECT_EQ(number, nullptr);
    EXPECT_EQ(unit.get(), nullptr);

    AnimValue copy = AnimValue::Clone(value);
    EXPECT_EQ(CountedNumber::live, 2);
    EXPECT_NE(copy.interpolable.get(), value.interpolable.get());
    EXPECT_EQ(NumberOf(copy), 4);
    EXPECT_EQ(copy.fixed.get(), unit_object);

    // Self-assignment keeps the value; a move replaces the target's parts and empties the source.
    AnimValue::MoveAssign(value, value);
    EXPECT_EQ(NumberOf(value), 4);
    std::unique_ptr<InterpolableValue> other = std::make_unique<CountedNumber>(9);
    base::RefPtr<FixedPartValue> no_fixed;
    AnimValue nine = AnimValue::Construct(other, no_fixed);
    AnimValue::MoveAssign(copy, nine);
    // The two are the 4 in `value` and the 9 now in `copy`. The cloned 4 was destroyed by the
    // move, and `nine` holds nothing.
    EXPECT_EQ(CountedNumber::live, 2);
    EXPECT_EQ(NumberOf(copy), 9);
    EXPECT_EQ(copy.fixed.get(), nullptr);
    EXPECT_EQ(nine.interpolable, nullptr);

    // A null interpolable part clones to null; the fixed part is still shared.
    AnimValue fixed_only;
    fixed_only.fixed = value.fixed;
    AnimValue fixed_clone = AnimValue::Clone(fixed_only);
    EXPECT_EQ(fixed_clone.interpolable, nullptr);
    EXPECT_EQ(fixed_clone.fixed.get(), unit_object);
  }
  EXPECT_EQ(CountedNumber::live, 0);
}

TEST(AnimValueTest, TypedKeyframeValueClonesWithItsHandler) {
  // A made-up address: it is only stored and compared, and must not be dereferenced.
  const auto* handler = reinterpret_cast<const InterpolationHandler*>(0x40);
  std::unique_ptr<InterpolableValue> number = std::make_unique<CountedNumber>(2);
  base::RefPtr<FixedPartValue> unit = base::MakeRefCounted<FixedPartValue>();
  std::unique_ptr<TypedKeyframeValue> value = TypedKeyframeValue::Create(handler, number, unit);
  std::unique_ptr<TypedKeyframeValue> copy = TypedKeyframeValue::Clone(*value);
  EXPECT_EQ(copy->handler(), handler);
  EXPECT_EQ(NumberOf(copy->value()), 2);
  EXPECT_EQ(copy->value().fixed.get(), value->value().fixed.get());
  value.reset();
  copy.reset();
  EXPECT_EQ(CountedNumber::live, 0);
}

TEST(AnimValueTest, SnapshotsOfDifferentTypesAreNeverEqual) {
  struct Snapshot final : PropertyValueSnapshot {
    Snapshot(uint32_t type, double value) : type(type), value(value) {}
    uint32_t ValueType() const override { return type; }
    bool IsEqualTo(const PropertyValueSnapshot& other) const override {
      // The cast relies on Equals comparing the types before it calls this.
      return value == static_cast<const Snapshot&>(other).value;
    }
    uint32_t type;
    double value;
  };
  EXPECT_TRUE(PropertyValueSnapshot::Equals(Snapshot(1, 3), Snapshot(1, 3)));
  EXPECT_FALSE(PropertyValueSnapshot::Equals(Snapshot(1, 3), Snapshot(1, 4)));
  // Both values are 3, so IsEqualTo alone would say equal; the types 1 and 2 decide the result.
  EXPECT_FALSE(PropertyValueSnapshot::Equals(Snapshot(1, 3), Snapshot(2, 3)));
}

}  // namespace
}  // namespace engine
