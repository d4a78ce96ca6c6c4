/*
 * Checks how keyframes convert for interpolation by driving ConvertSingle on a
 * NumberTestInterpolator, whose log records the steps a conversion took. The fixture resolves
 * declaration text into styles and builds child states beneath them, so a test chooses what the
 * parent declares and then converts keyframes in that context. Each conversion yields a value and
 * may append guards; tests compare these with the log or replay a guard in another state. The last
 * test calls the base class's merge and composite directly instead of converting keyframes.
 */
#include "engine/animation/interpolation/property_interpolator.h"

#include <string>
#include <vector>

#include "engine/animation/interpolation/property_keyframe.h"
#include "engine/animation/interpolation/test/number_test_interpolator.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/parser/property_registry.h"
#include "engine/css/parser/property_syntax.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// A shorthand in the text is read back longhand by longhand: for "margin: var(--w)" the set
// answers for margin-top with the value the parser stored for that side.
const PropertySet* Declarations(const std::string& text) {
  MutablePropertySet* set = MutablePropertySet::Create(0);
  set->ParseDeclarationList(StyleText(text), nullptr);
  return set;
}

// Offset 0 and an empty easing stand in for parts these tests never look at. A null `value` makes
// a neutral keyframe, and the default composite 0 is kCompositeReplace.
base::RefPtr<PropertyKeyframe> KeyframeOf(const StyleValue* value, int32_t composite = 0) {
  return StylePropertyKeyframe::Create(0, TimingFunctionRef(), value, composite);
}

// Keeps the resolved styles alive for the whole test. States are locals of the test bodies, so
// they are gone before the fixture lets go of the parent styles they were built on.
class PropertyInterpolatorTest : public testing::Test {
 protected:
  ~PropertyInterpolatorTest() override {
    // A destructor's body runs before members are destroyed, so engine_ still exists while the
    // styles are released.
    for (ComputedStyle* style : styles_) ComputedStyle::Release(style);
  }
  // The returned pointer is borrowed: the fixture keeps the reference and drops it at teardown, so
  // callers must not release it.
  ComputedStyle* Resolve(const std::string& text) {
    MatchedDeclarationList list;
    // The author start is marked before the append and the boundary is added after it, so the one
    // declaration set lies between the two.
    list.SetAuthorStartIndex();
    list.Append(Declarations(text), kLinkMatchAll, kAllowedAllProperties);
    list.AddOriginBoundary();
    ComputedStyle* style = engine_.ResolveElementStyle(nullptr, list, nullptr, {});
    styles_.push_back(style);
    return style;
  }
  // A state building a child of a style declaring `parent_text`.
  std::unique_ptr<StyleResolutionState> StateUnder(const std::string& parent_text) {
    ComputedStyle* parent = Resolve(parent_text);
    auto state = std::make_unique<StyleResolutionState>(nullptr, ElementStyleContext(), parent,
                                                        nullptr);
    // The style being built starts as an inheriting child of `parent`, the same style the state
    // was given, so inherited properties and custom properties such as --w are visible through
    // both.
    state->SetStyle(CreateInheritingStyle(*parent));
    state->SetHasParentNode(true);
    return state;
  }

  StyleResolutionEngine engine_{nullptr};
  // One reference per Resolve call, held as raw pointers; the destructor gives each back exactly
  // once.
  std::vector<ComputedStyle*> styles_;
};

// The unset keyword has no path of its own: it becomes inherit for color, which inherits, and
// initial for width, which does not. Explicit inherit and initial keep their meaning whatever the
// property, which is why each is tried on the property whose unset would go the other way.
TEST_F(PropertyInterpolatorTest, CssWideKeywordsFollowInheritance) {
  std::unique_ptr<StyleResolutionState> state = StateUnder("color: red");
  StyleValuePool& pool = StyleValuePool::Instance();
  struct Case {
    int32_t property;
    const StyleValue* value;
    const char* path;
  } cases[] = {
      {kPropertyColor, pool.unset_value(), "inherit"},  // an inherited property
      {kPropertyWidth, pool.unset_value(), "initial"},
      {kPropertyWidth, pool.inherit_value(), "inherit"},
      {kPropertyColor, pool.initial_value(), "initial"},
      {kPropertyWidth, pool.CreateNumeric(7, kUnitPixels), "value"},
  };
  for (const Case& c : cases) {
    // A new interpolator and guard list for each case keep the log at one entry and stop one
    // case's results from reaching the next.
    NumberTestInterpolator interpolator(AnimatedPropertyKey::ForProperty(c.property));
    InterpolationContext context{nullptr, state.get(), nullptr};
    ConversionGuardList guards;
    ConvertedValue value = interpolator.ConvertSingle(*KeyframeOf(c.value), context,
                                                      UnderlyingSlot::EmptyValue(), guards);
    EXPECT_TRUE(value);
    // An assertion rather than an expectation, because the next line indexes the log and would
    // read out of range if it were empty.
    ASSERT_EQ(interpolator.log.size(), 1u);
    EXPECT_EQ(interpolator.log[0], c.path) << c.property;
    // None of the five cases may leave a guard, not even the ones that end in the inherit path.
    EXPECT_TRUE(guards.empty());
  }
}

