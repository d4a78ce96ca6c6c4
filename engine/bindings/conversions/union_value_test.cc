/*
 * Runs script expressions through ConvertScriptValueToUnion and checks which alternative a
 * UnionValue ends up holding, then sends unions back to script and compares the results there. The
 * aliases below combine alternatives whose accepted inputs overlap, so the tests pin down the
 * order in which they are tried. Throughout, tag 0 means that no alternative is held, and tag N +
 * 1 goes with slot Get<N>(), so tag 2 is read through Get<1>(). The fixture supplies the globals
 * `test` and `child` and the Convert helper; later tests cover setters, function results and the
 * lifetime of buffer memory.
 */
#include "engine/bindings/conversions/union_value.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// A dictionary of one number member with a default of 7.
const char* const kSizeKeys[] = {"size"};
// The initialiser is what makes the default work: ConvertSizeInit returns without touching `size`
// when the member is absent, so `undefined` ends up as 7 and `{size: 2}` as 2.
struct SizeInit : DictionaryRecord {
  double size = 7;
};
// Reports failure through `errors` alone, as it has no result. Each early return leaves `out` as
// the caller built it.
void ConvertSizeInit(v8::Isolate* isolate, v8::Local<v8::Value> value, SizeInit& out,
                     BindingErrorState& errors) {
  v8::Local<v8::Object> object;
  if (!BeginDictionaryConversion(value, &object, errors)) return;
  DictionaryMemberReader reader(isolate, object, kSizeKeys, 1, errors);
  v8::Local<v8::Value> member;
  // An absent member reads as undefined, so a missing `size` and an explicit `size: undefined`
  // both keep the default.
  if (!reader.Read(0, &member) || member->IsUndefined()) return;
  out.size = ToNumberFast(isolate, member, errors);
}
using SizeAlternative = DictionaryAlternative<SizeInit, &ConvertSizeInit>;

// The number of names is passed separately to EnumerationAlternative and has to change together
// with this array, as the 1 does that goes with kSizeKeys.
const char* const kModes[] = {"fast", "slow"};
constexpr char kModeName[] = "Mode";
using ModeAlternative = EnumerationAlternative<kModes, 2, kModeName>;

// The "any type of the union" checks further down look for part of this text, so a rewording has
// to keep that phrase or change the cases too.
constexpr char kMessage[] = "The value is not of any type of the union.";
// Declared with the string first: conversion still tests the interface first.
using StringOrTest =
    UnionValue<kMessage, false, StringAlternative, InterfaceAlternative<TestWrappable>>;
using SizeOrNumber = UnionValue<kMessage, false, SizeAlternative, DoubleAlternative>;
using SizeOrBoolean = UnionValue<kMessage, false, SizeAlternative, BooleanAlternative>;
using NullableNumberOrString = UnionValue<kMessage, true, DoubleAlternative, StringAlternative>;
using NumberOrMode = UnionValue<kMessage, false, DoubleAlternative, ModeAlternative>;
using TestOrBytes =
    UnionValue<kMessage, false, InterfaceAlternative<TestWrappable>,
               TypedArrayAlternative<Uint8ArrayView>, SequenceAlternative<StringElement>>;
using TestOrRestricted =
    UnionValue<kMessage, false, InterfaceAlternative<TestWrappable>, RestrictedDoubleAlternative>;

class UnionTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // Tests compare Get<N>() with this pointer, and script results with `test`, to prove that the
    // same native object came through and not an equal one.
    object_ = MakeGarbageCollected<TestWrappable>();
    SetGlobal("test", WrapNative(object_, context()->Global(), isolate()));
    SetGlobal("child", WrapNative(MakeGarbageCollected<TestChildWrappable>(), context()->Global(),
                                  isolate()));
  }

  // Runs `script` and converts its result to a fresh Union. The error state lives for this call
  // alone, so the code is copied out and the message is lost; a test that needs the message calls
  // ConvertScriptValueToUnion itself. After a failed conversion the returned union has tag 0.
  template <typename Union>
  Union Convert(const char* script, int32_t* code, int32_t mode = kNonNullableUnionUse) {
    Union value;
    SilentBindingErrorState errors(isolate());
    ConvertScriptValueToUnion(isolate(), Run(script), value, mode, errors);
    *code = errors.code();
    return value;
  }

  TestWrappable* object_ = nullptr;
};

