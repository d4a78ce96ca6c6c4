/*
 * Runs small script literals through the fixture and checks what the native dictionary, array and
 * iterator views make of them. Failures are watched on two separate channels: the error state
 * passed into a call, which records type errors and rethrown exceptions, and the fixture's
 * try_catch(), which sees what a call left pending in the engine. Tests that provoke a pending
 * exception reset it before the next check. Outputs are often preset to a telltale value, so that
 * both a write and a missing write show.
 */
#include "engine/bindings/conversions/engine_dictionary.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/conversions/script_sequence_conversion.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/core/typed_array_object.h"

namespace engine {
namespace {

using EngineDictionaryTest = BindingTest;

// The length comes from strlen, so a key ends at its first NUL. Call sites mostly use the result
// as a temporary, whose reference is dropped at the end of the full expression.
RefString Key(const char* text) {
  RefString key;
  MakeRefStringFromUtf8(&key, text, strlen(text));
  return key;
}

// The table's text for `key`, or "(none)".
std::string ValueOf(const StringPairTable& table, const char* key) {
  // The temporary key lives until the end of this statement, which covers the lookup by its
  // record. The bucket belongs to the table, so it can still be read on the next line.
  auto* bucket = table.Find(Key(key).record());
  return bucket == nullptr ? "(none)" : TextOf(bucket->value);
}

TEST_F(EngineDictionaryTest, ConstructClassifies) {
  struct Case {
    const char* script;
    EngineDictionary::Kind kind;
    int32_t code;
  };
  // An array counts as an object. The number 5 ends with the same kind as undefined, so only the
  // error code tells the two apart, and each row checks both.
  const Case kCases[] = {{"undefined", EngineDictionary::kUndefined, kNoError},
                         {"null", EngineDictionary::kNull, kNoError},
                         {"({})", EngineDictionary::kObject, kNoError},
                         {"[]", EngineDictionary::kObject, kNoError},
                         {"5", EngineDictionary::kUndefined, kTypeErrorCode}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    // A new state for each row keeps the type error of one row out of the next row's code.
    SilentBindingErrorState errors(isolate());
    EXPECT_EQ(EngineDictionary::Construct(isolate(), Run(c.script), errors).kind(), c.kind);
    EXPECT_EQ(errors.code(), c.code);
  }
}

TEST_F(EngineDictionaryTest, OwnPropertiesAsStrings) {
  SilentBindingErrorState errors(isolate());
  EngineDictionary dictionary = EngineDictionary::Construct(
      isolate(), Run("({a: 1, '': 'skipped', b: 'x', c: 2.5, [Symbol()]: 0})"), errors);
  StringPairTable map = dictionary.GetOwnPropertiesAsStringMap(errors);
  // Five own properties go in and three come out: the empty name is skipped and the symbol key
  // yields no entry.
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(ValueOf(map, "a"), "1");
  EXPECT_EQ(ValueOf(map, "b"), "x");
  EXPECT_EQ(ValueOf(map, "c"), "2.5");
  EXPECT_EQ(errors.code(), kNoError);
}

TEST_F(EngineDictionaryTest, AThrowingThirdGetterGivesAnEmptyMapWithTheExceptionPending) {
  SilentBindingErrorState ignored(isolate());
  // The getter sits third on purpose: a and b have been read by the time it throws, so a size of 0
  // shows that finished entries are dropped too, and d is not delivered either.
  EngineDictionary dictionary = EngineDictionary::Construct(
      isolate(), Run("({a: 1, b: 2, get c() { throw 'third'; }, d: 4})"), ignored);
  BindingErrorState errors(isolate(), kOperationContext, "Headers", "fill");
  StringPairTable map = dictionary.GetOwnPropertiesAsStringMap(errors);
  EXPECT_EQ(map.size(), 0u);
  EXPECT_EQ(errors.code(), kRethrowCode);
  ASSERT_TRUE(errors.HasException());
  // The conversion reports into `ignored`, so it cannot disturb the state being checked.
  EXPECT_EQ(TextOf(ConvertToRefString(isolate(), errors.exception(), ignored)), "third");
  errors.Clear();
}

TEST_F(EngineDictionaryTest, MemberReads) {
  SilentBindingErrorState errors(isolate());
  // Properties defined through descriptors are not enumerable by default, so each sets the flag in
  // order to show up in the name listing below. The member `inherited` lives on the prototype,
  // which tests the lookup beyond own properties.
  EngineDictionary dictionary = EngineDictionary::Construct(
      isolate(),
      Run("Object.create({inherited: 1}, {own: {value: {x: 1}, enumerable: true},"
          "                               text: {value: 'v', enumerable: true},"
          "                               bad: {get() { throw 0; }, enumerable: true}})"),
      errors);
  EXPECT_TRUE(dictionary.Has(Key("inherited"), errors));
  EXPECT_FALSE(dictionary.Has(Key("missing"), errors));
  v8::Local<v8::Value> value;
  EXPECT_TRUE(dictionary.GetValue(Key("text"), &value));
  EXPECT_FALSE(dictionary.GetValue(Key("missing"), &value));
  EXPECT_FALSE(dictionary.GetValue(Key("bad"), &value));  // swallowed
  EngineDictionary inner;
  EXPECT_TRUE(dictionary.GetDictionary(Key("own"), &inner));
  EXPECT_TRUE(inner.IsObject());
  EngineDictionary untouched;
  // The member exists and is read, so the answer is true, but a string is no object and the output
  // view is left alone. Callers have to check IsObject as well as the answer.
  EXPECT_TRUE(dictionary.GetDictionary(Key("text"), &untouched));
  EXPECT_FALSE(untouched.IsObject());
  EXPECT_EQ(errors.code(), kNoError);
  // GetValue takes no error state, so an exception leaking from the `bad` getter would show up
  // here.
  EXPECT_FALSE(try_catch().HasCaught());

  BufferVector<RefString> names = dictionary.GetPropertyNames(errors);
  std::string joined;
  for (const RefString& name : names) joined += TextOf(name) + ",";
  // Own names come first in the order they were defined, then the prototype's. The throwing getter
  // does not keep `bad` off the list.
  EXPECT_EQ(joined, "own,text,bad,inherited,");
}

TEST_F(EngineDictionaryTest, Iterators) {
  SilentBindingErrorState errors(isolate());
  EngineDictionary list =
      EngineDictionary::Construct(isolate(), Run("new Set([1, 'two'])"), errors);
  EngineDictionaryIterator iterator = list.GetIterator(nullptr);
  std::string seen;
  while (iterator.Next(errors))
    seen += TextOf(ConvertToRefString(isolate(), iterator.value(), errors)) + ";";
  EXPECT_EQ(seen, "1;two;");
  EXPECT_TRUE(iterator.done());

  // A Symbol.iterator member that is not a function gives a done iterator.
  EngineDictionary not_callable =
      EngineDictionary::Construct(isolate(), Run("({[Symbol.iterator]: 5})"), errors);
  EXPECT_TRUE(not_callable.GetIterator(nullptr).done());

  // The done flag is read before the value.
  Run("var order = [];"
      "var probe = {[Symbol.iterator]() { return {next() { return {"
      "  get done() { order.push('done'); return false; },"
      "  get value() { order.push('value'); return 1; }}; }}; }};");
  EngineDictionaryIterator ordered =
      EngineDictionary::Construct(isolate(), Run("probe"), errors).GetIterator(nullptr);
  // Only one step is taken: the probe's done is always false, so a loop over it would not end.
  EXPECT_TRUE(ordered.Next(errors));
  EXPECT_EQ(RunString("order.join()"), "done,value");
}

TEST_F(EngineDictionaryTest, AConstructedIteratorStartsNotDoneWithoutAValue) {
  SilentBindingErrorState errors(isolate());
  // A generator object has its own next method, so it can be handed to Construct directly, without
  // going through GetIterator.
  v8::Local<v8::Object> generator =
      Run("(function* () { yield 'a'; yield 'b'; })()").As<v8::Object>();
  EngineDictionaryIterator iterator = EngineDictionaryIterator::Construct(generator, isolate());
  EXPECT_FALSE(iterator.done());
  // No result has been fetched yet; value() is filled by the first successful Next.
  EXPECT_TRUE(iterator.value().IsEmpty());
  std::string seen;
  while (iterator.Next(errors))
    seen += TextOf(ConvertToRefString(isolate(), iterator.value(), errors));
  EXPECT_EQ(seen, "ab");
  EXPECT_TRUE(iterator.done());
  EXPECT_FALSE(iterator.Next(errors));  // stays done
  // A next that throws ends the walk with the exception recorded.
  EngineDictionaryIterator throwing = EngineDictionaryIterator::Construct(
      Run("({ next() { throw new Error('stop'); } })").As<v8::Object>(), isolate());
  EXPECT_FALSE(throwing.Next(errors));
  EXPECT_TRUE(throwing.done());
  EXPECT_EQ(errors.code(), kRethrowCode);
  // An empty handle leaves nothing to call next on, so the iterator is done from the start.
  EXPECT_TRUE(EngineDictionaryIterator::Construct({}, isolate()).done());
}

TEST_F(EngineDictionaryTest, SequencesOfDictionaries) {
  SilentBindingErrorState errors(isolate());
  BufferVector<EngineDictionary> entries = ConvertScriptValueToSequence<EngineDictionaryElement>(
      Run("[{}, null, undefined]"), 1, isolate(), errors);
  // Null and undefined are accepted as elements and keep their own kinds, so they still count
  // towards the size.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].kind(), EngineDictionary::kNull);
  EXPECT_EQ(EngineDictionaryElement::kMaxCount, 89478314u);
  SilentBindingErrorState refused(isolate());
  // One unsuitable element refuses the whole sequence: the valid {} before the 1 is not returned
  // either.
  EXPECT_TRUE(
      ConvertScriptValueToSequence<EngineDictionaryElement>(Run("[{}, 1]"), 1, isolate(), refused)
          .empty());
  EXPECT_EQ(refused.code(), kTypeErrorCode);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A key the script engine internalizes into an existing string loses its tie to our record: the
// record dies with its last reference, and a later record at the same address must not be
// answered with the old string.
TEST_F(EngineDictionaryTest, ShortKeysAreNotConfusedAfterTheirRecordsDie) {
  SilentBindingErrorState errors(isolate());
  EngineDictionary dictionary = EngineDictionary::Construct(isolate(), Run("({a: 1})"), errors);
  EXPECT_TRUE(dictionary.Has(Key("a"), errors));
  // Each key's record may be freed at the end of its statement, so the next one can land at an
  // address used before. If the old string were still tied to that address, the lookup would find
  // "a" and answer true.
  for (const char* key : {"b", "zz", "zzz", "q"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(dictionary.Has(Key(key), errors));
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The error state is dropped on return, so a value that is neither an object, null nor undefined
// would come back as kUndefined without a trace. The tests here pass object literals.
EngineDictionary DictionaryOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  SilentBindingErrorState errors(isolate);
  return EngineDictionary::Construct(isolate, value, errors);
}

TEST_F(EngineDictionaryTest, TypedReadsConvertWithTheEngineRules) {
  EngineDictionary options = DictionaryOf(
      isolate(), Run("({u: undefined, n: 65537, neg: -1, d: '2.5', s: 12, o: {toString() {"
                     "  return 'made'; }}, t: true})"));
  // Starts as true so that the false written for the undefined member is visible.
  bool flag = true;
  EXPECT_TRUE(options.GetBoolean(Key("u"), &flag));
  EXPECT_FALSE(flag);
  EXPECT_TRUE(options.GetBoolean(Key("t"), &flag));
  EXPECT_TRUE(flag);
  int32_t integer = 0;
  // The string '2.5' becomes the number 2.5 and is then truncated to 2.
  EXPECT_TRUE(options.GetInt32(Key("d"), &integer));
  EXPECT_EQ(integer, 2);
  uint16_t low = 0;
  // 65537 is 0x10001, whose low 16 bits are 1; -1 has all bits set, which leaves 0xFFFF.
  EXPECT_TRUE(options.GetUnsigned16(Key("n"), &low));
  EXPECT_EQ(low, 1);
  EXPECT_TRUE(options.GetUnsigned16(Key("neg"), &low));
  EXPECT_EQ(low, 0xFFFF);
  double number = 0;
  bool present = false;
  EXPECT_TRUE(options.GetDouble(Key("d"), &number, &present));
  EXPECT_EQ(number, 2.5);
  EXPECT_TRUE(present);
  // A missing member resets `present` but not `number`, which keeps the 2.5 of the read before.
  EXPECT_FALSE(options.GetDouble(Key("missing"), &number, &present));
  EXPECT_FALSE(present);
  EXPECT_EQ(number, 2.5);  // untouched

  RefString text;
  EXPECT_TRUE(options.GetString(Key("u"), &text));
  EXPECT_EQ(TextOf(text), "undefined");
  EXPECT_TRUE(options.GetString(Key("s"), &text));
  EXPECT_EQ(TextOf(text), "12");
  EXPECT_TRUE(options.GetString(Key("o"), &text));
  EXPECT_EQ(TextOf(text), "made");
  InternedString interned;
  EXPECT_TRUE(options.GetInternedString(Key("o"), &interned));
  EXPECT_EQ(interned, InternedString("made"));
  EXPECT_TRUE(options.GetInternedString(Key("s"), &interned));
  EXPECT_EQ(interned, InternedString("12"));
  EXPECT_FALSE(try_catch().HasCaught());
}

TEST_F(EngineDictionaryTest, AThrowingGetterFailsEveryReadWithNothingPending) {
  EngineDictionary options =
      DictionaryOf(isolate(), Run("({get bad() { throw new Error('getter'); }})"));
  RefString key = Key("bad");
  bool flag = false;
  // The sevens and the text "kept" are markers: a failed read that wrote its output would replace
  // them.
  int32_t integer = 7;
  uint16_t low = 7;
  double number = 7;
  // Starts as true because GetDouble must clear it even when the read fails, unlike the other
  // outputs.
  bool present = true;
  RefString text;
  MakeRefString(&text, "kept");
  InternedString interned;
  BufferVector<RefString> list;
  ScriptArrayView array;
  TypedArrayObject* view = nullptr;
  EngineDictionary nested;
  v8::Local<v8::Value> value;
  EXPECT_FALSE(options.GetValue(key, &value));
  EXPECT_FALSE(options.GetDictionary(key, &nested));
  EXPECT_FALSE(options.GetBoolean(key, &flag));
  EXPECT_FALSE(options.GetInt32(key, &integer));
  EXPECT_FALSE(options.GetUnsigned16(key, &low));
  EXPECT_FALSE(options.GetDouble(key, &number, &present));
  EXPECT_FALSE(options.GetString(key, &text));
  EXPECT_FALSE(options.GetInternedString(key, &interned));
  EXPECT_FALSE(options.GetStringList(key, &list));
  EXPECT_FALSE(options.GetArray(key, &array));
  EXPECT_FALSE(options.GetArrayBufferView(key, &view));
  // One check covers all eleven reads above, since none of them resets the fixture's scope.
  EXPECT_FALSE(try_catch().HasCaught());
  EXPECT_EQ(integer, 7);
  EXPECT_EQ(low, 7);
  EXPECT_EQ(number, 7);
  EXPECT_FALSE(present);
  EXPECT_EQ(TextOf(text), "kept");
}

// A conversion runs after the member was read, so what it throws reaches the caller.
TEST_F(EngineDictionaryTest, AThrowingConversionStaysPending) {
  // The two methods throw different texts, so the caught value tells which one ran: to-number
  // tries valueOf first, to-string tries toString first.
  EngineDictionary options = DictionaryOf(
      isolate(), Run("({v: {valueOf() { throw 'number'; }, toString() { throw 'text'; }}})"));
  double number = 7;
  bool present = false;
  EXPECT_FALSE(options.GetDouble(Key("v"), &number, &present));
  // Presence is settled by the read, before the conversion fails, so `present` is true although
  // the call answered false.
  EXPECT_TRUE(present);
  EXPECT_EQ(number, 7);
  ASSERT_TRUE(try_catch().HasCaught());
  SilentBindingErrorState ignored(isolate());
  EXPECT_EQ(TextOf(ConvertToRefString(isolate(), try_catch().Exception(), ignored)), "number");
  // Without this reset the HasCaught check after GetString would pass on the old exception.
  try_catch().Reset();
  RefString text;
  EXPECT_FALSE(options.GetString(Key("v"), &text));
  EXPECT_TRUE(try_catch().HasCaught());
  try_catch().Reset();
}

TEST_F(EngineDictionaryTest, StringListsAndArrays) {
  EngineDictionary options = DictionaryOf(
      isolate(), Run("({list: [1, 'b', {toString() { return 'c'; }}], empty: [], plain: {0: 'a', "
                     "length: 1}, bad: ['kept', {toString() { throw 'no'; }}, 'never']})"));
  BufferVector<RefString> list;
  EXPECT_TRUE(options.GetStringList(Key("list"), &list));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(TextOf(list[0]) + TextOf(list[1]) + TextOf(list[2]), "1bc");
  BufferVector<RefString> empty;
  EXPECT_TRUE(options.GetStringList(Key("empty"), &empty));
  EXPECT_EQ(empty.size(), 0u);
  // An object with a length and an index 0 is only array-like, and that is not enough.
  EXPECT_FALSE(options.GetStringList(Key("plain"), &empty));
  BufferVector<RefString> partial;
  // 'kept' is appended, the second element throws and ends the walk, and 'never' is not reached,
  // which leaves one entry.
  EXPECT_FALSE(options.GetStringList(Key("bad"), &partial));
  ASSERT_EQ(partial.size(), 1u);
  EXPECT_EQ(TextOf(partial[0]), "kept");
  EXPECT_TRUE(try_catch().HasCaught());
  try_catch().Reset();

  ScriptArrayView array;
  EXPECT_TRUE(options.GetArray(Key("list"), &array));
  EXPECT_EQ(array.array->Length(), 3u);
  EXPECT_EQ(array.isolate, isolate());
  ScriptArrayView untouched;
  EXPECT_FALSE(options.GetArray(Key("plain"), &untouched));
  EXPECT_TRUE(untouched.array.IsEmpty());
  EXPECT_TRUE(untouched.IsNullOrUndefined());
}

// The objects of an array are read one by one as dictionaries; other elements, indexes past the
// end and an empty view give nothing.
TEST_F(EngineDictionaryTest, ArrayElementsAreReadAsDictionaries) {
  EngineDictionary options =
      DictionaryOf(isolate(), Run("({list: [{name: 'first'}, 7, null, {name: 'last'}]})"));
  ScriptArrayView array;
  ASSERT_TRUE(options.GetArray(Key("list"), &array));
  EXPECT_FALSE(array.IsNullOrUndefined());
  uint32_t length = 0;
  ASSERT_TRUE(array.Length(&length));
  EXPECT_EQ(length, 4u);
  struct Case {
    // Index 4 equals the length, the first one out of range; 1 and 2 are in range but hold a
    // number and null.
    uint32_t index;
    const char* name;  // null: no dictionary
  } cases[] = {{0, "first"}, {1, nullptr}, {2, nullptr}, {3, "last"}, {4, nullptr}, {99, nullptr}};
  for (const Case& c : cases) {
    EngineDictionary element;
    bool read = array.ObjectAt(c.index, &element);
    EXPECT_EQ(read, c.name != nullptr) << c.index;
    // EXPECT_EQ does not stop the test, so after a mismatch this also avoids reading a name from
    // an element that was not filled in.
    if (!read || c.name == nullptr) continue;
    RefString name;
    ASSERT_TRUE(element.GetString(Key("name"), &name)) << c.index;
    EXPECT_EQ(TextOf(name), c.name);
  }
  ScriptArrayView empty;
  EngineDictionary none;
  EXPECT_FALSE(empty.Length(&length));
  EXPECT_FALSE(empty.ObjectAt(0, &none));
  EXPECT_FALSE(try_catch().HasCaught());
}

// Elements added by a conversion are read too: the length is not taken once up front.
TEST_F(EngineDictionaryTest, AStringListSeesElementsAddedWhileConverting) {
  // Converting element 0 pushes 'b', so the length goes from 1 to 2 before it is read again.
  // Converting 'b' adds nothing, and the walk ends with two entries.
  EngineDictionary options = DictionaryOf(
      isolate(), Run("var grown = ['a']; grown[0] = {toString() { grown.push('b'); return 'a'; }};"
                     "({grown})"));
  BufferVector<RefString> list;
  EXPECT_TRUE(options.GetStringList(Key("grown"), &list));
  EXPECT_EQ(list.size(), 2u);
}

TEST_F(EngineDictionaryTest, TypedArrayMembersGiveOneNativeObject) {
  EngineDictionary options =
      DictionaryOf(isolate(), Run("var bytes = new Uint8Array([1, 2, 3]);"
                                  "({bytes, number: 1, data: new DataView(new ArrayBuffer(2))})"));
  TypedArrayObject* view = nullptr;
  ASSERT_TRUE(options.GetArrayBufferView(Key("bytes"), &view));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->kind(), TypedArrayKind::kUint8);
  EXPECT_EQ(view->view()->length(), 3u);
  view->view()->base_address()[0] = 9;  // shares the script array's bytes
  EXPECT_TRUE(RunBool("bytes[0] === 9"));
  // The native object made by the first read is bound to the script array, so a second read gives
  // the same pointer.
  TypedArrayObject* again = nullptr;
  ASSERT_TRUE(options.GetArrayBufferView(Key("bytes"), &again));
  EXPECT_EQ(again, view);
  // Preset to a real object, so that the null below proves the output was written.
  TypedArrayObject* other = view;
  EXPECT_TRUE(options.GetArrayBufferView(Key("number"), &other));
  EXPECT_EQ(other, nullptr);
  other = view;
  // A DataView is a view over a buffer but not a typed array, so it also gives null with a true
  // answer.
  EXPECT_TRUE(options.GetArrayBufferView(Key("data"), &other));
  EXPECT_EQ(other, nullptr);
}

}  // namespace
}  // namespace engine
