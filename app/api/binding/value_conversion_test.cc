#include "app/api/binding/value_conversion.h"

#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

// A typed text of a Value tree, so integers and doubles read differently.
std::string Describe(const base::Value* value) {
  if (value == nullptr) return "no value";
  switch (value->type()) {
    case base::Value::kNone:
      return "none";
    case base::Value::kBoolean: {
      bool flag = false;
      value->AsBoolean(&flag);
      return flag ? "true" : "false";
    }
    case base::Value::kInteger: {
      int32_t number = 0;
      value->AsInteger(&number);
      return "i" + std::to_string(number);
    }
    case base::Value::kDouble: {
      char text[32];
      std::snprintf(text, sizeof(text), "d%g", value->NumberAsDouble());
      return text;
    }
    case base::Value::kString: {
      std::string text;
      value->AsString(&text);
      return "'" + text + "'";
    }
    case base::Value::kBinary: {
      std::string text = "b";
      for (uint8_t byte : value->BinaryBytes()) text += std::to_string(byte) + ".";
      return text;
    }
    case base::Value::kDictionary: {
      const base::ValueDictionary* dictionary = nullptr;
      value->AsDictionary(&dictionary);
      std::string text = "{";
      for (const base::ValueDictionaryEntry& entry : *dictionary) {
        text +=
            (text.size() > 1 ? "," : "") + std::string(entry.key) + ":" + Describe(&entry.value);
      }
      return text + "}";
    }
    case base::Value::kList: {
      const base::ValueList* list = nullptr;
      value->AsList(&list);
      std::string text = "[";
      for (const base::Value& element : *list) {
        text += (text.size() > 1 ? "," : "") + Describe(&element);
      }
      return text + "]";
    }
  }
  return "?";
}

class ValueConversionTest : public ScriptEngineTest {
 protected:
  std::string FromScript(const std::string& source, const ValueConverterOptions& options = {}) {
    v8::HandleScope scope(isolate());
    v8::Local<v8::Value> value = Run(source);
    EXPECT_FALSE(value.IsEmpty()) << LastErrorMessage();
    if (value.IsEmpty()) return "";
    std::unique_ptr<base::Value> converted = ScriptValueToValue(options, value, context());
    return Describe(converted.get());
  }
};

// An array nested `levels` deep around the number 1: the root is level 1.
std::string Nested(int levels) {
  std::string source = "1";
  for (int i = 0; i < levels; ++i) source = "[" + source + "]";
  return source;
}