TEST_F(UnionTest, InterfaceOrString) {
  int32_t code;
  StringOrTest value = Convert<StringOrTest>("test", &code);
  // Tag 2 is the second declared alternative. Nearly every script value has a string form, so if
  // the string were tried first, `test` would turn into text and never reach the interface.
  EXPECT_EQ(value.tag(), 2);
  EXPECT_EQ(value.Get<1>(), object_);
  // Another object converts through its own string form.
  value = Convert<StringOrTest>("({toString() { return 'other'; }})", &code);
  EXPECT_EQ(value.tag(), 1);
  EXPECT_EQ(TextOf(value.Get<0>()), "other");
  value = Convert<StringOrTest>("({toString() { throw 1; }})", &code);
  // An exception thrown by the script's own toString is passed on under the rethrow code, which
  // differs from the type error code used when nothing matches.
  EXPECT_EQ(code, kRethrowCode);
  EXPECT_EQ(value.tag(), 0);
}

TEST_F(UnionTest, DictionaryAlternatives) {
  struct Case {
    const char* script;
    int32_t tag;
    double size;
  };
  // With no nullable alternative, `undefined` counts as an empty dictionary, while the primitive 5
  // goes to the number. The size of 0 in the last row is not checked, since its tag is 2.
  const Case kNumberCases[] = {{"undefined", 1, 7}, {"({size: 2})", 1, 2}, {"5", 2, 0}};
  for (const Case& c : kNumberCases) {
    SCOPED_TRACE(c.script);
    int32_t code;
    SizeOrNumber value = Convert<SizeOrNumber>(c.script, &code);
    EXPECT_EQ(code, kNoError);
    EXPECT_EQ(value.tag(), c.tag);
    if (c.tag == 1) {
      EXPECT_EQ(value.Get<0>().size, c.size);
    }
  }
  int32_t code;
  SizeOrBoolean zero = Convert<SizeOrBoolean>("0", &code);
  // Being falsy does not make 0 a missing dictionary: it reaches the boolean alternative and is
  // stored there as false. Null, in contrast, is read as an empty dictionary.
  EXPECT_EQ(zero.tag(), 2);
  EXPECT_FALSE(zero.Get<1>());
  EXPECT_EQ(Convert<SizeOrBoolean>("null", &code).tag(), 1);
  // The nullable use tests null before the dictionary.
  EXPECT_EQ(Convert<SizeOrBoolean>("null", &code, kNullableUnionUse).tag(), 0);
}

TEST_F(UnionTest, NullableNullRoundTripsAsNull) {
  int32_t code;
  NullableNumberOrString value = Convert<NullableNumberOrString>("null", &code);
  // Null has no slot of its own: it is tag 0, and the `true` in the union's declaration makes that
  // an accepted input here even though Convert passes the non-nullable mode. Going through the
  // number alternative instead would give 0.
  EXPECT_EQ(value.tag(), 0);
  EXPECT_TRUE(ConvertUnionToScriptValue(value, context()->Global(), isolate())->IsNull());
  value = Convert<NullableNumberOrString>("'null'", &code);
  // The four-letter string is ordinary text, so it must not be mistaken for the null value.
  EXPECT_EQ(value.tag(), 2);
  EXPECT_EQ(TextOf(value.Get<1>()), "null");
}

TEST_F(UnionTest, EnumerationIsNotANumber) {
  // Any string belongs to the enumeration when a union has one. '12' is therefore looked up among
  // the modes and rejected, not parsed as the number 12; the bare number 12 below does take the
  // number alternative.
  for (const char* script : {"'sideways'", "'12'"}) {
    SCOPED_TRACE(script);
    int32_t code;
    NumberOrMode value = Convert<NumberOrMode>(script, &code);
    EXPECT_EQ(code, kTypeErrorCode);
    EXPECT_EQ(value.tag(), 0);
  }
  int32_t code;
  EXPECT_EQ(Convert<NumberOrMode>("'slow'", &code).tag(), 2);
  EXPECT_EQ(Convert<NumberOrMode>("12", &code).tag(), 1);

  NumberOrMode set;
  RefString bad;
  MakeRefStringFromUtf8(&bad, "medium", 6);
  // The native setter checks the name as well. A refused name is reported by the return value
  // alone: the union keeps tag 0 and no script exception is raised.
  EXPECT_FALSE(set.SetEnumeration<1>(bad));
  EXPECT_EQ(set.tag(), 0);
  EXPECT_FALSE(try_catch().HasCaught());
}

