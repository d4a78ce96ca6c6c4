/*
 * Drives filter list interpolation end to end against real parsed style text. Text is parsed and
 * converted into a mix list plus a parallel list of fixed parts that carry the function kinds; two
 * conversions are merged, mixed at a fraction and applied, and the operations are read back from
 * the computed style. The fixture keeps one resolution state for a whole test, so each apply
 * starts from the style the previous one left. Further tests cover compositing onto an underlying
 * value, the guards that tell whether a conversion still holds, and the sharing of style groups
 * between copied styles.
 */
#include "engine/animation/interpolation/filter_list_interpolator.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/animation/interpolation/filter_conversions.h"
#include "engine/animation/interpolation/length_mixing.h"
#include "engine/animation/interpolation/shadow_conversions.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_function_names.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

using runtime_base::FilterOperation;
using Operations = std::vector<FilterOperation>;

// A parse failure is recorded as a non-fatal expectation and null is still returned, so a caller
// that goes on to dereference the value has to check it, as Convert does.
const StyleValue* Parse(int32_t property, const std::string& text) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  const StyleValue* value =
      StylePropertyParser::ParseValueForProperty(property, StyleText(text), *context);
  EXPECT_NE(value, nullptr) << text;
  return value;
}

// The pixels of a length mix list (its first component).
double Pixels(const MixValue& length) { return length.AsList().Get(0).AsNumber().value(); }

// Each call makes a new list object, so two lists built from equal operations differ by address.
// The guard test relies on this to show that lists are compared by content.
FilterListRef ListOf(Operations operations) {
  FilterListRef list = FilterListRef::Create();
  runtime_base::FilterOperationList::MutableAccess(&list)->operations = std::move(operations);
  return list;
}

class FilterListInterpolatorTest : public testing::Test {
 protected:
  // The style has to be set before anything is applied, and `context_` has to point at the state
  // because the inherit guard finds the parent style through it.
  FilterListInterpolatorTest() : state_(nullptr, ElementStyleContext(), parent_, nullptr) {
    state_.SetStyle(CreateInitialStyle());
    context_.state = &state_;
  }
  // `parent_` is a raw pointer that holds the reference from its creation, so it has to be given
  // back by hand.
  ~FilterListInterpolatorTest() override { ComputedStyle::Release(parent_); }

  // Text that does not parse yields an empty conversion, so the test fails on its expectations
  // instead of dereferencing null. Guards collected here go to `guards_`, which no test inspects;
  // the guard test passes a list of its own.
  ConvertedValue Convert(const std::string& text) {
    const StyleValue* value = Parse(kPropertyFilter, text);
    if (value == nullptr) return {};
    return filter_.ConvertValue(*value, &state_, guards_);
  }

  // The operations the style holds after the pair of `from` and `to` is mixed at `fraction`
  // and applied; empty (and a failure) when the two do not merge.
  Operations MixAndApply(const std::string& from, const std::string& to, double fraction) {
    // Padding of the shorter list happens in this merge, so both ends have the same entries by the
    // time they are mixed.
    ConvertedPair pair = filter_.MergeSingles(Convert(from), Convert(to));
    EXPECT_TRUE(pair) << from << " / " << to;
    if (!pair) return {};
    // The clone gives Interpolate an output that already has the shape of the merged list, while
    // the start value stays as it was.
    std::unique_ptr<MixValue> result = pair.start->Clone();
    pair.start->Interpolate(*pair.end, fraction, *result);
    // The mixed numbers do not say which function they belong to; the pair's single fixed part
    // supplies the kinds for both ends.
    filter_.ApplyToStyle(*result, pair.fixed.get(), state_);
    return FilterOperations();
  }

  // Returns a copy, so a later apply does not alter operations a test has already taken. A missing
  // list and an empty one look the same here; a test that must tell them apart reads
  // `extra().filter` itself.
  Operations FilterOperations() const {
    const FilterListRef& list = state_.style()->extra().filter;
    return list ? list->operations : Operations();
  }

  // Must stay declared above `state_`: members are initialised in declaration order, and the
  // constructor hands this pointer to the state.
  ComputedStyle* parent_ = CreateInitialStyle();
  StyleResolutionState state_;
  FilterListInterpolator filter_{AnimatedPropertyKey::ForProperty(kPropertyFilter)};
  ConversionGuardList guards_;
  InterpolationContext context_;
};

