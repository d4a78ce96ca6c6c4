#include "engine/bindings/compilation/script_streaming_thread.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/tasks/task_loop.h"
#include "engine/bindings/compilation/script_compiler.h"
#include "engine/bindings/compilation/script_streamer.h"
#include "engine/bindings/compilation/test/script_streaming_test_support.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// A text of `statement` padded with comments to the size that is streamed.
std::string StreamableScript(const std::string& statement) {
  std::string text = statement + "\n";
  while (text.size() < kMinimumStreamingBytes) text += "// padding of a streamed script\n";
  return text;
}

class ScriptStreamingThreadTest : public BindingTest {
 protected:
  void TearDown() override {
    ShutdownScriptStreamingThread();
    BindingTest::TearDown();
  }

  // Compiles `text` from the finished parse of `pending` and runs it.
  std::string CompileAndRun(const std::string& text, TestPendingScript* pending) {
    if (!pending->streamer()->CanCompileStreamed()) return "not streamed";
    RefString source;
    MakeRefStringFromUtf8(&source, text.data(), text.size());
    ScriptCompileInput input{source, "streamed.js", 0, 0, nullptr, pending->streamer()};
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> result;
    if (!CompileScript(context(), input, kSharableCrossOrigin, kScriptCacheNone).ToLocal(&script) ||
        !script->Run(context()).ToLocal(&result)) {
      return "failed";
    }
    v8::String::Utf8Value value(isolate(), result);
    return *value;
  }

  // Streams `text`, waits for the completion on this thread and runs the streamed script.
  std::string StreamAndRun(const std::string& text) {
    std::unique_ptr<TestPendingScript> pending = StreamWholeScript(state(), text);
    if (pending == nullptr) return "refused";
    pending->WaitUntilFinished();
    EXPECT_EQ(pending->finished_on, std::this_thread::get_id());
    return CompileAndRun(text, pending.get());
  }
};

TEST_F(ScriptStreamingThreadTest, TasksShareOneThreadAndCompletionComesBack) {
  EXPECT_EQ(StreamAndRun(StreamableScript("var a = 6; a * 7")), "42");
  base::LoopThread* thread = ScriptStreamingThread::Shared()->PlatformThread();
  EXPECT_FALSE(ScriptStreamingThread::Shared()->IsRunningTask());

  EXPECT_EQ(StreamAndRun(StreamableScript("[1, 2, 3].map((x) => x * 2).join()")), "2,4,6");
  EXPECT_EQ(ScriptStreamingThread::Shared()->PlatformThread(), thread);
  EXPECT_FALSE(ScriptStreamingThread::Shared()->IsRunningTask());
}

TEST_F(ScriptStreamingThreadTest, ATaskEndingAfterShutdownLeavesTheSharedObjectAlone) {
  std::string text = StreamableScript("1 + 1");
  std::unique_ptr<TestPendingScript> pending = StreamWholeScript(state(), text);
  ASSERT_NE(pending, nullptr);
  // The shared object goes while its task may still run; its thread finishes the task first.
  ShutdownScriptStreamingThread();
  pending->WaitUntilFinished();
  EXPECT_EQ(CompileAndRun(text, pending.get()), "2");
  // A later task makes a new shared object and thread.
  EXPECT_EQ(StreamAndRun(StreamableScript("'again'")), "again");
}

}  // namespace
}  // namespace engine
