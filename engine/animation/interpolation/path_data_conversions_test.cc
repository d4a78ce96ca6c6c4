#include "engine/animation/interpolation/path_data_conversions.h"

#include <string>
#include <vector>

#include "engine/animation/interpolation/shape_and_path_interpolators.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// A path parsed from text, released at the end of the test.
class TestPath {
 public:
  explicit TestPath(const char16_t* text) {
    EXPECT_TRUE(runtime_base::BuildPathDataFromString(text, &stream_));
  }
  ~TestPath() { PathData::Release(stream_); }
  const PathData& operator*() const { return *stream_; }

 private:
  PathData* stream_ = nullptr;
};

ConvertedValue Convert(const char16_t* text) {
  TestPath path(text);
  return ConvertPathData(*path);
}

// The numbers of segment `index` of a converted path.
std::vector<double> Numbers(const MixValue& value, size_t index) {
  const MixList& segment = value.AsList().Get(0).AsList().Get(index).AsList();
  std::vector<double> numbers;
  for (size_t i = 0; i < segment.size(); ++i) numbers.push_back(segment.Get(i).AsNumber().value());
  return numbers;
}

// The interpolator recorded in the slots of these tests.
const PathInterpolator& Paths() {
  static const PathInterpolator* paths =
      new PathInterpolator(AnimatedPropertyKey::ForProperty(kPropertyD));
  return *paths;
}

double Weight(const MixValue& value) { return value.AsList().Get(1).AsNumber().value(); }

// The text of the path built from a mixed value.
std::string Build(const MixValue& mixed, const FixedPart& kinds) {
  PathData* built = BuildPathData(mixed, static_cast<const PathSegmentKindsPart&>(kinds));
  std::string text = built->ToText();
  PathData::Release(built);
  return text;
}

std::string Mix(const char16_t* from, const char16_t* to, double fraction) {
  ConvertedPair pair = MergePathValues(Convert(from), Convert(to));
  if (!pair) return "(no merge)";
  std::unique_ptr<MixValue> result = pair.start->Clone();
  pair.start->Interpolate(*pair.end, fraction, *result);
  return Build(*result, *pair.fixed);
}

TEST(PathDataConversionsTest, RelativeSegmentsMixAbsoluteAndWriteBackRelative) {
  ConvertedValue value = Convert(u"M 5 5 l 10 0");
  ASSERT_TRUE(value);
  EXPECT_EQ(Numbers(*value.mix, 0), (std::vector<double>{5, 5}));
  EXPECT_EQ(Numbers(*value.mix, 1), (std::vector<double>{15, 5}));
  EXPECT_EQ(Weight(*value.mix), 0);
  EXPECT_EQ(Build(*value.mix, *value.fixed), "M 5 5 l 10 0");
}

TEST(PathDataConversionsTest, EverySegmentKindRoundTrips) {
  const char16_t* paths[] = {
      u"M 1 2 L 3 4 H 5 V 6 C 1 2 3 4 5 6 S 7 8 9 10 Q 1 2 3 4 T 5 6 A 5 6 30 1 0 7 8 Z",
      u"m 1 2 l 3 4 h 5 v 6 c 1 2 3 4 5 6 s 7 8 9 10 q 1 2 3 4 t 5 6 a 5 6 30 0 1 7 8 Z",
      u"M 1 1 m 2 2 Z l 1 1",  // a close returns to the subpath start
      u"",
  };
  for (const char16_t* text : paths) {
    TestPath path(text);
    SCOPED_TRACE((*path).ToText());
    ConvertedValue value = ConvertPathData(*path);
    ASSERT_TRUE(value);
    EXPECT_EQ(Build(*value.mix, *value.fixed), (*path).ToText());
  }
  // After the close the current point is back at the subpath start (3, 3).
  ConvertedValue closed = Convert(u"M 1 1 m 2 2 z l 1 1");
  EXPECT_EQ(Numbers(*closed.mix, 3), (std::vector<double>{4, 4}));
}