TEST_F(FilterListInterpolatorTest, AmountFunctionsConvertTheirArgumentOrTheSharedDefault) {
  const struct {
    const char* text;
    int32_t kind;
    double amount;
  } kCases[] = {
      // Without an argument every amount function takes 1 (hue-rotate 0), as style sheets do.
      {"grayscale()", FilterOperation::kGrayscale, 1},
      {"sepia()", FilterOperation::kSepia, 1},
      {"saturate()", FilterOperation::kSaturate, 1},
      {"hue-rotate()", FilterOperation::kHueRotate, 0},
      {"invert()", FilterOperation::kInvert, 1},
      {"opacity()", FilterOperation::kOpacity, 1},
      {"brightness()", FilterOperation::kBrightness, 1},
      {"contrast()", FilterOperation::kContrast, 1},
      {"brightness(50%)", FilterOperation::kBrightness, 0.5},
      {"contrast(2)", FilterOperation::kContrast, 2},
      {"hue-rotate(0.5turn)", FilterOperation::kHueRotate, 180},
      {"hue-rotate(90deg)", FilterOperation::kHueRotate, 90},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    ConvertedValue value = Convert(c.text);
    // Fatal checks, because the lines below index into the converted list.
    ASSERT_TRUE(value);
    ASSERT_EQ(value.mix->AsList().size(), 1u);
    EXPECT_DOUBLE_EQ(value.mix->AsList().Get(0).AsNumber().value(), c.amount);
    // The fixed parts run parallel to the mix list: part 0 holds the kind of number 0.
    const auto& parts = static_cast<const FixedPartList&>(*value.fixed);
    EXPECT_EQ(static_cast<const FilterEntryPart*>(parts.Get(0))->kind(), c.kind);
  }
}

// Sends the same text down two paths, applying it as a style sheet property and converting it as a
// keyframe, and requires the same amount at every index. If the defaults drifted apart, `sepia()`
// would look different while animating and at rest.
TEST_F(FilterListInterpolatorTest, StyleSheetsAndKeyframesAgreeOnDefaultAmounts) {
  const char* kText =
      "grayscale() sepia() saturate() hue-rotate() invert() opacity() brightness() contrast()";
  ApplyProperty(kPropertyFilter, state_, Parse(kPropertyFilter, kText));
  const Operations applied = FilterOperations();
  ConvertedValue converted = Convert(kText);
  ASSERT_TRUE(converted);
  // Both sizes are settled before the loop, which indexes the two lists with one counter.
  ASSERT_EQ(applied.size(), 8u);
  ASSERT_EQ(converted.mix->AsList().size(), 8u);
  for (size_t i = 0; i < applied.size(); ++i) {
    SCOPED_TRACE(applied[i].kind);
    EXPECT_EQ(applied[i].amount, runtime_base::DefaultFilterAmount(applied[i].kind));
    EXPECT_EQ(converted.mix->AsList().Get(i).AsNumber().value(), applied[i].amount);
  }
}

TEST_F(FilterListInterpolatorTest, FunctionsWithMoreArgumentsOrOfOtherKindsConvertAsTheyShould) {
  // Two arguments (no style sheet writes them): the default amount, as without any.
  FunctionStyleValue* two = FunctionStyleValue::Create(kFunctionSepia);
  two->Append(StyleValuePool::Instance().CreateNumeric(0.25, kUnitNumber));
  two->Append(StyleValuePool::Instance().CreateNumeric(0.75, kUnitNumber));
  // Converting a lone function gives a bare entry, not a list, so the number is read directly from
  // the mix value.
  ConvertedValue value = ConvertFilterValue(*two);
  ASSERT_TRUE(value);
  EXPECT_EQ(value.mix->AsNumber().value(), 1);
  // A keyword argument is no amount; a url() and a function that is no filter do not convert.
  FunctionStyleValue* keyword = FunctionStyleValue::Create(kFunctionInvert);
  keyword->Append(StyleValuePool::Instance().GetIdentifierStyleValue(kKeywordNone));
  EXPECT_FALSE(ConvertFilterValue(*keyword));
  // One function that does not convert fails the whole list, although `blur(2px)` would convert by
  // itself.
  EXPECT_FALSE(Convert("url(#a) blur(2px)"));
  EXPECT_FALSE(ConvertFilterValue(*FunctionStyleValue::Create(kFunctionDropShadow)));
  // A list holding a reference does not convert from a style either.
  FilterOperation reference;
  reference.kind = FilterOperation::kReference;
  EXPECT_FALSE(ConvertFilterList(ListOf({reference}), 1));
  EXPECT_TRUE(Convert("none"));
  // `none` is a successful conversion to an empty list, which is different from a failed one: it
  // can be merged and padded, while a failed one cannot.
  EXPECT_EQ(Convert("none").mix->AsList().size(), 0u);
}