TEST_F(UnionTest, ViewsSequencesAndTheUnionsOwnMessage) {
  struct Case {
    const char* script;
    int32_t tag;
    int32_t code;
    const char* message_part;
  };
  // The first alternative that claims a value also owns its error: a Uint8Array over shared memory
  // fails with the view's message, not the union's. An Int8Array is claimed by none of the three,
  // the sequence included, so it gets the union's own message, as 5 does.
  const Case kCases[] = {
      {"test", 1, kNoError, ""},
      {"child", 1, kNoError, ""},
      {"new Uint8Array([1, 2])", 2, kNoError, ""},
      {"new Uint8Array(new SharedArrayBuffer(4))", 0, kTypeErrorCode, "shared"},
      {"new Int8Array(2)", 0, kTypeErrorCode, "any type of the union"},
      {"['a', 2]", 3, kNoError, ""},
      {"[{toString() { throw 1; }}]", 0, kRethrowCode, ""},
      {"5", 0, kTypeErrorCode, "any type of the union"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    TestOrBytes value;
    // The error state is kept in the loop, unlike in Convert, because the message is checked as
    // well as the code.
    SilentBindingErrorState errors(isolate());
    ConvertScriptValueToUnion(isolate(), Run(c.script), value, kNonNullableUnionUse, errors);
    EXPECT_EQ(value.tag(), c.tag);
    EXPECT_EQ(errors.code(), c.code);
    // Searches for a fragment, so the rest of the wording may change freely; the full message is
    // printed on failure.
    EXPECT_NE(TextOf(errors.message()).find(c.message_part), std::string::npos)
        << TextOf(errors.message());
    if (c.tag == 2) {
      EXPECT_EQ(value.Get<1>()->data()[1], 2);
    }
    if (c.tag == 3) {
      // Elements are converted one by one by StringElement, so the number 2 in `['a', 2]` arrives
      // as the text "2".
      EXPECT_EQ(TextOf(value.Get<2>()[1]), "2");
    }
  }
}

TEST_F(UnionTest, RestrictedNumberIsTheLastResortWithoutAString) {
  int32_t code;
  // With no string alternative to take it, '4' is converted to the number 4. An empty object
  // converts to NaN, which the restricted number refuses, so that case ends with tag 0 and a type
  // error.
  EXPECT_EQ(Convert<TestOrRestricted>("'4'", &code).Get<1>(), 4);
  EXPECT_EQ(Convert<TestOrRestricted>("({})", &code).tag(), 0);
  EXPECT_EQ(code, kTypeErrorCode);
}

TEST_F(UnionTest, SettersKeepOtherSlotsAndTheTagDecides) {
  NullableNumberOrString value;
  value.Set<0>(3.5);
  RefString text;
  MakeRefStringFromUtf8(&text, "word", 4);
  value.Set<1>(text);
  EXPECT_EQ(value.tag(), 2);
  // Setting one alternative does not clear another: slot 0 still reads 3.5 after slot 1 was set. A
  // reader must therefore go by the tag and not by what a slot contains.
  EXPECT_EQ(value.Get<0>(), 3.5);
  // Converting a copy shows that the tag travels with the slots; if it did not, the result could
  // be 3.5 or null instead of 'word'.
  NullableNumberOrString copy = value;
  v8::Local<v8::Value> script = ConvertUnionToScriptValue(copy, context()->Global(), isolate());
  ASSERT_TRUE(script->IsString());
  SetGlobal("converted", script);
  EXPECT_TRUE(RunBool("converted === 'word'"));
}

TEST_F(UnionTest, UnionResults) {
  DefineFunction("pick", [this](const v8::FunctionCallbackInfo<v8::Value>& info) {
    StringOrTest value;
    // IsTrue holds for the boolean true alone, not for truthy values, and a missing argument reads
    // as undefined, so such calls get 'none'.
    if (info[0]->IsTrue()) {
      value.Set<1>(object_);
    } else {
      RefString text;
      MakeRefStringFromUtf8(&text, "none", 4);
      value.Set<0>(text);
    }
    SetReturnValueForNative(info, value);
  });
  // Strict equality proves that the existing wrapper of object_ is returned and not a second one.
  EXPECT_TRUE(RunBool("pick(true) === test"));
  EXPECT_TRUE(RunBool("pick(false) === 'none'"));
}

// The way back for the dictionary, given to the alternative as its third argument. An empty handle
// tells the caller that writing the member failed.
v8::Local<v8::Value> SizeInitToScript(v8::Isolate* isolate, const SizeInit& record,
                                      v8::Local<v8::Object>) {
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  DictionaryMemberWriter writer(isolate, object, kSizeKeys, 1);
  if (!writer.Write(0, v8::Number::New(isolate, record.size))) return {};
  return object;
}
using BufferOrBytesOrSize =
    UnionValue<kMessage, false, ArrayBufferAlternative, TypedArrayAlternative<Uint8ArrayView>,
               DictionaryAlternative<SizeInit, &ConvertSizeInit, &SizeInitToScript>>;

TEST_F(UnionTest, BuffersViewsAndDictionariesConvertBack) {
  struct Case {
    const char* script;
    int32_t tag;
    const char* check;  // true of the global `back`, the value converted back, and `given`
  };
  // The subarray case has a view that starts at byte 1 of its buffer: `back[0] == 2` with length 2
  // shows that the offset is kept. `back !== given` shows that the way back makes a new script
  // object and does not return the one passed in.
  const Case kCases[] = {
      {"new Uint8Array([5, 6]).buffer", 1,
       "back instanceof ArrayBuffer && back !== given && new Uint8Array(back)[1] == 6"},
      {"new Uint8Array([1, 2, 3]).subarray(1)", 2,
       "back instanceof Uint8Array && back.length == 2 && back[0] == 2 && back !== given"},
      {"({size: 3})", 3, "back.size === 3 && back !== given"},
      {"undefined", 3, "back.size === 7"},
      // A shared buffer is no array buffer: it is read as a dictionary.
      {"new SharedArrayBuffer(2)", 3, "back.size === 7"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    // Stored as a global first, so that the conversion and the check below refer to the very same
    // object.
    SetGlobal("given", Run(c.script));
    int32_t code;
    BufferOrBytesOrSize value = Convert<BufferOrBytesOrSize>("given", &code);
    ASSERT_EQ(code, kNoError);
    EXPECT_EQ(value.tag(), c.tag);
    v8::Local<v8::Value> back = ConvertUnionToScriptValue(value, context()->Global(), isolate());
    ASSERT_FALSE(back.IsEmpty());
    SetGlobal("back", back);
    EXPECT_TRUE(RunBool(c.check));
  }
}

TEST_F(UnionTest, ConvertedBuffersShareTheScriptMemory) {
  Run("var bytes = new Uint8Array(4); var buffer = bytes.buffer;");
  int32_t code;
  BufferOrBytesOrSize value = Convert<BufferOrBytesOrSize>("buffer", &code);
  ASSERT_EQ(value.tag(), 1);
  value.Get<0>()->contents->data[2] = 9;  // a native write is seen by the script buffer
  EXPECT_TRUE(RunBool("bytes[2] == 9"));
  SetGlobal("back", ConvertUnionToScriptValue(value, context()->Global(), isolate()));
  // `back` is a different script object from `buffer`, yet a write through it shows up in `bytes`:
  // both directions share one block of memory.
  Run("new Uint8Array(back)[3] = 4;");
  EXPECT_TRUE(RunBool("bytes[3] == 4"));

  // The script buffer's memory outlives the script objects while the union holds it.
  BufferOrBytesOrSize copy = value;
  // Clearing `value` leaves `copy` as the union that holds the buffer, so the read after the
  // collection depends on the reference taken by copying.
  value = BufferOrBytesOrSize();
  Run("bytes = buffer = back = null;");
  isolate()->RequestGarbageCollectionForTesting(v8::Isolate::kFullGarbageCollection);
  EXPECT_EQ(copy.Get<0>()->contents->data[2], 9);

  // A buffer made natively goes to script as a copy of its bytes.
  BufferOrBytesOrSize made;
  ArrayBufferRecord* record = MakeArrayBuffer(2);
  record->contents->data[0] = 7;
  // MakeArrayBuffer hands over a counted reference, and the custom deleter gives it back when the
  // last shared_ptr goes; a plain delete would bypass the count.
  made.Set<0>(std::shared_ptr<ArrayBufferRecord>(record, &ReleaseArrayBuffer));
  SetGlobal("made", ConvertUnionToScriptValue(made, context()->Global(), isolate()));
  EXPECT_TRUE(RunBool("made.byteLength == 2 && new Uint8Array(made)[0] == 7"));
}

}  // namespace
}  // namespace engine
