/*
 * Checks what an update stores, copies and empties, using made-up animation pointers and numbered
 * snapshots in place of real ones. The fixture sets up the engine heap before each test, and the
 * tests observe the update through its accessors, through a name's reference count and through
 * vector capacities. The made-up pointers must not be dereferenced, so a test built on them cannot
 * trace the update or carry it out.
 */
#include "engine/animation/animation_update.h"

#include <gtest/gtest.h>

#include <string>

#include "base/memory/ref_counted_object.h"
#include "engine/css/properties/style_ids.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// A transition endpoint that only tells itself apart by its number.
class NumberSnapshot final : public ComputedValueSnapshot {
 public:
  explicit NumberSnapshot(double value) : value_(value) {}
  uint32_t Kind() const override { return 1; }
  base::RefPtr<ComputedValueSnapshot> InterpolateTo(const ComputedValueSnapshot& to,
                                                    double fraction) const override {
    // The cast is unchecked, so both endpoints must be NumberSnapshots. From 2 to 6 at fraction
    // 0.25 the result is 2 + (6 - 2) * 0.25 = 3.
    double end = static_cast<const NumberSnapshot&>(to).value_;
    return base::MakeRefCounted<NumberSnapshot>(value_ + (end - value_) * fraction);
  }
  double value() const { return value_; }

 private:
  double value_;
};

base::RefPtr<PropertyValueSnapshot> NumberValue(double value) {
  return base::MakeRefCounted<NumberSnapshot>(value);
}

// Needs a non-null snapshot made by NumberValue, since the cast is unchecked.
double ValueOf(const base::RefPtr<PropertyValueSnapshot>& snapshot) {
  return static_cast<const NumberSnapshot&>(*snapshot).value();
}

// A made-up animation pointer: the update only stores and compares it.
Animation* FakeAnimation(uintptr_t n) { return reinterpret_cast<Animation*>(n * 16); }

class AnimationUpdateTest : public testing::Test {
 protected:
  void SetUp() override { runtime_base::SetUpEngineHeap(); }
  // The count belongs to the thread, not to the fixture, so a test that leaves it raised would
  // otherwise change how Clear behaves in the next one.
  void TearDown() override { CurrentGcThreadData()->backing_free_forbidden_count = 0; }
};

TEST_F(AnimationUpdateTest, UsageExample) {
  AnimationUpdate update;
  EXPECT_TRUE(update.IsEmpty());
  AnimationTiming timing = AnimationTiming::DefaultRecord();
  timing.iteration_duration = 2;
  // The effect and the rule may both be null: the entry is stored all the same, with rule version
  // 0.
  update.AddAnimationToStart(InternedString("slide"), 1, nullptr, timing, nullptr);
  ASSERT_EQ(update.new_animations().size(), 1u);
  EXPECT_EQ(update.new_animations()[0].name, InternedString("slide"));
  EXPECT_EQ(update.new_animations()[0].name_index, 1u);
  EXPECT_EQ(update.new_animations()[0].timing.iteration_duration, 2);
  EXPECT_FALSE(update.IsEmpty());
  update.Clear();
  EXPECT_TRUE(update.IsEmpty());
}