// The limits depend on the kind: opacity stops at 1, grayscale and brightness stop at 0 from
// below, brightness may exceed 1, and hue-rotate keeps angles beyond a full turn or below zero.
// Blur and reference carry no amount, so they give 0.
TEST_F(FilterListInterpolatorTest, AmountsAreClampedByKindWhenBuilt) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const struct {
    int32_t kind;
    double amount;
    double built;
  } kCases[] = {
      {FilterOperation::kOpacity, 1.7, 1},
      {FilterOperation::kGrayscale, -3, 0},
      {FilterOperation::kHueRotate, 540, 540},
      {FilterOperation::kHueRotate, -90, -90},
      {FilterOperation::kBrightness, -0.2, 0},
      {FilterOperation::kBrightness, 7, 7},
      {FilterOperation::kContrast, 1e300, kLargestFilterAmount},
      {FilterOperation::kBlur, 5, 0},
      {FilterOperation::kReference, 5, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.amount);
    EXPECT_EQ(ClampFilterAmount(c.amount, c.kind), c.built);
  }
  // NaN passes through the clamp. It compares unequal even to itself, so it cannot sit in the
  // table above.
  EXPECT_TRUE(std::isnan(ClampFilterAmount(kNaN, FilterOperation::kSepia)));
  FilterOperation built;
  // The literal 6 has to be the value of `kOpacity`, since the result is compared with an opacity
  // operation; 1.7 is clamped to 1 on the way.
  ASSERT_TRUE(
      CreateFilterOperation(MixNumber(1.7), *FilterEntryPart::Create(6, nullptr), state_, &built));
  EXPECT_EQ(built, FilterOperation::Amount(FilterOperation::kOpacity, 1));
}

// Neutral is not the same as default: `grayscale()` without an argument means 1, a full effect,
// while its neutral amount is 0. Kinds that scale what is there, such as brightness and contrast,
// are neutral at 1.
TEST_F(FilterListInterpolatorTest, NeutralEntriesChangeNothing) {
  const struct {
    int32_t kind;
    double amount;
  } kCases[] = {
      {FilterOperation::kGrayscale, 0},  {FilterOperation::kSepia, 0},
      {FilterOperation::kSaturate, 1},   {FilterOperation::kHueRotate, 0},
      {FilterOperation::kInvert, 0},     {FilterOperation::kOpacity, 1},
      {FilterOperation::kBrightness, 1}, {FilterOperation::kContrast, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.kind);
    std::unique_ptr<MixValue> neutral =
        CreateNeutralFilterEntry(*FilterEntryPart::Create(c.kind, nullptr));
    ASSERT_NE(neutral, nullptr);
    EXPECT_EQ(neutral->AsNumber().value(), c.amount);
  }
  std::unique_ptr<MixValue> blur =
      CreateNeutralFilterEntry(*FilterEntryPart::Create(FilterOperation::kBlur, nullptr));
  // A blur holds a length, not a plain number, so its neutral entry is read as pixels.
  EXPECT_EQ(Pixels(*blur), 0);
  // A kind without a filter function has no neutral entry and gives null.
  EXPECT_EQ(CreateNeutralFilterEntry(*FilterEntryPart::Create(FilterOperation::kNone, nullptr)),
            nullptr);
}

