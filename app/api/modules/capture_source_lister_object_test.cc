#include "app/api/modules/capture_source_lister_object.h"

#include <gtest/gtest.h>

#include <string>

#include "app/test/script_engine_fixture.h"
#include "base/tasks/loop_thread.h"
#include "base/tasks/task_loop.h"
#include "win/desktop/monitors.h"

namespace app {
namespace {

// The module's object with an emitting method that logs every listing and quits the loop.
class CaptureSourceModuleTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    ASSERT_TRUE(capture_thread_.Launch());
    CaptureSourceListerObject::SetCaptureRunnerForTesting(capture_thread_.Runner());
    v8::HandleScope scope(isolate());
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InstallCaptureSourceModule(exports, v8::Undefined(isolate()), context());
    SetGlobal("module", exports);
    SetGlobal("quit", v8::Function::New(context(), [](const v8::FunctionCallbackInfo<v8::Value>&) {
                        if (current_run != nullptr) current_run->Quit();
                      }).ToLocalChecked());
    ASSERT_FALSE(Run("globalThis.log = []; globalThis.lister = module.captureSources;"
                     "lister._emitNativeEvent = function (name, event, sources) {"
                     "  log.push([name, sources]); quit(); };")
                     .IsEmpty());
  }
  void TearDown() override {
    CaptureSourceListerObject::SetCaptureRunnerForTesting(nullptr);
    ScriptEngineTest::TearDown();
    capture_thread_.Shutdown();
  }
  std::string Text(const char* source) {
    v8::HandleScope scope(isolate());
    v8::Local<v8::Value> value = Run(source);
    if (value.IsEmpty()) return "threw " + LastErrorKind();
    v8::String::Utf8Value utf8(isolate(), value);
    return *utf8;
  }
  void WaitForListing() {
    base::LoopRun run;
    current_run = &run;
    run.Run();
    current_run = nullptr;
  }

  static inline base::LoopRun* current_run = nullptr;
  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  base::LoopThread capture_thread_{"capture thread"};
};

TEST_F(CaptureSourceModuleTest, ListsScreensAsSourceObjects) {
  EXPECT_EQ(Text("lister.listSources(false, true, {width: 40, height: 30}); 'ok'"), "ok");
  WaitForListing();
  EXPECT_EQ(Text("JSON.stringify(log.map(([n, s]) => [n, s.map((o) => Object.keys(o))]))"),
            R"([["sourceslisted",[["name","id","preview"]]]])");
  EXPECT_EQ(Text("const s = log[0][1][0]; [s.name, s.id].join()"), "Entire screen,screen:0:0");
}

TEST_F(CaptureSourceModuleTest, ASecondCallReplacesTheFirstAndBadArgumentsThrow) {
  Text(
      "lister.listSources(true, true, {width: 40, height: 30});"
      "lister.listSources(false, false, {width: -4, height: 30})");
  WaitForListing();
  EXPECT_EQ(Text("JSON.stringify(log)"), R"([["sourceslisted",[]]])");
  for (const char* call :
       {"lister.listSources(1, true, {width: 1, height: 1})", "lister.listSources(true, true)",
        "lister.listSources(true, true, {width: 'a', height: 1})"}) {
    EXPECT_EQ(Text(call), "threw TypeError") << call;
  }
}

}  // namespace
}  // namespace app
