#include "app/startup/script_engine_environment.h"

#include <uv.h>

#include <gtest/gtest.h>

#include "app/api/process/loop_task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/process/script_engine_support.h"

namespace app {
namespace {

void StartEngine() {
  runtime_base::StartEnginePlatform();
  runtime_base::InstallEngineEntropySource();
}

// The instance is made for the thread's current task runner, which the holder keeps until the
// environment is destroyed; the context is entered in between.
TEST(ScriptEngineEnvironmentTest, TheInstanceBelongsToTheThreadsTaskRunner) {
  StartEngine();
  base::RefPtr<LoopTaskRunner> runner = base::MakeRefCounted<LoopTaskRunner>(uv_default_loop());
  base::TaskRunnerHandle handle;
  handle.Install(runner);

  ScriptEngineEnvironment engine;
  engine.Construct(uv_default_loop());
  ASSERT_NE(engine.holder(), nullptr);
  EXPECT_EQ(engine.holder()->task_runner(), runner.get());
  EXPECT_EQ(engine.isolate()->GetEnteredOrMicrotaskContext(), engine.context());
  engine.Destroy();
  EXPECT_EQ(engine.holder(), nullptr);

  handle.Remove();
  EXPECT_TRUE(runner->HasOneRef());
}

TEST(ScriptEngineEnvironmentDeathTest, AThreadWithoutATaskRunnerIsAProgramError) {
  StartEngine();
  ASSERT_FALSE(base::HasCurrentTaskRunner());
  ScriptEngineEnvironment engine;
  EXPECT_DEATH(engine.Construct(uv_default_loop()), "no current task runner");
}

}  // namespace
}  // namespace app
