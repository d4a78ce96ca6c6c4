/*
 * Tests the view in both directions against a real engine. The reading tests evaluate a script
 * object, wrap it and check the getters' answers, in many cases also that a miss keeps the earlier
 * output. The writing tests build an object natively, publish it as a script global and compare
 * its JSON text, so the engine itself confirms the values and their order. Both writing tests also
 * try the empty view, which has to refuse before it needs an isolate.
 */
#include "app/api/binding/script_dictionary.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

class ScriptDictionaryTest : public ScriptEngineTest {
 protected:
  // Evaluates the source and views its result, which has to be an object: the expectation records
  // a failure but does not stop the cast below it. An object literal needs parentheses around it,
  // since a brace at the start of a statement opens a block.
  ScriptDictionary Object(const char* source) {
    v8::Local<v8::Value> value = Run(source);
    EXPECT_TRUE(!value.IsEmpty() && value->IsObject()) << LastErrorMessage();
    return ScriptDictionary(isolate(), value.As<v8::Object>());
  }
};

TEST_F(ScriptDictionaryTest, GettersConvertOnlyTheirOwnKind) {
  ScriptDictionary view = Object(
      "({seven: 7, half: 1.5, numeric: '7', yes: true, text: 'caf\\u00e9', nothing: undefined,"
      "  nested: {a: 1}, fn() {}, map: {a: 'x', b: 2, c: 'y'}, ['with\\0nul']: 'n'})");
  int32_t number = -1;
  EXPECT_TRUE(view.GetInteger("seven", &number));
  EXPECT_EQ(number, 7);
  // The output still holds 7 from the read above, so a write by a failing getter would show. The
  // key 'nothing' exists but holds undefined, while 'absent' is not there at all; both have to
  // miss.
  for (const char* key : {"half", "numeric", "yes", "nothing", "absent"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(view.GetInteger(key, &number));
    EXPECT_EQ(number, 7) << "output touched";
  }
  bool flag = false;
  EXPECT_TRUE(view.GetBoolean("yes", &flag));
  EXPECT_TRUE(flag);
  EXPECT_FALSE(view.GetBoolean("seven", &flag));

  // Longer than the text that replaces it, so leftovers would show if the getter failed to replace
  // the whole string.
  std::string text = "a longer previous content";
  EXPECT_TRUE(view.GetString("text", &text));
  // The last character, U+00E9, takes two bytes in UTF-8, c3 a9, but a single unit in the UTF-16
  // text below.
  EXPECT_EQ(text, "caf\xc3\xa9");
  EXPECT_FALSE(view.GetString("seven", &text));
  EXPECT_FALSE(view.GetString("nothing", &text));
  EXPECT_EQ(text, "caf\xc3\xa9");
  std::u16string wide;
  EXPECT_TRUE(view.GetWideString("text", &wide));
  EXPECT_EQ(wide, u"caf\u00e9");
  // Keys are matched with their full length, an embedded NUL included.
  EXPECT_TRUE(view.GetString(std::string_view("with\0nul", 8), &text));
  EXPECT_EQ(text, "n");
  // The part of that key before its NUL names no property of its own.
  EXPECT_FALSE(view.GetString("with", &text));

  // Starts out filled to show that null counts as a success and yet leaves the path as it was.
  base::FilePath path(base::WideStringSpan(u"/kept"));
  ScriptDictionary paths = Object("({none: null, cut: 'a/b\\0c', number: 4})");
  EXPECT_TRUE(paths.GetFilePath("none", &path));
  EXPECT_EQ(path.value(), u"/kept");
  EXPECT_TRUE(paths.GetFilePath("cut", &path));
  EXPECT_EQ(path.value(), u"a/b");
  EXPECT_FALSE(paths.GetFilePath("number", &path));
  EXPECT_FALSE(paths.GetFilePath("absent", &path));
  EXPECT_EQ(path.value(), u"a/b");

  ScriptDictionary nested;
  EXPECT_TRUE(view.GetDictionary("nested", &nested));
  EXPECT_TRUE(nested.GetInteger("a", &number));
  EXPECT_EQ(number, 1);
  // A function is an object to the engine, yet it is refused as a dictionary.
  EXPECT_FALSE(view.GetDictionary("fn", &nested));
  EXPECT_FALSE(view.GetDictionary("seven", &nested));

  // The map is merged into and not replaced: 'a' is overwritten with 'x', 'c' is added and 'z'
  // stays, while the number under 'b' is skipped without failing the call.
  std::map<std::string, std::string> map{{"a", "old"}, {"z", "kept"}};
  EXPECT_TRUE(view.GetStringMap("map", &map));
  EXPECT_EQ(map, (std::map<std::string, std::string>{{"a", "x"}, {"c", "y"}, {"z", "kept"}}));
  EXPECT_FALSE(view.GetStringMap("text", &map));
}

TEST_F(ScriptDictionaryTest, InheritedPropertiesCountAndThrowingGettersAnswerFalse) {
  ScriptDictionary view = Object(
      "const o = Object.create({inherited: 3});"
      "Object.defineProperty(o, 'throws', {get() { throw new Error('no'); }});"
      "o");
  int32_t number = 0;
  EXPECT_TRUE(view.GetInteger("inherited", &number));
  EXPECT_EQ(number, 3);
  // The key is found, so it is the read that fails: the accessor throws and the getter answers
  // false.
  EXPECT_FALSE(view.GetInteger("throws", &number));
}

TEST_F(ScriptDictionaryTest, SettersAndANewObject) {
  ScriptDictionary view = ScriptDictionary::Create(isolate());
  EXPECT_TRUE(view.SetBoolean("b", true));
  EXPECT_TRUE(view.SetInteger("i", -4));
  EXPECT_TRUE(view.SetString("s", "caf\xc3\xa9"));
  // One character outside the basic plane: two UTF-16 units go in, and the JSON text below holds
  // its four UTF-8 bytes, f0 9f 98 80.
  EXPECT_TRUE(view.SetWideString("w", u"\U0001F600"));
  ScriptDictionary inner = ScriptDictionary::Create(isolate());
  inner.SetInteger("x", 1);
  EXPECT_TRUE(view.SetObject("o", inner));
  SetGlobal("made", view.GetHandle());
  v8::Local<v8::Value> json = Run("JSON.stringify(made)");
  ASSERT_FALSE(json.IsEmpty());
  v8::String::Utf8Value text(isolate(), json);
  EXPECT_STREQ(*text,
               "{\"b\":true,\"i\":-4,\"s\":\"caf\xc3\xa9\",\"w\":\"\xf0\x9f\x98\x80\","
               "\"o\":{\"x\":1}}");
  // A setter that throws makes the set fail; the empty view refuses everything.
  ScriptDictionary guarded = Object("Object.defineProperty({}, 'b', {set() { throw 1; }})");
  EXPECT_FALSE(guarded.SetBoolean("b", true));
  ScriptDictionary empty;
  EXPECT_FALSE(empty.SetBoolean("b", true));
  // Needs no start value, because the refused read does not write it and nothing reads it
  // afterwards.
  bool flag;
  EXPECT_FALSE(empty.GetBoolean("b", &flag));
}

TEST_F(ScriptDictionaryTest, DoublesAreReadOnlyFromNumbers) {
  ScriptDictionary view = Object(
      "({half: 1.5, seven: 7, negative: -0.25, huge: 1e308, notANumber: NaN, digits: '2.5',"
      "  yes: true, nothing: null, boxed: new Number(3)})");
  struct Case {
    const char* key;
    bool found;
    double value;
  };
  // Script arithmetic would turn '2.5', true, null and the boxed Number into numbers; the getter
  // converts none of them and reports a miss.
  const Case cases[] = {{"half", true, 1.5},   {"seven", true, 7},   {"negative", true, -0.25},
                        {"huge", true, 1e308}, {"digits", false, 0}, {"yes", false, 0},
                        {"nothing", false, 0}, {"boxed", false, 0},  {"absent", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // No row holds -99, so an untouched output cannot be mistaken for a converted one.
    double out = -99;
    EXPECT_EQ(view.GetDouble(c.key, &out), c.found);
    EXPECT_EQ(out, c.found ? c.value : -99) << "a miss leaves the output untouched";
  }
  double out = 0;
  EXPECT_TRUE(view.GetDouble("notANumber", &out));
  // NaN is the only double that differs from itself, so this proves that NaN came through.
  EXPECT_NE(out, out);
}

TEST_F(ScriptDictionaryTest, WideStringListsTakeNullsAndFailWhole) {
  ScriptDictionary view =
      Object("({texts: ['a', null, 'c\u00e9'], mixed: ['a', 2, 'c'], notList: 'a', empty: []})");
  // Starts with an entry to show that a success replaces the list and does not append to it.
  std::vector<std::u16string> texts = {u"kept"};
  EXPECT_TRUE(view.GetWideStringList("texts", &texts));
  // The null keeps its place as an empty text, so the positions still match those of the script
  // array.
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"a", u"", u"c\u00e9"}));
  // In 'mixed' the first element is a proper string and the second is not, so a list filled in
  // place would already have lost its old content.
  for (const char* key : {"mixed", "notList", "absent"}) {
    SCOPED_TRACE(key);
    std::vector<std::u16string> previous = {u"kept"};
    EXPECT_FALSE(view.GetWideStringList(key, &previous));
    EXPECT_EQ(previous, std::vector<std::u16string>{u"kept"}) << "a failure keeps the old list";
  }
  // An empty array is a success, not a miss, and clears the three texts read before.
  EXPECT_TRUE(view.GetWideStringList("empty", &texts));
  EXPECT_TRUE(texts.empty());
}

