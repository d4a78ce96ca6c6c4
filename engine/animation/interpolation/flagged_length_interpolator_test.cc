/*
 * Drives one text-indent interpolator through merging, conversion, addition, application and guard
 * checks. A converted value has two halves: a length that mixes as numbers, and a fixed part with
 * two flags that are compared but not mixed. The tests therefore pair values whose flags agree
 * with values whose flags differ, and look at what happens to the length. Style values come from
 * the parser, or are built by hand where the parser would not produce them. Results are read back
 * from a computed style, from the underlying slot or from the guards that a conversion leaves
 * behind.
 */
#include "engine/animation/interpolation/flagged_length_interpolator.h"

#include <memory>

#include "engine/animation/interpolation/test/interpolation_style_fixture.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

using runtime_base::Length;

class FlaggedLengthInterpolatorTest : public InterpolationStyleFixture {
 protected:
  static const StyleValue* Indent(const char* text) { return Parse(kPropertyTextIndent, text); }
  // A list of the given items (as the parser never makes one with two lengths).
  static const StyleValue* ListOf(std::initializer_list<const StyleValue*> items) {
    StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
    for (const StyleValue* item : items) list->Append(item);
    return list;
  }
  static const StyleValue* Pixels(double value) {
    return StyleValuePool::Instance().CreateNumeric(value, kUnitPixels);
  }
  static const StyleValue* Keyword(int32_t keyword) {
    return StyleValuePool::Instance().GetIdentifierStyleValue(keyword);
  }
  // The cast result is dereferenced at once, so pass a value whose fixed part holds flags. In
  // LengthFlags the first member stands for each-line and the second for hanging: "10px each-line"
  // gives {1, 0} and "10px hanging" gives {0, 1}.
  static LengthFlags FlagsOf(const ConvertedValue& value) {
    return FlaggedLengthPart::From(value.fixed.get())->flags();
  }

  FlaggedLengthInterpolator indent_{AnimatedPropertyKey::ForProperty(kPropertyTextIndent)};
};

// The word order inside a value and the unit of its length do not affect merging. The last case
// writes its keywords in a different order and pairs pixels with em, yet merges because both flags
// are set on both sides.
TEST_F(FlaggedLengthInterpolatorTest, LengthsMixWhileTheFlagsAgree) {
  const struct {
    const char* from;
    const char* to;
    bool merges;
  } kCases[] = {
      {"10px", "30px", true},
      {"10px hanging", "30px hanging", true},
      {"10px each-line", "30px", false},  // the flag differs: the property switches
      {"10px each-line hanging", "30px hanging", false},
      {"hanging 10px each-line", "each-line 1em hanging", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.from << " / " << c.to);
    EXPECT_EQ(Merges(indent_, Indent(c.from), Indent(c.to)), c.merges);
  }
  std::unique_ptr<StyleResolutionState> state = StateUnder("");
  // Halfway between 10px and 30% lies 5px plus 15%. Neither a plain pixel length nor a plain
  // percentage can hold that, hence the calculated type expected below.
  ASSERT_TRUE(MixAndApply(indent_, Indent("10px hanging"), Indent("30% hanging"), 0.5, *state));
  EXPECT_EQ(state->style()->inherited_extra().text_indent.type(),
            runtime_base::LengthType::kCalculated);
  // The flags did not take part in the mixing: both ends had hanging set, and the applied style
  // has it as well.
  EXPECT_EQ(FlaggedLengthFlagsOf(*state->style()), (LengthFlags{0, 1}));
}

TEST_F(FlaggedLengthInterpolatorTest, TheLastLengthOfAListConverts) {
  // With two lengths in the list, 5 and then 7, the later one wins, while the keyword between them
  // still sets its flag.
  ConversionGuardList guards;
  ConvertedValue two = indent_.ConvertValue(
      *ListOf({Pixels(5), Keyword(kKeywordEachLine), Pixels(7)}), nullptr, guards);
  ASSERT_TRUE(two);
  EXPECT_EQ(two.mix->AsList().Get(0).AsNumber().value(), 7);
  EXPECT_EQ(FlagsOf(two), (LengthFlags{1, 0}));
  // A list without a length converts to an empty value, which tests as false, even though both of
  // its keywords are known.
  EXPECT_FALSE(indent_.ConvertValue(*ListOf({Keyword(kKeywordEachLine), Keyword(kKeywordHanging)}),
                                    nullptr, guards))
      << "keywords alone are no length";
  // A lone length, as the parser gives one without keywords, is a list of one.
  ConvertedValue lone = indent_.ConvertValue(*Pixels(4), nullptr, guards);
  ASSERT_TRUE(lone);
  EXPECT_EQ(FlagsOf(lone), (LengthFlags{0, 0}));
}

