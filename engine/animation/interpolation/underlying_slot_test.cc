#include "engine/animation/interpolation/underlying_slot.h"

#include "engine/animation/interpolation/length_mixing.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

TEST(UnderlyingSlotTest, MutableValueCopiesOnceAndLeavesTheCachedValueAlone) {
  const auto* interpolator = reinterpret_cast<const PropertyInterpolator*>(0x20);
  UnderlyingSlot slot;
  EXPECT_EQ(&UnderlyingSlot::Value(slot), &UnderlyingSlot::EmptyValue());
  EXPECT_EQ(UnderlyingSlot::Value(slot).mix, nullptr);

  ConvertedValue cached = LengthMixing::CreatePercent(40);
  UnderlyingSlot::Replace(slot, interpolator, &cached);
  EXPECT_EQ(&UnderlyingSlot::Value(slot), &cached);
  EXPECT_FALSE(slot.OwnsValue());

  ConvertedValue& own = UnderlyingSlot::MutableValue(slot);
  EXPECT_NE(&own, &cached);
  EXPECT_EQ(own.fixed.get(), cached.fixed.get());  // shared, not copied
  MixValue* copied = own.mix.get();
  own.mix->Scale(0.5);
  EXPECT_EQ(&UnderlyingSlot::MutableValue(slot), &own);
  EXPECT_EQ(UnderlyingSlot::MutableValue(slot).mix.get(), copied);  // no second copy
  EXPECT_EQ(UnderlyingSlot::Value(slot).mix->AsList().Get(1).AsNumber().value(), 20);
  EXPECT_EQ(cached.mix->AsList().Get(1).AsNumber().value(), 40);

  // Replacing drops the slot's own copy.
  ConvertedValue other = LengthMixing::CreatePercent(1);
  UnderlyingSlot::Replace(slot, interpolator, &other);
  EXPECT_FALSE(slot.OwnsValue());
  EXPECT_EQ(&UnderlyingSlot::Value(slot), &other);
}

}  // namespace
}  // namespace engine
