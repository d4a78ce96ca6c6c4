// The typed option readers and list conversions: each accepts only its own kind, fills its
// output only on success, and lists convert all or nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/held_script_callbacks.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"
#include "base/values/value.h"
#include "base/values/value_dictionary.h"

namespace app {
namespace {

using runtime_base::ParsedUrl;

class TypedAccessorsTest : public ScriptEngineTest {
 protected:
  // Builds one script object whose members cover the accepted and the refused kinds. `big` lies
  // beyond 32 bits and has a fraction, `mixed` hides a number between two strings, and `notArray`
  // has an index and a length without being an array.
  ScriptDictionary Options() {
    // The outer parentheses make the script parse the braces as an object literal instead of a
    // block.
    v8::Local<v8::Value> value = Run(
        "({url: 'https://example.test/a', bad: 'not a url', number: 42.75, big: 2 ** 40 + 0.9,"
        "  negative: -3.5, digits: '42', nothing: null, list: ['http://a/', 'kiln://b/c'],"
        "  mixed: ['http://a/', 7, 'http://c/'], empty: [], texts: ['x', 'y\\0z', 'caf\\u00e9'],"
        "  notArray: {0: 'x', length: 1}})");
    // The method returns a value, so a fatal ASSERT, which returns nothing, would not compile
    // here.
    EXPECT_FALSE(value.IsEmpty()) << LastErrorMessage();
    return ScriptDictionary(isolate(), value.As<v8::Object>());
  }
};

TEST_F(TypedAccessorsTest, NumbersOnlyFromNumbers) {
  ScriptDictionary options = Options();
  // Where `converts` is false the two expected numbers are not used; the outputs must then keep
  // their initial -1.
  struct Case {
    const char* key;
    bool converts;
    double as_double;
    int64_t as_integer;
  } cases[] = {
      {"number", true, 42.75, 42},  {"big", true, 1099511627776.9, 1099511627776},
      {"negative", true, -3.5, -3}, {"digits", false, 0, 0},  // a string of digits is no number
      {"nothing", false, 0, 0},     {"url", false, 0, 0},
      {"absent", false, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.key);
    // No expected result equals -1, so a reader that writes its output despite failing is noticed.
    double number = -1;
    int64_t integer = -1;
    float single = -1;
    EXPECT_EQ(options.GetDouble(test.key, &number), test.converts);
    EXPECT_EQ(options.GetInteger64(test.key, &integer), test.converts);
    EXPECT_EQ(options.GetFloat(test.key, &single), test.converts);
    EXPECT_EQ(number, test.converts ? test.as_double : -1);
    // Integers are cut toward zero: 42.75 gives 42 and -3.5 gives -3, not -4. `big` gives 2^40,
    // which a 32-bit step on the way would lose.
    EXPECT_EQ(integer, test.converts ? test.as_integer : -1);
    // The expected double is narrowed in the same way before comparing, since a float cannot hold
    // 1099511627776.9 and rounds it to 2^40.
    EXPECT_EQ(single, test.converts ? static_cast<float>(test.as_double) : -1.0f);
  }
}

TEST_F(TypedAccessorsTest, UrlsAndLists) {
  ScriptDictionary options = Options();
  ParsedUrl url("http://kept/");
  EXPECT_TRUE(options.GetUrl("url", &url));
  EXPECT_EQ(url.text(), "https://example.test/a");
  // Any string gives a URL, valid or not; callers check validity.
  EXPECT_TRUE(options.GetUrl("bad", &url));
  EXPECT_FALSE(url.is_valid());
  // The successful read of "bad" replaced the URL, so a known one is put back before the refused
  // kinds are tried.
  url = ParsedUrl("http://kept/");
  for (const char* key : {"number", "nothing", "absent", "list"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(options.GetUrl(key, &url));
    EXPECT_EQ(url.text(), "http://kept/");
  }

  // The list starts with an element so that the checks can tell three outcomes apart: untouched
  // after a failure, replaced after a success, or wrongly appended to.
  std::vector<ParsedUrl> urls = {ParsedUrl("http://previous/")};
  // The first element would convert, but the 7 after it fails the whole list, and not even the
  // converted part may reach `urls`.
  EXPECT_FALSE(options.GetList("mixed", &urls));
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0].text(), "http://previous/");
  EXPECT_FALSE(options.GetList("notArray", &urls));
  EXPECT_FALSE(options.GetList("url", &urls));
  EXPECT_TRUE(options.GetList("list", &urls));
  // Two elements, not three: the earlier content is gone.
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[1].text(), "kiln://b/c");
  // An empty array is a success with no elements, unlike a missing or wrong member, so it clears
  // the output.
  EXPECT_TRUE(options.GetList("empty", &urls));
  EXPECT_TRUE(urls.empty());