TEST_F(ScriptDictionaryTest, NativeReferencesAreEmptyForNullAndRefuseOtherValues) {
  ScriptDictionary view = Object("({none: null, unset: undefined, plain: {}, number: 3})");
  // Both keys exist, and null and undefined succeed with an empty reference. The missing key in
  // the loop below fails, so a caller can tell "set to nothing" from "not given".
  for (const char* key : {"none", "unset"}) {
    SCOPED_TRACE(key);
    NativeReference reference;
    EXPECT_TRUE(view.GetNativeReference(key, &reference));
    EXPECT_TRUE(reference.object.IsEmpty());
    EXPECT_EQ(reference.native, nullptr);
  }
  for (const char* key : {"plain", "number", "absent"}) {
    SCOPED_TRACE(key);
    NativeReference reference;
    EXPECT_FALSE(view.GetNativeReference(key, &reference));
  }
}

TEST_F(ScriptDictionaryTest, StringMapsBecomeObjectsInMapOrder) {
  ScriptDictionary view = ScriptDictionary::Create(isolate());
  // The entries are given as b, a, but std::map sorts its keys, so a is written first and leads
  // the JSON text.
  ASSERT_TRUE(view.SetStringMap("headers", {{"b", "2"}, {"a", "1\u00e9"}}));
  SetGlobal("made", view.GetHandle());
  v8::Local<v8::Value> text = Run("JSON.stringify(made.headers)");
  ASSERT_FALSE(text.IsEmpty());
  EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(text), "{\"a\":\"1\u00e9\",\"b\":\"2\"}");
  // This view has no isolate, so it has to answer before it tries to make the inner object.
  EXPECT_FALSE(ScriptDictionary().SetStringMap("x", {{"a", "b"}}));
}

}  // namespace
}  // namespace app
