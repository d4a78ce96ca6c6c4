/*
 * These tests run the two interpolators against a computed style held by a resolution state. Most
 * go through MixAndApply, which converts two style values, merges them, interpolates and applies
 * the mix, after which the test reads the style back. The others call a conversion directly and
 * then ask the guards it appended whether they still hold once the underlying value or the parent
 * style has changed. The steps of a test share one state, so a later step starts from whatever
 * style the earlier ones left.
 */
#include "engine/animation/interpolation/shape_and_path_interpolators.h"

#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/byte_stream_style_value.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/shape_style_values.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"
#include "runtime_base/style/style_group_access.h"

namespace engine {
namespace {

using runtime_base::ClipPathData;
using runtime_base::Length;
using runtime_base::PathDataRef;
using runtime_base::ShapeSpec;
using runtime_base::StyleGroupRef;

const StyleValue* Px(double value) {
  return StyleValuePool::Instance().CreateNumeric(value, kUnitPixels);
}

// Sets the radius and nothing else, so two of these differ in one number and a mix of them can be
// judged by its radius.
const StyleValue* Circle(double radius) {
  auto* circle = MakeStyleValue<CircleShapeValue>();
  circle->set_radius(Px(radius));
  return circle;
}

// A fatal ASSERT would not compile in a function that returns a value, so a text that does not
// parse is reported with EXPECT and the helper runs on.
const StyleValue* Path(const char16_t* text) {
  runtime_base::PathData* stream = nullptr;
  EXPECT_TRUE(runtime_base::BuildPathDataFromString(text, &stream));
  return MakeStyleValue<ByteStreamStyleValue>(stream);
}

// The counterpart of Circle() on the computed side: a shape as the style stores it, for tests that
// write a style without going through a conversion.
base::RefPtr<BasicShape> CircleOfRadius(float radius) {
  auto circle = CircleShape::Construct();
  circle->SetRadius(Length::Fixed(radius), ShapeRadius::kLength);
  return circle;
}

// The two shape interpolators are of one class and differ only in their key, which decides whether
// the clip path or the float area shape is written.
class ShapeAndPathInterpolatorsTest : public testing::Test {
 protected:
  ShapeAndPathInterpolatorsTest()
      : clip_(AnimatedPropertyKey::ForProperty(kPropertyClipPath)),
        float_area_(AnimatedPropertyKey::ForProperty(kPropertyShapeOutside)),
        paths_(AnimatedPropertyKey::ForProperty(kPropertyD)),
        state_(nullptr, ElementStyleContext(), nullptr, nullptr) {
    // The state starts without a style, and ApplyToStyle writes into the one it holds, so an
    // initial style has to be in place before a test body runs.
    state_.SetStyle(CreateInitialStyle());
  }

  // Mixes two values of `interpolator` at `fraction` and applies the result to the state's style.
  bool MixAndApply(const StylePropertyInterpolator& interpolator, const StyleValue* from,
                   const StyleValue* to, double fraction) {
    // The conversions need a list to append to. Nothing is cached here, so the guards are dropped
    // on return.
    ConversionGuardList guards;
    // C++ leaves the order of the two conversions open, so the guards of either value may come
    // first. That is harmless only because the list is not read.
    ConvertedPair pair =
        interpolator.MergeSingles(interpolator.ConvertValue(*from, &state_, guards),
                                  interpolator.ConvertValue(*to, &state_, guards));
    // An empty pair means the two values have no common structure. Nothing is applied then, so the
    // style keeps the result of any earlier call.
    if (!pair) return false;
    // The clone gives Interpolate a result of the right structure to write into and leaves both
    // ends as they were.
    std::unique_ptr<MixValue> result = pair.start->Clone();
    pair.start->Interpolate(*pair.end, fraction, *result);
    // The pair has a single fixed part for both ends. It carries what the numbers cannot say, so
    // it has to travel with the mix.
    interpolator.ApplyToStyle(*result, pair.fixed.get(), state_);
    return true;
  }

