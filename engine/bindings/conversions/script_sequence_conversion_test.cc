/*
 * Exercises sequence and variadic conversion by running short scripts and comparing the native
 * vectors and error codes that come out. Getters that count their calls show how far a conversion
 * got before it stopped. Most tests use SilentBindingErrorState and inspect the recorded code or
 * message; one uses the real BindingErrorState to see the exception reach script when that object
 * is destroyed.
 */
#include "engine/bindings/conversions/script_sequence_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

using SequenceTest = BindingTest;

// Copies into a standard vector so that gtest can compare it with the expected list and print
// both.
std::vector<double> ToStd(const BufferVector<double>& v) {
  return std::vector<double>(v.begin(), v.end());
}

TEST_F(SequenceTest, NumbersFromArraysAndArrayLikes) {
  struct Case {
    const char* script;
    std::vector<double> expected;
    int32_t code;
  };
  // In the third case the length '2' converts to 2, so properties 0 and 1 give 5 and 6 and
  // property 2 is not read. Strings, functions and objects without a usable length are refused as
  // a whole.
  const Case kCases[] = {
      {"[]", {}, kNoError},
      {"[1, 2.5, '3']", {1, 2.5, 3}, kNoError},
      {"({length: '2', 0: 5, 1: 6, 2: 7})", {5, 6}, kNoError},
      {"({length: 2, 0: 5})", {}, kTypeErrorCode},  // the missing element reads undefined: NaN
      {"({})", {}, kTypeErrorCode},
      {"({length: null})", {}, kTypeErrorCode},
      {"'12'", {}, kTypeErrorCode},
      {"new Date(0)", {}, kTypeErrorCode},
      {"(function() {})", {}, kTypeErrorCode},
      {"[1, Infinity]", {}, kTypeErrorCode},
      {"({get length() { throw 1; }})", {}, kRethrowCode},
      {"[1, 2, 3].map((x, i) => i == 2 ? {valueOf() { throw 2; }} : x)", {}, kRethrowCode},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    SilentBindingErrorState errors(isolate());
    BufferVector<double> result =
        ConvertScriptValueToSequence<RestrictedNumberElement>(Run(c.script), 1, isolate(), errors);
    EXPECT_EQ(errors.code(), c.code);
    EXPECT_EQ(ToStd(result), c.expected);
    // No buffer may remain in either situation: a count of 0 returns before anything is reserved,
    // and a failure clears the vector and shrinks it to nothing. For [1, Infinity] the room for
    // two elements and the converted 1 are given up again.
    if (c.expected.empty()) {
      EXPECT_EQ(result.data(), nullptr);
    }
  }
}

TEST_F(SequenceTest, NotASequenceNamesTheArgument) {
  SilentBindingErrorState second(isolate());
  ConvertScriptValueToSequence<StringElement>(Run("5"), 2, isolate(), second);
  EXPECT_NE(TextOf(second.message()).find("Argument 2 "), std::string::npos)
      << TextOf(second.message());
  // The same bad value with index 0, as for a nested sequence, is still a type error, but its text
  // names no argument.
  SilentBindingErrorState nested(isolate());
  ConvertScriptValueToSequence<StringElement>(Run("5"), 0, isolate(), nested);
  EXPECT_EQ(nested.code(), kTypeErrorCode);
  EXPECT_EQ(TextOf(nested.message()).find("Argument"), std::string::npos);
}

TEST_F(SequenceTest, ThrowingGetterStopsAndLeavesTheExceptionPending) {
  // Each getter counts its own read, and the one at index 2 throws a known object, so the test can
  // check both where the loop stopped and which exception came through.
  Run("var reads = 0; var thrown = new Error('third');"
      "var list = {length: 5, get 0() { ++reads; return 'a'; }, get 1() { ++reads; return 'b'; },"
      "            get 2() { ++reads; throw thrown; }, get 3() { ++reads; return 'd'; }}");
  // Declared outside the block so that it outlives the error state, which throws when the block
  // ends.
  BufferVector<RefString> result;
  {
    BindingErrorState errors(isolate(), kOperationContext, "Widget", "names");
    result = ConvertScriptValueToSequence<StringElement>(Run("list"), 1, isolate(), errors);
    EXPECT_EQ(errors.code(), kRethrowCode);
    ASSERT_TRUE(errors.HasException());
    EXPECT_TRUE(errors.exception()->StrictEquals(Run("thrown")));
  }
  // The error state threw the script's own exception when it ended.
  ASSERT_TRUE(try_catch().HasCaught());
  // Taken out before the reset, which would discard it. The reset must come before the next Run,
  // so that script starts with no earlier exception recorded.
  v8::Local<v8::Value> caught = try_catch().Exception();
  try_catch().Reset();
  EXPECT_TRUE(caught->StrictEquals(Run("thrown")));
  EXPECT_TRUE(result.empty());
  // Getters 0, 1 and 2 ran; the one at index 3 was not reached.
  EXPECT_EQ(RunString("String(reads)"), "3");
}

