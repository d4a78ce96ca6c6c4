/*
 * Takes shadow lists from parsed text through conversion, merging, mixing and compositing into a
 * computed style, and checks the numbers along the way. The fixture keeps one resolution state
 * over a parent made by CreateInitialStyle; its helpers convert text against that state, apply a
 * mixed pair to it and read the box shadows back. That state lives for a whole test, so later
 * steps see the shadows and the colour that earlier steps wrote. Tests that count guards pass
 * their own list in place of the fixture's.
 */
#include "engine/animation/interpolation/shadow_list_interpolator.h"

#include <string>
#include <vector>

#include "engine/animation/interpolation/shadow_conversions.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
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

using runtime_base::ShadowRecord;
using runtime_base::StyleColor;
using Shadows = std::vector<ShadowRecord>;

// A text that fails to parse is reported but does not stop the test: EXPECT_NE goes on and null is
// returned, so callers that may meet it have to check, as Convert does.
const StyleValue* Parse(int32_t property, const std::string& text) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  const StyleValue* value =
      StylePropertyParser::ParseValueForProperty(property, StyleText(text), *context);
  EXPECT_NE(value, nullptr) << text;
  return value;
}

// A length is itself a list of numbers, with the pixel amount at index 0; further entries are
// ignored here.
double Pixels(const MixValue& length) { return length.AsList().Get(0).AsNumber().value(); }

std::vector<double> NumbersOf(const MixValue& list) {
  std::vector<double> numbers;
  for (size_t i = 0; i < list.AsList().size(); ++i) {
    numbers.push_back(list.AsList().Get(i).AsNumber().value());
  }
  return numbers;
}

// The list is filled through MutableAccess because the reference otherwise gives read access to
// its record.
ShadowListRef ListOf(Shadows shadows) {
  ShadowListRef list = ShadowListRef::Create();
  runtime_base::ShadowRecordList::MutableAccess(&list)->shadows = std::move(shadows);
  return list;
}

// Blur and spread keep the record's defaults, so comparing a whole mixed record with this one
// checks those two fields as well.
ShadowRecord Shadow(float x, float y, StyleColor color, bool inset = false) {
  ShadowRecord shadow;
  shadow.x = x;
  shadow.y = y;
  shadow.color = color;
  shadow.inset = inset;
  return shadow;
}

class ShadowListInterpolatorTest : public testing::Test {
 protected:
  ShadowListInterpolatorTest() : state_(nullptr, ElementStyleContext(), parent_, nullptr) {
    state_.SetStyle(CreateInitialStyle());
    // The inherit guard finds the parent style through this pointer.
    context_.state = &state_;
  }
  ~ShadowListInterpolatorTest() override { ComputedStyle::Release(parent_); }

  ConvertedValue Convert(const std::string& text) {
    const StyleValue* value = Parse(kPropertyBoxShadow, text);
    // An empty converted value lets the caller's own expectation fail instead of dereferencing
    // null.
    if (value == nullptr) return {};
    return box_.ConvertValue(*value, &state_, guards_);
  }

  // The box shadows of the style after `from` and `to` are merged, mixed at `fraction` and
  // applied.
  Shadows MixAndApply(const std::string& from, const std::string& to, double fraction) {
    ConvertedPair pair = box_.MergeSingles(Convert(from), Convert(to));
    EXPECT_TRUE(pair) << from << " / " << to;
    if (!pair) return {};
    // Interpolate writes into a value of matching structure, and a clone of the merged start has
    // it, including the shadows added as padding.
    std::unique_ptr<MixValue> result = pair.start->Clone();
    pair.start->Interpolate(*pair.end, fraction, *result);
    // This writes to the fixture's style, so a second call within a test replaces the list left by
    // the first.
    box_.ApplyToStyle(*result, pair.fixed.get(), state_);
    return BoxShadows();
  }

  Shadows BoxShadows() const {
    const ShadowListRef& list = state_.style()->extra().box_shadows;
    return list ? list->shadows : Shadows();
  }

  // Must stay declared before state_, whose constructor receives it: members are initialized in
  // declaration order. The destructor gives this reference back.
  ComputedStyle* parent_ = CreateInitialStyle();
  StyleResolutionState state_;
  ShadowListInterpolator box_{AnimatedPropertyKey::ForProperty(kPropertyBoxShadow)};
  ShadowListInterpolator text_{AnimatedPropertyKey::ForProperty(kPropertyTextShadow)};
  ConversionGuardList guards_;
  InterpolationContext context_;
};

