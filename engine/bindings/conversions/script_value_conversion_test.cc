/*
 * Feeds small script expressions to the conversion functions and compares the native result with
 * the error code or message left in the error state. The integer tests put their expressions in
 * tables and send them through one shared runner; the others evaluate text with the fixture's Run.
 * The opposite direction is checked from script: a converted value is stored as a global and a
 * boolean expression inspects it. Sharing is proved by comparing string records, not text. An
 * error state used for several steps keeps its code, so it is cleared before a later step expects
 * no error.
 */
#include "engine/bindings/conversions/script_value_conversion.h"

#include <gtest/gtest.h>

#include <math.h>

#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

using ConversionTest = BindingTest;

// Each case: a script expression, the mode, the expected result, and whether a type error is
// expected.
struct IntegerCase {
  const char* script;
  IntegerConversionMode mode;
  // Held as a double so that one table type serves results from 8 to 64 bits, signed or unsigned.
  double expected;
  // When true, expected is 0 in these tables, because a refused conversion returns 0 beside the
  // recorded error.
  bool type_error;
};

// Convert is called as (isolate, value, mode, errors). A function with another parameter order
// needs an adapting lambda, as Int32ByMode shows.
template <typename Convert>
void RunIntegerCases(ConversionTest* test, v8::Isolate* isolate, const IntegerCase* cases,
                     size_t count, Convert convert,
                     std::string (*run)(ConversionTest*, const char*)) {
  (void)run;
  (void)test;
  for (size_t i = 0; i < count; ++i) {
    const IntegerCase& c = cases[i];
    // Adds the expression to any failure below; without it a failing row could not be told from
    // its neighbours.
    SCOPED_TRACE(c.script);
    // ToLocalChecked aborts the process on an empty result, so each expression must compile and
    // finish without throwing. Conversions that run throwing script are tested separately, in
    // AThrowingValueOfIsRethrown.
    v8::Local<v8::Value> value =
        v8::Script::Compile(isolate->GetCurrentContext(),
                            v8::String::NewFromUtf8(isolate, c.script).ToLocalChecked())
            .ToLocalChecked()
            ->Run(isolate->GetCurrentContext())
            .ToLocalChecked();
    // A fresh state for each row keeps one row's type error from reaching the next.
    SilentBindingErrorState errors(isolate);
    // The cast is exact up to 32 bits. A 64-bit result may round: 18446744073709551615 becomes
    // 2^64 as a double, and the table's literal rounds in the same way, so the two still compare
    // equal.
    double got = static_cast<double>(convert(isolate, value, c.mode, errors));
    EXPECT_EQ(errors.code(), c.type_error ? kTypeErrorCode : kNoError);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(ConversionTest, Int32ByMode) {
  // Wrapping works modulo 2^32 into the signed range: 4294967297 is 2^32 + 1 and gives 1, while
  // 2147483648 is 2^31 and gives -2^31. Infinity has no remainder and wraps to 0. Clamping stops
  // at the nearest bound, so -1e10 gives -2147483648. Enforcing the range drops the fraction of
  // 1.9 but refuses 2147483648, one above the maximum.
  const IntegerCase kCases[] = {
      {"2147483648 - 0.1", kClampConversion, 2147483647, false},
      {"-0.9", kClampConversion, 0, false},
      {"2.5", kClampConversion, 2, false},  // truncation, not ties-to-even
      {"NaN", kClampConversion, 0, false},
      {"-1e10", kClampConversion, -2147483648.0, false},
      {"2147483648", kEnforceRange, 0, true},
      {"Infinity", kEnforceRange, 0, true},
      {"1.9", kEnforceRange, 1, false},
      {"4294967297", kWrapConversion, 1, false},
      {"2147483648", kWrapConversion, -2147483648.0, false},
      {"-Infinity", kWrapConversion, 0, false},
      {"'12'", kWrapConversion, 12, false},
      {"7", kEnforceRange, 7, false},
  };
  RunIntegerCases(
      this, isolate(), kCases, std::size(kCases),
      [](v8::Isolate* i, v8::Local<v8::Value> v, IntegerConversionMode m, BindingErrorState& e) {
        // ToInt32Fast takes the error state before the mode, the reverse of the runner's order,
        // hence the swap.
        return ToInt32Fast(i, v, e, m);
      },
      nullptr);
}

TEST_F(ConversionTest, NonFiniteMessageNamesTheCase) {
  v8::Local<v8::Value> infinity = Run("Infinity");
  SilentBindingErrorState errors(isolate());
  // The returned number is ignored, since the text of the error is what is compared here.
  ConvertToInt32(isolate(), infinity, kEnforceRange, errors);
  // The type name must be the one the 32-bit conversion reports, "long", or the two messages
  // differ.
  RefString expected = BuildNonFiniteMessage(INFINITY, "long");
  EXPECT_TRUE(errors.message() == expected);
}

TEST_F(ConversionTest, SmallAndWideIntegersByMode) {
  // The fraction goes before the modulo of 256: -1.5 becomes -1, then 255. Rounding down first
  // would give -2 and so 254.
  const IntegerCase kUnsigned8[] = {
      {"256", kWrapConversion, 0, false},    {"-1", kWrapConversion, 255, false},
      {"1.9", kWrapConversion, 1, false},    {"300", kClampConversion, 255, false},
      {"-5", kClampConversion, 0, false},    {"256", kEnforceRange, 0, true},
      {"-1.5", kWrapConversion, 255, false}, {"-0", kWrapConversion, 0, false},
  };
  RunIntegerCases(this, isolate(), kUnsigned8, std::size(kUnsigned8), &ConvertToUnsigned8, nullptr);
  // These rows sit at the edges of the signed range: 32768 - 65536 = -32768 and -32769 + 65536 =
  // 32767. 65536.5 loses its fraction and leaves a remainder of 0.
  const IntegerCase kInt16[] = {
      {"32768", kWrapConversion, -32768, false},
      {"-32769", kWrapConversion, 32767, false},
      {"65536.5", kWrapConversion, 0, false},
      {"-32768", kWrapConversion, -32768, false},
  };
  RunIntegerCases(this, isolate(), kInt16, std::size(kInt16), &ConvertToInt16, nullptr);
  const IntegerCase kUnsigned32[] = {
      {"-1", kEnforceRange, 0, true},
      {"-1", kClampConversion, 0, false},
      {"-1", kWrapConversion, 4294967295.0, false},
      {"4294967296.5", kClampConversion, 4294967295.0, false},
  };
  RunIntegerCases(this, isolate(), kUnsigned32, std::size(kUnsigned32), &ConvertToUnsigned32,
                  nullptr);
  // 9007199254740992 is 2^53, which fits in 64 bits but is already refused, as it lies one past
  // the largest integer that script numbers hold without ambiguity. Clamping does go up to the
  // full 64-bit maximum, which 1e20 exceeds.
  const IntegerCase kUnsigned64[] = {
      {"9007199254740992", kEnforceRange, 0, true},
      {"1e20", kClampConversion, 18446744073709551615.0, false},
  };
  RunIntegerCases(this, isolate(), kUnsigned64, std::size(kUnsigned64), &ConvertToUnsigned64,
                  nullptr);

  SilentBindingErrorState errors(isolate());
  // Compared as integers rather than through the runner's doubles, so a result off by one near
  // 2^64 would be noticed.
  EXPECT_EQ(ToUnsigned64Fast(isolate(), Run("-1"), errors), UINT64_MAX);
  EXPECT_EQ(ToInt64Fast(isolate(), Run("-2"), errors), -2);
  EXPECT_EQ(DoubleToUnsigned64Modulo(-1), UINT64_MAX);
  // 2^63 is the first power of two beyond int64_t, so a plain cast through the signed type could
  // not produce it. The result must be the top bit alone.
  EXPECT_EQ(DoubleToUnsigned64Modulo(9223372036854775808.0), uint64_t{1} << 63);
}

TEST_F(ConversionTest, RestrictedFloatRefusesOverflowAndKeepsNegativeZero) {
  SilentBindingErrorState errors(isolate());
  // 1e39 is a finite double but lies above the largest float, about 3.4e38, so narrowing it would
  // give infinity.
  EXPECT_EQ(ConvertToRestrictedFloat(isolate(), Run("1e39"), errors), 0);
  EXPECT_EQ(errors.code(), kTypeErrorCode);
  errors.Clear();
  float zero = ConvertToRestrictedFloat(isolate(), Run("-0"), errors);
  EXPECT_EQ(errors.code(), kNoError);
  // The sign bit is read directly because -0 == 0 holds, and an equality check would miss a lost
  // sign.
  EXPECT_TRUE(signbit(zero));
  EXPECT_EQ(ConvertToRestrictedDouble(isolate(), Run("NaN"), errors), 0);
  EXPECT_EQ(errors.code(), kTypeErrorCode);
}

// Widens 8-bit and 16-bit strings alike to UTF-16 units, so expectations need not know how a
// string is stored.
std::u16string Units(const RefString& string) {
  std::u16string out;
  for (uint32_t i = 0; i < string.Length(); ++i) out.push_back(string[i]);
  return out;
}

TEST_F(ConversionTest, StringsFromScriptValues) {
  const struct {
    const char* script;
    std::u16string usv;
  } kUsv[] = {
      {"'\\uD800a'", u"\uFFFDa"},
      {"'\\uDC00'", u"\uFFFD"},
      {"'x\\uD83D\\uDE00'", u"x\U0001F600"},  // a valid pair stays
      {"'plain'", u"plain"},
      {"12", u"12"},
  };
  for (const auto& c : kUsv) {
    SCOPED_TRACE(c.script);
    SilentBindingErrorState errors(isolate());
    EXPECT_EQ(Units(ConvertToUsvString(isolate(), Run(c.script), errors)), c.usv);
    EXPECT_EQ(errors.code(), kNoError);
  }
  RefString latin;
  MakeRefString(&latin, "caf\xe9");
  // One-byte units end at 0xFF, far below the surrogates at 0xD800, so there is nothing to replace
  // and the same record comes back.
  EXPECT_EQ(ReplaceUnpairedSurrogates(latin).record(), latin.record());  // 8-bit: no copy

  SilentBindingErrorState errors(isolate());
  // U+0100 is the first unit that does not fit in a byte. Refusal shows as a null string together
  // with the type error.
  EXPECT_TRUE(ConvertToByteString(isolate(), Run("'\\u0100'"), errors).IsNull());
  EXPECT_EQ(errors.code(), kTypeErrorCode);
  errors.Clear();
  EXPECT_EQ(Units(ConvertToByteString(isolate(), Run("'caf\\u00e9'"), errors)), u"caf\u00e9");
  EXPECT_EQ(errors.code(), kNoError);
  // Seventeen units put the largest accepted value, 0xFF, at index 16, after a full run of
  // sixteen. The next check puts 0x100 at index 15, the last of that run, so both sides of the
  // boundary are covered.
  EXPECT_TRUE(IsLatin1String(MakeRefString16(u"0123456789abcdef\u00ff", 17)));
  EXPECT_FALSE(IsLatin1String(MakeRefString16(u"0123456789abcde\u0100x", 17)));

  // Small integers become text without the engine's conversion; 0 to 100 come from a cache.
  RefString first = ConvertToRefString(isolate(), Run("42"), errors);
  RefString second = ConvertToRefString(isolate(), Run("42"), errors);
  EXPECT_TRUE(first.EqualsCString("42"));
  // Equal text would not prove that the cache was used; the same record does.
  EXPECT_EQ(first.record(), second.record());
  EXPECT_TRUE(ConvertToRefString(isolate(), Run("-7"), errors).EqualsCString("-7"));
  EXPECT_TRUE(ConvertToRefString(isolate(), Run("({toString() { return 'obj'; }})"), errors)
                  .EqualsCString("obj"));
}

TEST_F(ConversionTest, AThrowingValueOfIsRethrown) {
  // Both methods throw because number conversion tries valueOf first and string conversion
  // toString first, so one object serves all the converters below.
  v8::Local<v8::Value> hostile =
      Run("({valueOf() { throw new Error('boom'); }, "
          "toString() { throw new Error('boom'); }})");
  auto expect_rethrow = [&](auto convert) {
    SilentBindingErrorState errors(isolate());
    BindingErrorState throwing(isolate(), kNoContext, nullptr, nullptr);
    EXPECT_EQ(convert(throwing), 0);
    // The code must say rethrow, not type error: the script's own exception has to be passed on
    // unchanged, which the message check then confirms.
    EXPECT_EQ(throwing.code(), kRethrowCode);
    EXPECT_TRUE(throwing.HasException());
    SetGlobal("caught", throwing.exception());
    EXPECT_TRUE(RunBool("caught.message === 'boom'"));
    throwing.Clear();
  };
  expect_rethrow(
      [&](BindingErrorState& e) { return ToInt32Fast(isolate(), hostile, e, kWrapConversion); });
  expect_rethrow([&](BindingErrorState& e) {
    return ConvertToUnsigned8(isolate(), hostile, kClampConversion, e);
  });
  expect_rethrow([&](BindingErrorState& e) { return ToNumberFast(isolate(), hostile, e); });
  expect_rethrow(
      [&](BindingErrorState& e) { return ConvertToRestrictedFloat(isolate(), hostile, e); });
  expect_rethrow([&](BindingErrorState& e) {
    // A string conversion has no numeric result, so a null string is mapped to the 0 that the
    // shared check expects on failure.
    return ConvertToRefString(isolate(), hostile, e).IsNull() ? 0 : 1;
  });
}

TEST_F(ConversionTest, AStringToNativeAndBackSharesOneRecord) {
  v8::Local<v8::String> script_string = Run("['shared', 'text'].join(' ')").As<v8::String>();
  // Only strings that survived a collection are made external (young ones are copied).
  isolate()->LowMemoryNotification();
  RefString native = ScriptStringToNativeString(isolate(), script_string, kExternalizeString);
  v8::Local<v8::String> back =
      RefStringToEngineString(isolate(), RefStringSpan::FromRefString(native));
  // Converting the returned script string must lead back to the native string's record instead of
  // creating another.
  RefString again = ScriptStringToNativeString(isolate(), back, kExternalizeString);
  EXPECT_EQ(again.record(), native.record());
  // The original script string now reads the record too.
  EXPECT_EQ(ScriptStringToNativeString(isolate(), script_string, kCopyString).record(),
            native.record());
  // And the cache hands out one script string per record.
  EXPECT_EQ(RefStringToEngineString(isolate(), RefStringSpan::FromRefString(native)), back);

  // The euro sign is above 0xFF and so needs 16-bit units. The count of 11 covers the whole
  // literal.
  RefString wide = MakeRefString16(u"wide \u20ac text", 11);
  v8::Local<v8::String> wide_back =
      RefStringToEngineString(isolate(), RefStringSpan::FromRefString(wide));
  // The record is shared even with kCopyString, because this script string already reads its
  // characters from it.
  EXPECT_EQ(ScriptStringToNativeString(isolate(), wide_back, kCopyString).record(), wide.record());
  SetGlobal("wide", wide_back);
  EXPECT_TRUE(RunBool("wide === 'wide \\u20ac text'"));
}

TEST_F(ConversionTest, StringsSurviveTheirScriptStringsCollection) {
  RefString kept;
  {
    // Closing this scope drops the handles to the script string, so the collection below is free
    // to reclaim it while the native string lives on.
    v8::HandleScope scope(isolate());
    kept = ScriptStringToNativeString(isolate(), Run("'collected ' + 'soon'").As<v8::String>(),
                                      kExternalizeString);
  }
  isolate()->LowMemoryNotification();
  EXPECT_TRUE(kept.EqualsCString("collected soon"));
}

TEST_F(ConversionTest, OtherConversions) {
  SilentBindingErrorState errors(isolate());
  uint32_t length = 0;
  // The length goes through number conversion, so the string '3' counts as 3. An object without a
  // length and a primitive are both turned down.
  EXPECT_TRUE(GetArrayLikeLength(isolate(), Run("({length: '3'})"), &length, errors));
  EXPECT_EQ(length, 3u);
  EXPECT_FALSE(GetArrayLikeLength(isolate(), Run("({})"), &length, errors));
  EXPECT_FALSE(GetArrayLikeLength(isolate(), Run("5"), &length, errors));

  const char* kAllowed[] = {"left", "right"};
  RefString right;
  MakeRefString(&right, "right");
  EXPECT_TRUE(IsValidEnumValue(right, kAllowed, 2, "Side", errors));
  RefString up;
  MakeRefString(&up, "up");
  EXPECT_FALSE(IsValidEnumValue(up, kAllowed, 2, "Side", errors));
  EXPECT_EQ(errors.code(), kTypeErrorCode);
  // The message carries both the rejected value and the enumeration's name, so changing its
  // wording breaks this check.
  EXPECT_TRUE(errors.message().EqualsCString("The value 'up' is not one of the values of Side."));
  errors.Clear();
  EXPECT_TRUE(AreValidEnumValues({right, right}, kAllowed, 2, "Side", errors));
  // A valid first element does not settle the answer; the later invalid ones must make the whole
  // list fail.
  EXPECT_FALSE(AreValidEnumValues({right, up, up}, kAllowed, 2, "Side", errors));
  errors.Clear();

  v8::Local<v8::Object> iterator =
      GetIteratorFromMethod(isolate(), Run("[4, 5]").As<v8::Object>(), errors);
  // Asserted rather than expected, because the lines below use the handle.
  ASSERT_FALSE(iterator.IsEmpty());
  SetGlobal("it", iterator);
  EXPECT_TRUE(RunBool("it.next().value === 4"));
  EXPECT_TRUE(GetIteratorFromMethod(isolate(), Run("({})").As<v8::Object>(), errors).IsEmpty());
  EXPECT_EQ(errors.code(), kTypeErrorCode);
  errors.Clear();

  RefString json;
  MakeRefString(&json, "{\"a\": [1]}");
  SetGlobal("parsed", ParseJsonToScriptValue(isolate(), json, errors));
  EXPECT_TRUE(RunBool("parsed.a[0] === 1"));
  MakeRefString(&json, "{bad");
  // Malformed text gives an empty handle, and the code is the rethrow one because the JSON parser
  // raises its own exception.
  EXPECT_TRUE(ParseJsonToScriptValue(isolate(), json, errors).IsEmpty());
  EXPECT_EQ(errors.code(), kRethrowCode);

  SetGlobal("frozen", FreezeScriptObject(isolate(), Run("({x: 1})").As<v8::Object>()));
  EXPECT_TRUE(RunBool("Object.isFrozen(frozen)"));

  // The elements are typed as the base class, yet the first must appear as a TestInterface, so the
  // wrapper's type has to come from the object itself.
  std::vector<WrappableObject*> objects = {MakeGarbageCollected<TestWrappable>(), nullptr};
  SetGlobal("list", NativeSequenceToScriptArray(isolate(), objects, {}));
  EXPECT_TRUE(
      RunBool("list.length === 2 && list[1] === null && "
              "Object.prototype.toString.call(list[0]) === '[object TestInterface]'"));
}

TEST_F(ConversionTest, NativeSequencesOfEveryElementKind) {
  auto* object = MakeGarbageCollected<TestWrappable>();
  // Wrapping the object beforehand lets the checks below require that very wrapper by identity,
  // not merely an equivalent one.
  SetGlobal("wrapper", WrapNative(object, {}, isolate()));
  RefString text;
  MakeRefString(&text, "text");
  ContextualScriptValue held(state(), Run("({k: 1})"));
  // Null differs by element kind: a null object, a null object inside a union and an empty held
  // value become null, but a null string becomes ''. Object.is is used for -0 because === treats
  // it as equal to 0.
  const struct {
    const char* kind;
    v8::Local<v8::Value> array;
    const char* check;
  } kCases[] = {
      {"objects",
       NativeSequenceToScriptArray(isolate(), std::vector<TestWrappable*>{object, nullptr}, {}),
       "a.length === 2 && a[0] === wrapper && a[1] === null"},
      {"strings", NativeSequenceToScriptArray(isolate(), std::vector<RefString>{text, {}}, {}),
       "a.length === 2 && a[0] === 'text' && a[1] === ''"},
      {"string lists",
       NativeSequenceToScriptArray(isolate(), std::vector<std::vector<RefString>>{{text}, {}}, {}),
       "a[0].length === 1 && a[0][0] === 'text' && Array.isArray(a[1]) && a[1].length === 0"},
      {"floats", NativeSequenceToScriptArray(isolate(), std::vector<float>{0.5f, -0.0f}, {}),
       "a[0] === 0.5 && Object.is(a[1], -0)"},
      {"doubles", NativeSequenceToScriptArray(isolate(), std::vector<double>{1e300, NAN}, {}),
       "a[0] === 1e300 && Number.isNaN(a[1])"},
      {"objects or strings",
       NativeSequenceToScriptArray(
           isolate(),
           std::vector<ObjectOrString>{{ObjectOrString::kNull, nullptr, {}},
                                       {ObjectOrString::kObject, object, {}},
                                       {ObjectOrString::kObject, nullptr, {}},
                                       {ObjectOrString::kString, nullptr, text}},
           {}),
       "a.length === 4 && a[0] === null && a[1] === wrapper && a[2] === null && a[3] === 'text'"},
      {"held values",
       NativeSequenceToScriptArray(isolate(), std::vector<ContextualScriptValue>{held, {}}, {}),
       "a[0].k === 1 && a[1] === null"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.kind);
    ASSERT_FALSE(c.array.IsEmpty());
    SetGlobal("a", c.array);
    EXPECT_TRUE(RunBool(c.check));
  }

  // The array belongs to the creation context it was given.
  v8::Local<v8::Context> second = NewContext(&MainScriptWorld());
  // The second context's global serves as the creation context, which differs from the current
  // one, so an array made in the wrong context would be detected.
  v8::Local<v8::Value> made =
      NativeSequenceToScriptArray(isolate(), std::vector<double>{1}, second->Global());
  EXPECT_EQ(made.As<v8::Object>()->GetCreationContextChecked(), second);
}

TEST_F(ConversionTest, ReturnValueSetters) {
  // 0xFFFFFFFF does not fit a signed 32-bit integer; returned as one it would reach script as -1.
  DefineFunction("unsignedBig", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    SetReturnUnsigned32(info.GetReturnValue(), 0xFFFFFFFFu);
  });
  DefineFunction("nullString", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    SetReturnString(info.GetReturnValue(), RefString());
  });
  // The same null string as above now has to arrive as null instead of ''. The choice of setter
  // alone makes the difference.
  DefineFunction("nullableString", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    SetReturnNullableString(info.GetReturnValue(), RefString());
  });
  EXPECT_TRUE(
      RunBool("unsignedBig() === 4294967295 && nullString() === '' && "
              "nullableString() === null"));
}

}  // namespace
}  // namespace engine
