// Script streaming: a large classic script is handed to the script engine's background parser
// while its bytes still arrive. ScriptStreamer is one script's streaming (attached to its pending
// script at load start); ScriptSourceStream, the stream the engine reads on the streaming thread;
// SourceChunkQueue, the blocking queue of copied chunks between the two threads.
//
//   if (ScriptStreamer::StartStreaming(pending, kStreamingParsingBlocking, cache_option, state,
//                                      base::GetCurrentTaskRunner())) {
//     // as bytes arrive in the resource:   pending->streamer()->NotifyAppendData(resource);
//     // at the end of the load:           pending->streamer()->NotifyFinished(resource);
//     // the pending script hears StreamingFinished once both the load and the parse are over
//   }
//
// A streamer decides once at least kMinimumStreamingBytes arrived: the text encoding must be one
// the engine streams, the streaming thread idle, the script's context alive and the engine
// willing; otherwise streaming is suppressed, and the reason is counted per script kind. Each
// arriving chunk is copied once into the queue, and the engine owns every chunk it takes. A
// resource that brings compiled code for the script (or comes from an alternative cache) cancels
// the stream: the engine sees the end of its data and the script is compiled from its text.
//
// The pending script is told exactly once, after the load ended and no background task is left
// that reads the stream: at once when streaming never started, else when the engine's task came
// back. A streamer whose parse was given up (suppressed or cancelled) never offers that parse to
// compilation. Cancel detaches the streamer at any time and wakes the background reader.
//
// Threads: StartStreaming, the notifications, Cancel and StreamingComplete on the loading (main)
// thread; the engine's task and ScriptSourceStream::GetMoreData on the streaming thread. The
// stream lock guards its cancelled flag and copied count, the queue lock its ring and end flag.
// The posted task holds the streamer through a cross-thread root handle until its completion has
// run on the loading thread, so the stream the engine reads outlives the task. The engine's record
// of the parse is dropped as soon as it was compiled from or given up and no task reads it.

#ifndef ENGINE_BINDINGS_COMPILATION_SCRIPT_STREAMER_H_
#define ENGINE_BINDINGS_COMPILATION_SCRIPT_STREAMER_H_

#include <stddef.h>
#include <stdint.h>
#include <v8.h>

#include <memory>
#include <string>

#include "base/memory/ref_counted_object.h"
#include "base/sync/lock_word.h"
#include "base/tasks/task_runner.h"
#include "base/threads/condition_variable.h"
#include "engine/bindings/compilation/streamed_script.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/loader/resource_data_buffer.h"
#include "runtime_base/loader/script_resource.h"