// Covers padding with the shorter list first, with the longer list first, and with an empty list
// against two entries.
TEST_F(FilterListInterpolatorTest, ShorterListsArePaddedWithNeutralEntriesOfTheLongerKinds) {
  ConvertedPair pair =
      filter_.MergeSingles(Convert("blur(4px)"), Convert("blur(8px) brightness(2)"));
  ASSERT_TRUE(pair);
  ASSERT_EQ(pair.start->AsList().size(), 2u);
  // The padded entry is a brightness that changes nothing, not a brightness of 0.
  EXPECT_EQ(pair.start->AsList().Get(1).AsNumber().value(), 1);
  EXPECT_EQ(static_cast<const FixedPartList&>(*pair.fixed).size(), 2u);

  // Blur goes from 4 to 8 and gives 6 at one half; the padded brightness goes from 1 to 2 and
  // gives 1.5. Padding with 0 would give 1 instead and darken the start.
  const Operations mixed = MixAndApply("blur(4px)", "blur(8px) brightness(2)", 0.5);
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_EQ(mixed[0], FilterOperation::Amount(FilterOperation::kBlur, 6));
  EXPECT_EQ(mixed[1], FilterOperation::Amount(FilterOperation::kBrightness, 1.5));
  // The longer list may come first as well; none merges with anything as neutral entries.
  EXPECT_EQ(MixAndApply("saturate(3) invert(1)", "saturate(1)", 0.5),
            (Operations{FilterOperation::Amount(FilterOperation::kSaturate, 2),
                        FilterOperation::Amount(FilterOperation::kInvert, 0.5)}));
  // Grayscale runs from neutral 0 to 1 and gives 0.25; opacity runs from neutral 1 to 0 and gives
  // 0.75.
  EXPECT_EQ(MixAndApply("none", "grayscale(1) opacity(0)", 0.25),
            (Operations{FilterOperation::Amount(FilterOperation::kGrayscale, 0.25),
                        FilterOperation::Amount(FilterOperation::kOpacity, 0.75)}));
}

TEST_F(FilterListInterpolatorTest, ListsWhoseKindsDifferDoNotMerge) {
  EXPECT_FALSE(filter_.MergeSingles(Convert("blur(4px)"), Convert("brightness(2)")));
  // A matching first entry is not enough: sepia against invert in second place rejects the whole
  // pair.
  EXPECT_FALSE(filter_.MergeSingles(Convert("blur(1px) sepia(1)"), Convert("blur(2px) invert(1)")));
  // Padding only fills places past the end of the shorter list; it does not help when the entries
  // both lists have are of different kinds.
  EXPECT_FALSE(
      filter_.MergeSingles(Convert("drop-shadow(1px 1px red)"), Convert("blur(2px) invert(1)")));
}

TEST_F(FilterListInterpolatorTest, BlursNeverGoBelowZeroAndDropShadowsMixTheirShadows) {
  // Easing may take a fraction past the ends.
  EXPECT_EQ(MixAndApply("blur(2px)", "blur(4px)", -2),
            (Operations{FilterOperation::Amount(FilterOperation::kBlur, 0)}));
  // The halfway shadow is x (2 + 4) / 2 = 3, y (4 + 8) / 2 = 6 and blur (2 + 6) / 2 = 4. Both
  // colours are the same red in two notations, so the mix has to stay exactly red.
  const Operations shadows =
      MixAndApply("drop-shadow(2px 4px 2px rgb(255, 0, 0))", "drop-shadow(4px 8px 6px red)", 0.5);
  ASSERT_EQ(shadows.size(), 1u);
  EXPECT_EQ(shadows[0].kind, FilterOperation::kDropShadow);
  EXPECT_EQ(shadows[0].shadow.x, 3);
  EXPECT_EQ(shadows[0].shadow.y, 6);
  EXPECT_EQ(shadows[0].shadow.blur, 4);
  EXPECT_EQ(shadows[0].shadow.color, runtime_base::StyleColor::FromArgb(0xFFFF0000));
  // A shadow without a colour takes the element's colour when it is built.
  state_.style()->MutableFont()->color = 0xFF00FF00;
  const Operations current = MixAndApply("drop-shadow(0 0)", "drop-shadow(2px 2px)", 0.5);
  ASSERT_EQ(current.size(), 1u);
  EXPECT_EQ(current[0].shadow.color, runtime_base::StyleColor::FromArgb(0xFF00FF00));
}