TEST_F(AnimationUpdateTest, EveryMemberCountsTowardsNotEmpty) {
  const AnimatedPropertyKey opacity = AnimatedPropertyKey::ForProperty(kPropertyOpacity);
  struct Case {
    const char* member;
    // A plain function pointer is enough because the lambdas below capture nothing; the key
    // reaches them as an argument.
    void (*fill)(AnimationUpdate&, const AnimatedPropertyKey&);
  };
  const Case cases[] = {
      {"cancelled animations",
       [](AnimationUpdate& u, const AnimatedPropertyKey&) {
         u.cancelled_animations().push_back(0);
       }},
      // Only suppressing running animations is a change too.
      {"suppressed animations",
       [](AnimationUpdate& u, const AnimatedPropertyKey&) {
         u.suppressed_animations().Add(FakeAnimation(1));
       }},
      {"pause toggles",
       [](AnimationUpdate& u, const AnimatedPropertyKey&) { u.pause_toggles().push_back(2); }},
      {"keyframe refreshes",
       [](AnimationUpdate& u, const AnimatedPropertyKey&) {
         u.keyframe_refreshes().push_back(FakeAnimation(2));
       }},
      {"cancelled transitions",
       [](AnimationUpdate& u, const AnimatedPropertyKey& k) { u.cancelled_transitions().Add(k); }},
      {"finished transitions",
       [](AnimationUpdate& u, const AnimatedPropertyKey& k) { u.finished_transitions().Add(k); }},
      {"animation interpolations",
       [](AnimationUpdate& u, const AnimatedPropertyKey& k) {
         // The key alone is enough, with no interpolation in its list, because IsEmpty looks at
         // the size of the table and not at the lists inside it.
         u.animation_interpolations().Add(k);
       }},
      {"standard transition interpolations",
       [](AnimationUpdate& u, const AnimatedPropertyKey& k) {
         u.standard_transition_interpolations().Add(k);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    // A fresh update for each case means that only the member just filled can make it non-empty.
    AnimationUpdate update;
    c.fill(update, opacity);
    EXPECT_FALSE(update.IsEmpty());
  }
}

TEST_F(AnimationUpdateTest, TheLastTransitionForAPropertyWins) {
  AnimationUpdate update;
  const AnimatedPropertyKey key = AnimatedPropertyKey::ForProperty(kPropertyOpacity);
  update.AddTransitionToStart(key, NumberValue(0), NumberValue(1), NumberValue(0), 1, nullptr);
  // The two snapshot endpoints, the adjusted start and the factor all differ from the first
  // call's, so a value left over from that call would show up below.
  update.AddTransitionToStart(key, NumberValue(0.25), NumberValue(0.75), NumberValue(0.5), 0.4,
                              nullptr);
  ASSERT_EQ(update.new_transitions().size(), 1u);
  const auto* bucket = update.new_transitions().Find(key);
  // Stops the test here if the key is not found, before the bucket is dereferenced.
  ASSERT_NE(bucket, nullptr);
  EXPECT_EQ(ValueOf(bucket->value.from), 0.25);
  EXPECT_EQ(ValueOf(bucket->value.to), 0.75);
  EXPECT_EQ(ValueOf(bucket->value.reversing_adjusted_start), 0.5);
  EXPECT_EQ(bucket->value.reversing_shortening_factor, 0.4);
}

TEST_F(AnimationUpdateTest, CustomPropertyNamesAreHeldWhileStoredAndLetGoAfter) {
  InternedString name("--spin-amount");
  // `name` itself holds a reference throughout, so the test compares against this starting count
  // and not against zero.
  const uint32_t before = name.record()->count;
  {
    // The inner scope destroys both updates before the last check, which then sees whether every
    // reference they took was given back.
    AnimationUpdate update;
    update.AddTransitionToStart(AnimatedPropertyKey::ForCustomProperty(name), NumberValue(0),
                                NumberValue(1), NumberValue(0), 1, nullptr);
    AnimationUpdate copy;
    copy.CopyFrom(update);
    // Only an increase is checked, so the test does not depend on how many references the buckets
    // and the stored transitions take between them.
    EXPECT_GT(name.record()->count, before);
    // Clearing the source must not reach into the copy, which still has its own transition and its
    // own hold on the name.
    update.Clear();
    EXPECT_EQ(copy.new_transitions().size(), 1u);
  }
  EXPECT_EQ(name.record()->count, before);
}

TEST_F(AnimationUpdateTest, ACopyLeavesTheSuppressedAnimationsBehind) {
  AnimationUpdate update;
  // Besides recording the change at position 3, this call puts animation 7 into the source's
  // suppressed set.
  update.AddAnimationChange(3, FakeAnimation(7), nullptr, AnimationTiming::DefaultRecord(),
                            nullptr);
  update.cancelled_animations().push_back(1);
  update.pause_toggles().push_back(2);
  update.finished_transitions().Add(AnimatedPropertyKey::ForProperty(kPropertyLeft));
  EXPECT_TRUE(update.suppressed_animations().Contains(FakeAnimation(7)));

  AnimationUpdate copy;
  // A different animation is suppressed in the target beforehand, so the test can tell a set left
  // alone (9) from one overwritten (7) or merged (7 and 9).
  copy.suppressed_animations().Add(FakeAnimation(9));
  copy.CopyFrom(update);
  ASSERT_EQ(copy.updated_animations().size(), 1u);
  EXPECT_EQ(copy.updated_animations()[0].index, 3u);
  EXPECT_EQ(copy.updated_animations()[0].animation, FakeAnimation(7));
  EXPECT_EQ(copy.cancelled_animations(), std::vector<uint64_t>{1});
  EXPECT_EQ(copy.pause_toggles(), std::vector<uint64_t>{2});
  EXPECT_TRUE(
      copy.finished_transitions().Contains(AnimatedPropertyKey::ForProperty(kPropertyLeft)));
  // The copy's own working set stays as it was; the source's is not carried over.
  EXPECT_FALSE(copy.suppressed_animations().Contains(FakeAnimation(7)));
  EXPECT_TRUE(copy.suppressed_animations().Contains(FakeAnimation(9)));
}

TEST_F(AnimationUpdateTest, ClearKeepsTheSuppressedSetAndTheBuffersWhileFreeingIsForbidden) {
  AnimationUpdate update;
  for (int i = 0; i < 5; ++i) {
    update.AddAnimationToStart(InternedString("a"), i, nullptr, AnimationTiming::DefaultRecord(),
                               nullptr);
    // Using i + 1 keeps the first pointer from being null and gives five distinct pointers, hence
    // the five suppressed animations expected below.
    update.AddAnimationChange(i, FakeAnimation(i + 1), nullptr, AnimationTiming::DefaultRecord(),
                              nullptr);
  }
  // The capacities are compared with these values and not with fixed numbers, because how a vector
  // grows is up to the library.
  const size_t started = update.new_animations().capacity();
  const size_t changed = update.updated_animations().capacity();
  // From here ThreadAllowsFreeing is expected to answer no, so Clear takes the branch that only
  // drops the elements.
  CurrentGcThreadData()->backing_free_forbidden_count = 1;
  update.Clear();
  EXPECT_EQ(update.new_animations().size(), 0u);
  EXPECT_EQ(update.new_animations().capacity(), started);
  EXPECT_EQ(update.updated_animations().capacity(), changed);
  // The suppressed animations are working data of the computation: Clear leaves them.
  EXPECT_EQ(update.suppressed_animations().size(), 5u);
  // The five suppressed animations alone keep the update from being empty; the entry vectors are
  // already at size 0.
  EXPECT_FALSE(update.IsEmpty());

  CurrentGcThreadData()->backing_free_forbidden_count = 0;
  // Only the list of animations to start gets a new entry. The changes vector is already empty but
  // still has its buffer, so the second Clear also shows that a buffer without elements is freed.
  update.AddAnimationToStart(InternedString("a"), 0, nullptr, AnimationTiming::DefaultRecord(),
                             nullptr);
  update.Clear();
  EXPECT_EQ(update.new_animations().capacity(), 0u);
  EXPECT_EQ(update.updated_animations().capacity(), 0u);
}

// A page may list any number of animation names; the entry lists stop at their limit instead
// of ending the process.
TEST_F(AnimationUpdateTest, EntriesPastTheLimitAreIgnored) {
  AnimationUpdate update;
  // Reserving the full size up front spares the loop repeated reallocation while it adds over a
  // million entries.
  update.new_animations().reserve(AnimationUpdate::kMaxEntries);
  InternedString name("many");
  // The last three calls, with i from 1198372 to 1198374, find the list full and are dropped. The
  // last entry kept has index 1198371, which shows that the earliest entries stay and the late
  // ones go.
  for (uint64_t i = 0; i < AnimationUpdate::kMaxEntries + 3; ++i) {
    update.AddAnimationToStart(name, i, nullptr, AnimationTiming::DefaultRecord(), nullptr);
  }
  EXPECT_EQ(update.new_animations().size(), AnimationUpdate::kMaxEntries);
  EXPECT_EQ(update.new_animations().back().name_index, AnimationUpdate::kMaxEntries - 1);
}

TEST_F(AnimationUpdateTest, CustomPropertyKeys) {
  struct Case {
    AnimatedPropertyKey key;
    bool custom;
  };
  // The id kPropertyVariable appears twice with opposite answers: it makes a style property key
  // custom, but not a presentation attribute key.
  const Case cases[] = {
      {AnimatedPropertyKey::ForCustomProperty(InternedString("--x")), true},
      {AnimatedPropertyKey::ForProperty(kPropertyVariable), true},
      {AnimatedPropertyKey::ForProperty(kPropertyOpacity), false},
      {AnimatedPropertyKey::ForPresentationAttribute(kPropertyVariable), false},
  };
  for (const Case& c : cases) {
    // Several rows share a property id, so the kind is what identifies a failing row.
    SCOPED_TRACE(static_cast<int>(c.key.kind));
    EXPECT_EQ(IsCustomPropertyKey(c.key), c.custom);
  }
}

}  // namespace
}  // namespace engine