  BasicShapeInterpolator clip_;
  BasicShapeInterpolator float_area_;
  PathInterpolator paths_;
  StyleResolutionState state_;
};

TEST_F(ShapeAndPathInterpolatorsTest, ShapesOfOneKindMixAndOthersDoNot) {
  ASSERT_TRUE(MixAndApply(clip_, Circle(10), Circle(30), 0.5));
  const BasicShape* mixed = GetBasicShape(kPropertyClipPath, *state_.style());
  ASSERT_NE(mixed, nullptr);
  EXPECT_EQ(mixed->kind(), BasicShape::kCircle);
  // Halfway from 10 to 30: 10 + (30 - 10) * 0.5 = 20.
  EXPECT_EQ(mixed->radius_x.length, Length::Fixed(20));

  auto* inset = MakeStyleValue<InsetShapeValue>();
  EXPECT_FALSE(MixAndApply(clip_, Circle(10), inset, 0.5));

  // The float area shape takes the mixed shape in no particular box.
  ASSERT_TRUE(MixAndApply(float_area_, Circle(10), Circle(30), 0.25));
  // The record is read directly because GetBasicShape returns the shape alone and would not show
  // which box was stored. The radius is 10 + 20 * 0.25 = 15.
  const ShapeSpec* spec = state_.style()->extra().shape_outside.get();
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(spec->box, runtime_base::kShapeBoxNone);
  EXPECT_EQ(spec->shape->radius_x.length, Length::Fixed(15));
}

TEST_F(ShapeAndPathInterpolatorsTest, ValueListsMustHoldOneShape) {
  ConversionGuardList guards;
  StyleValueList* one = CreateStyleValueList();
  one->Append(Circle(5));
  EXPECT_TRUE(clip_.ConvertValue(*one, &state_, guards));
  StyleValueList* two = CreateStyleValueList();
  two->Append(Circle(5));
  two->Append(Circle(6));
  // A failed conversion is an empty ConvertedValue, which tests false. Two shapes in a list fail
  // although each would convert by itself, and a plain length fails because it is no shape.
  EXPECT_FALSE(clip_.ConvertValue(*two, &state_, guards));
  EXPECT_FALSE(clip_.ConvertValue(*Px(5), &state_, guards));
}

TEST_F(ShapeAndPathInterpolatorsTest, OnlyShapesInNoBoxReadAsShapes) {
  ComputedStyle* style = state_.style();
  struct Case {
    const char* name;
    int32_t box;
    bool reads;
  } cases[] = {{"no box", runtime_base::kShapeBoxNone, true},
               {"content box", runtime_base::kShapeBoxContent, false}};
  // Each round puts the same box on both properties, so the two branches of GetBasicShape are held
  // to the same rule.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runtime_base::StyleDataRef::Access(style)->shape_outside =
        CreateShapeValue(CircleOfRadius(3), c.box);
    EXPECT_EQ(GetBasicShape(kPropertyShapeOutside, *style) != nullptr, c.reads);
    // The record is built by hand because SetBasicShape takes no box and could not set up the
    // content box case.
    auto clip = StyleGroupRef<ClipPathData>::Create();
    ClipPathData::MutableAccess(&clip)->shape = CircleOfRadius(3);
    ClipPathData::MutableAccess(&clip)->box = c.box;
    runtime_base::StyleDataRef::Access(style)->clip_path = clip;
    EXPECT_EQ(GetBasicShape(kPropertyClipPath, *style) != nullptr, c.reads);
  }
  // A property other than the two reads as null even though the style holds shapes at this point.
  EXPECT_EQ(GetBasicShape(kPropertyWidth, *style), nullptr);
}

TEST_F(ShapeAndPathInterpolatorsTest, AnEqualShapeLeavesASharedGroupShared) {
  SetBasicShape(kPropertyClipPath, state_.style(), CircleOfRadius(4));
  ComputedStyle* copy = ComputedStyle::CreateCopy(*state_.style());
  // The address of the group serves as its identity: the copy shares it with the original until
  // something takes it for writing.
  const runtime_base::ExtraData* shared = &copy->extra();
  // This is a different object with the same radius, so the shapes have to be compared by value
  // for the group to stay shared.
  SetBasicShape(kPropertyClipPath, copy, CircleOfRadius(4));
  EXPECT_EQ(&copy->extra(), shared);
  SetBasicShape(kPropertyClipPath, copy, CircleOfRadius(5));
  // The original style still holds the old group, so its address cannot have been reused and a
  // different address really means a split.
  EXPECT_NE(&copy->extra(), shared);
  // The write of radius 5 went to the copy's own group, so the original still reads 4.
  EXPECT_EQ(GetBasicShape(kPropertyClipPath, *state_.style())->radius_x.length, Length::Fixed(4));
  SetBasicShape(kPropertyClipPath, copy, nullptr);
  EXPECT_FALSE(copy->extra().clip_path);
  ComputedStyle::Release(copy);
}

TEST_F(ShapeAndPathInterpolatorsTest, TheNeutralShapeFollowsTheUnderlyingKind) {
  // Guards from the setup conversions go to a separate list, so that the count checked below
  // covers ConvertNeutral alone.
  ConversionGuardList unused;
  ConvertedValue underlying = clip_.ConvertValue(*Circle(8), &state_, unused);
  ConversionGuardList guards;
  ConvertedValue neutral = clip_.ConvertNeutral(underlying, guards);
  ASSERT_TRUE(neutral);
  EXPECT_EQ(neutral.mix->AsList().size(), 3u);
  ASSERT_EQ(guards.size(), 1u);
  // An empty context is enough, since this guard judges the underlying value passed to it.
  InterpolationContext context;
  EXPECT_TRUE(guards[0]->IsStillValid(context, underlying));
  EXPECT_FALSE(guards[0]->IsStillValid(
      context, clip_.ConvertValue(*MakeStyleValue<InsetShapeValue>(), &state_, unused)));
  // Without an underlying value there is no kind to follow, so there is no neutral shape either.
  EXPECT_FALSE(clip_.ConvertNeutral(ConvertedValue{}, guards));

  // Composed, a value of the underlying kind adds; another kind replaces.
  UnderlyingSlot slot;
  // The slot is given the address of the value, not a copy, so the value has to outlive its use
  // through the slot.
  UnderlyingSlot::Replace(slot, &clip_, &underlying);
  // The same circle serves as underlying and as value. Entry 2 of a circle's list is its radius,
  // and its first number becomes 8 * 1 + 8 = 16.
  clip_.Composite(slot, 1, underlying, 1);
  EXPECT_EQ(UnderlyingSlot::Value(slot).mix->AsList().Get(2).AsList().Get(0).AsNumber().value(),
            16);
  ConvertedValue inset = clip_.ConvertValue(*MakeStyleValue<InsetShapeValue>(), &state_, unused);
  clip_.Composite(slot, 1, inset, 1);
  // Comparing addresses shows that the slot now refers to the inset itself and not to a
  // combination.
  EXPECT_EQ(&UnderlyingSlot::Value(slot), &inset);
}

TEST_F(ShapeAndPathInterpolatorsTest, InheritedShapesHoldWhileTheParentsShapeIsEqual) {
  ComputedStyle* parent = CreateInitialStyle();
  SetBasicShape(kPropertyClipPath, parent, CircleOfRadius(6));
  state_.SetParentStyle(parent);
  // The guard reaches the parent style through the state in the context. The underlying value
  // plays no part, so an empty one is passed.
  InterpolationContext context{nullptr, &state_, nullptr};
  ConversionGuardList guards;
  ConvertedValue inherited = clip_.ConvertInherit(state_, guards);
  ASSERT_TRUE(inherited);
  ASSERT_EQ(guards.size(), 1u);
  EXPECT_TRUE(guards[0]->IsStillValid(context, {}));
  // The same parent object is changed in place. The guard keeps its own reference to the old shape
  // and reads the parent afresh on each call, so 6 against 7 fails.
  SetBasicShape(kPropertyClipPath, parent, CircleOfRadius(7));
  EXPECT_FALSE(guards[0]->IsStillValid(context, {}));
}

TEST_F(ShapeAndPathInterpolatorsTest, PathsMixAndAnEmptyResultRemovesThePath) {
  // A relative and an absolute line are compatible. The relative one ends at 0 + 10 = 10, so
  // halfway the points are (0 + 10) / 2 = 5 and (10 + 30) / 2 = 20, written as an absolute line.
  ASSERT_TRUE(MixAndApply(paths_, Path(u"M 0 0 l 10 10"), Path(u"M 10 10 L 30 30"), 0.5));
  ASSERT_NE(GetPathData(*state_.style()), nullptr);
  EXPECT_EQ(GetPathData(*state_.style())->ToText(), "M 5 5 L 20 20");

  EXPECT_FALSE(MixAndApply(paths_, Path(u"M 0 0 L 1 1"), Path(u"M 0 0 Q 1 1 2 2"), 0.5));
  // The failed mix above applied nothing, so the style still holds the first path here. Reading
  // null afterwards shows that applying an empty path clears a stored one.
  ASSERT_TRUE(MixAndApply(paths_, Path(u""), Path(u""), 0.5));
  EXPECT_EQ(GetPathData(*state_.style()), nullptr);
  ConversionGuardList guards;
  EXPECT_FALSE(paths_.ConvertValue(*Px(1), &state_, guards));
}

TEST_F(ShapeAndPathInterpolatorsTest, InheritedPathsHoldWhileTheParentKeepsItsRecord) {
  ConversionGuardList guards;
  // The failed conversion must leave the list empty as well, because the count of one below
  // includes anything appended here.
  EXPECT_FALSE(paths_.ConvertInherit(state_, guards));  // no parent

  ComputedStyle* parent = CreateInitialStyle();
  runtime_base::PathData* stream = nullptr;
  ASSERT_TRUE(runtime_base::BuildPathDataFromString(u"M 1 2", &stream));
  SetPathData(parent, PathDataRef::Adopt(stream));
  state_.SetParentStyle(parent);
  InterpolationContext context{nullptr, &state_, nullptr};
  ConvertedValue inherited = paths_.ConvertInherit(state_, guards);
  ASSERT_TRUE(inherited);
  ASSERT_EQ(guards.size(), 1u);
  EXPECT_TRUE(guards[0]->IsStillValid(context, {}));

  // A path of the same segments keeps the stored record, so the guard still holds.
  runtime_base::PathData* same = nullptr;
  // The text differs but parses to the same segments. SetPathData therefore keeps the old record,
  // which matters because this guard looks for the record itself.
  ASSERT_TRUE(runtime_base::BuildPathDataFromString(u"M1,2", &same));
  SetPathData(parent, PathDataRef::Adopt(same));
  EXPECT_TRUE(guards[0]->IsStillValid(context, {}));
  runtime_base::PathData* other = nullptr;
  ASSERT_TRUE(runtime_base::BuildPathDataFromString(u"M 3 4", &other));
  SetPathData(parent, PathDataRef::Adopt(other));
  EXPECT_FALSE(guards[0]->IsStillValid(context, {}));
}

TEST_F(ShapeAndPathInterpolatorsTest, AnAdditivePathWithWeightZeroReplacesTheUnderlying) {
  ConversionGuardList guards;
  ConvertedValue underlying = paths_.ConvertValue(*Path(u"M 0 0 L 4 4"), &state_, guards);
  ConvertedValue value = paths_.ConvertValue(*Path(u"M 1 1 L 2 2"), &state_, guards);
  UnderlyingSlot slot;
  UnderlyingSlot::Replace(slot, &paths_, &underlying);
  paths_.Composite(slot, 1, value, 1);
  // The segments match and the underlying fraction is 1, yet nothing is added: a sum would be M 1
  // 1 L 6 6 in a value of the slot's own. The equal address shows that the slot refers to the
  // value as given.
  EXPECT_EQ(&UnderlyingSlot::Value(slot), &value);
}

}  // namespace
}  // namespace engine