// With a zoom of 2, lengths are divided back to their unzoomed size, so 10 becomes 5 for the blur
// and for the shadow's x offset. The sepia amount is no length and stays 0.5.
TEST_F(FilterListInterpolatorTest, StyleListsConvertWithoutTheirZoom) {
  FilterOperation shadow;
  shadow.kind = FilterOperation::kDropShadow;
  shadow.shadow.x = 10;
  shadow.shadow.color = runtime_base::StyleColor::FromArgb(0xFF0000FF);
  ConvertedValue value =
      ConvertFilterList(ListOf({FilterOperation::Amount(FilterOperation::kBlur, 10), shadow,
                                FilterOperation::Amount(FilterOperation::kSepia, 0.5)}),
                        2);
  ASSERT_TRUE(value);
  const MixList& entries = value.mix->AsList();
  EXPECT_EQ(Pixels(entries.Get(0)), 5);
  // Entry 1 is the shadow's own list, whose first item is the x offset.
  EXPECT_EQ(Pixels(entries.Get(1).AsList().Get(0)), 5);
  EXPECT_EQ(entries.Get(2).AsNumber().value(), 0.5);
}

// Checks by address that applying an equal list writes nothing, so styles that share a group go on
// sharing it.
TEST_F(FilterListInterpolatorTest, AnEqualMixedListLeavesTheSharedListUnshared) {
  ApplyProperty(kPropertyFilter, state_, Parse(kPropertyFilter, "blur(2px) sepia(0.5)"));
  ComputedStyle* other = ComputedStyle::CreateCopy(*state_.style());
  const runtime_base::ExtraData* shared_group = &state_.style()->extra();
  const runtime_base::FilterOperationList* shared_list = state_.style()->extra().filter.get();
  ASSERT_EQ(shared_group, &other->extra());

  // Halfway gives blur 2 and sepia 0.5, exactly what the style already holds, so both the group
  // and the list must keep their addresses.
  MixAndApply("blur(0px) sepia(0)", "blur(4px) sepia(1)", 0.5);
  EXPECT_EQ(&state_.style()->extra(), shared_group);
  EXPECT_EQ(state_.style()->extra().filter.get(), shared_list);

  // At 0.25 the sepia becomes 0.25, which differs, so the style gets a group of its own and the
  // copy still reads 0.5.
  MixAndApply("blur(0px) sepia(0)", "blur(4px) sepia(1)", 0.25);
  EXPECT_NE(&state_.style()->extra(), shared_group);
  EXPECT_EQ(other->extra().filter->operations[1].amount, 0.5);
  EXPECT_EQ(FilterOperations()[1].amount, 0.25);
  // An empty result stores none as the style engine does: no list at all.
  MixAndApply("none", "none", 0.5);
  EXPECT_FALSE(state_.style()->extra().filter);
  ComputedStyle::Release(other);
}

// Composites three values onto one slot in turn, so each step builds on the result of the one
// before.
TEST_F(FilterListInterpolatorTest, CompositeAddsMatchingEntriesAndTakesTheValuesExtraEntries) {
  UnderlyingSlot slot;
  ConvertedValue underlying = Convert("blur(2px) brightness(3)");
  // The slot refers to the conversion by address, so `underlying` has to outlive its use there.
  UnderlyingSlot::Replace(slot, &filter_, &underlying);
  ConvertedValue shorter = Convert("blur(1px)");
  // The blur becomes 2 * 0.5 + 1 = 2. The brightness has no partner in the shorter value and is
  // not scaled by the fraction either, so it stays 3 and not 1.5.
  filter_.Composite(slot, 0.5, shorter, 1);
  const MixList& items = UnderlyingSlot::Value(slot).mix->AsList();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(Pixels(items.Get(0)), 2);
  // The entry only the underlying list has stays as it is.
  EXPECT_EQ(items.Get(1).AsNumber().value(), 3);
  // The cached underlying conversion itself never changes.
  EXPECT_EQ(Pixels(underlying.mix->AsList().Get(0)), 2);

  ConvertedValue longer = Convert("blur(1px) brightness(1) sepia(0.5)");
  // With fraction 1 the blur is 2 + 1 = 3 and the brightness 3 + 1 = 4, while the sepia comes from
  // the value alone. The fixed part must then be the longer value's, or the third number would
  // have no kind.
  filter_.Composite(slot, 1, longer, 1);
  const ConvertedValue& result = UnderlyingSlot::Value(slot);
  ASSERT_EQ(result.mix->AsList().size(), 3u);
  EXPECT_EQ(Pixels(result.mix->AsList().Get(0)), 3);
  EXPECT_EQ(result.mix->AsList().Get(1).AsNumber().value(), 4);
  EXPECT_EQ(result.mix->AsList().Get(2).AsNumber().value(), 0.5);
  EXPECT_EQ(result.fixed.get(), longer.fixed.get());

  ConvertedValue other_kinds = Convert("invert(1)");
  filter_.Composite(slot, 1, other_kinds, 1);
  // When kinds do not match, the slot points at the new value itself and the underlying one is
  // dropped.
  EXPECT_EQ(&UnderlyingSlot::Value(slot), &other_kinds);
}