TEST(PathDataConversionsTest, SegmentsMergeByTypeWhateverTheirForm) {
  struct Case {
    const char16_t* from;
    const char16_t* to;
    const char* halfway;
  } cases[] = {
      // The end's forms are written: relative here.
      {u"M 0 0 L 10 10", u"m 10 10 l 10 10", "m 5 5 l 10 10"},
      {u"m 10 10 l 10 10", u"M 0 0 L 10 10", "M 5 5 L 15 15"},
      {u"M 0 0 L 10 10", u"M 0 0 C 1 1 2 2 3 3", "(no merge)"},
      {u"M 0 0 L 10 10", u"M 0 0", "(no merge)"},
      {u"M 0 0 H 10", u"M 0 0 h 20", "M 0 0 h 15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.halfway);
    EXPECT_EQ(Mix(c.from, c.to, 0.5), c.halfway);
  }
}

TEST(PathDataConversionsTest, ArcFlagsSwitchAtOneHalf) {
  struct Case {
    double fraction;
    const char* expected;
  } cases[] = {
      {0, "M 0 0 A 10 10 0 0 0 20 20"},
      {0.49, "M 0 0 A 10 10 0 0 0 20 20"},
      {0.5, "M 0 0 A 10 10 0 1 1 20 20"},
      {1, "M 0 0 A 10 10 0 1 1 20 20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction);
    EXPECT_EQ(Mix(u"M 0 0 A 10 10 0 0 0 20 20", u"M 0 0 A 10 10 0 1 1 20 20", c.fraction),
              c.expected);
  }
  // Only one flag set: each flag keeps its own place.
  EXPECT_EQ(Mix(u"M 0 0 A 10 10 0 1 0 20 20", u"M 0 0 A 10 10 0 1 0 20 20", 0.5),
            "M 0 0 A 10 10 0 1 0 20 20");
}

TEST(PathDataConversionsTest, TheNeutralPathKeepsTheUnderlyingPath) {
  ConvertedValue underlying = Convert(u"M 0 0 L 10 20");
  ConversionGuardList guards;
  ConvertedValue neutral = ConvertPathNeutral(underlying, guards);
  ASSERT_TRUE(neutral);
  EXPECT_EQ(Numbers(*neutral.mix, 1), (std::vector<double>{0, 0}));
  EXPECT_EQ(Weight(*neutral.mix), 1);
  ASSERT_EQ(guards.size(), 1u);
  InterpolationContext context;
  EXPECT_TRUE(guards[0]->IsStillValid(context, underlying));
  EXPECT_TRUE(guards[0]->IsStillValid(context, Convert(u"M 1 1 L 2 2")));
  EXPECT_FALSE(guards[0]->IsStillValid(context, Convert(u"m 1 1 L 2 2")));
  EXPECT_FALSE(guards[0]->IsStillValid(context, Convert(u"M 1 1 C 1 1 1 1 2 2")));
  EXPECT_FALSE(guards[0]->IsStillValid(context, ConvertedValue{}));

  // Composed onto the underlying path, the neutral value gives the underlying path in full.
  UnderlyingSlot slot;
  UnderlyingSlot::Replace(slot, &Paths(), &underlying);
  CompositePathValue(slot, &Paths(), neutral);
  const ConvertedValue& composed = UnderlyingSlot::Value(slot);
  EXPECT_EQ(Build(*composed.mix, *composed.fixed), "M 0 0 L 10 20");
  // Nothing to build a neutral value from: no conversion.
  EXPECT_FALSE(ConvertPathNeutral(ConvertedValue{}, guards));
}

TEST(PathDataConversionsTest, AWeightOfZeroReplacesTheUnderlyingPath) {
  ConvertedValue underlying = Convert(u"M 0 0 L 10 20");
  ConvertedValue value = Convert(u"M 1 1 L 2 2 L 3 3");
  UnderlyingSlot slot;
  UnderlyingSlot::Replace(slot, &Paths(), &underlying);
  CompositePathValue(slot, &Paths(), value);
  EXPECT_EQ(&UnderlyingSlot::Value(slot), &value);
  EXPECT_FALSE(slot.OwnsValue());
}

TEST(PathDataConversionsTest, AWeightedValueOfAnotherShapeReplacesInsteadOfAdding) {
  // A neutral value made from one path meets an underlying path of another length: adding the
  // lists would walk past the shorter one (or mix numbers under the other path's kinds).
  struct Case {
    const char16_t* neutral_from;
    const char16_t* underlying;
  } cases[] = {
      {u"M 0 0 L 1 1 L 2 2", u"M 0 0 L 10 20"},
      {u"M 0 0 L 10 20", u"M 0 0 L 1 1 L 2 2"},
  };
  for (const Case& c : cases) {
    ConversionGuardList guards;
    ConvertedValue neutral = ConvertPathNeutral(Convert(c.neutral_from), guards);
    ConvertedValue underlying = Convert(c.underlying);
    UnderlyingSlot slot;
    UnderlyingSlot::Replace(slot, &Paths(), &underlying);
    CompositePathValue(slot, &Paths(), neutral);
    EXPECT_EQ(&UnderlyingSlot::Value(slot), &neutral);
  }
}

TEST(PathDataConversionsTest, MixingToNoSegmentsBuildsAnEmptyStream) {
  ConvertedValue empty = ConvertPathDataOrEmpty(nullptr);
  ASSERT_TRUE(empty);
  EXPECT_EQ(Build(*empty.mix, *empty.fixed), "");
  ConvertedPair pair = MergePathValues(Convert(u""), ConvertPathDataOrEmpty(nullptr));
  ASSERT_TRUE(pair);
}

}  // namespace
}  // namespace engine
