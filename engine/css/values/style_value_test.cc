/*
 * These tests check that the style value pool hands out shared objects where it should, that
 * numeric values convert and round correctly, and that values, lists and paths compare and turn
 * into text as expected. Sharing is checked by comparing pointers, while equality by content goes
 * through StyleValue::Equals. Tests that use the pool get the thread's one instance, so entries
 * made by one test can still be there in the next. For that reason cache sizes are checked against
 * a bound or an earlier reading, not an exact count.
 */
#include "engine/css/values/style_value.h"

#include <float.h>
#include <math.h>

#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/byte_stream_style_value.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/length_conversion.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Expected strings must be written in the dump's escaped form: a quote in the value's text appears
// as a backslash and a quote, and a backslash appears doubled.
std::string EscapedText(const StyleValue* value) { return EscapeForDumpText(value->ToText()); }

// The comparisons here are on pointers: EXPECT_EQ means one shared object, EXPECT_NE means a fresh
// object for each call.
TEST(StyleValuePoolTest, NumbersZeroTo255ArePooled) {
  StyleValuePool& pool = StyleValuePool::Instance();
  // An integral number is stored under the integer unit, so both requests reach the same slot and
  // the caller's kUnitNumber is not kept.
  EXPECT_EQ(pool.CreateNumeric(3, kUnitNumber), pool.CreateNumeric(3, kUnitInteger));
  EXPECT_EQ(pool.CreateNumeric(3, kUnitNumber)->stored_unit(), kUnitInteger);
  EXPECT_NE(pool.CreateNumeric(3.5, kUnitNumber), pool.CreateNumeric(3.5, kUnitNumber));
  EXPECT_EQ(pool.CreateNumeric(255, kUnitPercentage), pool.CreateNumeric(255, kUnitPercentage));
  // 256 is one past the last of the 256 slots, and the -1 below lies before the first, so both
  // must bypass the arrays. Degrees have no array at all.
  EXPECT_NE(pool.CreateNumeric(256, kUnitPercentage), pool.CreateNumeric(256, kUnitPercentage));
  EXPECT_NE(pool.CreateNumeric(-1, kUnitPixels), pool.CreateNumeric(-1, kUnitPixels));
  EXPECT_NE(pool.CreateNumeric(7, kUnitDegrees), pool.CreateNumeric(7, kUnitDegrees));
  // Infinity is turned into 0 before the shared values are consulted, so it yields the pooled zero
  // and not a fresh one.
  EXPECT_EQ(pool.CreateNumeric(INFINITY, kUnitPixels), pool.CreateNumeric(0, kUnitPixels));
  // NaN fits no slot and is made anew each time. Equals is false even for a NaN value against
  // itself, so the same pointer does not imply equality.
  const NumericStyleValue* nan = pool.CreateNumeric(NAN, kUnitPixels);
  EXPECT_NE(nan, pool.CreateNumeric(NAN, kUnitPixels));
  EXPECT_FALSE(StyleValue::Equals(*nan, *nan));
}