TEST_F(FilterListInterpolatorTest, GuardsNoticeChangedUnderlyingKindsAndParentLists) {
  ConvertedValue underlying = Convert("blur(2px) sepia(1)");
  ConversionGuardList guards;
  ConvertedValue neutral = filter_.ConvertNeutral(underlying, guards);
  ASSERT_TRUE(neutral);
  EXPECT_EQ(Pixels(neutral.mix->AsList().Get(0)), 0);
  EXPECT_EQ(neutral.mix->AsList().Get(1).AsNumber().value(), 0);
  ASSERT_EQ(guards.size(), 1u);
  // Amounts may change freely, since the neutral entries depend only on the kinds; another kind,
  // another length or no value at all ends the validity.
  EXPECT_TRUE(guards[0]->IsStillValid(context_, Convert("blur(9px) sepia(0)")));
  EXPECT_FALSE(guards[0]->IsStillValid(context_, Convert("blur(2px) invert(1)")));
  EXPECT_FALSE(guards[0]->IsStillValid(context_, Convert("blur(2px)")));
  EXPECT_FALSE(guards[0]->IsStillValid(context_, ConvertedValue()));

  parent_->MutableExtra()->filter = ListOf({FilterOperation::Amount(FilterOperation::kSepia, 1)});
  // Cleared so that index 0 below is the guard of the inherit conversion.
  guards.clear();
  ConvertedValue inherited = filter_.ConvertInherit(state_, guards);
  ASSERT_TRUE(inherited);
  EXPECT_EQ(inherited.mix->AsList().Get(0).AsNumber().value(), 1);
  ASSERT_EQ(guards.size(), 1u);
  // This guard looks at the parent style reached through `context_`, so an empty underlying value
  // does not matter to it.
  EXPECT_TRUE(guards[0]->IsStillValid(context_, ConvertedValue()));
  // An equal list made anew still holds; another list does not.
  parent_->MutableExtra()->filter = ListOf({FilterOperation::Amount(FilterOperation::kSepia, 1)});
  EXPECT_TRUE(guards[0]->IsStillValid(context_, ConvertedValue()));
  parent_->MutableExtra()->filter = FilterListRef();
  EXPECT_FALSE(guards[0]->IsStillValid(context_, ConvertedValue()));
}

TEST_F(FilterListInterpolatorTest, SetFilterListIfChangedWritesOnlyOtherLists) {
  ComputedStyle* style = state_.style();
  ComputedStyle* other = ComputedStyle::CreateCopy(*style);
  const runtime_base::ExtraData* shared_group = &style->extra();
  // The style holds no list at all and the argument is an empty list object; the two count as
  // equal, so the shared group is not touched.
  SetFilterListIfChanged(*style, ListOf({}));  // none against none
  EXPECT_EQ(&style->extra(), shared_group);
  const FilterListRef sepia = ListOf({FilterOperation::Amount(FilterOperation::kSepia, 1)});
  SetFilterListIfChanged(*style, sepia);
  // Compared by content, while the two checks below make sure that neither the copied style nor
  // the backdrop filter was written along with it.
  EXPECT_TRUE(FilterListsEqual(style->extra().filter, sepia));
  EXPECT_FALSE(other->extra().filter);
  EXPECT_FALSE(style->extra().backdrop_filter);
  ComputedStyle::Release(other);
}

}  // namespace
}  // namespace engine