TEST_F(ValueConversionTest, ScriptValuesBecomeValues) {
  ValueConverterOptions drop_none;
  drop_none.dropNoneMembers = true;
  ValueConverterOptions regexp_text;
  regexp_text.regExpAsText = true;
  ValueConverterOptions functions;
  functions.functionsAsObjects = true;
  struct Case {
    std::string source;
    std::string value;
    ValueConverterOptions options;
  };
  const Case kCases[] = {
      {"[1, , 2]", "[i1,i2]", {}},
      {"[undefined, function() {}, null]", "[none,none,none]", {}},
      {"({a: undefined, f() {}, n: null})", "{n:none}", {}},
      {"(() => { const o = {x: 1}; o.self = o; return o; })()", "{self:none,x:i1}", {}},
      {"(() => { const o = {x: 1}; o.self = o; return o; })()", "{x:i1}", drop_none},
      {"(() => { const a = [1]; a.push(a); return a; })()", "[i1,none]", {}},
      {"(() => { const s = {k: 1}; return {a: s, b: s}; })()", "{a:{k:i1},b:{k:i1}}", {}},
      {"[NaN, Infinity, -Infinity, 2147483647, 2147483648, -0.5]",
       "[d0,d0,d0,i2147483647,d2.14748e+09,d-0.5]",
       {}},
      {"({'a.b': {'c.d': true}})", "{a.b:{c.d:true}}", {}},
      {"new Uint8Array(new Uint8Array([1, 2, 3, 4, 5]).buffer, 1, 3)", "b2.3.4.", {}},
      {"new DataView(new Uint8Array([9, 8, 7]).buffer, 2)", "b7.", {}},
      {"new Date(Date.UTC(2020, 0, 2, 3, 4, 5))", "'2020-01-02T03:04:05.000Z'", {}},
      {"(() => { const d = new Date(0); d.toISOString = 5; d.x = 1; return d; })()",
       "{toISOString:i5,x:i1}",
       {}},
      {"/a+b/g", "{}", {}},
      {"/a+b/g", "'/a+b/g'", regexp_text},
      {"(() => { const f = function() {}; f.k = 'v'; return f; })()", "no value", {}},
      {"(() => { const f = function() {}; f.k = 'v'; return f; })()", "{k:'v'}", functions},
      {"undefined", "no value", {}},
      {"Symbol('s')", "no value", {}},
      {"'caf\\u00e9\\u0000x'", std::string("'caf\xc3\xa9") + '\0' + "x'", {}},
      {"({get bad() { throw new Error('no'); }, ok: 1})", "{bad:none,ok:i1}", {}},
      {Nested(99), "[" + std::string(98, '[') + "i1" + std::string(99, ']'), {}},
      {Nested(100), std::string(99, '[') + "[none]" + std::string(99, ']'), {}},
      {"[" + std::string(98, '[') + "{a: 1}" + std::string(99, ']'),
       std::string(99, '[') + "{}" + std::string(99, ']'),
       {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source.substr(0, 80));
    EXPECT_EQ(FromScript(c.source, c.options), c.value);
  }
}

TEST_F(ValueConversionTest, ValuesBecomeScriptValues) {
  base::ValueDictionary dictionary;
  dictionary.StoreDoubleForKey("three", 3.0);
  dictionary.StoreStringForKey("a.b", "dotted");
  dictionary.FindOrInsert("bytes") = base::Value(std::vector<uint8_t>{1, 2});
  dictionary.FindOrInsert("empty") = base::Value(std::vector<uint8_t>{});
  dictionary.StoreForKey("none", CreateNoneValue());
  SetGlobal("v", ToScriptValue(isolate(), dictionary));
  v8::Local<v8::Value> shape =
      Run("[typeof v.three, v['a.b'], v.bytes instanceof Uint8Array, String(v.bytes),"
          " v.empty.length, v.none, Object.keys(v).join('|')].join(' ')");
  ASSERT_FALSE(shape.IsEmpty()) << LastErrorMessage();
  EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(shape),
            "number dotted true 1,2 0  a.b|bytes|empty|none|three");
  // Back again: 3.0 returns as the integer 3, the dotted key as one key.
  EXPECT_EQ(FromScript("v"), "{a.b:'dotted',bytes:b1.2.,empty:b,none:none,three:i3}");
}

TEST_F(ValueConversionTest, KeysAreOwnMembersEvenWhereTheEngineGivesThemAMeaning) {
  base::ValueDictionary dictionary;
  auto polluting = std::make_unique<base::ValueDictionary>();
  polluting->StoreBooleanForKey("polluted", true);
  dictionary.StoreForKey("__proto__", std::move(polluting));
  dictionary.StoreStringForKey("setter", "stored");
  dictionary.StoreStringForKey("text", "pl\xc3\xa4in and ascii");
  base::ValueList list;
  list.AddString("x");
  list.AddInteger(2);
  dictionary.FindOrInsert("list") = std::move(list);
  // A setter on the prototype chain is not run for a member of the same name.
  ASSERT_FALSE(Run("var hits = 0;"
                   "Object.defineProperty(Object.prototype, 'setter', {set() { hits++; },"
                   "  configurable: true});"
                   "Object.defineProperty(Array.prototype, '0', {set() { hits++; },"
                   "  configurable: true})")
                   .IsEmpty());
  SetGlobal("v", ToScriptValue(isolate(), dictionary));
  v8::Local<v8::Value> shape =
      Run("const shape = [Object.getPrototypeOf(v) === Object.prototype, v.polluted,"
          "  Object.getOwnPropertyNames(v).includes('__proto__'), v.__proto__.polluted,"
          "  Object.getOwnPropertyDescriptor(v, 'setter').value, v.text, v.list.join(), hits];"
          "delete Object.prototype.setter; delete Array.prototype[0]; shape.join(' ')");
  ASSERT_FALSE(shape.IsEmpty()) << LastErrorMessage();
  EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(shape),
            "true  true true stored pl\xc3\xa4in and ascii x,2 0");
}

