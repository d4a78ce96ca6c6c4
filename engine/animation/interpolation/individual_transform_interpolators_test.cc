/*
 * Runs the translate, rotate, scale and transform list interpolators along the path an animation
 * takes, and compares what ends up in a style with numbers worked out by hand. Most tests convert
 * parsed or hand-built values, mix or composite them, pass the result to ApplyToStyle and read the
 * transform group of the state's style back. The additive tests mark values with PrepareAdditive,
 * then place an underlying value in an UnderlyingSlot and call Composite on it. The guard tests
 * convert first, then change the parent style or the font, and ask the collected guards whether
 * the conversion still holds.
 */
#include "engine/animation/interpolation/individual_transform_interpolators.h"

#include "engine/animation/interpolation/test/interpolator_test_fixture.h"
#include "engine/animation/interpolation/transform_list_interpolator.h"

namespace engine {
namespace {

using runtime_base::Length;
using runtime_base::TransformOperationKind;

AnimatedPropertyKey Key(int32_t property) { return AnimatedPropertyKey::ForProperty(property); }

// A space-separated list with one pixel length per number. An empty initializer gives an empty
// list, which the length test relies on.
const StyleValueList* PixelList(std::initializer_list<double> values) {
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  for (double v : values) list->Append(StyleValuePool::Instance().CreateNumeric(v, kUnitPixels));
  return list;
}

const StyleValue* NoneKeyword() {
  return StyleValuePool::Instance().GetIdentifierStyleValue(kKeywordNone);
}

using IndividualTransformTest = InterpolatorTest;

// The none side has no lengths of its own and counts as zeros, so at one half 10 and 20 become 5
// and 10. The list has two items, which leaves z at 0.
TEST_F(IndividualTransformTest, TranslationFromNoneMixesFromZeroLengths) {
  StyleResolutionState& state = StateUnder("");
  TranslateInterpolator translate(Key(kPropertyTranslate));
  ConvertedValue mixed = Mix(translate, state, NoneKeyword(), PixelList({10, 20}), 0.5);
  ASSERT_TRUE(mixed);
  translate.ApplyToStyle(*mixed.mix, nullptr, state);
  const auto& stored = state.style()->extra().transform->translate;
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->x, Length::Fixed(5));
  EXPECT_EQ(stored->y, Length::Fixed(10));
  EXPECT_EQ(stored->z, 0);

