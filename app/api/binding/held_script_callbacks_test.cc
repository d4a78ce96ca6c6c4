#include "app/api/binding/held_script_callbacks.h"

#include <future>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"
#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/values/value.h"
#include "runtime_base/threads/host_threads.h"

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

// Each member of the family hands its native arguments to the function as the table says, with
// the function itself as receiver.
TEST_F(HeldScriptCallbacksTest, EachSignatureConvertsItsArgumentsForTheFunction) {
  v8::HandleScope scope(isolate());
  Run("globalThis.got = [];"
      "globalThis.record = function (...args) { got.push([this === record, args]); };");
  v8::Local<v8::Value> record = Run("record");
  auto last = [&] { return ScriptValueToUtf8StringOrEmpty(Run("JSON.stringify(got.pop())")); };

  TwoValuesDoneCallback two_values;
  ASSERT_TRUE(ConvertFunctionArgument(isolate(), record, &two_values));
  two_values.Run(base::Value(), base::Value("done"));
  EXPECT_EQ(last(), R"([true,[null,"done"]])");

  TextSetScriptCallback names;
  ASSERT_TRUE(ConvertFunctionArgument(isolate(), record, &names));
  names.Run(std::set<std::string>{"toplevel", "blink", "caf\xc3\xa9"});
  EXPECT_EQ(last(), R"([true,[["blink","café","toplevel"]]])");
  names.Run({});
  EXPECT_EQ(last(), "[true,[[]]]");

  WideTextScriptCallback wide;
  ASSERT_TRUE(ConvertFunctionArgument(isolate(), record, &wide));
  wide.Run(std::u16string(u"/tmp/trace\u00e9.json"));
  EXPECT_EQ(last(), R"([true,["/tmp/traceé.json"]])");

  // The count goes through its signed value, so every count is a non-negative number.
  BufferUsageScriptCallback usage;
  ASSERT_TRUE(ConvertFunctionArgument(isolate(), record, &usage));
  usage.Run(0.5f, 7);
  EXPECT_EQ(last(), "[true,[0.5,7]]");
  usage.Run(0.25f, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(last(), "[true,[0.25,18446744073709552000]]");

  ScriptValueDoneCallback first_result;
  ASSERT_TRUE(ConvertFunctionArgument(isolate(), record, &first_result));
  first_result.Run(Run("({done: [1, 'two']})"));
  EXPECT_EQ(last(), R"([true,[{"done":[1,"two"]}]])");

  SizeScriptCallback resized;
  ASSERT_TRUE(ConvertFunctionArgument(isolate(), record, &resized));
  resized.Run(GeometrySize{640, -1});
  EXPECT_EQ(last(), R"([true,[{"width":640,"height":-1}]])");

  MessageBoxDoneCallback box;
  ASSERT_TRUE(ConvertFunctionArgument(isolate(), record, &box));
  box.Run(2, true);
  EXPECT_EQ(last(), "[true,[2,true]]");

  OpenDialogDoneCallback open;
  ASSERT_TRUE(ConvertFunctionArgument(isolate(), record, &open));
  open.Run(true, {u"/a b.txt", u"/c.txt"});
  EXPECT_EQ(last(), R"([true,[true,["/a b.txt","/c.txt"]]])");
  open.Run(false, {});
  EXPECT_EQ(last(), "[true,[false,[]]]");

  SaveDialogDoneCallback save;
  ASSERT_TRUE(ConvertFunctionArgument(isolate(), record, &save));
  save.RunOnce(true, u"/out.txt");
  EXPECT_EQ(last(), R"([true,[true,"/out.txt"]])");
  EXPECT_TRUE(save.is_empty());

  // A value that is no function leaves the callback it held as it was.
  for (const char* source : {"5", "'record'", "({})", "null", "undefined"}) {
    SCOPED_TRACE(source);
    EXPECT_FALSE(ConvertFunctionArgument(isolate(), Run(source), &box));
    box.Run(1, false);
    EXPECT_EQ(last(), "[true,[1,false]]");
  }
}

// The function runs in the context it was made in, not the caller's.
TEST_F(HeldScriptCallbacksTest, TheFunctionRunsInItsCreationContext) {
  v8::HandleScope scope(isolate());
  v8::Local<v8::Context> other = v8::Context::New(isolate());
  v8::Local<v8::Value> function;
  {
    v8::Context::Scope in_other(other);
    v8::Local<v8::Script> script =
        v8::Script::Compile(other,
                            MakeScriptString(isolate(),
                                             "globalThis.where = 'other';"
                                             "(function (n) {"
                                             "  globalThis.seen = [where, n,"
                                             "                     this === arguments.callee];"
                                             "})"))
            .ToLocalChecked();
    function = script->Run(other).ToLocalChecked();
  }
  Run("globalThis.where = 'test';");
  BooleanScriptCallback callback;
  ASSERT_TRUE(ConvertFunctionArgument(isolate(), function, &callback));
  callback.Run(true);
  v8::Context::Scope in_other(other);
  v8::Local<v8::Value> seen =
      v8::Script::Compile(other, MakeScriptString(isolate(), "JSON.stringify(seen)"))
          .ToLocalChecked()
          ->Run(other)
          .ToLocalChecked();
  EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(seen), R"(["other",true,true])");
}