// Values with references to variables convert what they resolve to, through the resolver of
// their class (35 a longhand's own references, 37 its share of a shorthand's), and their guard
// fails once the variable changes.
TEST_F(PropertyInterpolatorTest, VariableReferencesResolveByClassAndGuardTheVariable) {
  struct Case {
    const char* declaration;
    int32_t property;
    StyleValueClass value_class;
  } cases[] = {
      {"width: var(--w)", kPropertyWidth, StyleValueClass::kVariableReference},
      {"margin: var(--w)", kPropertyMarginTop, StyleValueClass::kPendingSubstitution},
  };
  for (const Case& c : cases) {
    // The value is used as parsed, with the reference still in it. The width case holds its own
    // reference, while margin-top holds a value that waits for the substitution in its shorthand.
    const StyleValue* written = Declarations(c.declaration)->GetPropertyValue(c.property);
    ASSERT_NE(written, nullptr);
    // Pins the class first, so a case cannot pass by way of a different resolver than the one it
    // is meant to cover.
    ASSERT_TRUE(written->IsA(c.value_class));
    // --w is declared on the parent and reaches the state being built by inheritance. Both cases
    // resolve to 10px and so convert to the number 10.
    std::unique_ptr<StyleResolutionState> state = StateUnder("--w: 10px");
    NumberTestInterpolator interpolator(AnimatedPropertyKey::ForProperty(c.property));
    InterpolationContext context{nullptr, state.get(), nullptr};
    ConversionGuardList guards;
    ConvertedValue value = interpolator.ConvertSingle(*KeyframeOf(written), context,
                                                      UnderlyingSlot::EmptyValue(), guards);
    ASSERT_TRUE(value) << c.declaration;
    EXPECT_EQ(value.mix->AsNumber().value(), 10) << c.declaration;
    // Exactly one guard is expected, the one for the variable; the assertion also makes guards[0]
    // valid below.
    ASSERT_EQ(guards.size(), 1u);
    EXPECT_TRUE(guards[0]->IsStillValid(context, UnderlyingSlot::EmptyValue()));

    // A separate state with an equal variable keeps the guard valid, so the guard depends on what
    // the variable holds and not on which state or style it was created from.
    std::unique_ptr<StyleResolutionState> same = StateUnder("--w: 10px");
    InterpolationContext same_context{nullptr, same.get(), nullptr};
    EXPECT_TRUE(guards[0]->IsStillValid(same_context, UnderlyingSlot::EmptyValue()));
    // With 20px in place of 10px the converted 10 is stale, so the guard has to fail and force a
    // new conversion.
    std::unique_ptr<StyleResolutionState> changed = StateUnder("--w: 20px");
    InterpolationContext changed_context{nullptr, changed.get(), nullptr};
    EXPECT_FALSE(guards[0]->IsStillValid(changed_context, UnderlyingSlot::EmptyValue()))
        << c.declaration;
  }
}