  // An empty list removes the translation again.
  translate.ApplyToStyle(MixList(), nullptr, state);
  // The style still held 5 and 10 from the first application, so this shows the record being
  // removed, not merely never set.
  EXPECT_FALSE(state.style()->extra().transform->translate.has_value());
}

// One to three items are a translation. Four items and an empty list both give a null result,
// while three items keep one mix entry each.
TEST_F(IndividualTransformTest, TranslationsOfNoneOrMoreThanThreeItemsDoNotConvert) {
  StyleResolutionState& state = StateUnder("");
  TranslateInterpolator translate(Key(kPropertyTranslate));
  ConversionGuardList guards;
  EXPECT_FALSE(translate.ConvertValue(*PixelList({1, 2, 3, 4}), &state, guards));
  EXPECT_FALSE(translate.ConvertValue(*PixelList({}), &state, guards));
  ConvertedValue three = translate.ConvertValue(*PixelList({1, 2, 3}), &state, guards);
  ASSERT_TRUE(three);
  EXPECT_EQ(three.mix->AsList().size(), 3u);
}

TEST_F(IndividualTransformTest, RotationEndsAreExactAndNoneStartsFromTheIdentity) {
  StyleResolutionState& state = StateUnder("");
  RotateInterpolator rotate(Key(kPropertyRotate));
  const StyleValue* quarter = Parse(kPropertyRotate, "z 90deg");
  // An angle of -1 marks the case in which no rotation is expected. At 0 the start comes back as
  // the none it was, not as a rotation by zero degrees; at 0.5 none acts as the identity, giving
  // 45 of the 90 degrees.
  struct Case {
    double fraction;
    double angle;
  } cases[] = {{0, -1}, {0.5, 45}, {1, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction);
    ConvertedValue mixed = Mix(rotate, state, NoneKeyword(), quarter, c.fraction);
    ASSERT_TRUE(mixed);
    rotate.ApplyToStyle(*mixed.mix, mixed.fixed.get(), state);
    const auto& stored = state.style()->extra().transform->rotate;
    // The none case has to leave the loop body here, since the checks below dereference the
    // optional.
    if (c.angle < 0) {
      EXPECT_FALSE(stored.has_value());  // the stored start, none
      continue;
    }
    ASSERT_TRUE(stored.has_value());
    EXPECT_DOUBLE_EQ(stored->angle, c.angle);
    EXPECT_EQ(stored->axis_z, 1);
  }
}

TEST_F(IndividualTransformTest, RotationsAboutDifferentAxesInterpolateSpherically) {
  RotationValue x{1, 0, 0, 90, false};
  RotationValue y{0, 1, 0, 90, false};
  RotationValue half = InterpolateRotations(x, y, 0.5);
  // The two ends mirror each other in x and y, so the halfway axis must have equal x and y parts
  // and no z. The tolerance allows for rounding in the spherical step, whereas the ends at 0 and 1
  // are compared exactly.
  EXPECT_NEAR(half.x, half.y, 1e-6);
  EXPECT_NEAR(half.z, 0, 1e-6);
  EXPECT_EQ(InterpolateRotations(x, y, 0), x);
  EXPECT_EQ(InterpolateRotations(x, y, 1), y);
  // The axes differ in length, 1 against 2, but point the same way, and that is enough to count as
  // shared. The sum stays 400 and is not reduced to the equivalent 40.
  RotationValue turns = ComposeRotations({0, 0, 1, 300, false}, {0, 0, 2, 100, false});
  EXPECT_DOUBLE_EQ(turns.angle, 400);  // one axis: the angles add, beyond a full turn
}

TEST_F(IndividualTransformTest, AdditiveRotationsComposeOntoTheUnderlyingOne) {
  StyleResolutionState& state = StateUnder("");
  RotateInterpolator rotate(Key(kPropertyRotate));
  ConvertedValue underlying = rotate.ConvertStyleUnderlying(*Resolve("rotate: 30deg"));
  ConversionGuardList guards;
  ConvertedValue add = rotate.ConvertValue(*Parse(kPropertyRotate, "60deg"), &state, guards);
  // Marking comes before MergeSingles, which joins the two ends into one value. The second
  // conversion below stays unmarked and therefore replaces the underlying rotation.
  rotate.PrepareAdditive(add);
  ConvertedValue replace = rotate.ConvertValue(*Parse(kPropertyRotate, "60deg"), &state, guards);
  struct Case {
    const ConvertedValue* value;
    double angle;
  } cases[] = {{&add, 90}, {&replace, 60}};
  // Both cases go through Composite over the same 30 degrees: the marked value gives 30 + 60 = 90,
  // the unmarked one stays at 60.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    // MergeSingles takes its arguments by value and the same rotation serves as both ends, so each
    // end gets its own clone.
    ConvertedPair pair = rotate.MergeSingles(c.value->Clone(), c.value->Clone());
    ASSERT_TRUE(pair);
    ConvertedValue value{std::move(pair.start), pair.fixed};
    UnderlyingSlot slot;
    UnderlyingSlot::Replace(slot, &rotate, &underlying);
    rotate.Composite(slot, 1, value, 0);
    const ConvertedValue& result = UnderlyingSlot::Value(slot);
    rotate.ApplyToStyle(*result.mix, result.fixed.get(), state);
    ASSERT_TRUE(state.style()->extra().transform->rotate.has_value());
    EXPECT_DOUBLE_EQ(state.style()->extra().transform->rotate->angle, c.angle);
  }
}

