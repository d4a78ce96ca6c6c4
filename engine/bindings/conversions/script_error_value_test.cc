/*
 * Checks from script what CreateScriptErrorValue, ThrowScriptTypeError and ConstructInstance
 * produce. Each test publishes values or native functions as globals and lets script expressions
 * judge them, reaching into the instance data only for what script can't see. The steps of a test
 * share one isolate and one try_catch(), so a termination or an exception left by one step has to
 * be cleared before a later step relies on that state.
 */
#include "engine/bindings/conversions/script_error_value.h"

#include <gtest/gtest.h>

#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_instance.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/test/test_strings.h"

namespace engine {
namespace {

using ScriptErrorValueTest = BindingTest;

TEST_F(ScriptErrorValueTest, TypeErrorIsPlainWhileDomExceptionStackIsTheCompanions) {
  // The descriptor of a data property has no `get` field, so `get === undefined` tells a stored
  // stack from one served by a getter. Code 1001 gives the former, code 9 below the latter.
  SetGlobal("typeError", CreateScriptErrorValue(isolate(), 1001, Str("bad"), {}));
  EXPECT_TRUE(
      RunBool("typeError instanceof TypeError && typeError.message === 'bad' && "
              "Object.getOwnPropertyDescriptor(typeError, 'stack').get === undefined"));

  SetGlobal("dom", CreateScriptErrorValue(isolate(), 9, Str("late"), {}));
  EXPECT_TRUE(
      RunBool("typeof Object.getOwnPropertyDescriptor(dom, 'stack').get === 'function' && "
              "dom.stack.indexOf('late') >= 0"));
  // Writing the stack writes the hidden companion error, and the read gives the new value.
  EXPECT_TRUE(RunBool("dom.stack = 'replaced'; dom.stack === 'replaced'"));
  // Private properties can't be reached from script, so the companion is fetched natively and
  // published as a global for the last check.
  v8::Local<v8::Value> companion;
  ASSERT_TRUE(Run("dom")
                  .As<v8::Object>()
                  ->GetPrivate(context(), EngineInstanceData::From(isolate())->ErrorCompanionKey())
                  .ToLocal(&companion));
  // Reading the companion itself shows that the write was forwarded; a new own property on `dom`
  // would have satisfied the read above just as well.
  SetGlobal("companion", companion);
  EXPECT_TRUE(RunBool("companion.stack === 'replaced'"));
}

TEST_F(ScriptErrorValueTest, ThrowScriptTypeErrorThrowsUnlessTerminating) {
  DefineFunction("refuse", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    ThrowScriptTypeError(info.GetIsolate(), Str("refused"));
  });
  // The value of the script is that of the block that finishes last: if refuse() returned
  // normally, the try block would end in false and fail the test.
  EXPECT_TRUE(
      RunBool("try { refuse(); false } catch (e) { e instanceof TypeError && "
              "e.message === 'refused' }"));

  DefineFunction("refuseWhileTerminating", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    // This only requests termination. The request takes effect when running script reaches an
    // interrupt check, which the endless loop below does on its way round.
    isolate->TerminateExecution();
    // Running script now ends at once and leaves the instance terminating.
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    EXPECT_TRUE(v8::Script::Compile(context, EngineStringFromText(isolate, "for (;;) {}"))
                    .ToLocalChecked()
                    ->Run(context)
                    .IsEmpty());
    ASSERT_TRUE(isolate->IsExecutionTerminating());
    ThrowScriptTypeError(isolate, Str("never seen"));
  });
  // Termination can't be caught by script and unwinds past the call, so the trailing 1 is not
  // evaluated and no result comes back.
  EXPECT_TRUE(Run("refuseWhileTerminating(); 1").IsEmpty());
  // An ordinary exception would leave the result empty too; HasTerminated() tells the two apart.
  EXPECT_TRUE(try_catch().HasTerminated());
  isolate()->CancelTerminateExecution();
}

TEST_F(ScriptErrorValueTest, EngineConstructionPassesAnInterfaceThatScriptsMayNotConstruct) {
  v8::Local<v8::Function> interface_object =
      CreateInterfaceObject(isolate(), &TestWrappable::kWrapperTypeRecord);
  SetGlobal("TestInterface", interface_object);
  EXPECT_TRUE(Run("new TestInterface()").IsEmpty());

  EngineInstanceData* data = EngineInstanceData::From(isolate());
  // The script construction above was refused in mode 1. Finding 1 again after ConstructInstance
  // shows that the call leaves the mode as it found it.
  ASSERT_EQ(data->constructor_mode, 1);
  v8::Local<v8::Object> instance;
  ASSERT_TRUE(ConstructInstance(context(), interface_object, 0, nullptr).ToLocal(&instance));
  EXPECT_EQ(data->constructor_mode, 1);
  SetGlobal("made", instance);
  EXPECT_TRUE(RunBool("Object.getPrototypeOf(made) === TestInterface.prototype"));

  // The mode is restored: scripts are still refused afterwards.
  try_catch().Reset();
  // The reset dropped the exception of the first refusal, so the one read below comes from this
  // attempt.
  EXPECT_TRUE(Run("new TestInterface()").IsEmpty());
  SetGlobal("caught", try_catch().Exception());
  EXPECT_TRUE(RunBool("caught instanceof TypeError"));
}

}  // namespace
}  // namespace engine