  std::vector<std::string> texts = {"previous"};
  EXPECT_FALSE(options.GetStringList("mixed", &texts));
  EXPECT_EQ(texts, std::vector<std::string>{"previous"});
  EXPECT_TRUE(options.GetStringList("texts", &texts));
  // The explicit length 3 keeps the text after the NUL, where a plain literal would end at "y".
  // The last text checks UTF-8 output: U+00E9 becomes the two bytes C3 A9.
  EXPECT_EQ(texts, (std::vector<std::string>{"x", std::string("y\0z", 3), "caf\xc3\xa9"}));
  EXPECT_TRUE(options.GetStringList("empty", &texts));
  EXPECT_TRUE(texts.empty());
}

TEST_F(TypedAccessorsTest, StringListsBothWays) {
  std::vector<std::string> texts = {"a", std::string("b\0c", 3)};
  SetGlobal("made", StringVectorToScriptArray(isolate(), texts));
  // The `&&` chain yields its last operand, the length 3, only if both comparisons hold; otherwise
  // it yields false, which reads as 0 below.
  v8::Local<v8::Value> check = Run("made.length === 2 && made[1] === 'b\\0c' && made[1].length");
  ASSERT_FALSE(check.IsEmpty());
  EXPECT_EQ(check->Int32Value(context()).FromJust(), 3);
  SetGlobal("none", StringVectorToScriptArray(isolate(), {}));
  EXPECT_TRUE(Run("Array.isArray(none) && none.length === 0")->IsTrue());
}

// A function bound with a string-list parameter runs only for arrays of strings.
TEST_F(TypedAccessorsTest, StringListParameter) {
  // Static storage lets the lambda reach the list without a capture. It also outlives one run of
  // the test, hence the clear.
  static std::vector<std::string> seen;
  seen.clear();
  auto join = [](const std::vector<std::string>& list) {
    seen = list;
    return static_cast<int32_t>(list.size());
  };
  v8::Local<v8::Function> function = CreateFunctionTemplate(isolate(), base::BindRepeating(join))
                                         ->GetFunction(context())
                                         .ToLocalChecked();
  SetGlobal("count", function);
  EXPECT_EQ(Run("count(['a', 'b', 'c'])")->Int32Value(context()).FromJust(), 3);
  EXPECT_EQ(seen.size(), 3u);
  // The function body would overwrite this text, so finding it afterwards shows that the refused
  // call never entered the body.
  seen = {"untouched"};
  EXPECT_TRUE(Run("count(['a', 2, 'c'])").IsEmpty());
  EXPECT_EQ(LastErrorKind(), "TypeError");
  EXPECT_EQ(seen, std::vector<std::string>{"untouched"});
  // A missing argument is refused rather than taken as an empty list, while an explicit `[]` runs
  // and returns 0.
  EXPECT_TRUE(Run("count()").IsEmpty());
  EXPECT_EQ(Run("count([])")->Int32Value(context()).FromJust(), 0);
}

// A class whose ScriptExposedObject part is not its first base.
class CountedHolder {
 public:
  virtual ~CountedHolder() = default;
  int32_t count = 41;
};
// With `count` in an earlier base, the ScriptExposedObject part need not share the address of the
// whole object. Getting from the wrapper back to a MixedObject must therefore adjust the pointer;
// otherwise Next() would work on the wrong memory.
class MixedObject final : public CountedHolder, public ScriptExposedObject {
 public:
  static const ScriptClassTag kScriptClass;
  MixedObject() : ScriptExposedObject(&kScriptClass) {}
  int32_t Next() { return ++count; }
};
const ScriptClassTag MixedObject::kScriptClass = {"MixedObject", nullptr};