TEST_F(ShadowListInterpolatorTest, ShadowValuesConvertTheirLengthsColourAndStyle) {
  ConvertedValue value = Convert("inset 1px 2px 3px 4px, 5px 6px rgba(255, 0, 0, 0.5)");
  ASSERT_TRUE(value);
  const MixList& shadows = value.mix->AsList();
  ASSERT_EQ(shadows.size(), 2u);
  const MixList& first = shadows.Get(0).AsList();
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(Pixels(first.Get(0)), 1);
  EXPECT_EQ(Pixels(first.Get(3)), 4);
  // No colour: the current colour, as a weight resolved when the shadow is built.
  EXPECT_EQ(NumbersOf(first.Get(4)), (std::vector<double>{0, 0, 0, 0, 1, 0, 0, 0}));
  const MixList& second = shadows.Get(1).AsList();
  EXPECT_EQ(Pixels(second.Get(2)), 0);  // no blur written
  // Channels are stored multiplied by alpha: 0.5 becomes 128 of 255, so red is held as 255 * 128
  // and the fourth number is the alpha itself.
  EXPECT_EQ(NumbersOf(second.Get(4)), (std::vector<double>{255.0 * 128, 0, 0, 128, 0, 0, 0, 0}));
  const auto& parts = static_cast<const FixedPartList&>(*value.fixed);
  EXPECT_EQ(static_cast<const ShadowStylePart*>(parts.Get(0))->style(), ShadowStylePart::kInset);
  EXPECT_EQ(static_cast<const ShadowStylePart*>(parts.Get(1))->style(), ShadowStylePart::kNormal);
}

TEST_F(ShadowListInterpolatorTest, ShadowValuesThatDoNotConvert) {
  StyleValuePool& pool = StyleValuePool::Instance();
  const StyleValue* px = pool.CreateNumeric(1, kUnitPixels);
  const struct {
    const char* name;
    const StyleValue* style;
    const StyleValue* color;
  } kCases[] = {
      {"a style keyword other than inset", pool.GetIdentifierStyleValue(kKeywordNone), nullptr},
      {"a style that is no keyword", px, nullptr},
      {"a colour keyword that is no colour", nullptr, pool.GetIdentifierStyleValue(kKeywordAuto)},
      {"a colour that is a length", nullptr, px},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto* shadow =
        MakeStyleValue<ShadowStyleValue>(px, px, nullptr, nullptr, c.style, c.color);
    EXPECT_FALSE(ConvertShadowValue(*shadow));
  }
  EXPECT_FALSE(ConvertShadowValue(*px));
  // Named and document colours convert.
  const auto* named = MakeStyleValue<ShadowStyleValue>(
      px, px, nullptr, nullptr, nullptr, pool.GetIdentifierStyleValue(kKeywordWebkitLink));
  ConvertedValue link = ConvertShadowValue(*named);
  ASSERT_TRUE(link);
  // The link keyword is held as a weight in the seventh number, as the current colour is in the
  // fifth; the four plain channels stay zero.
  EXPECT_EQ(NumbersOf(link.mix->AsList().Get(4)), (std::vector<double>{0, 0, 0, 0, 0, 0, 1, 0}));
}

TEST_F(ShadowListInterpolatorTest, OneShadowAgainstThreeIsPaddedWithTransparentShadows) {
  const Shadows mixed = MixAndApply("2px 2px rgb(255, 0, 0)",
                                    "4px 4px rgb(255, 0, 0), 2px 6px 4px rgb(0, 128, 0), "
                                    "inset 8px 8px rgb(0, 0, 255)",
                                    0.5);
  ASSERT_EQ(mixed.size(), 3u);
  EXPECT_EQ(mixed[0], Shadow(3, 3, StyleColor::FromArgb(0xFFFF0000)));
  // The padded shadows grow from nothing: half their lengths, their colour at half alpha (the
  // transparent start adds nothing to the channels), and they keep their style.
  EXPECT_EQ(mixed[1].x, 1);
  EXPECT_EQ(mixed[1].y, 3);
  EXPECT_EQ(mixed[1].blur, 2);
  // Multiplied by alpha, green runs from 0 to 128 * 255 and is 16320 at one half, where alpha is
  // 127.5. Dividing gives 16320 / 127.5 = 128, so the green stays 0x80 while alpha rounds to 0x80.
  EXPECT_EQ(mixed[1].color, StyleColor::FromArgb(0x80008000));
  EXPECT_TRUE(mixed[2].inset);
  EXPECT_EQ(mixed[2].color, StyleColor::FromArgb(0x800000FF));
}

TEST_F(ShadowListInterpolatorTest, InsetAgainstNormalDoesNotMerge) {
  EXPECT_FALSE(box_.MergeSingles(Convert("inset 1px 1px red"), Convert("1px 1px red")));
  // The first shadows agree in style and the second ones do not: one mismatched position refuses
  // the whole pair.
  EXPECT_FALSE(box_.MergeSingles(Convert("1px 1px red, 2px 2px"), Convert("1px 1px, inset 0 0")));
  // The unmatched second shadow is no obstacle, since its padding takes the style of the shadow it
  // stands against.
  EXPECT_TRUE(box_.MergeSingles(Convert("inset 1px 1px red"), Convert("inset 3px 3px blue, 0 0")));
}