// Composite adds two values when their flags agree; otherwise the added value takes over the slot.
// Both outcomes start from the same 10px underlying value.
TEST_F(FlaggedLengthInterpolatorTest, AnAddedValueWithOtherFlagsReplacesTheUnderlyingOne) {
  ConversionGuardList guards;
  ConvertedValue underlying = indent_.ConvertValue(*Indent("10px"), nullptr, guards);
  ConvertedValue flagged = indent_.ConvertValue(*Indent("5px hanging"), nullptr, guards);
  UnderlyingSlot slot;
  // The slot refers to converted values by address, as the pointer comparison below shows, so the
  // values must outlive their use through the slot.
  UnderlyingSlot::Replace(slot, &indent_, &underlying);
  indent_.Composite(slot, 1, flagged, 1);
  EXPECT_EQ(&UnderlyingSlot::Value(slot), &flagged);

  ConvertedValue percent = indent_.ConvertValue(*Indent("5%"), nullptr, guards);
  // The first Composite left the slot on the flagged value. Without putting the underlying value
  // back, the percentage would meet the hanging flag instead of a value with equal flags.
  UnderlyingSlot::Replace(slot, &indent_, &underlying);
  // Neither side has a flag, so the lengths add component by component: 10px and 5% become a
  // calculated length of 10 pixels plus 5 percent.
  indent_.Composite(slot, 1, percent, 1);
  std::unique_ptr<StyleResolutionState> state = StateUnder("");
  indent_.ApplyToStyle(*UnderlyingSlot::Value(slot).mix, UnderlyingSlot::Value(slot).fixed.get(),
                       *state);
  EXPECT_EQ(state->style()->inherited_extra().text_indent, Length::Calculated(10, 5, false));
}

// Style groups are shared between parent and child until one is written to. The test compares
// group addresses, since equal contents would not reveal a needless copy.
TEST_F(FlaggedLengthInterpolatorTest, AnUnchangedValueLeavesTheGroupShared) {
  std::unique_ptr<StyleResolutionState> state = StateUnder("text-indent: 10px each-line");
  ComputedStyle* style = state->style();
  ConversionGuardList guards;
  ConvertedValue value = indent_.ConvertStyleUnderlying(*style);
  ASSERT_TRUE(value);
  EXPECT_EQ(FlagsOf(value), (LengthFlags{1, 0})) << "text-indent inherits";
  // This is the precondition of the test: the child inherits its indent and still points at the
  // parent's group. If it had a group of its own already, the check after ApplyToStyle would prove
  // nothing.
  ASSERT_EQ(&style->inherited_extra(), &state->parent_style()->inherited_extra());
  indent_.ApplyToStyle(*value.mix, value.fixed.get(), *state);
  EXPECT_EQ(&style->inherited_extra(), &state->parent_style()->inherited_extra());
  // A flag alone changes the group.
  ConvertedValue hanging = indent_.ConvertValue(*Indent("10px hanging"), nullptr, guards);
  // The length is the same 10px as before and just the flags change, from {1, 0} to {0, 1}. An
  // apply step that compared lengths alone would wrongly skip this write.
  indent_.ApplyToStyle(*hanging.mix, hanging.fixed.get(), *state);
  EXPECT_NE(&style->inherited_extra(), &state->parent_style()->inherited_extra());
  EXPECT_EQ(FlaggedLengthFlagsOf(*style), (LengthFlags{0, 1}));
  EXPECT_EQ(style->inherited_extra().text_indent, Length::Fixed(10));
}

// Inherit depends on the parent style and neutral on the underlying value, so each conversion
// leaves one guard that tells a cache when its result can be used again.
TEST_F(FlaggedLengthInterpolatorTest, InheritedAndNeutralValuesHoldWhileTheFlagsDo) {
  std::unique_ptr<StyleResolutionState> state = StateUnder("text-indent: 2em hanging");
  ConversionGuardList guards;
  ConvertedValue inherited = indent_.ConvertInherit(*state, guards);
  ASSERT_TRUE(inherited);
  EXPECT_EQ(FlagsOf(inherited), (LengthFlags{0, 1}));
  ASSERT_EQ(guards.size(), 1u);
  // The context points at the state, so the parent swapped in further down is seen by the guard
  // without building a new context.
  InterpolationContext context{nullptr, state.get(), nullptr};
  EXPECT_TRUE(guards[0]->IsStillValid(context, {}));
  // The new parent has the same 2em length but lacks hanging, so the guard has to notice the
  // flags.
  state->SetParentStyle(Shared(Resolve("text-indent: 2em")));
  EXPECT_FALSE(guards[0]->IsStillValid(context, {}));

  ConversionGuardList neutral_guards;
  ConvertedValue neutral = indent_.ConvertNeutral(inherited, neutral_guards);
  ASSERT_TRUE(neutral);
  EXPECT_EQ(FlagsOf(neutral), (LengthFlags{0, 1}));
  // The neutral value is the underlying length with its numbers zeroed. It keeps the underlying
  // flags, because a value with other flags would replace the underlying one when added.
  EXPECT_TRUE(neutral.mix->Equals(*inherited.mix->CloneAndZero()));
  ASSERT_EQ(neutral_guards.size(), 1u);
  EXPECT_TRUE(neutral_guards[0]->IsStillValid(context, inherited));
  // The guard is asked about the underlying value given as second argument, not about the state. A
  // plain 1px has flags {0, 0}, so a neutral value made for {0, 1} no longer fits.
  EXPECT_FALSE(neutral_guards[0]->IsStillValid(
      context, indent_.ConvertValue(*Indent("1px"), nullptr, neutral_guards)));
  // The initial value carries no flags, whatever the parent in the state has set.
  ConvertedValue initial = indent_.ConvertInitial(*state, guards);
  EXPECT_EQ(FlagsOf(initial), (LengthFlags{0, 0}));
}

}  // namespace
}  // namespace engine