namespace engine {

class ScriptStreamer;

// Scripts below this many bytes are never streamed.
inline constexpr size_t kMinimumStreamingBytes = 30720;

// Script kinds (each has its own histograms).
inline constexpr int32_t kStreamingParsingBlocking = 0;
inline constexpr int32_t kStreamingDeferred = 1;
inline constexpr int32_t kStreamingAsync = 2;

// Why a script was not streamed.
inline constexpr int32_t kNotStreamedAlreadyLoaded = 0;
inline constexpr int32_t kNotStreamedNotHttp = 1;
inline constexpr int32_t kNotStreamedRevalidation = 2;
inline constexpr int32_t kNotStreamedContextNotValid = 3;
inline constexpr int32_t kNotStreamedEncodingNotSupported = 4;
inline constexpr int32_t kNotStreamedThreadBusy = 5;
inline constexpr int32_t kNotStreamedEngineRefused = 6;
inline constexpr int32_t kNotStreamedScriptTooSmall = 7;
inline constexpr int32_t kNotStreamedReasonBoundary = 8;

// Histogram names by script kind.
inline constexpr const char* kStreamingStartedHistograms[] = {
    "Kiln.Script.Streaming.Started.ParsingBlocking", "Kiln.Script.Streaming.Started.Deferred",
    "Kiln.Script.Streaming.Started.Async"};
inline constexpr const char* kNotStreamedReasonHistograms[] = {
    "Kiln.Script.Streaming.NotStreamedReason.ParsingBlocking",
    "Kiln.Script.Streaming.NotStreamedReason.Deferred",
    "Kiln.Script.Streaming.NotStreamedReason.Async"};

// The decoder's MIME type for the first bytes of a script.
inline constexpr char kStreamingDecoderMimeType[] = "application/javascript";

// Decodes `length` leading bytes of a resource of `mime_type` declared as `encoding_name` with a
// new byte-stream decoder and answers the name of the encoding the decoder settled on. The
// document layer's decoder is installed at start-up (the bindings know no decoder); without one
// the declared encoding is taken as it stands.
using StreamingEncodingSniffer = std::string (*)(const char* mime_type,
                                                 const std::string& encoding_name,
                                                 const uint8_t* bytes, size_t length);
// Installs `sniffer` (null: none) and returns the one it replaces.
StreamingEncodingSniffer SetStreamingEncodingSniffer(StreamingEncodingSniffer sniffer);

// Records `value` (0 not started, 1 started) / `reason` for `kind`; other kinds record nothing.
void RecordStreamingStarted(int32_t kind, int32_t value);
void RecordNotStreamingReason(int32_t kind, int32_t reason);

// The engine's streaming encoding for the text encoding `name`: one-byte for the names whose
// bytes are their own code points, windows-1252 for that encoding, UTF-8 for "UTF-8"; false for
// every other encoding.
[[nodiscard]] bool DetectStreamingEncoding(const char* name,
                                           v8::ScriptCompiler::StreamedSource::Encoding* kind);

// What a streamer needs of the pending script that owns it.
class StreamingPendingScript {
 public:
  // The script's resource (never null while the script loads).
  virtual runtime_base::ScriptResource* streaming_resource() const = 0;
  // Keeps `streamer` (rooted) as the script's streamer.
  virtual void SetStreamer(ScriptStreamer* streamer) = 0;
  // Ends the process when the record is inconsistent.
  virtual void CheckInvariants() const = 0;
  // The load and any background parse are over: the script may be run.
  virtual void StreamingFinished() = 0;

 protected:
  ~StreamingPendingScript() = default;
};

// A blocking ring queue of chunks (allocated with new[]; the queue owns what it holds).
class SourceChunkQueue {
 public:
  SourceChunkQueue();
  ~SourceChunkQueue();
  SourceChunkQueue(const SourceChunkQueue&) = delete;
  SourceChunkQueue& operator=(const SourceChunkQueue&) = delete;

  // Queues `data` (ownership passes) and wakes the reader; grows a full ring.
  void Send(const uint8_t* data, size_t length);
  // Ends the input and wakes the reader.
  void Finish();
  // Blocks while the queue is empty and its input goes on; then the oldest chunk (ownership
  // passes to the caller) and its length, or 0 and null once empty and finished.
  size_t Receive(const uint8_t** data);

  uint32_t capacity();
  bool input_finished();

 private:
  struct Entry {
    const uint8_t* data;
    uint64_t length;
  };
  // Makes room; the lock is held.
  void Grow();

  Entry* ring_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t read_index_ = 0;
  uint32_t write_index_ = 0;
  bool input_finished_ = false;
  base::LockWord lock_;
  base::ConditionVariable condition_{&lock_};
};

// The engine's view of one streamed script's bytes.
class ScriptSourceStream final : public v8::ScriptCompiler::ExternalSourceStream {
 public:
  ScriptSourceStream();
  ~ScriptSourceStream() override;

  // Streaming thread: the next chunk (ownership passes), waiting for one; 0 at the end of the
  // data or once cancelled.
  size_t GetMoreData(const uint8_t** src) override;

  // Loading thread: new bytes arrived in `streamer`'s resource.
  void DidReceiveData(ScriptStreamer* streamer);
  // Loading thread: copies the resource's bytes not copied yet into the queue.
  void FetchDataFromResourceBuffer();
  // Stops handing data to the engine and wakes it.
  void Cancel();
  // The resource's data ended.
  void FinishInput();

  uint64_t bytes_handed_to_engine();
  uint64_t bytes_copied();
  bool cancelled();

