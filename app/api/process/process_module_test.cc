#include "app/api/process/process_module.h"

#include <v8.h>

#include <string>

#include <gtest/gtest.h>

#include "app/api/process/fatal_script_error.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

class ProcessModuleTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    uv_loop_init(&loop_);
    state_.Construct(&loop_);
  }
  void TearDown() override {
    state_.Destroy();
    uv_run(&loop_, UV_RUN_DEFAULT);
    uv_loop_close(&loop_);
    ScriptEngineTest::TearDown();
  }

  // Installs the module into the object `source` makes, kept as globalThis.target.
  void InstallInto(const std::string& source) {
    v8::Local<v8::Value> target = Run("globalThis.target = " + source);
    ASSERT_TRUE(target->IsObject());
    InstallProcessModule(&state_, isolate(), target.As<v8::Object>());
  }
  std::string Text(const std::string& source) {
    v8::String::Utf8Value text(isolate(), Run(source));
    return *text != nullptr ? *text : "";
  }

  uv_loop_t loop_;
  ProcessModuleState state_;
};

// All eight functions, in the table's order, on any object; the version texts only on a plain
// versions object.
TEST_F(ProcessModuleTest, InstallsTheEightFunctionsAndTheVersionTextsOfAPlainVersionsObject) {
  struct Case {
    const char* target;
    const char* versions;
  };
  const Case kCases[] = {
      {"({versions: {v8: '1'}})", "appRuntime,appShell,engine,v8"},
      {"({})", "-"},
      {"({versions: function () {}})", ""},
      {"({versions: 'text'})", "-"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.target);
    InstallInto(c.target);
    EXPECT_EQ(Text("Object.keys(target).filter((k) => typeof target[k] === 'function' && "
                   "k !== 'versions').join()"),
              "fault,hang,put,getProcessMemoryInfo,getSystemMemoryInfo,getCPUUsage,"
              "getIOCounters,activateUvLoop");
    EXPECT_EQ(Text("typeof target.versions === 'object' ? Object.keys(target.versions).sort()"
                   ".join() : typeof target.versions === 'function' ? Object.keys("
                   "target.versions).join() : '-'"),
              c.versions);
  }
}

// The engine's fatal errors, as its API checks raise them, go to HandleFatalScriptError once the
// module is installed.
TEST_F(ProcessModuleTest, FatalEngineErrorsGoToTheProgramsHandler) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        InstallInto("({})");
        v8::MaybeLocal<v8::Value>().ToLocalChecked();
      },
      "Fatal script engine error in v8::ToLocalChecked: Empty MaybeLocal");
}

TEST(FatalScriptErrorDeathTest, TheErrorIsLoggedAndCrashes) {
  EXPECT_DEATH(HandleFatalScriptError("v8::Something", "out of luck"),
               "Fatal script engine error in v8::Something: out of luck");
}

}  // namespace
}  // namespace app
