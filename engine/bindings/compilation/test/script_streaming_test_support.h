// Test support for script streaming: TestPendingScript, a pending script of a loading http
// resource that counts how often its streamer says it is done, and StreamWholeScript, which
// streams a whole text through a new streamer the way a loader would.
//
//   std::unique_ptr<TestPendingScript> pending = StreamWholeScript(state(), text);
//   pending->WaitUntilFinished();   // runs this thread's loop until the streamer is done
//   ASSERT_TRUE(pending->streamer()->CanCompileStreamed());
//
// The test's thread runs a TaskLoop; its current runner receives the streamers' completions.

#ifndef ENGINE_BINDINGS_COMPILATION_TEST_SCRIPT_STREAMING_TEST_SUPPORT_H_
#define ENGINE_BINDINGS_COMPILATION_TEST_SCRIPT_STREAMING_TEST_SUPPORT_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <thread>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_loop.h"
#include "engine/bindings/compilation/script_streamer.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/loader/script_resource.h"

namespace engine {

class TestPendingScript final : public StreamingPendingScript {
 public:
  explicit TestPendingScript(base::RefPtr<runtime_base::ScriptResource> resource)
      : resource_(std::move(resource)) {}
  // Like a real pending script, lets its streamer go when it goes.
  ~TestPendingScript() {
    if (streamer_.Get() != nullptr) streamer_.Get()->Cancel();
  }

  runtime_base::ScriptResource* streaming_resource() const override { return resource_.get(); }
  void SetStreamer(ScriptStreamer* streamer) override { streamer_ = streamer; }
  void CheckInvariants() const override {}
  void StreamingFinished() override {
    ++finished_count;
    finished_on = std::this_thread::get_id();
    if (waiting_ != nullptr) waiting_->Quit();
  }

  runtime_base::ScriptResource* resource() const { return resource_.get(); }
  ScriptStreamer* streamer() const { return streamer_.Get(); }
  // Runs the loop until the streamer has told this script it is done.
  void WaitUntilFinished() {
    if (finished_count != 0) return;
    base::LoopRun run;
    waiting_ = &run;
    run.Run();
    waiting_ = nullptr;
  }

  int finished_count = 0;
  std::thread::id finished_on;

 private:
  base::RefPtr<runtime_base::ScriptResource> resource_;
  GcRootHandle<ScriptStreamer> streamer_;
  base::LoopRun* waiting_ = nullptr;
};

// A pending script of https://a.example/streamed.js (declared in `encoding`) with a streamer
// attached for `kind`; null when the streamer was refused.
std::unique_ptr<TestPendingScript> StartStreamingPendingScript(
    ScriptContextState* state, const char* encoding = "UTF-8",
    int32_t kind = kStreamingParsingBlocking);

// Starts a streamer on a new pending script and hands it all of `text`, then the end of the load.
std::unique_ptr<TestPendingScript> StreamWholeScript(ScriptContextState* state,
                                                     const std::string& text);

}  // namespace engine

#endif  // ENGINE_BINDINGS_COMPILATION_TEST_SCRIPT_STREAMING_TEST_SUPPORT_H_