TEST_F(TypedAccessorsTest, NativeObjectsBehindAnotherBase) {
  v8::Local<v8::ObjectTemplate> shape = v8::ObjectTemplate::New(isolate());
  shape->SetInternalFieldCount(1);
  v8::Local<v8::Object> wrapper = shape->NewInstance(context()).ToLocalChecked();
  auto* object = new MixedObject;
  object->AttachWrapper(isolate(), wrapper);
  SetGlobal("mixed", wrapper);
  // Made from the same template, so it has the internal field too, but no native object is ever
  // attached to it.
  SetGlobal("plain", shape->NewInstance(context()).ToLocalChecked());
  auto next = [](MixedObject* target) { return target->Next(); };
  SetGlobal("next", CreateFunctionTemplate(isolate(), base::BindRepeating(next))
                        ->GetFunction(context())
                        .ToLocalChecked());
  // The count starts at 41, so 42 shows that the call reached the real field.
  EXPECT_EQ(Run("next(mixed)")->Int32Value(context()).FromJust(), 42);
  // These cover an object without the internal field, one whose field was never given an object, a
  // primitive, and no argument.
  for (const char* call : {"next({})", "next(plain)", "next(7)", "next()"}) {
    SCOPED_TRACE(call);
    EXPECT_TRUE(Run(call).IsEmpty());
    EXPECT_EQ(LastErrorKind(), "TypeError");
  }
  // Still 42, so none of the refused calls ran Next().
  EXPECT_EQ(object->count, 42);
  delete object;
}

TEST_F(TypedAccessorsTest, HeldFunctionCallbacks) {
  // Each call stores whether `this` was the function itself, followed by its arguments, so one
  // array shows both the receiver and the converted values.
  Run("var calls = []; function record(...args) { calls.push([this === record, ...args]); }");
  v8::Local<v8::Value> record = Run("record");
  BooleanScriptCallback on_flag;
  ValueScriptCallback on_value;
  EXPECT_FALSE(HoldScriptFunctionAsBooleanCallback(isolate(), Run("({})"), &on_flag));
  EXPECT_FALSE(HoldScriptFunctionAsValueCallback(isolate(), Run("7"), &on_value));
  ASSERT_TRUE(HoldScriptFunctionAsBooleanCallback(isolate(), record, &on_flag));
  ASSERT_TRUE(HoldScriptFunctionAsValueCallback(isolate(), record, &on_value));
  on_flag.Run(true);
  base::Value dictionary = base::Value::ConstructOfType(base::Value::kDictionary);
  base::ValueDictionary* entries = nullptr;
  // `entries` gives access to the contents of `dictionary`, so the member stored through it is
  // part of what the callback receives.
  ASSERT_TRUE(dictionary.AsDictionary(&entries));
  entries->StoreIntegerAtPath("answer", 42);
  on_value.Run(dictionary, Run("'extra'"));
  // In `[true,true]` the first item is the receiver check and the second the flag. The prototype
  // check adds what JSON text cannot show: the dictionary arrives as an ordinary object.
  EXPECT_TRUE(Run("JSON.stringify(calls) === '[[true,true],[true,{\"answer\":42},\"extra\"]]' && "
                  "Object.getPrototypeOf(calls[1][1]) === Object.prototype")
                  ->IsTrue());

  // A holder whose function was let go makes the callback do nothing.
  base::RefPtr<ScriptFunctionHolder> holder =
      ScriptFunctionHolder::Create(isolate(), record.As<v8::Function>());
  holder->Reset();
  InvokeHeldScriptFunctionWithBoolean(isolate(), holder, false);
  InvokeHeldScriptFunctionWithBoolean(isolate(), nullptr, false);
  // Only the two earlier calls are recorded; the emptied holder and the null one added nothing.
  EXPECT_EQ(Run("calls.length")->Int32Value(context()).FromJust(), 2);
}

}  // namespace
}  // namespace app