// All four conversions share one interpolator, so its log is a single trace of the whole sequence
// and the order of the calls is part of what is tested.
TEST_F(PropertyInterpolatorTest, NeutralAndAdditiveKeyframes) {
  std::unique_ptr<StyleResolutionState> state = StateUnder("");
  NumberTestInterpolator interpolator(AnimatedPropertyKey::ForProperty(kPropertyWidth));
  InterpolationContext context{nullptr, state.get(), nullptr};
  ConversionGuardList guards;
  const StyleValue* seven = StyleValuePool::Instance().CreateNumeric(7, kUnitPixels);

  // The returned values are ignored here and in the next two calls; only the steps they log
  // matter.
  interpolator.ConvertSingle(*KeyframeOf(seven, kCompositeReplace), context,
                             UnderlyingSlot::EmptyValue(), guards);
  interpolator.ConvertSingle(*KeyframeOf(seven, kCompositeAdd), context,
                             UnderlyingSlot::EmptyValue(), guards);
  // A conversion that fails never prepares an additive value.
  interpolator.ConvertSingle(*KeyframeOf(StyleValuePool::Instance().GetColorStyleValue(0), 1),
                             context, UnderlyingSlot::EmptyValue(), guards);
  // The neutral keyframe is converted over an underlying 3 and must give 0, not 3: it composites
  // with add, so 3 + 0 leaves the underlying value as it was.
  ConvertedValue underlying{std::make_unique<MixNumber>(3), nullptr};
  ConvertedValue neutral =
      interpolator.ConvertSingle(*KeyframeOf(nullptr, kCompositeAdd), context, underlying, guards);
  ASSERT_TRUE(neutral);
  EXPECT_EQ(neutral.mix->AsNumber().value(), 0);
  // Read by call: replace logs "value"; add logs "value" and "additive"; the colour logs only
  // "refused"; the neutral keyframe logs "neutral" and "additive", since it too composites with
  // add.
  std::vector<std::string> expected = {"value", "value", "additive", "refused", "neutral",
                                       "additive"};
  EXPECT_EQ(interpolator.log, expected);
}

