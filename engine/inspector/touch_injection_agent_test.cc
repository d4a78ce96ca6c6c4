// The touch record the input injection command builds from the tool's points: point ids (all given
// or none), the modifier bits, the defaults of a point, the time on the event clock, the record's
// capacity, and the refusals of input that names nothing known or gives no usable number.

#include "engine/inspector/touch_injection_agent.h"

#include <gtest/gtest.h>
#include <math.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/time/time_values.h"
#include "engine/dom/events/event.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/protocol_value.h"

namespace engine {
namespace {

using PointList = std::vector<std::unique_ptr<InputInjectionTouchPoint>>;

// Only state, position and id are filled in. Extents, angle, pressure and the like stay unset, so
// a test that needs them sets them on the returned point. The state text goes in unchecked, which
// lets a test pass a state the builder refuses.
std::unique_ptr<InputInjectionTouchPoint> Point(std::optional<double> id,
                                                const char* state = "pressed", int32_t x = 5,
                                                int32_t y = 6) {
  auto point = std::make_unique<InputInjectionTouchPoint>();
  point->state = MakeProtocolText(state);
  point->x = x;
  point->y = y;
  point->id = id;
  return point;
}

// The points differ in nothing but their ids: all are pressed at (5, 6). A nullopt entry gives a
// point without an id.
PointList Points(std::vector<std::optional<double>> ids) {
  PointList points;
  for (const std::optional<double>& id : ids) points.push_back(Point(id));
  return points;
}

// What one build gave back. The record and the dropped count say something only when the status is
// a success, so tests assert on it before indexing into the points.
struct Built {
  ResponseStatus status = ResponseStatus::Success();
  HostTouchEvent record;
  uint32_t dropped = 0;
  // A success carries a null message, which reads here as the empty string, so expectations can
  // compare plain text.
  std::string Message() const {
    return status.message.IsNull() ? std::string() : RefStringToUtf8(status.message);
  }
  // Walks touch_point_count entries rather than the whole array, so slots the builder left
  // unfilled never show up as ids.
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    for (uint32_t i = 0; i < record.touch_point_count; ++i) {
      ids.push_back(record.touch_points[i].pointer.raw_id);
    }
    return ids;
  }
};

// Passes a null root, so no frame shifts or scales the points. The result is returned on refusal
// as well, with the reason in its status.
Built Build(const PointList& points, const char* type = "start",
            std::optional<int32_t> modifiers = std::nullopt,
            std::optional<double> timestamp = std::nullopt) {
  Built built;
  built.status =
      TouchInjectionAgent::BuildTouchRecord(MakeProtocolText(type), points, modifiers, timestamp,
                                            /*root=*/nullptr, &built.record, &built.dropped);
  return built;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(TouchInjectionRecordTest, PointsAreNumberedInOrderOrKeepTheirOwnTruncatedIds) {
  // Ids are cut toward zero before they are judged: 2.9 becomes 2, -0.5 becomes 0 and so is not
  // negative, and 2147483647.5 becomes 2147483647, the largest int32_t.
  const struct {
    std::vector<std::optional<double>> ids;
    std::vector<int32_t> expected;
  } kCases[] = {
      {{std::nullopt, std::nullopt, std::nullopt}, {0, 1, 2}},
      {{7.0, 3.0}, {7, 3}},
      {{2.9, 4.0}, {2, 4}},
      {{-0.5}, {0}},
      {{2147483647.5}, {2147483647}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.expected));
    const Built built = Build(Points(c.ids));
    ASSERT_TRUE(built.status.IsSuccess()) << built.Message();
    EXPECT_EQ(built.Ids(), c.expected);
  }
}

TEST(TouchInjectionRecordTest, MixedNegativeAndUnusableIdsAreRefused) {
  // Together with the accepted ids above, these rows fix the range: anything above -1 and below
  // 2147483648 passes. Minus infinity and -1e300 are reported as negative, not as unusable, while
  // NaN, which is neither below nor above any bound, gets the finite-number message. The first two
  // rows mix given and missing ids in both orders, so the check can't lean on the first point
  // alone.
  const struct {
    std::vector<std::optional<double>> ids;
    const char* message;
  } kCases[] = {
      {{std::nullopt, 4.0}, "either every touch point has an id or none has"},
      {{4.0, std::nullopt}, "either every touch point has an id or none has"},
      {{-1.0}, "a touch point id must not be negative"},
      {{-1e300}, "a touch point id must not be negative"},
      {{-kInfinity}, "a touch point id must not be negative"},
      {{kNaN}, "a touch point id must be a finite number below 2147483648"},
      {{1e300}, "a touch point id must be a finite number below 2147483648"},
      {{kInfinity}, "a touch point id must be a finite number below 2147483648"},
      {{2147483648.0}, "a touch point id must be a finite number below 2147483648"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    const Built built = Build(Points(c.ids));
    EXPECT_FALSE(built.status.IsSuccess());
    // The reason is a server error of the command itself, unlike the malformed parameters the
    // dispatcher turns away.
    EXPECT_EQ(built.status.code, kServerErrorCode);
    EXPECT_EQ(built.Message(), c.message);
  }
}

TEST(TouchInjectionRecordTest, UnknownKindsAndStatesAreRefusedByName) {
  EXPECT_EQ(Build(Points({std::nullopt}), "tap").Message(), "unknown touch event type: tap");
  PointList points = Points({std::nullopt});
  points.push_back(Point(std::nullopt, "hovering"));
  // This point has two faults, a negative id and an id where the others have none. Neither may
  // surface, because the point before it already fails.
  points.push_back(Point(-3.0));
  // The first faulty point decides: the second names an unknown state before the third mixes ids.
  EXPECT_EQ(Build(points).Message(), "unknown touch point state: hovering");
  // NaN is the one timestamp refused here; values that are merely too large are saturated instead.
  const Built nan_time = Build(Points({std::nullopt}), "start", std::nullopt, kNaN);
  EXPECT_EQ(nan_time.Message(), "the timestamp must be a number");
}

TEST(TouchInjectionRecordTest, KindsStatesAndModifiersTakeTheFramesNumbers) {
  const struct {
    const char* type;
    int32_t kind;
  } kKinds[] = {{"start", kHostTouchStart}, {"end", kHostTouchEnd}, {"move", kHostTouchMove}};
  for (const auto& c : kKinds) EXPECT_EQ(Build(Points({std::nullopt}), c.type).record.kind, c.kind);

  // Each state gets a record of its own, so the code is read from the first point.
  const struct {
    const char* state;
    int32_t code;
  } kStates[] = {{"pressed", kTouchStatePressed},
                 {"released", kTouchStateReleased},
                 {"moved", kTouchStateMoved},
                 {"stationary", kTouchStateStationary},
                 {"cancelled", kTouchStateCancelled}};
  for (const auto& c : kStates) {
    PointList points;
    points.push_back(Point(std::nullopt, c.state));
    EXPECT_EQ(Build(points).record.touch_points[0].state, c.code) << c.state;
  }

  // The tool's alt, control, meta and shift bits (1, 2, 4, 8) on the record's (4, 2, 8, 1).
  const struct {
    // 15 maps to 15 under any reordering of the four bits, so the single-bit rows are what prove
    // the mapping: 1 gives 4, 4 gives 8 and 8 gives 1, while 2 stays. 16 lies outside the four
    // known bits and is dropped without an error.
    std::optional<int32_t> given;
    uint32_t expected;
  } kModifiers[] = {{15, 15}, {1, 4}, {2, 2}, {4, 8}, {8, 1}, {16, 0}, {std::nullopt, 0}};
  for (const auto& c : kModifiers) {
    EXPECT_EQ(Build(Points({std::nullopt}), "start", c.given).record.modifiers, c.expected)
        << c.given.value_or(-1);
  }
}

TEST(TouchInjectionRecordTest, APointWithoutContactFieldsIsOnePixelUnrotatedAtFullForce) {
  PointList points;
  // The negative y checks that a position outside the view is passed on as it is, not clamped to
  // zero.
  points.push_back(Point(std::nullopt, "pressed", 12, -7));
  auto shaped = Point(std::nullopt, "moved", 1, 2);
  shaped->extent_x = 3;
  shaped->extent_y = 4;
  shaped->angle = 30;
  // A double beyond the float range has no defined conversion to float, so the value must be
  // limited before it is narrowed.
  shaped->pressure = 1e300;  // past the float range: the largest float
  points.push_back(std::move(shaped));
  const Built built = Build(points);
  ASSERT_TRUE(built.status.IsSuccess());
  const HostTouchPoint& plain = built.record.touch_points[0];
  EXPECT_EQ(plain.radius_x, 1);
  EXPECT_EQ(plain.radius_y, 1);
  EXPECT_EQ(plain.rotation_angle, 0);
  // Missing pressure reads as 1, not 0.
  EXPECT_EQ(plain.pointer.force, 1.0f);
  EXPECT_EQ(plain.pointer.button, -1);
  EXPECT_EQ(plain.pointer.pointer_type, kPointerTypeTouch);
  // Without a frame the points stay where the tool put them.
  EXPECT_EQ(plain.widget_x, 12);
  EXPECT_EQ(plain.widget_y, -7);
  EXPECT_EQ(plain.screen_x, 12);
  EXPECT_EQ(plain.screen_y, -7);
  const HostTouchPoint& given = built.record.touch_points[1];
  EXPECT_EQ(given.radius_x, 3);
  EXPECT_EQ(given.radius_y, 4);
  EXPECT_EQ(given.rotation_angle, 30);
  EXPECT_EQ(given.pointer.force, std::numeric_limits<float>::max());
}

TEST(TouchInjectionRecordTest, TwentyPointsAreAllCheckedButSixteenAreKept) {
  // Without ids of their own the points are numbered 0 to 19. The record holds 16, so ids 0 to 15
  // stay and 20 - 16 = 4 are counted as dropped.
  PointList points = Points(std::vector<std::optional<double>>(20, std::nullopt));
  Built built = Build(points);
  ASSERT_TRUE(built.status.IsSuccess());
  EXPECT_EQ(built.record.touch_point_count, 16u);
  EXPECT_EQ(built.dropped, 4u);
  // Index 15 is the last kept slot; its id shows that the front of the list is kept, in order.
  EXPECT_EQ(built.record.touch_points[15].pointer.raw_id, 15);
  // A fault in a point past the sixteenth still refuses the whole record.
  points.back()->state = MakeProtocolText("lifted");
  EXPECT_EQ(Build(points).Message(), "unknown touch point state: lifted");
}

TEST(TouchInjectionRecordTest, TheTimeIsTheEventClocksInSeconds) {
  // None given: now.
  const double before = static_cast<double>(EventTimeNow()) / 1e6;
  // The two clock readings bracket the build. They are divided by 1e6 just as the expected stamp
  // is, from microseconds to seconds, so the comparison needs no tolerance.
  const double stamped = Build(Points({std::nullopt})).record.time_stamp;
  const double after = static_cast<double>(EventTimeNow()) / 1e6;
  EXPECT_GE(stamped, before);
  EXPECT_LE(stamped, after);
  // A wall-clock time five seconds ahead is five seconds ahead on the event clock too.
  const double wall = base::WallTime::Now().ToUnixSecondsDouble();
  const double ahead =
      Build(Points({std::nullopt}), "start", std::nullopt, wall + 5).record.time_stamp;
  // The event clock is read after the build, a little later than the wall clock was; half a second
  // of tolerance absorbs that delay.
  EXPECT_NEAR(ahead, static_cast<double>(EventTimeNow()) / 1e6 + 5, 0.5);
  // Out of range: saturated, the top reading as endless.
  EXPECT_EQ(Build(Points({std::nullopt}), "start", std::nullopt, 1e300).record.time_stamp,
            kInfinity);
  // The bottom stays finite, about -9.22e12 seconds; only the top turns into infinity. As a double
  // the negated maximum rounds to -2^63, the same value as the lowest int64_t.
  EXPECT_EQ(Build(Points({std::nullopt}), "start", std::nullopt, -1e300).record.time_stamp,
            -static_cast<double>(std::numeric_limits<int64_t>::max()) / 1e6);
  // The endless reading begins in the ticks: infinity becomes the largest int64_t, which the
  // record then shows as infinite seconds.
  EXPECT_EQ(TouchTimestampToTicks(kInfinity), std::numeric_limits<int64_t>::max());
}

}  // namespace
}  // namespace engine