// A holder whose function was let go makes its callbacks do nothing.
TEST_F(HeldScriptCallbacksTest, AHolderWithAnEmptyHandleRunsNothing) {
  v8::HandleScope scope(isolate());
  Run("globalThis.calls = 0;");
  base::RefPtr<ScriptFunctionHolder> holder =
      ScriptFunctionHolder::Create(isolate(), Run("() => { calls += 1; }").As<v8::Function>());
  RunScriptFunction(isolate(), holder, int32_t{1}, true);
  holder->Reset();
  RunScriptFunction(isolate(), holder, int32_t{1}, true);
  RunScriptFunction<int32_t, bool>(isolate(), nullptr, 1, true);
  EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(Run("String(calls)")), "1");
}

// A callback that is optional: the frame's optional read takes a function and leaves anything
// else unread, so the same argument can still be read as something else.
TEST_F(HeldScriptCallbacksTest, ANonFunctionForAnOptionalCallbackIsNotConsumed) {
  v8::HandleScope scope(isolate());
  v8::Local<v8::Function> probe = CreateFunctionTemplate(
                                      isolate(),
                                      +[](ArgumentCursor* cursor) -> std::string {
                                        MessageBoxDoneCallback done;
                                        const bool taken = ReadOptionalArgument(cursor, &done);
                                        return std::string(taken ? "taken" : "left") + ":" +
                                               std::to_string(cursor->next_index()) + ":" +
                                               (done.is_empty() ? "empty" : "held");
                                      })
                                      ->GetFunction(context())
                                      .ToLocalChecked();
  SetGlobal("probe", probe);
  const struct {
    const char* call;
    const char* read;
  } cases[] = {
      {"probe(() => {})", "taken:1:held"}, {"probe('blocking')", "left:0:empty"},
      {"probe(7)", "left:0:empty"},        {"probe(null)", "left:0:empty"},
      {"probe()", "left:0:empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(Run(c.call)), c.read);
  }
}

// The last reference dropped on thread 6 leaves the function alive until thread 0 runs the
// posted deletion; only then can the engine collect it.
TEST_F(HeldScriptCallbacksTest, TheLastReleaseElsewhereDeletesTheHolderOnThreadZero) {
  runtime_base::HostThreads threads;
  ASSERT_TRUE(threads.Start());
  v8::HandleScope scope(isolate());
  struct Watch {
    v8::Global<v8::Function> handle;
    bool collected = false;
  } watch;
  MessageBoxDoneCallback callback;
  {
    v8::HandleScope inner(isolate());
    v8::Local<v8::Function> function = Run("(() => () => {})()").As<v8::Function>();
    watch.handle.Reset(isolate(), function);
    ASSERT_TRUE(ConvertFunctionArgument(isolate(), function, &callback));
  }
  watch.handle.SetWeak(
      &watch,
      [](const v8::WeakCallbackInfo<Watch>& info) {
        info.GetParameter()->handle.Reset();
        info.GetParameter()->collected = true;
      },
      v8::WeakCallbackType::kParameter);

  std::promise<void> released;
  ASSERT_TRUE(runtime_base::PostTaskToThread(
      runtime_base::kHostThreadIo, KILN_FROM_HERE,
      base::BindOnce(
          [](MessageBoxDoneCallback callback, std::promise<void>* released) {
            callback.Reset();  // the last reference, on thread 6
            released->set_value();
          },
          std::move(callback), &released)));
  released.get_future().wait();
  isolate()->LowMemoryNotification();
  EXPECT_FALSE(watch.collected) << "the holder is not deleted off its thread";

  base::LoopRun run;
  runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                 base::BindOnce([](base::LoopRun* run) { run->Quit(); }, &run));
  run.Run();
  isolate()->LowMemoryNotification();
  EXPECT_TRUE(watch.collected) << "the deletion ran on thread 0 and let the function go";
}

}  // namespace
}  // namespace app
