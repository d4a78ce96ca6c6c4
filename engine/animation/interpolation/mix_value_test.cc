/*
 * Checks the arithmetic of mix values on single numbers, on a list nested in a list, and on held
 * snapshots. The nested lists show that each operation reaches the inner items, and the snapshot
 * cases compare pointers to tell a snapshot handed on from one newly built. Reference counts show
 * when a result lets go of what it held.
 */
#include "engine/animation/interpolation/mix_value.h"

#include <memory>

#include "gtest/gtest.h"

namespace engine {
namespace {

// Builds [a, [b, c]]; the inner list has to be filled before it is moved into the outer one, which
// then owns it.
std::unique_ptr<MixList> Nested(double a, double b, double c) {
  auto inner = std::make_unique<MixList>(2);
  inner->Set(0, std::make_unique<MixNumber>(b));
  inner->Set(1, std::make_unique<MixNumber>(c));
  auto outer = std::make_unique<MixList>(2);
  outer->Set(0, std::make_unique<MixNumber>(a));
  outer->Set(1, std::move(inner));
  return outer;
}

double NumberAt(const MixValue& list, size_t i) { return list.AsList().Get(i).AsNumber().value(); }
// Reads b or c of a Nested tree, for i = 0 or 1.
double Inner(const MixValue& list, size_t i) { return NumberAt(list.AsList().Get(1), i); }

TEST(MixValueTest, NumbersMixWithExactEnds) {
  struct Case {
    double from, to, fraction, expected;
  } cases[] = {
      {10, 20, 0.25, 12.5}, {10, 20, 0, 10}, {10, 20, 1, 20}, {10, 10, 0.7, 10},
      {10, 20, 1.5, 25},  // extrapolation past the end
      // The ends come out exactly where (1 - x) * a + x * b would round.
      {0.1, 1e17, 1, 1e17}, {1e17, 0.1, 0, 1e17},
  };
  for (const Case& c : cases) {
    // The result starts at -1, which no case expects, so a missing write would show.
    MixNumber from(c.from), to(c.to), result(-1);
    from.Interpolate(to, c.fraction, result);
    EXPECT_EQ(result.value(), c.expected) << c.from << " -> " << c.to << " at " << c.fraction;
    EXPECT_EQ(from.value(), c.from);
    EXPECT_EQ(to.value(), c.to);
  }
}

TEST(MixValueTest, ListsScaleAddZeroAndMixItemByItem) {
  MixNumber six(6);
  six.ScaleAndAdd(0.5, MixNumber(4));
  EXPECT_EQ(six.value(), 7);

  std::unique_ptr<MixList> list = Nested(1, 2, 3);
  std::unique_ptr<MixValue> zero = list->CloneAndZero();
  ASSERT_EQ(zero->AsList().size(), 2u);
  ASSERT_EQ(zero->AsList().Get(1).AsList().size(), 2u);
  EXPECT_EQ(NumberAt(*zero, 0), 0);
  EXPECT_EQ(Inner(*zero, 1), 0);
  EXPECT_FALSE(zero->Equals(*list));

  std::unique_ptr<MixValue> copy = list->Clone();
  EXPECT_TRUE(copy->Equals(*list));
  copy->Scale(0);
  // Scaling finite numbers by 0 must give the same tree as CloneAndZero.
  EXPECT_TRUE(copy->Equals(*zero));

  // The receiver is scaled, not the argument: 2 * 1 + 10 = 12, 2 * 2 + 20 = 24 and 2 * 3 + 30 =
  // 36.
  list->ScaleAndAdd(2, *Nested(10, 20, 30));
  EXPECT_EQ(NumberAt(*list, 0), 12);
  EXPECT_EQ(Inner(*list, 0), 24);
  EXPECT_EQ(Inner(*list, 1), 36);

  // The clone supplies the shape that Interpolate needs; its numbers 12, 24 and 36 are overwritten
  // by a quarter of 4, 8 and 12.
  std::unique_ptr<MixValue> result = list->Clone();
  Nested(0, 0, 0)->Interpolate(*Nested(4, 8, 12), 0.25, *result);
  EXPECT_EQ(NumberAt(*result, 0), 1);
  EXPECT_EQ(Inner(*result, 0), 2);
  EXPECT_EQ(Inner(*result, 1), 3);
}

TEST(MixValueDeathTest, ListsOfDifferentShapesStop) {
  MixList two(2), one(1);
  two.Set(0, std::make_unique<MixNumber>(1));
  two.Set(1, std::make_unique<MixNumber>(2));
  one.Set(0, std::make_unique<MixNumber>(1));
  // Index 0 exists in both lists and is added; index 1 is past the end of `one` and stops the
  // program. The statement runs in a child process, so the test itself goes on.
  EXPECT_DEATH(two.ScaleAndAdd(1, one), "index out of range");
}

class KindSnapshot final : public ComputedValueSnapshot {
 public:
  KindSnapshot(uint32_t kind, double value) : kind_(kind), value_(value) {}
  uint32_t Kind() const override { return kind_; }
  base::RefPtr<ComputedValueSnapshot> InterpolateTo(const ComputedValueSnapshot& to,
                                                    double fraction) const override {
    // The cast relies on the caller passing a snapshot of this class; MixSnapshot::Interpolate
    // compares the kinds before it calls.
    double end = static_cast<const KindSnapshot&>(to).value_;
    return base::MakeRefCounted<KindSnapshot>(kind_, value_ + (end - value_) * fraction);
  }
  double value() const { return value_; }

 private:
  uint32_t kind_;
  double value_;
};

TEST(MixValueTest, SnapshotsMixByKindOrSwitchAtOneHalf) {
  auto a = base::MakeRefCounted<KindSnapshot>(1, 0);
  auto b = base::MakeRefCounted<KindSnapshot>(1, 10);
  auto other = base::MakeRefCounted<KindSnapshot>(2, 99);
  MixSnapshot from(a), same_kind(b), other_kind(other), result(nullptr);

  from.Interpolate(same_kind, 0.3, result);
  EXPECT_EQ(static_cast<const KindSnapshot*>(result.snapshot())->value(), 3);
  from.Interpolate(same_kind, 1, result);
  // At fraction 1 the result is the very object `b`, not an equal copy.
  EXPECT_EQ(result.snapshot(), b.get());

  from.Interpolate(other_kind, 0.49, result);
  EXPECT_EQ(result.snapshot(), a.get());
  from.Interpolate(other_kind, 0.5, result);
  EXPECT_EQ(result.snapshot(), other.get());
  // A new result releases the snapshot it held before.
  {
    MixSnapshot held(base::MakeRefCounted<KindSnapshot>(3, 1));
    auto watched = base::MakeRefCounted<KindSnapshot>(3, 2);
    // The temporary's reference ends with this statement, so what remains is `watched` and the one
    // now held by `result`.
    MixSnapshot(watched).Interpolate(held, 0, result);
    EXPECT_FALSE(watched->HasOneRef());
    from.Interpolate(other_kind, 0, result);
    // Storing `a` in the result dropped its reference, leaving the local one.
    EXPECT_TRUE(watched->HasOneRef());
  }
}

}  // namespace
}  // namespace engine