 private:
  base::LockWord lock_;
  bool cancelled_ = false;
  base::RefPtr<runtime_base::ResourceDataBuffer> buffer_;
  SourceChunkQueue queue_;
  uint64_t bytes_handed_ = 0;
  uint64_t bytes_copied_ = 0;
};

// One script's streaming (collected; rooted by its pending script and, while the engine's task
// runs, by that task).
class ScriptStreamer final : public StreamedScript {
 public:
  // Collected, with no collected members: a root handle keeps it alive by marking it alone.
  using GcLeafTag = void;

  // Attaches a streamer to `pending` unless its resource already loaded, is not of the HTTP
  // family or revalidates a cached copy (each counted as the reason for `kind`). `cache_option`
  // is the caller's compile-cache setting; `state` the script's main-world context (may be null).
  static bool StartStreaming(StreamingPendingScript* pending, int32_t kind, int32_t cache_option,
                             ScriptContextState* state, base::RefPtr<base::TaskRunner> task_runner);

  ScriptStreamer(StreamingPendingScript* pending, runtime_base::ScriptResource* resource,
                 int32_t kind, ScriptContextState* state, int32_t compile_option,
                 base::RefPtr<base::TaskRunner> task_runner);
  ~ScriptStreamer();

  // Loading thread; `resource` must be the streamer's (a fatal trap otherwise).
  void NotifyAppendData(runtime_base::ScriptResource* resource);
  void NotifyFinished(runtime_base::ScriptResource* resource);
  // Detaches the streamer: the resource is dropped and the background reader woken.
  void Cancel();

  // Streaming thread, once the engine's task ran: posts StreamingComplete to `task_runner`.
  static void PostStreamingComplete(CrossThreadGcRootHandle<ScriptStreamer> streamer,
                                    base::RefPtr<base::TaskRunner> task_runner);
  // Loading thread: the engine's task has ended.
  void StreamingComplete();

  bool CanCompileStreamed() const override;
  v8::MaybeLocal<v8::Script> CompileStreamed(v8::Local<v8::Context> context,
                                             v8::Local<v8::String> full_source,
                                             const v8::ScriptOrigin& origin) override;

  runtime_base::ScriptResource* resource() const { return resource_.get(); }
  bool detached() const { return detached_ != 0; }
  bool decided() const { return decided_; }
  bool suppressed() const { return suppressed_; }
  bool loading_finished() const { return loading_finished_; }
  bool streaming_finished() const { return streaming_finished_; }
  int32_t compile_option() const { return compile_option_; }
  int32_t script_kind() const { return script_kind_; }
  v8::ScriptCompiler::StreamedSource::Encoding source_encoding() const { return source_encoding_; }
  ScriptSourceStream* source_stream() const { return source_stream_.get(); }
  // Gives streaming up (the parse, if any, is never compiled from).
  void Suppress() { suppressed_ = true; }

 private:
  // Runs the first-data checks and starts the engine's task; false when streaming was suppressed.
  bool StartEngineTask();
  // Tells the pending script, once the load ended and no background task is left.
  void NotifyPendingScriptWhenDone();
  // Drops the engine's streamed source once no task reads it and nothing will compile from it,
  // so that no engine object waits for the collector (which may run after the engine is gone).
  void DropStreamedSourceWhenUnused();

  StreamingPendingScript* pending_script_;
  base::RefPtr<runtime_base::ScriptResource> resource_;
  uint32_t detached_ = 0;
  std::unique_ptr<ScriptSourceStream> source_stream_;
  // The engine's record of the parse; it reads source_stream_ through a forwarding stream.
  std::unique_ptr<v8::ScriptCompiler::StreamedSource> streamed_source_;
  bool loading_finished_ = false;
  bool streaming_finished_ = false;
  bool decided_ = false;
  bool suppressed_ = false;
  // The engine's task was posted (its completion is still to come while !streaming_finished_).
  bool task_posted_ = false;
  bool told_ = false;
  bool compiled_ = false;
  int32_t compile_option_;
  PlainRefPointer<ScriptContextState> context_state_;
  int32_t script_kind_;
  v8::ScriptCompiler::StreamedSource::Encoding source_encoding_ =
      v8::ScriptCompiler::StreamedSource::TWO_BYTE;
  base::RefPtr<base::TaskRunner> task_runner_;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_COMPILATION_SCRIPT_STREAMER_H_
