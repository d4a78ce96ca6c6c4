/*
 * Runs InterpolationSchedule with interpolations that log each fraction they are moved to, so a
 * test can see both which entries were collected and what local fraction each received. Most tests
 * build their schedule through one helper, which also returns the interpolations for comparison by
 * identity. The last test looks at how a list passed in twice is reused and when its references
 * go.
 */
#include "engine/animation/effects/interpolation_schedule.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/animation/timing/timing_function.h"
#include "engine/css/properties/style_ids.h"
#include "engine/heap/test/test_strings.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Records the fraction it was moved to.
class RecordingInterpolation final : public Interpolation {
 public:
  const AnimatedPropertyKey& key() const override { return key_; }
  // Appends instead of overwriting, so the number of moves can be checked along with the values.
  void Interpolate(int32_t, double fraction) override { fractions.push_back(fraction); }
  std::vector<double> fractions;

 private:
  // Collecting never looks at keys, so all the recording interpolations can share this one.
  AnimatedPropertyKey key_ = AnimatedPropertyKey::ForProperty(kPropertyOpacity);
};

// The offsets scale the local fraction; the apply bounds alone decide whether the entry is
// collected. The two ranges may differ, as in {0, 0.5, -infinity, 0.5}.
struct Entry {
  double start_offset;
  double end_offset;
  double apply_from;
  double apply_to;
};

// A schedule of `entries` with recording interpolations (returned in `made`).
InterpolationSchedule Schedule(const std::vector<Entry>& entries,
                               std::vector<base::RefPtr<RecordingInterpolation>>* made) {
  InterpolationSchedule schedule;
  for (const Entry& entry : entries) {
    auto interpolation = base::MakeRefCounted<RecordingInterpolation>();
    made->push_back(interpolation);
    ScheduledInterpolation scheduled;
    scheduled.key = interpolation->key();
    scheduled.start_offset = entry.start_offset;
    scheduled.end_offset = entry.end_offset;
    scheduled.apply_from = entry.apply_from;
    scheduled.apply_to = entry.apply_to;
    // Bringing an interpolation stops Add from making a keyframe pair out of `from` and `to`,
    // which are null here.
    scheduled.interpolation = interpolation;
    schedule.Add(std::move(scheduled));
  }
  schedule.set_populated();
  return schedule;
}

TEST(InterpolationScheduleTest, EntriesApplyFromTheirStartUpToTheirEnd) {
  std::vector<base::RefPtr<RecordingInterpolation>> made;
  // The outer bounds are infinite so that fractions outside 0 to 1 find an entry too: -0.2 falls
  // in the first, 7 in the second. The intervals exclude their end, so 0.5 belongs to the second
  // entry alone.
  InterpolationSchedule schedule = Schedule({{0, 0.5, -kInf, 0.5}, {0.5, 1, 0.5, kInf}}, &made);
  struct Case {
    double fraction;
    size_t active;  // index of the entry collected
  } cases[] = {{-0.2, 0}, {0, 0}, {0.49, 0}, {0.5, 1}, {1, 1}, {7, 1}};
  for (const Case& c : cases) {
    InterpolationVector out;
    schedule.CollectActive(c.fraction, 1, &out);
    ASSERT_EQ(out.size(), 1u) << c.fraction;
    EXPECT_EQ(out[0].get(), made[c.active].get()) << c.fraction;
  }
  InterpolationVector none;
  // Every comparison with NaN is false, so the interval test rejects both entries.
  schedule.CollectActive(std::nan(""), 1, &none);
  EXPECT_TRUE(none.empty());
}

TEST(InterpolationScheduleTest, LocalFractionsRunBetweenTheOffsets) {
  std::vector<base::RefPtr<RecordingInterpolation>> made;
  InterpolationSchedule schedule =
      Schedule({{0.2, 0.6, -kInf, kInf}, {0.4, 0.4, -kInf, kInf}}, &made);
  InterpolationVector out;
  schedule.CollectActive(0.3, 1, &out);
  ASSERT_EQ(made[0]->fractions.size(), 1u);
  // (0.3 - 0.2) / (0.6 - 0.2) is 0.25, up to rounding.
  EXPECT_DOUBLE_EQ(made[0]->fractions[0], 0.25);
  // Equal offsets give local fraction 0.
  EXPECT_EQ(made[1]->fractions, std::vector<double>{0});
}

TEST(InterpolationScheduleTest, EasingShapesTheLocalFraction) {
  auto interpolation = base::MakeRefCounted<RecordingInterpolation>();
  InterpolationSchedule schedule;
  ScheduledInterpolation scheduled;
  scheduled.start_offset = 0;
  scheduled.end_offset = 1;
  scheduled.apply_from = -kInf;
  scheduled.apply_to = kInf;
  // The curve turns local fraction 0.5 into about 0.8024. Easing is evaluated to an accuracy that
  // depends on the duration, so the check allows a tolerance.
  scheduled.easing = TimingFunctionRef::Share(GetPresetCubicBezier(0));
  scheduled.interpolation = interpolation;
  schedule.Add(std::move(scheduled));
  InterpolationVector out;
  schedule.CollectActive(0.5, 1, &out);
  ASSERT_EQ(interpolation->fractions.size(), 1u);
  EXPECT_NEAR(interpolation->fractions[0], 0.8024, 1e-3);
}

// A second collect reuses the list: fewer active entries shorten it, and the dropped elements
// give up their references.
TEST(InterpolationScheduleTest, AShorterCollectReleasesTheSurplus) {
  std::vector<base::RefPtr<RecordingInterpolation>> made;
  InterpolationSchedule schedule =
      Schedule({{0, 1, -kInf, kInf}, {0, 0.5, -kInf, 0.5}, {0, 0.5, -kInf, 0.5}}, &made);
  InterpolationVector out;
  // 0.25 lies in all three intervals; 0.75, used next, is past the end of the last two.
  schedule.CollectActive(0.25, 1, &out);
  ASSERT_EQ(out.size(), 3u);
  const auto* buffer = out.data();
  schedule.CollectActive(0.75, 1, &out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out.data(), buffer);  // the same list, not a new one
  EXPECT_EQ(out[0].get(), made[0].get());
  // The schedule and `made` hold the others; the list no longer does.
  made.back().Reset();
  // The third element was already reset, so this only trims the vector. The schedule's entry is
  // then the one remaining holder, and HasOneRef would fail had the shortened list kept its
  // reference.
  made.resize(2);
  const Interpolation* dropped = schedule.entries()[2].interpolation.get();
  EXPECT_TRUE(dropped->HasOneRef());
}

}  // namespace
}  // namespace engine
