/*
 * Streams small scripts through the real background thread, then compiles and runs them on the
 * test thread. The tests check that tasks share one thread, that completion arrives on the loading
 * thread, and that shutdown with a task pending loses neither the task nor its completion.
 */
#include "engine/bindings/script_streaming_thread.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/test/binding_test_fixture.h"

namespace engine {
namespace {

class ScriptStreamingThreadTest : public BindingTest {
 protected:
  void TearDown() override {
    // Goes first so that posted streaming tasks finish before the base fixture tears down what
    // they use.
    ShutdownScriptStreamingThread();
    BindingTest::TearDown();
  }

  // Streams `source`, waits for the completion on this thread and runs the streamed script.
  std::string StreamAndRun(const char* source, std::thread::id* completed_on) {
    // The loop and the job can live on the stack because Run returns only after the completion,
    // which is posted once the streaming task has run.
    base::LoopRun run;
    ScriptStreamingJob job(isolate(), source, base::GetCurrentTaskRunner(),
                           base::BindOnce(
                               [](base::LoopRun* waiting, std::thread::id* where) {
                                 *where = std::this_thread::get_id();
                                 waiting->Quit();
                               },
                               &run, completed_on));
    job.Start();
    run.Run();
    v8::ScriptOrigin origin(isolate(), v8::String::NewFromUtf8Literal(isolate(), "streamed.js"));
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> result;
    // A compile failure and a script that throws both end up as "failed".
    if (!job.Compile(context(), origin).ToLocal(&script) ||
        !script->Run(context()).ToLocal(&result)) {
      return "failed";
    }
    v8::String::Utf8Value text(isolate(), result);
    return *text;
  }
};

TEST_F(ScriptStreamingThreadTest, TasksShareOneThreadAndCompletionComesBack) {
  std::thread::id first_done;
  EXPECT_EQ(StreamAndRun("var a = 6; a * 7", &first_done), "42");
  base::LoopThread* thread = ScriptStreamingThread::Shared()->PlatformThread();
  // The parse ran on the streaming thread, yet the callback recorded this thread's id, so it went
  // through the loading runner.
  EXPECT_EQ(first_done, std::this_thread::get_id());

  std::thread::id second_done;
  EXPECT_EQ(StreamAndRun("[1, 2, 3].map((x) => x * 2).join()", &second_done), "2,4,6");
  EXPECT_EQ(ScriptStreamingThread::Shared()->PlatformThread(), thread);
  // No wait is needed: the busy flag is cleared before the completion is posted, and that
  // completion has already run here.
  EXPECT_FALSE(ScriptStreamingThread::Shared()->IsRunningTask());
}

TEST_F(ScriptStreamingThreadTest, ATaskEndingAfterShutdownLeavesTheSharedObjectAlone) {
  base::LoopRun run;
  std::thread::id done;
  ScriptStreamingJob job(isolate(), "1 + 1", base::GetCurrentTaskRunner(),
                         base::BindOnce([](base::LoopRun* waiting) { waiting->Quit(); }, &run));
  job.Start();
  // The shared object goes while its task may still run; its thread finishes the task first.
  ShutdownScriptStreamingThread();
  // By now the task has run and its completion is queued on this thread, where it can only run
  // inside this loop.
  run.Run();
  v8::ScriptOrigin origin(isolate(), v8::String::NewFromUtf8Literal(isolate(), "late.js"));
  v8::Local<v8::Script> script;
  // The parsed result belongs to the job, not to the shared thread, so compiling still works after
  // shutdown.
  ASSERT_TRUE(job.Compile(context(), origin).ToLocal(&script));
  // A later task makes a new shared object and thread.
  EXPECT_EQ(StreamAndRun("'again'", &done), "again");
}

}  // namespace
}  // namespace engine