// The inherit conversion of none differs from that of any rotation, so a change between the two
// must invalidate it.
TEST_F(IndividualTransformTest, InheritedRotationGuardNoticesNoneChanges) {
  struct Case {
    const char* parent;
    const char* changed;  // null: unchanged
    bool valid;
  } cases[] = {
      {"", nullptr, true},
      {"rotate: 10deg", nullptr, true},
      {"", "rotate: 10deg", false},
      {"rotate: 10deg", "rotate: none", false},
      {"rotate: 10deg", "rotate: 20deg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parent) + " -> " + (c.changed ? c.changed : "same"));
    StyleResolutionState& state = StateUnder(c.parent);
    RotateInterpolator rotate(Key(kPropertyRotate));
    ConversionGuardList guards;
    ASSERT_TRUE(rotate.ConvertInherit(state, guards));
    // A parent without a rotation registers a guard too; otherwise a rotation appearing there
    // later would go unnoticed.
    ASSERT_EQ(guards.size(), 1u);
    if (c.changed != nullptr) {
      ComputedStyle* changed = Resolve(c.changed);
      // The parent changes only after ConvertInherit, so the guard compares the rotation it
      // captured with a different current one. The whole transform group is taken from the newly
      // resolved style.
      state.parent_style()->MutableExtra()->transform = changed->extra().transform;
    }
    InterpolationContext context{nullptr, &state, nullptr};
    EXPECT_EQ(guards[0]->IsStillValid(context, {}), c.valid);
  }
}

TEST_F(IndividualTransformTest, AdditiveScalesMultiply) {
  StyleResolutionState& state = StateUnder("");
  ScaleInterpolator scale(Key(kPropertyScale));
  ConvertedValue underlying = scale.ConvertStyleUnderlying(*Resolve("scale: 3"));
  ConversionGuardList guards;
  ConvertedValue two = scale.ConvertValue(*Parse(kPropertyScale, "2"), &state, guards);
  ConvertedValue four = scale.ConvertValue(*Parse(kPropertyScale, "4"), &state, guards);
  scale.PrepareAdditive(two);
  scale.PrepareAdditive(four);
  ConvertedPair pair = scale.MergeSingles(std::move(two), std::move(four));
  ASSERT_TRUE(pair);
  // The underlying 3 multiplies whichever end is reached: 3 * 2 = 6 at 0 and 3 * 4 = 12 at 1. A
  // Composite that wrote into `underlying` itself would leave 6 there and turn the second pass
  // into 24.
  for (double fraction : {0.0, 1.0}) {
    SCOPED_TRACE(fraction);
    UnderlyingSlot slot;
    UnderlyingSlot::Replace(slot, &scale, &underlying);
    // The mix passed in is the start at both fractions, so the 12 at fraction 1 has to come from
    // the end kept in the fixed part. The clone leaves the pair's start available for the next
    // pass.
    scale.Composite(slot, 1, {pair.start->Clone(), pair.fixed}, fraction);
    const MixList& result = UnderlyingSlot::Value(slot).mix->AsList();
    double expected = fraction == 0 ? 6 : 12;
    EXPECT_EQ(result.Get(0).AsNumber().value(), expected);
    EXPECT_EQ(result.Get(1).AsNumber().value(), expected);
    // One factor sets x and y only; z is 1 on both sides and multiplies to 1.
    EXPECT_EQ(result.Get(2).AsNumber().value(), 1);
  }
}

TEST_F(IndividualTransformTest, OneScaleFactorScalesBothAxes) {
  StyleResolutionState& state = StateUnder("");
  ScaleInterpolator scale(Key(kPropertyScale));
  ConversionGuardList guards;
  ConvertedValue two = scale.ConvertValue(*Parse(kPropertyScale, "2"), &state, guards);
  ASSERT_TRUE(two);
  scale.ApplyToStyle(*two.mix, two.fixed.get(), state);
  ComputedStyle* declared = Resolve("scale: 2");
  // The reference is the same declaration resolved as ordinary style, so the interpolator must
  // store exactly the record that the declaration yields, including z and the kind if the record
  // compares them.
  EXPECT_EQ(state.style()->extra().transform->scale, declared->extra().transform->scale);
  ConvertedValue none = scale.ConvertValue(*NoneKeyword(), &state, guards);
  ASSERT_TRUE(none);
  scale.ApplyToStyle(*none.mix, none.fixed.get(), state);
  EXPECT_FALSE(state.style()->extra().transform->scale.has_value());
}

TEST_F(IndividualTransformTest, AdditiveTransformsAppendToTheUnderlyingList) {
  StyleResolutionState& state = StateUnder("");
  TransformListInterpolator transform(Key(kPropertyTransform));
  ConvertedValue underlying =
      transform.ConvertStyleUnderlying(*Resolve("transform: translateX(10px)"));
  ConversionGuardList guards;
  ConvertedValue rotate =
      transform.ConvertValue(*Parse(kPropertyTransform, "rotate(45deg)"), &state, guards);
  ASSERT_TRUE(rotate);
  for (bool additive : {true, false}) {
    SCOPED_TRACE(additive);
    // PrepareAdditive changes the value in place, so each pass works on a clone and the converted
    // rotation stays unmarked.
    ConvertedValue value = rotate.Clone();
    if (additive) transform.PrepareAdditive(value);
    UnderlyingSlot slot;
    UnderlyingSlot::Replace(slot, &transform, &underlying);
    // An additive value is composited onto the slot, while a replacing one takes the slot over
    // without Composite. The stored list then holds translateX followed by rotate, or rotate
    // alone; the order matters because transform operations do not commute.
    if (additive) {
      transform.Composite(slot, 1, value, 0);
    } else {
      UnderlyingSlot::Replace(slot, &transform, &value);
    }
    const ConvertedValue& result = UnderlyingSlot::Value(slot);
    transform.ApplyToStyle(*result.mix, result.fixed.get(), state);
    const runtime_base::TransformOperationList& stored =
        state.style()->extra().transform->operations;
    ASSERT_EQ(stored.size(), additive ? 2u : 1u);
    EXPECT_EQ(stored.back().kind, TransformOperationKind::kRotate);
    if (additive) {
      EXPECT_EQ(stored[0].kind, TransformOperationKind::kTranslateX);
    }
  }
}

// The none side behaves like a translateX of zero, so a quarter of the way to 40 pixels is 10,
// still held in a single operation.
TEST_F(IndividualTransformTest, TransformsMixBetweenTheirLists) {
  StyleResolutionState& state = StateUnder("");
  TransformListInterpolator transform(Key(kPropertyTransform));
  ConvertedValue mixed =
      Mix(transform, state, NoneKeyword(), Parse(kPropertyTransform, "translateX(40px)"), 0.25);
  ASSERT_TRUE(mixed);
  transform.ApplyToStyle(*mixed.mix, mixed.fixed.get(), state);
  const runtime_base::TransformOperationList& stored = state.style()->extra().transform->operations;
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].x, Length::Fixed(10));
}

