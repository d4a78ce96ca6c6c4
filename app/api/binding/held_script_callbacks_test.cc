#include "app/api/binding/held_script_callbacks.h"

#include <gtest/gtest.h>

#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

using HeldScriptCallbacksTest = ScriptEngineTest;

TEST_F(HeldScriptCallbacksTest, WillShowCallbacksCallTheFunctionWithoutArguments) {
  v8::HandleScope scope(isolate());
  Run("globalThis.calls = [];"
      "globalThis.shown = function (...args) { calls.push([args.length, this === shown]); };");
  NoArgumentScriptCallback callback;
  ASSERT_TRUE(ScriptFunctionToWillShowCallback(isolate(), Run("shown"), &callback));
  callback.Run();
  callback.Run();
  EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(Run("JSON.stringify(calls)")), "[[0,true],[0,true]]");

  // A value that is no function leaves the callback as it was.
  for (const char* source : {"5", "({})", "null", "'shown'"}) {
    SCOPED_TRACE(source);
    EXPECT_FALSE(ScriptFunctionToWillShowCallback(isolate(), Run(source), &callback));
  }
  callback.Run();
  EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(Run("String(calls.length)")), "3");

  // A function that throws: the call ends, nothing escapes into native code.
  NoArgumentScriptCallback throwing;
  ASSERT_TRUE(ScriptFunctionToWillShowCallback(isolate(), Run("() => { throw new Error('x'); }"),
                                               &throwing));
  throwing.Run();
  EXPECT_FALSE(Run("1").IsEmpty());
}

TEST_F(HeldScriptCallbacksTest, DelegateQueriesAnswerOnlyWhatTheFunctionReturned) {
  v8::HandleScope scope(isolate());
  Run("globalThis.seen = [];");
  struct Case {
    const char* source;
    bool answer;
  };
  const Case cases[] = {
      {"(id) => { seen.push(id); return true; }", true},
      {"() => 1", false},
      {"() => 'true'", false},
      {"() => new Boolean(true)", false},
      {"() => { throw new Error('no'); }", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    BooleanQueryCallback query;
    ASSERT_TRUE(ScriptFunctionToBooleanQuery(isolate(), Run(c.source), &query));
    EXPECT_EQ(query.Run(7), c.answer);
  }
  EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(Run("JSON.stringify(seen)")), "[7]");

  AcceleratorQueryCallback accelerator;
  ASSERT_TRUE(ScriptFunctionToAcceleratorCallback(isolate(), Run("(id, flag) => `${id}:${flag}`"),
                                                  &accelerator));
  EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(accelerator.Run(3, true)), "3:true");
  ASSERT_TRUE(ScriptFunctionToAcceleratorCallback(
      isolate(), Run("() => { throw new Error('no'); }"), &accelerator));
  EXPECT_FALSE(accelerator.Run(3, false)->IsString()) << "no accelerator text";

  ExecuteCommandCallback execute;
  ASSERT_TRUE(ScriptFunctionToExecuteCallback(
      isolate(), Run("(modifiers, id) => seen.push([modifiers.shiftKey, id])"), &execute));
  v8::Local<v8::Object> modifiers = Run("({shiftKey: true})").As<v8::Object>();
  execute.Run(modifiers, 9);
  EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(Run("JSON.stringify(seen)")), "[7,[true,9]]");

  for (const char* source : {"5", "({})", "null"}) {
    SCOPED_TRACE(source);
    EXPECT_FALSE(ScriptFunctionToBooleanQuery(isolate(), Run(source), nullptr));
    EXPECT_FALSE(ScriptFunctionToAcceleratorCallback(isolate(), Run(source), nullptr));
    EXPECT_FALSE(ScriptFunctionToExecuteCallback(isolate(), Run(source), nullptr));
  }
}

}  // namespace
}  // namespace app
