/*
 * Checks how texts cross between engine records and script strings, through the conversion
 * functions and the cache itself, and how script contexts behave once collected. Most tests
 * compare record pointers, counts or script string handles rather than characters, because sharing
 * one record is the point and equal text alone would not show it. Tests of collection make their
 * handles in an inner HandleScope, let it close, then call LowMemoryNotification to force a full
 * collection. The cache belongs to the isolate's instance data, so tests that check its size call
 * Dispose first to count only their own entries.
 */
#include "engine/bindings/core/script_string_cache.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {
namespace {

using StringConversionTest = BindingTest;

// A script string that lives in the old generation (young strings cannot be made external).
v8::Local<v8::String> OldString(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  // A full collection promotes the strings that survive it; the caller's handle keeps this one
  // alive and still refers to it if the collector moves it.
  isolate->LowMemoryNotification();
  return value.As<v8::String>();
}

TEST_F(StringConversionTest, ARecordComesBackFromTheScriptEngineAsItself) {
  RefString text;
  MakeRefString(&text, "a record that crosses and comes back");
  v8::Local<v8::String> script =
      RefStringToEngineString(isolate(), RefStringSpan::FromRefString(text));
  // The script string is already external over the record, so kCopyString makes no copy here: the
  // mode matters only for strings the script engine holds itself.
  EXPECT_EQ(ScriptStringToNativeString(isolate(), script, kCopyString).record(), text.record());
  EXPECT_EQ(ScriptStringToInternedString(isolate(), script, kCopyString).string(),
            text.ToInterned());

  // An equal text in another record is answered with the same script string.
  RefString twin;
  // Same characters in a separate record, so a match below can come only from a lookup by text,
  // not by record address.
  MakeRefString(&twin, "a record that crosses and comes back");
  EXPECT_EQ(RefStringToEngineString(isolate(), RefStringSpan::FromRefString(twin)), script);

  // Length 0 must give an empty string that is not null, so callers can still tell an empty text
  // from a missing one.
  RefString empty =
      ScriptStringToNativeString(isolate(), v8::String::Empty(isolate()), kCopyString);
  EXPECT_FALSE(empty.IsNull());
  EXPECT_EQ(empty.Length(), 0u);
}

// Walks both sides of each stack limit. The euro sign does not fit in one byte, so it forces
// two-byte strings: 16 units stay on the stack, 17 make one record.
TEST_F(StringConversionTest, ShortTextsInternFromTheStackAndLongerOnesThroughARecord) {
  struct Case {
    const char* what;
    std::string source;
    bool through_record;
  };
  const Case kCases[] = {
      {"32 one-byte characters", "'" + std::string(32, 'a') + "'", false},
      {"33 one-byte characters", "'" + std::string(33, 'b') + "'", true},
      {"16 two-byte units", "'\\u20ac'.repeat(16)", false},
      {"17 two-byte units", "'\\u20ac'.repeat(17)", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    v8::Local<v8::String> script = Run(c.source).As<v8::String>();
    // The counter only grows over the thread's life, so each case measures the difference around a
    // single conversion.
    uint64_t before = internal::HeapRecordsMadeForInterning();
    InternedString interned = ScriptStringToInternedString(isolate(), script, kCopyString);
    EXPECT_EQ(internal::HeapRecordsMadeForInterning() - before, c.through_record ? 1u : 0u);
    EXPECT_EQ(interned.record()->length, static_cast<uint32_t>(script->Length()));
    EXPECT_TRUE(interned.record()->IsInterned());
    // The same text again gives the same interned record.
    EXPECT_EQ(ScriptStringToInternedString(isolate(), script, kCopyString), interned);
  }
}

// Both strings are old enough to be made external, so the mode alone decides whether that happens.
TEST_F(StringConversionTest, ExternalizingFollowsTheMode) {
  v8::Local<v8::String> kept = OldString(isolate(), Run("['kept', 'as', 'is'].join(' ')"));
  ScriptStringToInternedString(isolate(), kept, kCopyString);
  EXPECT_FALSE(kept->IsExternal());

  v8::Local<v8::String> shared = OldString(isolate(), Run("['made', 'external'].join(' ')"));
  InternedString interned = ScriptStringToInternedString(isolate(), shared, kExternalizeString);
  // An assertion, since the lines after it read through the external resource and mean nothing
  // without one.
  ASSERT_TRUE(shared->IsExternalOneByte());
  // Read back, the external string answers its interned record without copying.
  EXPECT_EQ(ScriptStringToInternedString(isolate(), shared, kCopyString), interned);
  EXPECT_EQ(ScriptStringToNativeString(isolate(), shared, kCopyString).record(), interned.record());
}

TEST_F(StringConversionTest, ResourcesReportTheirBytesAsExternalMemory) {
  // Adjusting by 0 changes nothing and returns the current total, which serves as the baseline.
  const int64_t before = isolate()->AdjustAmountOfExternalAllocatedMemory(0);
  {
    // Without this scope the handle would keep the string alive through the collection below, and
    // its bytes would never be given back.
    v8::HandleScope scope(isolate());
    RefString big = MakeRefString16(std::u16string(5000, u'\u20ac').c_str(), 5000);
    RefStringToEngineString(isolate(), RefStringSpan::FromRefString(big));
    // 5000 units of two bytes each make 10000 bytes.
    EXPECT_EQ(isolate()->AdjustAmountOfExternalAllocatedMemory(0) - before, 10000);
  }
  // Collecting the string gives the amount back.
  isolate()->LowMemoryNotification();
  EXPECT_EQ(isolate()->AdjustAmountOfExternalAllocatedMemory(0), before);
}

// Covers both ends of the cached range and the values just outside it. INT32_MIN is included
// because its magnitude does not fit in an int32_t, so negating it before formatting would
// overflow.
TEST_F(StringConversionTest, IntegerTextsZeroToHundredAreCached) {
  struct Case {
    int32_t value;
    const char* text;
    bool cached;
  };
  const Case kCases[] = {{0, "0", true},      {7, "7", true},    {100, "100", true},
                         {101, "101", false}, {-1, "-1", false}, {INT32_MIN, "-2147483648", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    RefString first = IntegerToRefString(c.value);
    EXPECT_TRUE(first.EqualsCString(c.text));
    // `first` still holds its record during the second call, so an uncached value cannot get the
    // same address again and look cached.
    EXPECT_EQ(IntegerToRefString(c.value).record() == first.record(), c.cached);
  }
}

TEST_F(StringConversionTest, ReturnValuesCarryTheCachedString) {
  // The callback must be a lambda without captures to convert to a plain function pointer, so it
  // reaches the string through a static.
  static RefString* answer = nullptr;
  RefString text;
  MakeRefString(&text, "returned through the slot");
  answer = &text;
  DefineFunction("answer", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    EngineInstanceData::From(info.GetIsolate())
        ->string_cache()
        ->SetReturnValue(info.GetReturnValue(), *answer);
  });
  EXPECT_EQ(RunString("answer()"), "returned through the slot");
  RefString none;
  answer = &none;
  // Strict comparison, so undefined or null in the slot would fail where an empty string passes.
  EXPECT_TRUE(RunBool("answer() === ''"));
  // The static outlives the test while the strings it pointed to do not.
  answer = nullptr;
}

TEST_F(StringConversionTest, GlobalPropertiesAreReadThroughTheState) {
  // The second assignment creates a property whose value is undefined, which differs from a
  // property that was never set.
  Run("globalThis.present = 42; globalThis.nothing = undefined;");
  EXPECT_TRUE(state()->GetGlobalProperty("present").IsSet(isolate()));
  EXPECT_TRUE(state()->GetGlobalProperty("nothing").IsUndefined(isolate()));
  // An absent property is an empty value, not undefined.
  ContextualScriptValue absent = state()->GetGlobalProperty("absent");
  EXPECT_FALSE(absent.IsUndefined(isolate()));
  EXPECT_TRUE(absent.ToLocal(isolate()).IsEmpty());
}

TEST_F(StringConversionTest, ACollectedContextEmptiesItsStateInTwoPasses) {
  // A counted reference held outside the scope: the state outlives its context, so it can be
  // examined after the collection.
  PlainRefPointer<ScriptContextState> kept;
  {
    v8::HandleScope scope(isolate());
    v8::Local<v8::Context> context = v8::Context::New(isolate());
    kept = ScriptContextState::Create(context, &MainScriptWorld());
    EXPECT_NE(kept->per_context_data(), nullptr);
  }
  isolate()->LowMemoryNotification();
  EXPECT_TRUE(kept->GetContext().IsEmpty());
  EXPECT_EQ(kept->per_context_data(), nullptr);
  // With the context gone there is no global object to read from, and the lookup answers an empty
  // value.
  EXPECT_TRUE(kept->GetGlobalProperty("anything").ToLocal(isolate()).IsEmpty());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

class ScriptStringCacheTest : public BindingTest {
 protected:
  ScriptStringCache* cache() { return EngineInstanceData::From(isolate())->string_cache(); }
};

// Compares addresses, not contents: equal pointers show that the script string reads the record's
// own characters. The snowman, above 0xFF, keeps the second text 16-bit.
TEST_F(ScriptStringCacheTest, ExternalStringsShareTheRecordsCharacters) {
  RefString narrow;
  MakeRefString(&narrow, "eight-bit characters shared");
  const char16_t wide_units[] = u"sixteen-bit \u2603 shared";
  RefString wide = MakeRefString16(wide_units, std::char_traits<char16_t>::length(wide_units));
  ASSERT_FALSE(wide.Is8Bit());

  v8::Local<v8::String> a = cache()->Get(isolate(), RefStringSpan::FromRefString(narrow));
  ASSERT_TRUE(a->IsExternalOneByte());
  EXPECT_EQ(static_cast<const void*>(a->GetExternalOneByteStringResource()->data()),
            narrow.record()->Characters());
  v8::Local<v8::String> b = cache()->Get(isolate(), RefStringSpan::FromRefString(wide));
  ASSERT_TRUE(b->IsExternalTwoByte());
  EXPECT_EQ(static_cast<const void*>(b->GetExternalStringResource()->data()),
            wide.record()->Characters());
}

TEST_F(ScriptStringCacheTest, ACollectedStringIsMadeAgainOnTheNextLookup) {
  RefString text;
  MakeRefString(&text, "collected and made again");
  cache()->Dispose();
  {
    v8::HandleScope scope(isolate());
    cache()->Get(isolate(), RefStringSpan::FromRefString(text));
    EXPECT_EQ(cache()->size(), 1u);
  }
  // The cache's handle is weak, so with the scope closed nothing keeps the string alive, and its
  // collection removes the entry.
  isolate()->LowMemoryNotification();
  EXPECT_EQ(cache()->size(), 0u);
  // The last-used pair went with the entry: the same record makes a fresh, cached string.
  v8::Local<v8::String> again = cache()->Get(isolate(), RefStringSpan::FromRefString(text));
  EXPECT_EQ(cache()->size(), 1u);
  EXPECT_TRUE(again->IsExternalOneByte());
  // Comparing handles tests for the same string object, not for equal text.
  EXPECT_EQ(cache()->Get(isolate(), RefStringSpan::FromRefString(text)), again);
}

// Calls CreateAndCache directly, because Get would find the first entry by its text and never
// replace it.
TEST_F(ScriptStringCacheTest, CachingAnEqualTextReplacesTheOldEntryAndItsKey) {
  RefString first;
  MakeRefString(&first, "one text in two records");
  RefString second;
  MakeRefString(&second, "one text in two records");
  ASSERT_NE(first.record(), second.record());
  cache()->Dispose();
  int32_t first_count = first.record()->count;

  v8::Local<v8::String> old_string = cache()->CreateAndCache(isolate(), first.record());
  EXPECT_GT(first.record()->count, first_count);
  // If the count is 3 here (the local string, the cache entry and the script string's resource),
  // replacing the entry leaves 2. `old_string` keeps its script string alive, so the resource's
  // reference cannot go in the meantime.
  int32_t while_cached = first.record()->count;
  v8::Local<v8::String> new_string = cache()->CreateAndCache(isolate(), second.record());
  EXPECT_NE(old_string, new_string);
  EXPECT_EQ(cache()->size(), 1u);
  // The old entry's reference is gone (the old script string's own resource keeps its one).
  EXPECT_EQ(first.record()->count, while_cached - 1);
  // Both records find the new string, and it is the new record's.
  EXPECT_EQ(cache()->Get(isolate(), RefStringSpan::FromRefString(first)), new_string);
  EXPECT_EQ(cache()->Get(isolate(), RefStringSpan::FromRefString(second)), new_string);
  EXPECT_EQ(ScriptStringToNativeString(isolate(), new_string, kCopyString).record(),
            second.record());
}

// A text longer than the script engine's longest string is refused by it: the lookup answers the
// empty string, caches nothing and gives back the reference the refused resource took.
TEST_F(ScriptStringCacheTest, ATextTheEngineRefusesReadsAsTheEmptyString) {
  struct Case {
    const char* what;
    bool eight_bit;
  } cases[] = {{"8-bit", true}, {"16-bit", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Note: the characters stay untouched, so the pages behind them are never made real.
    const uint32_t length = static_cast<uint32_t>(v8::String::kMaxLength) + 1;
    uint8_t* narrow = nullptr;
    char16_t* wide = nullptr;
    // Adopt takes over the reference the new record starts with, so the count is 1 before the
    // lookup and must be 1 again after it.
    RefString text = RefString::Adopt(
        c.eight_bit ? runtime_base::MakeUninitializedStringRecord8(length, &narrow)
                    : runtime_base::MakeUninitializedStringRecord16(length, &wide));
    cache()->Dispose();
    v8::Local<v8::String> made = cache()->Get(isolate(), RefStringSpan::FromRefString(text));
    // Stops here on an empty handle, since calling Length through one is invalid.
    ASSERT_FALSE(made.IsEmpty());
    EXPECT_EQ(made->Length(), 0);
    EXPECT_EQ(cache()->size(), 0u);
    EXPECT_EQ(text.record()->count, 1);
  }
}

}  // namespace
}  // namespace engine