// A translation in em measures the font: a new font size converts the keyframe again. Pixels
// and percentages depend on nothing that changes so.
TEST_F(IndividualTransformTest, EmTranslationsReconvertAfterAFontSizeChange) {
  StyleResolutionState& state = StateUnder("");
  TransformListInterpolator transform(Key(kPropertyTransform));
  ConversionGuardList em_guards;
  ASSERT_TRUE(
      transform.ConvertValue(*Parse(kPropertyTransform, "translateX(2em)"), &state, em_guards));
  // Kept apart from the em guards so that each list can be judged separately after the font
  // changes.
  ConversionGuardList px_guards;
  ASSERT_TRUE(
      transform.ConvertValue(*Parse(kPropertyTransform, "translate(2px, 50%)"), &state, px_guards));
  ASSERT_EQ(em_guards.size(), 1u);
  InterpolationContext context{nullptr, &state, nullptr};
  // Checked before the change as well, so that the later failure can be put down to the new font
  // size.
  EXPECT_TRUE(em_guards[0]->IsStillValid(context, {}));

  state.font_assembler().SetSize(FontSizeValue{0, true, 32});
  state.UpdateFont();
  EXPECT_FALSE(em_guards[0]->IsStillValid(context, {}));
  // Pixels and percentages need not register a guard, in which case this loop has nothing to
  // check; one that is registered must survive the font change.
  for (const auto& guard : px_guards) EXPECT_TRUE(guard->IsStillValid(context, {}));
}

}  // namespace
}  // namespace engine