// Registered custom properties: the initial keyword, and the unset keyword of a property that
// does not inherit, take the initial value without a guard; other keywords read the parent and
// add a guard. An unregistered property's declaration goes straight to ConvertValue.
TEST_F(PropertyInterpolatorTest, RegisteredCustomPropertyKeywords) {
  // The parent declares nothing, so --size has no value of its own there and a keyword that reads
  // the parent also ends at the registered initial value.
  std::unique_ptr<StyleResolutionState> state = StateUnder("");
  InternedString name("--size");
  const StyleValue* initial = StyleValuePool::Instance().CreateNumeric(4, kUnitPixels);
  // The handle roots the registration for the whole test, because every typed interpolator below
  // is given only a bare pointer to it. The `false` makes the property non-inheriting.
  GcRootHandle<PropertyRegistration> registration(MakeGarbageCollected<PropertyRegistration>(
      PropertySyntax::Parse(StyleText("<length>")), false, initial, nullptr));
  // All three keywords convert to 4, so the guard count is what tells them apart: the first two
  // take the initial value and leave none, the third reads the parent and leaves one.
  struct Case {
    int32_t keyword;
    size_t guards;
  } cases[] = {{2, 0}, {600, 0}, {1, 1}};
  for (const Case& c : cases) {
    // Both interpolators use the same property name and differ only in the registration, so the
    // two results for one declaration show what the registration changes.
    NumberTestInterpolator interpolator(AnimatedPropertyKey::ForCustomProperty(name));
    NumberTestInterpolator typed(AnimatedPropertyKey::ForCustomProperty(name),
                                       registration.Get());
    // Holds a keyword and null in place of tokens, so there is no text here for the registered
    // syntax to parse.
    const StyleValue* declaration =
        MakeStyleValue<CustomPropertyDeclarationValue>(name, nullptr, c.keyword);
    InterpolationContext context{nullptr, state.get(), nullptr};
    ConversionGuardList guards;
    ConvertedValue value = typed.ConvertSingle(*KeyframeOf(declaration), context,
                                               UnderlyingSlot::EmptyValue(), guards);
    ASSERT_TRUE(value) << c.keyword;
    EXPECT_EQ(value.mix->AsNumber().value(), 4) << c.keyword;
    EXPECT_EQ(guards.size(), c.guards) << c.keyword;
    if (c.guards != 0) {
      EXPECT_TRUE(guards[0]->IsStillValid(context, UnderlyingSlot::EmptyValue()));
    }
    // Unregistered: the declaration value itself reaches ConvertValue, which refuses it.
    ConversionGuardList none;
    EXPECT_FALSE(interpolator.ConvertSingle(*KeyframeOf(declaration), context,
                                            UnderlyingSlot::EmptyValue(), none));
    // A single "refused" shows that the keyword was not interpreted on the way: no initial or
    // inherit step was logged before ConvertValue.
    EXPECT_EQ(interpolator.log, std::vector<std::string>{"refused"});
  }

  // Tokens parse by the registered syntax; tokens with references do not take that path.
  struct TokenCase {
    const char* declaration;
    bool converts;
  } token_cases[] = {{"--size: 9px", true}, {"--size: var(--other)", false}};
  for (const TokenCase& c : token_cases) {
    // The custom property is looked up by name, unlike the numbered properties in the earlier
    // tests.
    const StyleValue* declaration = Declarations(c.declaration)->GetCustomPropertyValue(name);
    ASSERT_NE(declaration, nullptr) << c.declaration;
    NumberTestInterpolator typed(AnimatedPropertyKey::ForCustomProperty(name), registration.Get());
    InterpolationContext context{nullptr, state.get(), nullptr};
    ConversionGuardList guards;
    ConvertedValue value = typed.ConvertSingle(*KeyframeOf(declaration), context,
                                               UnderlyingSlot::EmptyValue(), guards);
    // "9px" matches the registered length syntax and converts to 9. "var(--other)" must come back
    // empty rather than fall back to the initial 4.
    EXPECT_EQ(static_cast<bool>(value), c.converts) << c.declaration;
    if (value) {
      EXPECT_EQ(value.mix->AsNumber().value(), 9);
    }
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The shared merge and composite mix values number by number only when their shapes agree;
// otherwise the pair switches at one half and a composite replaces the underlying value, never
// combining lists of different lengths.
TEST(PropertyInterpolatorDefaultsTest, ValuesOfDifferentShapesNeverCombine) {
  // Any interpolator would do here; the test one only supplies an object on which the base class
  // code can run.
  NumberTestInterpolator interpolator(AnimatedPropertyKey::ForProperty(kPropertyWidth));
  const PropertyInterpolator& shared = interpolator;
  // Builds a fresh list [1, 2] on each call, since each converted value owns its mix and one list
  // could not serve several of them.
  auto pair_of_two = [] {
    auto list = std::make_unique<MixList>(2);
    list->Set(0, std::make_unique<MixNumber>(1));
    list->Set(1, std::make_unique<MixNumber>(2));
    return list;
  };
  // Naming the class in the call turns off virtual dispatch, so the shared PropertyInterpolator
  // version runs even where the test interpolator overrides it.
  ConvertedPair same = shared.PropertyInterpolator::MergeSingles(
      {std::make_unique<MixNumber>(1), nullptr}, {std::make_unique<MixNumber>(2), nullptr});
  EXPECT_TRUE(same);
  ConvertedPair mismatched = shared.PropertyInterpolator::MergeSingles(
      {std::make_unique<MixNumber>(1), nullptr}, {pair_of_two(), nullptr});
  EXPECT_FALSE(mismatched);

  UnderlyingSlot slot;
  ConvertedValue underlying{pair_of_two(), nullptr};
  // The slot refers to the value it is given rather than to a copy, as the address comparison
  // below shows, so `underlying`, `number` and `list` must outlive their use through the slot.
  UnderlyingSlot::Replace(slot, &interpolator, &underlying);
  ConvertedValue number{std::make_unique<MixNumber>(5), nullptr};
  // A number over a list of two cannot be added, so the slot is switched to `number` itself and
  // the list in `underlying` is left untouched.
  shared.PropertyInterpolator::Composite(slot, 1, number, 0.5);
  EXPECT_EQ(&UnderlyingSlot::Value(slot), &number);
  ConvertedValue list{pair_of_two(), nullptr};
  // Points the slot back at `underlying`, which still holds [1, 2] because the previous composite
  // replaced the slot's value instead of writing into the list.
  UnderlyingSlot::Replace(slot, &interpolator, &underlying);
  shared.PropertyInterpolator::Composite(slot, 1, list, 0.5);
  // Equal shapes combine entry by entry at fraction 1: the second entry becomes 1 * 2 + 2 = 4.
  // Replacement would have left 2.
  EXPECT_EQ(UnderlyingSlot::Value(slot).mix->AsList().Get(1).AsNumber().value(), 4);
}

}  // namespace
}  // namespace engine
