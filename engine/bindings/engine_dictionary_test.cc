#include "engine/bindings/engine_dictionary.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/script_sequence_conversion.h"
#include "engine/bindings/test/binding_test_fixture.h"

namespace engine {
namespace {

using EngineDictionaryTest = BindingTest;

RefString Key(const char* text) {
  RefString key;
  MakeRefStringFromUtf8(&key, text, strlen(text));
  return key;
}

// The table's text for `key`, or "(none)".
std::string ValueOf(const StringPairTable& table, const char* key) {
  auto* bucket = table.Find(Key(key).record());
  return bucket == nullptr ? "(none)" : TextOf(bucket->value);
}

TEST_F(EngineDictionaryTest, ConstructClassifies) {
  struct Case {
    const char* script;
    EngineDictionary::Kind kind;
    int32_t code;
  };
  const Case kCases[] = {{"undefined", EngineDictionary::kUndefined, kNoError},
                         {"null", EngineDictionary::kNull, kNoError},
                         {"({})", EngineDictionary::kObject, kNoError},
                         {"[]", EngineDictionary::kObject, kNoError},
                         {"5", EngineDictionary::kUndefined, kTypeErrorCode}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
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
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(ValueOf(map, "a"), "1");
  EXPECT_EQ(ValueOf(map, "b"), "x");
  EXPECT_EQ(ValueOf(map, "c"), "2.5");
  EXPECT_EQ(errors.code(), kNoError);
}

TEST_F(EngineDictionaryTest, AThrowingThirdGetterGivesAnEmptyMapWithTheExceptionPending) {
  SilentBindingErrorState ignored(isolate());
  EngineDictionary dictionary = EngineDictionary::Construct(
      isolate(), Run("({a: 1, b: 2, get c() { throw 'third'; }, d: 4})"), ignored);
  BindingErrorState errors(isolate(), kOperationContext, "Headers", "fill");
  StringPairTable map = dictionary.GetOwnPropertiesAsStringMap(errors);
  EXPECT_EQ(map.size(), 0u);
  EXPECT_EQ(errors.code(), kRethrowCode);
  ASSERT_TRUE(errors.HasException());
  EXPECT_EQ(TextOf(ConvertToRefString(isolate(), errors.exception(), ignored)), "third");
  errors.Clear();
}

TEST_F(EngineDictionaryTest, MemberReads) {
  SilentBindingErrorState errors(isolate());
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
  EXPECT_TRUE(dictionary.GetDictionary(Key("text"), &untouched));
  EXPECT_FALSE(untouched.IsObject());
  EXPECT_EQ(errors.code(), kNoError);
  EXPECT_FALSE(try_catch().HasCaught());

  BufferVector<RefString> names = dictionary.GetPropertyNames(errors);
  std::string joined;
  for (const RefString& name : names) joined += TextOf(name) + ",";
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
  EXPECT_TRUE(ordered.Next(errors));
  EXPECT_EQ(RunString("order.join()"), "done,value");
}

TEST_F(EngineDictionaryTest, AConstructedIteratorStartsNotDoneWithoutAValue) {
  SilentBindingErrorState errors(isolate());
  v8::Local<v8::Object> generator =
      Run("(function* () { yield 'a'; yield 'b'; })()").As<v8::Object>();
  EngineDictionaryIterator iterator = EngineDictionaryIterator::Construct(generator, isolate());
  EXPECT_FALSE(iterator.done());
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
  EXPECT_TRUE(EngineDictionaryIterator::Construct({}, isolate()).done());
}

TEST_F(EngineDictionaryTest, SequencesOfDictionaries) {
  SilentBindingErrorState errors(isolate());
  BufferVector<EngineDictionary> entries = ConvertScriptValueToSequence<EngineDictionaryElement>(
      Run("[{}, null, undefined]"), 1, isolate(), errors);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].kind(), EngineDictionary::kNull);
  EXPECT_EQ(EngineDictionaryElement::kMaxCount, 89478314u);
  SilentBindingErrorState refused(isolate());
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
  for (const char* key : {"b", "zz", "zzz", "q"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(dictionary.Has(Key(key), errors));
  }
}

}  // namespace
}  // namespace engine