TEST_F(ShadowListInterpolatorTest, BuiltShadowsResolveTheirColourAndKeepBlurAtZeroOrAbove) {
  // Easing past the start: offsets and spread may go negative, the blur may not.
  const Shadows mixed = MixAndApply("2px 2px 2px 2px red", "4px 4px 4px 4px red", -2);
  ASSERT_EQ(mixed.size(), 1u);
  // At fraction -2 a length going from 2 to 4 becomes 2 + (4 - 2) * -2 = -2. The blur reaches the
  // same -2 and is raised to 0 when the shadow is built.
  EXPECT_EQ(mixed[0].x, -2);
  EXPECT_EQ(mixed[0].spread, -2);
  EXPECT_EQ(mixed[0].blur, 0);
  // The current colour resolves against the style being built, also halfway to a plain colour.
  state_.style()->MutableFont()->color = 0xFF0000FF;
  EXPECT_EQ(MixAndApply("1px 1px", "1px 1px", 0.5)[0].color, StyleColor::FromArgb(0xFF0000FF));
  // Half a weight of the blue current colour gives 127.5 of blue and half of the plain red gives
  // 127.5 of red; both round to 0x80.
  EXPECT_EQ(MixAndApply("1px 1px", "1px 1px rgb(255, 0, 0)", 0.5)[0].color,
            StyleColor::FromArgb(0xFF800080));
  // Fully transparent whatever the channels say.
  EXPECT_EQ(MixAndApply("1px 1px transparent", "1px 1px rgba(255, 0, 0, 0.5)", -1)[0].color,
            StyleColor::FromArgb(0));
}

TEST_F(ShadowListInterpolatorTest, StyleListsConvertUnzoomedAndEmptyListsWriteNone) {
  ConvertedValue zoomed =
      ConvertShadowList(ListOf({Shadow(10, -10, StyleColor::CurrentColor())}), 2);
  ASSERT_TRUE(zoomed);
  const MixList& shadow = zoomed.mix->AsList().Get(0).AsList();
  // Lengths in a style already include the zoom, so conversion divides by it: 10 / 2 = 5, and -10
  // / 2 = -5 below.
  EXPECT_EQ(Pixels(shadow.Get(0)), 5);
  EXPECT_EQ(Pixels(shadow.Get(1)), -5);
  EXPECT_EQ(NumbersOf(shadow.Get(4))[4], 1);
  ConvertedValue none = ConvertShadowList(ShadowListRef(), 1);
  // Having no shadows is a successful conversion with an empty list, unlike the empty value that a
  // failed conversion returns.
  ASSERT_TRUE(none);
  EXPECT_EQ(none.mix->AsList().size(), 0u);
  EXPECT_EQ(none.fixed, nullptr);

  // A list is stored first, so that the null reference afterwards shows that applying an empty
  // list clears it.
  state_.style()->MutableExtra()->box_shadows = ListOf({Shadow(1, 1, StyleColor::FromArgb(0))});
  box_.ApplyToStyle(MixList(), nullptr, state_);
  EXPECT_FALSE(state_.style()->extra().box_shadows);
}

TEST_F(ShadowListInterpolatorTest, ListsDifferingOnlyInCurrentColourAreUnequal) {
  const ShadowListRef current = ListOf({Shadow(1, 1, StyleColor::CurrentColor())});
  const ShadowListRef plain = ListOf({Shadow(1, 1, StyleColor::FromArgb(0))});
  // The packed colours agree, so a comparison of these fields alone would take the lists for
  // equal, and an inherit guard would miss a change to the current colour.
  EXPECT_EQ(current->shadows[0].color.color, plain->shadows[0].color.color);
  EXPECT_FALSE(ShadowListsEqual(current, plain));
  EXPECT_TRUE(ShadowListsEqual(current, ListOf({Shadow(1, 1, StyleColor::CurrentColor())})));
  EXPECT_TRUE(ShadowListsEqual(ShadowListRef(), ShadowListRef()));
  EXPECT_FALSE(ShadowListsEqual(ShadowListRef(), current));
}

