/*
 * Builds pending scripts over a made-up loading resource and feeds their streamers as a loader
 * would: text first, then the end of the load.
 */
#include "engine/bindings/compilation/test/script_streaming_test_support.h"

#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/compilation/script_compiler.h"

namespace engine {

std::unique_ptr<TestPendingScript> StartStreamingPendingScript(ScriptContextState* state,
                                                               const char* encoding, int32_t kind) {
  auto resource =
      runtime_base::ScriptResource::Create("https://a.example/streamed.js", {}, {}, encoding);
  resource->set_load_status(runtime_base::kResourcePending);
  auto pending = std::make_unique<TestPendingScript>(resource);
  if (!ScriptStreamer::StartStreaming(pending.get(), kind, kScriptCacheDefault, state,
                                      base::GetCurrentTaskRunner())) {
    // Dropping `pending` here also runs its destructor, which cancels a streamer if one was set.
    return nullptr;
  }
  return pending;
}

std::unique_ptr<TestPendingScript> StreamWholeScript(ScriptContextState* state,
                                                     const std::string& text) {
  std::unique_ptr<TestPendingScript> pending = StartStreamingPendingScript(state);
  if (pending == nullptr) return nullptr;
  // The resource holds the bytes before the streamer hears of them, and likewise has its final
  // status before NotifyFinished. The whole text arrives as one chunk.
  pending->resource()->AppendData(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  pending->streamer()->NotifyAppendData(pending->resource());
  pending->resource()->set_load_status(runtime_base::kResourceCached);
  pending->streamer()->NotifyFinished(pending->resource());
  return pending;
}

}  // namespace engine
