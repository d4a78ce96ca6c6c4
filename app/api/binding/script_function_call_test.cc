/*
 * Checks event calls by letting a script object record what it receives. Target() makes a global
 * whose emitting method stores its arguments, and Calls() reads them back as JSON, so that a test
 * can compare all calls as one string.
 */
#include "app/api/binding/script_function_call.h"

#include <string>

#include <gtest/gtest.h>

#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

class ScriptEventCallTest : public ScriptEngineTest {
 protected:
  // The global `target`, whose emitting method records its arguments and answers `answer`.
  v8::Local<v8::Object> Target(const char* answer) {
    // The answer is pasted in as script source, so a text needs its own quotes, as in "'seen'".
    // Running this again starts with an empty list of calls.
    v8::Local<v8::Value> target = Run(std::string(R"(
      var calls = [];
      var target = {_emitNativeEvent(...args) { calls.push(args); return )") +
                                      answer + "; }}; target");
    EXPECT_FALSE(target.IsEmpty()) << LastErrorMessage();
    return target.As<v8::Object>();
  }

  std::string Calls() {
    v8::Local<v8::Value> text = Run("JSON.stringify(calls)");
    EXPECT_FALSE(text.IsEmpty()) << LastErrorMessage();
    return ScriptValueToUtf8StringOrEmpty(text);
  }
};

TEST_F(ScriptEventCallTest, WideEventNamesGoFirstWithTheirFullLength) {
  v8::Local<v8::Object> target = Target("'seen'");
  v8::Local<v8::Value> extra[] = {v8::Integer::New(isolate(), 4), Run("({k: [1]})")};
  // The length of 9 is given because the constructor would otherwise stop at the NUL, after 3
  // units.
  const std::u16string with_nul(u"mes\0sage\u00e9", 9);
  v8::Local<v8::Value> answer = EmitScriptEvent(isolate(), target, with_nul, 2, extra);
  EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(answer), "seen");
  // Without extra arguments the method gets the name alone.
  EmitScriptEvent(isolate(), target, u"bare", 0, nullptr);
  EXPECT_EQ(Calls(), "[[\"mes\\u0000sage\u00e9\",4,{\"k\":[1]}],[\"bare\"]]");
}

TEST_F(ScriptEventCallTest, TheProcessObjectHearsTheLoadedEvent) {
  v8::Local<v8::Object> process = Target("undefined");
  // An undefined answer is a result and comes back as such, not as false.
  EXPECT_TRUE(EmitProcessEvent(isolate(), process)->IsUndefined());
  EXPECT_EQ(Calls(), "[[\"loaded\"]]");
}

TEST_F(ScriptEventCallTest, WithoutAnEmittingMethodOrWhenItThrowsTheAnswerIsFalse) {
  struct Case {
    const char* receiver;
  };
  // The first, second and fourth receivers fail while the method is looked up, the third only once
  // it is called.
  const Case kCases[] = {
      {"({})"},
      {"({_emitNativeEvent: 3})"},
      {"({_emitNativeEvent() { throw new Error('listener'); }})"},
      {"({get _emitNativeEvent() { throw new Error('getter'); }})"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.receiver);
    v8::Local<v8::Value> receiver = Run(c.receiver);
    ASSERT_FALSE(receiver.IsEmpty()) << LastErrorMessage();
    v8::Local<v8::Value> answer =
        EmitScriptEvent(isolate(), receiver.As<v8::Object>(), u"ping", 0, nullptr);
    EXPECT_TRUE(answer->IsFalse());
    EXPECT_TRUE(EmitProcessEvent(isolate(), receiver.As<v8::Object>())->IsFalse());
  }
}

}  // namespace
}  // namespace app