TEST_F(ShadowListInterpolatorTest, AnUnchangedListIsNotWrittenAndTextShadowsGoToTheirGroup) {
  ApplyProperty(kPropertyBoxShadow, state_, Parse(kPropertyBoxShadow, "3px 3px red"));
  // The copy keeps the groups shared. A write then has to give the style a group of its own, which
  // makes the address of extra() a test for writes; with a single owner the write could happen in
  // place.
  ComputedStyle* other = ComputedStyle::CreateCopy(*state_.style());
  const runtime_base::ExtraData* shared = &state_.style()->extra();
  // Halfway from 2px to 4px is 3px red, the list applied above.
  MixAndApply("2px 2px red", "4px 4px red", 0.5);
  EXPECT_EQ(&state_.style()->extra(), shared);

  ConvertedValue text =
      text_.ConvertValue(*Parse(kPropertyTextShadow, "1px 2px red"), &state_, guards_);
  ASSERT_TRUE(text);
  text_.ApplyToStyle(*text.mix, text.fixed.get(), state_);
  ASSERT_TRUE(state_.style()->inherited_extra().text_shadows);
  EXPECT_EQ(state_.style()->inherited_extra().text_shadows->shadows[0].y, 2);
  EXPECT_EQ(&state_.style()->extra(), shared);
  // The text shadow went to the style's own inherited group, so the copy does not see it.
  EXPECT_FALSE(other->inherited_extra().text_shadows);
  ComputedStyle::Release(other);
}

TEST_F(ShadowListInterpolatorTest, CompositeAddsShadowsOfOneStyleAndReplacesOthers) {
  UnderlyingSlot slot;
  ConvertedValue underlying = Convert("2px 2px rgb(0, 0, 0)");
  // The slot refers to `underlying` and does not copy it, so the value has to outlive the slot's
  // use of it.
  UnderlyingSlot::Replace(slot, &box_, &underlying);
  ConvertedValue value = Convert("1px 3px rgb(0, 0, 0), 5px 5px rgb(0, 0, 0)");
  box_.Composite(slot, 1, value, 1);
  const MixList& shadows = UnderlyingSlot::Value(slot).mix->AsList();
  ASSERT_EQ(shadows.size(), 2u);
  // The first shadows add up, 2 + 1 = 3 and 2 + 3 = 5. The second has a zero-sized partner, so it
  // keeps its 5.
  EXPECT_EQ(Pixels(shadows.Get(0).AsList().Get(0)), 3);
  EXPECT_EQ(Pixels(shadows.Get(0).AsList().Get(1)), 5);
  EXPECT_EQ(Pixels(shadows.Get(1).AsList().Get(0)), 5);
  // Adding must work on a copy owned by the slot; the value that was put in keeps its 2px.
  EXPECT_EQ(Pixels(underlying.mix->AsList().Get(0).AsList().Get(0)), 2);

  ConvertedValue inset = Convert("inset 1px 1px");
  box_.Composite(slot, 1, inset, 1);
  // With differing styles nothing is added: the slot now points at the new value itself, hence the
  // comparison of addresses.
  EXPECT_EQ(&UnderlyingSlot::Value(slot), &inset);
}

TEST_F(ShadowListInterpolatorTest, GuardsNoticeChangedParentListsAndUnderlyingStyles) {
  parent_->MutableInheritedExtra()->text_shadows = ListOf({Shadow(4, 4, StyleColor::FromArgb(0))});
  ConversionGuardList guards;
  ConvertedValue inherited = text_.ConvertInherit(state_, guards);
  ASSERT_TRUE(inherited);
  EXPECT_EQ(Pixels(inherited.mix->AsList().Get(0).AsList().Get(0)), 4);
  ASSERT_EQ(guards.size(), 1u);
  EXPECT_TRUE(guards[0]->IsStillValid(context_, ConvertedValue()));
  // Offsets and packed colour are as before; what changes is that the colour is now the current
  // colour.
  parent_->MutableInheritedExtra()->text_shadows =
      ListOf({Shadow(4, 4, StyleColor::CurrentColor())});
  EXPECT_FALSE(guards[0]->IsStillValid(context_, ConvertedValue()));

  guards.clear();
  ConvertedValue underlying = Convert("1px 1px, inset 2px 2px");
  ConvertedValue neutral = box_.ConvertNeutral(underlying, guards);
  ASSERT_TRUE(neutral);
  EXPECT_EQ(Pixels(neutral.mix->AsList().Get(1).AsList().Get(0)), 0);
  ASSERT_EQ(guards.size(), 1u);
  // Different lengths and colours leave the guard valid, because the neutral value depends on the
  // styles and their count. The next two lines change a style and then the count.
  EXPECT_TRUE(guards[0]->IsStillValid(context_, Convert("5px 5px red, inset 0 0")));
  EXPECT_FALSE(guards[0]->IsStillValid(context_, Convert("5px 5px red, 0 0")));
  EXPECT_FALSE(guards[0]->IsStillValid(context_, Convert("5px 5px red")));
}

}  // namespace
}  // namespace engine