// The pixel conversions of a length value: a calculation gives its pixel part; the float form
// saturates, the stored form saturates to the length bounds, and the small integer forms round
// with the bias and give 0 outside their range.
TEST(NumericStyleValueTest, LengthConversionsRoundAndSaturate) {
  // With zoom 2, 10px becomes 20. With font size 10, 2em is also 20, because zoom is not applied
  // to it a second time.
  StyleValuePool& pool = StyleValuePool::Instance();
  LengthConversionData conversion;
  conversion.font_size = 10;
  conversion.root_font_size = 16;
  conversion.zoom = 2;
  StyleTokenizer calc_tokens(StyleText("10px + 50%"));
  const NumericStyleValue* calc =
      NumericStyleValue::CreateCalculated(ParseCalcValue(calc_tokens.Range(), kValueRangeAll));
  StyleTokenizer negative_tokens(StyleText("10% - 30px"));
  // The non-negative range takes effect on conversion: the percentage adds nothing, -30px would
  // zoom to -60, and the result is clamped to 0.
  const NumericStyleValue* clamped = NumericStyleValue::CreateCalculated(
      ParseCalcValue(negative_tokens.Range(), kValueRangeNonNegative));
  // Each row gives one value's result in four forms. 200px becomes 400, which fits int16 but not
  // uint8, so the latter is 0. 0.999px becomes 1.998, which the bias lifts to 2, while 1.96 is
  // truncated to 1. 3e38px becomes 6e38: the double keeps it, the float stops at FLT_MAX and both
  // integers give 0.
  struct Case {
    const char* what;
    const NumericStyleValue* value;
    double pixels;
    float float_pixels;
    int16_t int16;
    uint8_t uint8;
  } cases[] = {
      {"10px", pool.CreateNumeric(10, kUnitPixels), 20, 20, 20, 20},
      {"2em (not zoomed again)", pool.CreateNumeric(2, kUnitEms), 20, 20, 20, 20},
      {"200px", pool.CreateNumeric(200, kUnitPixels), 400, 400, 400, 0},
      {"-5px", MakeStyleValue<NumericStyleValue>(-5, kUnitPixels), -10, -10, -10, 0},
      {"a hair below 2", MakeStyleValue<NumericStyleValue>(0.999, kUnitPixels), 1.998, 1.998f, 2,
       2},
      {"clearly below 2", MakeStyleValue<NumericStyleValue>(0.98, kUnitPixels), 1.96, 1.96f, 1, 1},
      {"3e38px", MakeStyleValue<NumericStyleValue>(3e38, kUnitPixels), 6e38, FLT_MAX, 0, 0},
      {"a number", pool.CreateNumeric(3, kUnitNumber), 0, 0, 0, 0},
      {"calc(10px + 50%)", calc, 20, 20, 20, 20},
      {"non-negative calc(10% - 30px)", clamped, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A null value would crash the conversions below, so this ends the whole test, leaving later
    // rows unchecked.
    ASSERT_NE(c.value, nullptr);
    EXPECT_DOUBLE_EQ(c.value->ComputeLengthDouble(conversion), c.pixels);
    EXPECT_FLOAT_EQ(c.value->ToPixels(conversion), c.float_pixels);
    EXPECT_EQ(c.value->ComputeInt16(conversion), c.int16);
    EXPECT_EQ(c.value->ComputeUInt8(conversion), c.uint8);
  }
  // Index 6 is the 3e38px row, so a row added above it must shift this index. The stored length
  // saturates at half of FLT_MAX, lower than the plain float form.
  EXPECT_FLOAT_EQ(cases[6].value->ToLength(conversion).Value(), FLT_MAX / 2);

  // Lengths become fixed lengths, percentages percent lengths, calculations calculated ones.
  runtime_base::Length fixed = pool.CreateNumeric(3, kUnitInches)->ConvertToLength(conversion);
  EXPECT_TRUE(fixed.IsFixed());
  // 3 inches are 3 * 96 = 288 pixels, doubled by the zoom to 576.
  EXPECT_FLOAT_EQ(fixed.Value(), 576);
  runtime_base::Length percent =
      pool.CreateNumeric(40, kUnitPercentage)->ConvertToLength(conversion);
  EXPECT_TRUE(percent.IsPercent());
  // Zoom leaves percentages alone: 40 stays 40, and in the mixed calculation below only the pixel
  // part doubles, from 10 to 20.
  EXPECT_FLOAT_EQ(percent.Value(), 40);
  runtime_base::Length mixed = calc->ConvertToLength(conversion);
  ASSERT_TRUE(mixed.IsCalculated());
  EXPECT_FLOAT_EQ(mixed.Calculation().pixels, 20);
  EXPECT_FLOAT_EQ(mixed.Calculation().percent, 50);
}

// A numeric value's text is made once: asking again answers the same record. The cache holds
// its entries weakly, so a collected value's text goes with it while a rooted one's stays.
TEST(StyleValuePoolTest, NumericTextsAreMadeOnceAndGoWithTheirValues) {
  StyleValuePool& pool = StyleValuePool::Instance();
  // The handle keeps this value alive through the collection below. It is made directly, not taken
  // from the pool, so it starts without a cached text.
  GcRootHandle<const NumericStyleValue> kept(MakeStyleValue<NumericStyleValue>(12.5, kUnitEms));
  EXPECT_FALSE(kept->HasCachedText());
  RefString first = kept->ToText();
  EXPECT_TRUE(kept->HasCachedText());
  EXPECT_EQ(EscapeForDumpText(first), "12.5em");
  // Comparing records proves that the same string storage came back, not just equal characters.
  EXPECT_EQ(kept->ToText().record(), first.record());
  EXPECT_EQ(kept->stored_unit(), kUnitEms);
  // A null text is cached too.
  GcRootHandle<const NumericStyleValue> none(MakeStyleValue<NumericStyleValue>(1, kUnitNone));
  // FindNumericText returns a pointer, so a stored null text can be told apart from a missing
  // entry.
  EXPECT_TRUE(none->ToText().IsNull());
  EXPECT_TRUE(none->ToText().IsNull());

  // Nothing roots this value once the statement ends, but its text entry is still counted in the
  // size read next.
  MakeStyleValue<NumericStyleValue>(7.25, kUnitPixels)->ToText();
  const uint32_t before = pool.numeric_text_cache_size();
  ASSERT_TRUE(CollectGarbageNow());
  // Entries left by other tests may go in the same collection, so the size is only required to
  // shrink.
  EXPECT_LT(pool.numeric_text_cache_size(), before);
  EXPECT_EQ(kept->ToText().record(), first.record());
}

TEST(StyleValuePoolTest, NumericEqualityAndText) {
  StyleValuePool& pool = StyleValuePool::Instance();
  // Two ch values with the same number and unit still compare unequal, so a false result from
  // Equals does not prove that the values differ.
  EXPECT_FALSE(
      StyleValue::Equals(*pool.CreateNumeric(2.5, kUnitChs), *pool.CreateNumeric(2.5, kUnitChs)));
  // 2.5 is not integral, so it is not folded into the integer unit as 3 is, and the differing
  // units make the values unequal.
  EXPECT_FALSE(StyleValue::Equals(*pool.CreateNumeric(2.5, kUnitNumber),
                                  *MakeStyleValue<NumericStyleValue>(2.5, kUnitInteger)));
  EXPECT_EQ(EscapedText(pool.CreateNumeric(10, kUnitPixels)), "10px");
  EXPECT_EQ(EscapedText(pool.CreateNumeric(0.5, kUnitEms)), "0.5em");
  EXPECT_EQ(EscapedText(pool.CreateNumeric(3, kUnitNumber)), "3");
  EXPECT_TRUE(pool.CreateNumeric(1, kUnitNone)->ToText().IsNull());
  // RoundToInt truncates towards zero after a small bias away from it: 2.995 reaches 3 but 2.9
  // stays 2, and negatives mirror this. 3e9 is beyond the int range and gives 0.
  EXPECT_EQ(RoundToInt(2.995), 3);
  EXPECT_EQ(RoundToInt(2.9), 2);
  EXPECT_EQ(RoundToInt(-2.995), -3);
  EXPECT_EQ(RoundToInt(3e9), 0);
  EXPECT_EQ(pool.CreateNumeric(1, kUnitTurns)->ComputeDegrees(), 360);
  EXPECT_EQ(pool.CreateNumeric(250, kUnitMilliseconds)->ComputeSeconds(), 0.25);
  // A unit that is not an angle converts to 0 degrees.
  EXPECT_EQ(pool.CreateNumeric(5, kUnitPixels)->ComputeDegrees(), 0);
}

TEST(StyleValuePoolTest, IdentifiersAndColours) {
  StyleValuePool& pool = StyleValuePool::Instance();
  EXPECT_EQ(pool.GetIdentifierStyleValue(kKeywordAuto), pool.GetIdentifierStyleValue(kKeywordAuto));
  EXPECT_EQ(pool.GetIdentifierStyleValue(835)->keyword(), 835);
  EXPECT_EQ(EscapedText(pool.GetIdentifierStyleValue(kKeywordAuto)), "auto");
  // Transparent, white and black have their own members in the pool, so asking for them must not
  // add to the colour cache.
  uint32_t before = pool.color_cache_size();
  EXPECT_EQ(pool.GetColorStyleValue(0)->color(), 0u);
  EXPECT_EQ(pool.GetColorStyleValue(0xFFFFFFFF), pool.GetColorStyleValue(0xFFFFFFFF));
  EXPECT_EQ(pool.GetColorStyleValue(0xFF000000), pool.GetColorStyleValue(0xFF000000));
  EXPECT_EQ(pool.color_cache_size(), before);
  const ColorStyleValue* kept = pool.GetColorStyleValue(0xFF123456);
  // 600 distinct colours exceed the limit of 512, so the cache must empty itself during the loop.
  for (uint32_t i = 0; i < 600; ++i) (void)pool.GetColorStyleValue(0xFF000001 + i);
  // The extra one allows for a cache that has just passed its limit and not yet been emptied.
  EXPECT_LE(pool.color_cache_size(), StyleValuePool::kColorCacheLimit + 1);
  EXPECT_EQ(kept->color(), 0xFF123456u);  // still usable after the flush
  EXPECT_FALSE(pool.CssWideValue(kKeywordInherit) == pool.CssWideValue(kKeywordInitial));
  EXPECT_FALSE(StyleValue::Equals(*pool.inherit_value(), *pool.initial_value()));
  // A keyword's text is made once and shared; no keyword has none.
  EXPECT_EQ(&KeywordNameString(kKeywordAuto), &KeywordNameString(kKeywordAuto));
  EXPECT_EQ(KeywordNameString(kKeywordAuto), StyleText("auto"));
  // Keyword ids run from 1 to kKeywordCount inclusive, so the count itself is a valid id with a
  // name, while 0 and -1 have none.
  EXPECT_FALSE(KeywordNameString(kKeywordCount).IsNull());
  EXPECT_TRUE(KeywordNameString(-1).IsNull());
  EXPECT_TRUE(KeywordNameString(0).IsNull());
}

TEST(StyleValuePoolDeathTest, KeywordIdsPastTheLastTrap) {
  // The identifier array has kKeywordCount + 1 slots, which makes this the first id out of range.
  // The second argument is a pattern that the dying process's error output must match.
  EXPECT_DEATH((void)StyleValuePool::Instance().GetIdentifierStyleValue(kKeywordCount + 1),
               "keyword");
  EXPECT_DEATH((void)StyleValuePool::Instance().GetIdentifierStyleValue(-1), "keyword");
}

TEST(StyleValuePoolTest, FamilyNamesArePooledAndBounded) {
  StyleValuePool& pool = StyleValuePool::Instance();
  RefString name = StyleText("Arial");
  // The second name is built separately from the same characters, so the match must be by content
  // and not by string address.
  EXPECT_EQ(pool.FontFamilyNameValue(name), pool.FontFamilyNameValue(StyleText("Arial")));
  EXPECT_NE(pool.FontFamilyNameValue(RefString()), pool.FontFamilyNameValue(RefString()));
  // 3072 distinct names pass the limit of 1024 several times over, so the bound must hold after
  // repeated emptying.
  for (uint32_t i = 0; i < 3 * StyleValuePool::kFamilyNameCacheLimit; ++i) {
    (void)pool.FontFamilyNameValue(StyleText("family " + std::to_string(i)));
  }
  EXPECT_LE(pool.family_cache_size(), StyleValuePool::kFamilyNameCacheLimit);
}

TEST(StyleValueTest, TextOfCompositeValues) {
  StyleValuePool& pool = StyleValuePool::Instance();
  const StyleValue* a = pool.CreateNumeric(1, kUnitPixels);
  const StyleValue* b = pool.CreateNumeric(2, kUnitPixels);
  // The last argument decides whether equal halves collapse: 0 writes 1px once, 1 writes both.
  EXPECT_EQ(EscapedText(StyleValuePair::Create(a, a, 0)), "1px");
  EXPECT_EQ(EscapedText(StyleValuePair::Create(a, a, 1)), "1px 1px");
  // The fourth side is dropped when it equals the second, and only then may the third be dropped
  // when it equals the first. So a b a b shortens to two, a b b b to three, and a b a a needs all
  // four.
  struct Case {
    const StyleValue* sides[4];
    const char* text;
  } quads[] = {{{a, a, a, a}, "1px"},
               {{a, b, a, b}, "1px 2px"},
               {{a, b, b, b}, "1px 2px 2px"},
               {{a, b, a, a}, "1px 2px 1px 1px"}};
  for (const Case& c : quads) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EscapedText(MakeStyleValue<QuadStyleValue>(1, c.sides[0], c.sides[1], c.sides[2],
                                                         c.sides[3])),
              c.text);
  }
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  const StyleValue* empty = MakeStyleValue<StringStyleValue>(RefString());
  list->Append(pool.GetIdentifierStyleValue(kKeywordAuto));
  list->Append(pool.CreateNumeric(1, kUnitNone));
  list->Append(pool.GetIdentifierStyleValue(kKeywordNone));
  // An item with a null text still keeps its place between separators, which leaves the gap in the
  // middle.
  EXPECT_EQ(EscapedText(list), "auto, , none");
  (void)empty;
  // An identifier cannot start with a plain digit, so 1 is written as its hex code 31. The space
  // ends the escape; without it the following a would be read as another hex digit.
  EXPECT_EQ(EscapedText(MakeStyleValue<CustomIdentStyleValue>(InternedString("1a"))), "\\\\31 a");
  EXPECT_EQ(EscapedText(MakeStyleValue<CustomIdentStyleValue>(kPropertyColor)), "color");
}

