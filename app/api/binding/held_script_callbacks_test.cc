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

}  // namespace
}  // namespace app