TEST_F(ValueConversionTest, TheListAndDictionaryFormsLeaveTheirOutputOnMismatch) {
  base::ValueList list;
  list.AddInteger(7);
  for (const char* source : {"undefined", "({a: 1})", "5"}) {
    SCOPED_TRACE(source);
    EXPECT_FALSE(ToValueList(isolate(), Run(source), &list));
    EXPECT_EQ(Describe(&list), "[i7]");
  }
  EXPECT_TRUE(ToValueList(isolate(), Run("[true, 'x']"), &list));
  EXPECT_EQ(Describe(&list), "[true,'x']");
  base::ValueDictionary dictionary;
  EXPECT_FALSE(ToValueDictionary(isolate(), Run("[1]"), &dictionary));
  EXPECT_TRUE(ToValueDictionary(isolate(), Run("({k: [1.5]})"), &dictionary));
  EXPECT_EQ(Describe(&dictionary), "{k:[d1.5]}");
}

TEST_F(ValueConversionTest, DictionaryViewsHandOutValuesToConvert) {
  v8::Local<v8::Value> object = Run("({data: {n: [1, 2.5]}, nothing: undefined})");
  ScriptDictionary view(isolate(), object.As<v8::Object>());
  v8::Local<v8::Value> data;
  ASSERT_TRUE(view.GetValue("data", &data));
  EXPECT_EQ(Describe(ScriptValueToValue({}, data, context()).get()), "{n:[i1,d2.5]}");
  v8::Local<v8::Value> nothing;
  EXPECT_TRUE(view.GetValue("nothing", &nothing));
  EXPECT_TRUE(nothing->IsUndefined());
  EXPECT_FALSE(view.GetValue("absent", &nothing));
}

// Random trees of every kind survive the round trip through script unchanged.
std::unique_ptr<base::Value> RandomTree(std::mt19937* random, int depth) {
  int kind = std::uniform_int_distribution<int>(0, depth > 4 ? 5 : 7)(*random);
  switch (kind) {
    case 0:
      return CreateNoneValue();
    case 1:
      return std::make_unique<base::Value>((*random)() % 2 == 0);
    case 2:
      return std::make_unique<base::Value>(static_cast<int32_t>((*random)()));
    case 3:  // a double with a fraction, so it does not come back as an integer
      return std::make_unique<base::Value>(static_cast<int32_t>((*random)() % 100000) + 0.25);
    case 4: {
      std::string text;
      int length = std::uniform_int_distribution<int>(0, 6)(*random);
      static const char* const kPieces[] = {"a", ".", "\xc3\xa9", "z", "\xf0\x9f\x98\x80"};
      for (int i = 0; i < length; ++i) text += kPieces[(*random)() % 5];
      return std::make_unique<base::Value>(std::move(text));
    }
    case 5: {
      std::vector<uint8_t> bytes((*random)() % 5);
      for (uint8_t& byte : bytes) byte = static_cast<uint8_t>((*random)());
      return std::make_unique<base::Value>(std::move(bytes));
    }
    case 6: {
      auto dictionary = std::make_unique<base::ValueDictionary>();
      int count = std::uniform_int_distribution<int>(0, 4)(*random);
      for (int i = 0; i < count; ++i) {
        dictionary->StoreForKey("k" + std::to_string((*random)() % 10),
                                RandomTree(random, depth + 1));
      }
      return dictionary;
    }
    default: {
      auto list = std::make_unique<base::ValueList>();
      int count = std::uniform_int_distribution<int>(0, 4)(*random);
      for (int i = 0; i < count; ++i) list->AddLast(RandomTree(random, depth + 1));
      return list;
    }
  }
}

TEST_F(ValueConversionTest, SeededRandomTreesRoundTrip) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 300; ++round) {
    std::unique_ptr<base::Value> tree = RandomTree(&random, 0);
    SCOPED_TRACE(Describe(tree.get()));
    v8::HandleScope scope(isolate());
    v8::Local<v8::Value> script = ToScriptValue(isolate(), *tree);
    ASSERT_FALSE(script.IsEmpty());
    std::unique_ptr<base::Value> back = ScriptValueToValue({}, script, context());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Describe(back.get()), Describe(tree.get()));
  }
}

}  // namespace
}  // namespace app