TEST(StyleValueTest, CountersWriteTheirSeparatorAndANonDecimalStyle) {
  StyleValuePool& pool = StyleValuePool::Instance();
  const StyleValue* name = MakeStyleValue<CustomIdentStyleValue>(InternedString("item"));
  // Decimal is the default counter style and is left out of the text; upper-roman has to be
  // written.
  const StyleValue* decimal = pool.GetIdentifierStyleValue(kKeywordDecimal);
  const StyleValue* roman = pool.GetIdentifierStyleValue(kKeywordUpperRoman);
  // A null string means no separator, as a null pointer does, and gives counter(). The empty
  // string below is a real separator and gives counters().
  const StyleValue* none = MakeStyleValue<StringStyleValue>(RefString());
  const StyleValue* dot = MakeStyleValue<StringStyleValue>(StyleText("."));
  const StyleValue* empty = MakeStyleValue<StringStyleValue>(StyleText(""));
  struct Case {
    const StyleValue* style;
    const StyleValue* separator;
    const char* text;
  } cases[] = {
      {decimal, none, "counter(item)"},
      {decimal, nullptr, "counter(item)"},
      {roman, none, "counter(item, upper-roman)"},
      {decimal, dot, "counters(item, \\\".\\\")"},
      {roman, dot, "counters(item, \\\".\\\", upper-roman)"},
      // An empty separator joins the levels with nothing between them: still counters().
      {decimal, empty, "counters(item, \\\"\\\")"},
      {roman, empty, "counters(item, \\\"\\\", upper-roman)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EscapedText(MakeStyleValue<CounterStyleValue>(name, c.style, c.separator)), c.text);
  }
}

TEST(StyleValueTest, PathValuesCompareTheirBytesAndShareOneEmptyValue) {
  auto path = [](const char16_t* text) {
    runtime_base::PathData* stream = nullptr;
    EXPECT_TRUE(runtime_base::BuildPathDataFromString(text, &stream));
    return MakeStyleValue<ByteStreamStyleValue>(stream);
  };
  // The two spellings differ in spaces and commas but parse to the same bytes, and it is the
  // parsed bytes that are compared.
  EXPECT_TRUE(StyleValue::Equals(*path(u"M 0 0 L 1 1"), *path(u"M0,0L1,1")));
  EXPECT_FALSE(StyleValue::Equals(*path(u"M 0 0 L 1 1"), *path(u"M 0 0 L 1 2")));
  const ByteStreamStyleValue* empty = ByteStreamStyleValue::Empty();
  EXPECT_EQ(empty, ByteStreamStyleValue::Empty());
  EXPECT_TRUE(empty->stream().IsEmpty());
  EXPECT_TRUE(StyleValue::Equals(*empty, *path(u"")));
}

TEST(StyleValueTest, AListGrowsPastItsInlineItems) {
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  for (int i = 0; i < 5; ++i)
    list->Append(StyleValuePool::Instance().CreateNumeric(i, kUnitNumber));
  ASSERT_EQ(list->size(), 5u);
  EXPECT_EQ(EscapedText(list), "0 1 2 3 4");
  // The pool returns the same object for 2 that the loop appended. The result reports that
  // something was removed, and the remaining items keep their order.
  EXPECT_TRUE(list->RemoveAll(*StyleValuePool::Instance().CreateNumeric(2, kUnitNumber)));
  EXPECT_EQ(EscapedText(list), "0 1 3 4");
}

TEST(StyleValueTest, TheFifthItemMovesAListToABackingOfEight) {
  StyleValueList* list = CreateStyleValueList();
  EXPECT_EQ(list->size(), 0u);
  EXPECT_EQ(list->separator(), kCommaSeparator);
  for (int i = 0; i < 4; ++i) {
    list->Append(StyleValuePool::Instance().CreateNumeric(i, kUnitNumber));
  }
  // Four items fill the inline storage exactly; the list moves only when an append finds no room,
  // and its capacity then goes from 4 to 8.
  EXPECT_TRUE(list->UsesInlineItems());
  EXPECT_EQ(list->capacity(), 4u);
  list->Append(StyleValuePool::Instance().CreateNumeric(4, kUnitNumber));
  EXPECT_FALSE(list->UsesInlineItems());
  EXPECT_EQ(list->capacity(), 8u);
  // The items must survive the move in order, including those first stored inline.
  EXPECT_EQ(EscapedText(list), "0, 1, 2, 3, 4");
}

}  // namespace
}  // namespace engine