TEST_F(SequenceTest, LimitIsCheckedBeforeAnyElementAndRoomIsCapped) {
  // The largest count for 8-byte elements passes the limit check; with a throwing first element
  // the conversion ends at once, having reserved only the capped room.
  Run("var reads = 0;"
      "function huge(n) { return {length: n, get 0() { ++reads; throw 'first'; }}; }");
  // 268434943 elements of 8 bytes take 2147479544 bytes, just below 2 GiB less 4 KiB, which is
  // 2147479552.
  EXPECT_EQ(RestrictedNumberElement::kMaxCount, 268434943u);
  SilentBindingErrorState at_limit(isolate());
  ConvertScriptValueToSequence<RestrictedNumberElement>(Run("huge(268434943)"), 1, isolate(),
                                                        at_limit);
  EXPECT_EQ(at_limit.code(), kRethrowCode);
  // The getter at index 0 ran once, which shows that the count passed the limit check.
  EXPECT_EQ(RunString("String(reads)"), "1");

  // One element more comes to exactly 2147479552 bytes and is refused. The read counter stays at
  // 1, so no element was touched.
  SilentBindingErrorState beyond(isolate());
  ConvertScriptValueToSequence<RestrictedNumberElement>(Run("huge(268434944)"), 1, isolate(),
                                                        beyond);
  EXPECT_EQ(beyond.code(), kSecondNativeErrorCode);
  EXPECT_EQ(RunString("String(reads)"), "1");

  // The capacity is the smaller of the count and the cap: a huge claim reserves 16384 elements, a
  // count of 3 reserves 3.
  EXPECT_EQ(InitialSequenceCapacity(268434943), kSequenceReservationCap);
  EXPECT_EQ(InitialSequenceCapacity(3), 3u);
}

TEST_F(SequenceTest, GrowsPastTheReservation) {
  SilentBindingErrorState errors(isolate());
  BufferVector<double> result = ConvertScriptValueToSequence<UnrestrictedNumberElement>(
      Run("Array.from({length: 5000}, (_, i) => i)"), 1, isolate(), errors);
  // An ASSERT, because the index below is only valid if all 5000 elements arrived.
  ASSERT_EQ(result.size(), 5000u);
  EXPECT_EQ(result[4999], 4999);
}

TEST_F(SequenceTest, NestedStringSequences) {
  SilentBindingErrorState errors(isolate());
  // The inner sequences go through the same conversion as the outer one, so the number 1 becomes
  // the string "1" and an array-like object is accepted beside real arrays.
  BufferVector<BufferVector<RefString>> result =
      ConvertScriptValueToSequence<StringSequenceElement>(
          Run("[['a', 1], [], {length: 1, 0: 'z'}]"), 1, isolate(), errors);
  EXPECT_EQ(errors.code(), kNoError);
  ASSERT_EQ(result.size(), 3u);
  ASSERT_EQ(result[0].size(), 2u);
  EXPECT_EQ(TextOf(result[0][1]), "1");
  EXPECT_TRUE(result[1].empty());
  EXPECT_EQ(TextOf(result[2][0]), "z");

  // 'b' has a length but is a primitive string, so it is no sequence. Its failure also discards
  // ['a'], which had already been converted.
  SilentBindingErrorState inner(isolate());
  auto refused =
      ConvertScriptValueToSequence<StringSequenceElement>(Run("[['a'], 'b']"), 1, isolate(), inner);
  EXPECT_EQ(inner.code(), kTypeErrorCode);
  EXPECT_TRUE(refused.empty());
}

TEST_F(SequenceTest, InterfaceElements) {
  auto* first = MakeGarbageCollected<TestWrappable>();
  auto* second = MakeGarbageCollected<TestChildWrappable>();
  SetGlobal("first", WrapNative(first, context()->Global(), isolate()));
  SetGlobal("second", WrapNative(second, context()->Global(), isolate()));

  SilentBindingErrorState errors(isolate());
  // Pointers to collected objects go into a GcHeapVector, which is filled in place through the
  // Into form.
  GcHeapVector<TestWrappable*> objects;
  EXPECT_TRUE(ConvertScriptValueToSequenceInto<InterfaceElement<TestWrappable>>(
      Run("[first, second]"), 1, isolate(), errors, objects));
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0], first);
  EXPECT_EQ(objects[1], static_cast<TestWrappable*>(second));

  // `second` is a TestChildWrappable and converts; `first` is only the base interface and fails,
  // so the vector must lose the element it already held.
  SilentBindingErrorState mismatch(isolate());
  GcHeapVector<TestChildWrappable*> children;
  EXPECT_FALSE(ConvertScriptValueToSequenceInto<InterfaceElement<TestChildWrappable>>(
      Run("[second, first]"), 1, isolate(), mismatch, children));
  EXPECT_EQ(mismatch.code(), kTypeErrorCode);
  EXPECT_TRUE(children.empty());
}

TEST_F(SequenceTest, VariadicArguments) {
  struct Seen {
    int32_t code = -1;
    std::vector<std::string> strings;
  } seen;
  // The conversion needs a live callback info, so it runs inside a native function, and the
  // results are copied to `seen` for checking after the call.
  DefineFunction("variadic", [&seen](const v8::FunctionCallbackInfo<v8::Value>& info) {
    SilentBindingErrorState errors(info.GetIsolate());
    BufferVector<RefString> strings = ConvertVariadicArguments<StringElement>(info, 2, errors);
    seen.code = errors.code();
    // Without this, the strings of the previous call would still be there when a failed conversion
    // adds none.
    seen.strings.clear();
    for (const RefString& s : strings) seen.strings.push_back(TextOf(s));
  });
  // Two arguments with a start index of 2 leave nothing to convert, which is success with an empty
  // result and not an error.
  Run("variadic(1, 2)");
  EXPECT_EQ(seen.code, kNoError);
  EXPECT_TRUE(seen.strings.empty());
  // Four arguments less the start index of 2 leave two elements; the number 4 arrives as "4".
  Run("variadic(1, 2, 'x', 4)");
  EXPECT_EQ(seen.strings, (std::vector<std::string>{"x", "4"}));
  // 'x' is converted before toString throws, so the empty result shows that a late failure drops
  // the earlier elements too.
  Run("variadic(1, 2, 'x', {toString() { throw 0; }})");
  EXPECT_EQ(seen.code, kRethrowCode);
  EXPECT_TRUE(seen.strings.empty());
}

}  // namespace
}  // namespace engine
