// The script runtime's one-time start in a process whose engine already ran: it starts after the
// engine made WebAssembly memory and collected, and leaves broken pipes and file-size signals
// ignored. The case runs in a child process of its own, since the runtime starts once per process.

#include "app/api/process/script_runtime_start.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <v8.h>

#include <memory>
#include <string>

#include "app/test/script_engine_fixture.h"
#include "base/test/child_test_run.h"

namespace app {
namespace {

constexpr char kChildVariable[] = "KILN_SCRIPT_RUNTIME_START_CHILD";

bool IsIgnored(int signal_number) {
  struct sigaction action = {};
  sigaction(signal_number, nullptr, &action);
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

TEST(ScriptRuntimeStartChild, StartsAfterTheEngineRan) {
  if (getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs as a child only";
  std::unique_ptr<runtime_base::EngineInstanceHolder> holder = MakeTestEngineInstance();
  {
    v8::Isolate* isolate = holder->isolate();
    v8::Locker locker(isolate);
    v8::Isolate::Scope scope(isolate);
    v8::HandleScope handles(isolate);
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    v8::Context::Scope context_scope(context);
    // WebAssembly memory, as a page's script may make before the runtime starts.
    v8::Local<v8::String> source =
        v8::String::NewFromUtf8Literal(isolate, "new WebAssembly.Memory({initial: 1}).buffer");
    ASSERT_FALSE(v8::Script::Compile(context, source).ToLocalChecked()->Run(context).IsEmpty());
    isolate->LowMemoryNotification();  // and a full collection
  }
  std::string error;
  ASSERT_TRUE(InitializeScriptRuntime(&error)) << error;
  EXPECT_TRUE(IsScriptRuntimeInitialized());
  EXPECT_TRUE(InitializeScriptRuntime(&error));  // once per process: later calls answer at once
  EXPECT_TRUE(IsIgnored(SIGPIPE));
  EXPECT_TRUE(IsIgnored(SIGXFSZ));
}

TEST(ScriptRuntimeStartTest, TheRuntimeStartsAfterTheEngineRan) {
  EXPECT_EQ(base::test::RunTestInChild("ScriptRuntimeStartChild.StartsAfterTheEngineRan", {},
                                       {std::string(kChildVariable) + "=1"}),
            0);
}

}  // namespace
}  // namespace app
