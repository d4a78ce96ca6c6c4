/*
 * Parses a script in the background while its bytes still arrive, so that the final compilation
 * can start from a finished parse. Data passes from NotifyAppendData through ScriptSourceStream
 * into SourceChunkQueue, from which the engine's task pulls it. Loading and parsing end
 * separately: NotifyFinished closes the queue, StreamingComplete reports the task back, and the
 * pending script is told once both are done. CompileStreamed may then be called once. Suppress
 * gives up the parse, Cancel also cuts the ties to the resource and the pending script, and the
 * source being read is kept until its task has come back.
 */
#include "engine/bindings/compilation/script_streamer.h"

#include <string.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/check/check.h"
#include "base/metrics/histogram.h"
#include "base/sync/held_lock.h"
#include "engine/bindings/compilation/script_compiler.h"
#include "engine/bindings/compilation/script_streaming_thread.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/vector_allocation_size.h"
#include "runtime_base/text/text_encoding.h"

namespace engine {

using Encoding = v8::ScriptCompiler::StreamedSource::Encoding;

namespace {

std::atomic<StreamingEncodingSniffer> g_sniffer{nullptr};

// The encodings whose bytes the engine reads as their own code points.
constexpr const char* kOneByteEncodingNames[] = {"US-ASCII", "ISO-8859-1", "latin1"};
constexpr char kWindows1252Name[] = "windows-1252";
// Compared with its terminator, so a longer name that starts alike does not match.
constexpr char kUtf8Name[] = "UTF-8";

constexpr int32_t kScriptKindCount = 3;

// The kind indexes the three-element tables in StartedHistogram and ReasonHistogram, which do not
// check it; the two Record functions ask here first and drop a sample of an unknown kind.
bool IsScriptKind(int32_t kind) { return kind >= 0 && kind < kScriptKindCount; }

base::LinearBucketHistogram* StartedHistogram(int32_t kind) {
  static base::LinearBucketHistogram* const histograms[kScriptKindCount] = {
      base::LinearBucketHistogram::GetOrCreate(kStreamingStartedHistograms[0], 1, 2, 3,
                                               base::kReportingFlag),
      base::LinearBucketHistogram::GetOrCreate(kStreamingStartedHistograms[1], 1, 2, 3,
                                               base::kReportingFlag),
      base::LinearBucketHistogram::GetOrCreate(kStreamingStartedHistograms[2], 1, 2, 3,
                                               base::kReportingFlag)};
  return histograms[kind];
}

base::LinearBucketHistogram* ReasonHistogram(int32_t kind) {
  constexpr int32_t kBoundary = kNotStreamedReasonBoundary;
  static base::LinearBucketHistogram* const histograms[kScriptKindCount] = {
      base::LinearBucketHistogram::GetOrCreate(kNotStreamedReasonHistograms[0], 1, kBoundary,
                                               kBoundary + 1, base::kReportingFlag),
      base::LinearBucketHistogram::GetOrCreate(kNotStreamedReasonHistograms[1], 1, kBoundary,
                                               kBoundary + 1, base::kReportingFlag),
      base::LinearBucketHistogram::GetOrCreate(kNotStreamedReasonHistograms[2], 1, kBoundary,
                                               kBoundary + 1, base::kReportingFlag)};
  return histograms[kind];
}

// The name of the encoding the first bytes of `resource` decode in.
std::string FirstBytesEncodingName(runtime_base::ScriptResource* resource, const uint8_t* bytes,
                                   size_t length) {
  // Without a sniffer the bytes go unread and the declared name decides. A name that is not found
  // gives an empty string, which DetectStreamingEncoding refuses.
  std::string declared = resource->cached_metadata_handler()->Encoding();
  StreamingEncodingSniffer sniffer = g_sniffer.load(std::memory_order_acquire);
  if (sniffer != nullptr) return sniffer(kStreamingDecoderMimeType, declared, bytes, length);
  runtime_base::TextEncoding encoding = runtime_base::FindTextEncoding(declared);
  return encoding.IsValid() ? encoding.name() : std::string();
}

// The stream the engine owns: it reads the streamer's own source stream, which the streamer keeps
// apart from the engine's record so that each may go on its own.
class ForwardingSourceStream final : public v8::ScriptCompiler::ExternalSourceStream {
 public:
  explicit ForwardingSourceStream(ScriptSourceStream* target) : target_(target) {}
  size_t GetMoreData(const uint8_t** src) override { return target_->GetMoreData(src); }

 private:
  // Borrowed: the ScriptSourceStream has to outlive the StreamedSource that owns this object,
  // because the engine may call GetMoreData as long as its task runs.
  ScriptSourceStream* target_;
};

bool HasUsableContext(ScriptContextState* state) {
  if (state == nullptr || state->per_context_data() == nullptr) return false;
  v8::HandleScope handles(state->isolate());
  return !state->GetContext().IsEmpty();
}

}  // namespace

StreamingEncodingSniffer SetStreamingEncodingSniffer(StreamingEncodingSniffer sniffer) {
  return g_sniffer.exchange(sniffer, std::memory_order_acq_rel);
}

void RecordStreamingStarted(int32_t kind, int32_t value) {
  if (!IsScriptKind(kind)) return;
  if (base::LinearBucketHistogram* histogram = StartedHistogram(kind)) histogram->Add(value);
}

void RecordNotStreamingReason(int32_t kind, int32_t reason) {
  if (!IsScriptKind(kind)) return;
  if (base::LinearBucketHistogram* histogram = ReasonHistogram(kind)) histogram->Add(reason);
}

bool DetectStreamingEncoding(const char* name, Encoding* kind) {
  if (name == nullptr) return false;
  for (const char* one_byte : kOneByteEncodingNames) {
    if (strcmp(name, one_byte) == 0) {
      *kind = v8::ScriptCompiler::StreamedSource::ONE_BYTE;
      return true;
    }
  }
  // Note: windows-1252 differs from the one-byte reading in 0x80-0x9F; the engine decodes it
  // itself, so a literal such as a euro sign parses as the text shows it.
  if (strcmp(name, kWindows1252Name) == 0) {
    *kind = v8::ScriptCompiler::StreamedSource::WINDOWS_1252;
    return true;
  }
  // The count is 6, the five characters of "UTF-8" and the terminator, so "UTF-8x" fails on the
  // sixth character.
  if (strncmp(name, kUtf8Name, sizeof(kUtf8Name)) == 0) {
    *kind = v8::ScriptCompiler::StreamedSource::UTF8;
    return true;
  }
  return false;
}

// The chunk queue. --------------------------------------------------------------------------------

SourceChunkQueue::SourceChunkQueue() = default;

// Frees the chunks that were sent but never received, whose arrays the queue still owns. The walk
// wraps as the indexes do: with capacity 24, read index 22 and write index 1 it visits 22, 23 and
// 0.
SourceChunkQueue::~SourceChunkQueue() {
  for (uint32_t i = read_index_; i != write_index_; i = (i + 1) % capacity_) {
    delete[] ring_[i].data;
  }
  delete[] ring_;
}

void SourceChunkQueue::Grow() {
  // The first call asks for 16 entries, a full queue of 16 for 16 + 4 + 1 = 21.
  uint64_t wanted = std::max<uint64_t>(16, uint64_t{capacity_} + capacity_ / 4 + 1);
  // The slot the allocator gives for that many entries holds a few more at no cost.
  uint32_t new_capacity =
      static_cast<uint32_t>(VectorAllocationSize<sizeof(Entry)>(wanted) / sizeof(Entry));
  auto* grown = new Entry[new_capacity]();
  if (ring_ != nullptr) {
    if (read_index_ <= write_index_) {
      std::copy(ring_ + read_index_, ring_ + write_index_, grown + read_index_);
    } else {
      // A wrapped queue: the head stays at the front, the part from the read index moves to the
      // end of the new storage.
      std::copy(ring_, ring_ + write_index_, grown);
      // Say 16 slots are full with read index 5 and write index 4: entries 0 to 3 stay, and the
      // tail of 16 - 5 = 11 moves to the end. In 24 new slots it begins at 13, which leaves 4 to
      // 12 free for writing.
      uint32_t tail = capacity_ - read_index_;
      std::copy(ring_ + read_index_, ring_ + capacity_, grown + new_capacity - tail);
      read_index_ = new_capacity - tail;
    }
  }
  delete[] ring_;
  ring_ = grown;
  capacity_ = new_capacity;
}

// Takes over `data`, an array from new[], until Receive passes it on or the destructor frees it. A
// length of 0 would look like the end of the input to the reader, so a caller must send filled
// chunks.
void SourceChunkQueue::Send(const uint8_t* data, size_t length) {
  base::HeldLock held(&lock_);
  // One slot stays empty, so equal indexes mean an empty queue.
  if (capacity_ == 0 || (write_index_ + 1) % capacity_ == read_index_) Grow();
  ring_[write_index_] = {data, length};
  write_index_ = (write_index_ + 1) % capacity_;
  condition_.Signal();
}

// Chunks already queued stay readable; Receive reports the end after the last of them. Calling it
// again changes no state.
void SourceChunkQueue::Finish() {
  base::HeldLock held(&lock_);
  input_finished_ = true;
  condition_.Signal();
}

size_t SourceChunkQueue::Receive(const uint8_t** data) {
  base::HeldLock held(&lock_);
  while (read_index_ == write_index_ && !input_finished_) condition_.Wait();
  if (read_index_ == write_index_) {
    *data = nullptr;
    return 0;
  }
  Entry entry = ring_[read_index_];
  read_index_ = (read_index_ + 1) % capacity_;
  *data = entry.data;
  return static_cast<size_t>(entry.length);
}

uint32_t SourceChunkQueue::capacity() {
  base::HeldLock held(&lock_);
  return capacity_;
}

bool SourceChunkQueue::input_finished() {
  base::HeldLock held(&lock_);
  return input_finished_;
}

// The source stream. ------------------------------------------------------------------------------

ScriptSourceStream::ScriptSourceStream() = default;

ScriptSourceStream::~ScriptSourceStream() = default;

size_t ScriptSourceStream::GetMoreData(const uint8_t** src) {
  {
    base::HeldLock held(&lock_);
    if (cancelled_) return 0;
  }
  // Receive may block, so lock_ is not held here: FetchDataFromResourceBuffer needs it to send a
  // chunk and Cancel needs it to set its flag, and a reader waiting with the lock would stop both
  // for good.
  const uint8_t* chunk = nullptr;
  size_t length = queue_.Receive(&chunk);
  base::HeldLock held(&lock_);
  // A cancel may have come while Receive was waiting, so the flag is read again. The chunk already
  // belongs to this call by then and has to be freed before reporting the end.
  if (cancelled_) {
    delete[] chunk;
    return 0;
  }
  bytes_handed_ += length;
  *src = chunk;
  return length;
}

void ScriptSourceStream::DidReceiveData(ScriptStreamer* streamer) {
  {
    base::HeldLock held(&lock_);
    if (cancelled_) {
      held.Release();
      queue_.Finish();
      return;
    }
  }
  // A response from an alternative cache, or compiled code kept for the script, is better used
  // than a background parse: the engine sees the end of the data and the script compiles from
  // its text.
  runtime_base::ScriptResource* resource = streamer->resource();
  runtime_base::CachedMetadataHandler* handler = resource->cached_metadata_handler();
  if (!resource->cache_storage_cache_name().empty() ||
      handler->GetCachedMetadata(ScriptCacheTag(kScriptCacheCodeEntry, handler)) != nullptr) {
    // Suppress keeps later data and the final compilation away from this parse, and Cancel ends
    // the engine's wait for more. The task itself still has to come back before the pending script
    // is told.
    streamer->Suppress();
    Cancel();
    return;
  }
  if (buffer_ == nullptr) buffer_ = resource->DataBuffer();
  FetchDataFromResourceBuffer();
}

void ScriptSourceStream::FetchDataFromResourceBuffer() {
  base::HeldLock held(&lock_);
  if (cancelled_) {
    held.Release();
    queue_.Finish();
    return;
  }
  const uint8_t* chunk;
  size_t length;
  // Continues at the offset where the last call stopped: with 30000 bytes copied and 50000 in the
  // buffer, the first chunk asked for starts at byte 30000. A length of 0 ends the loop, so no
  // empty chunk is queued.
  while ((length = buffer_->GetChunkAt(bytes_copied_, &chunk)) != 0) {
    // V8 takes ownership of the chunks it reads and frees them with delete[], while the resource
    // keeps its own buffer, hence a copy for each.
    auto* copy = new uint8_t[length];
    memcpy(copy, chunk, length);
    queue_.Send(copy, length);
    bytes_copied_ += length;
  }
}

void ScriptSourceStream::Cancel() {
  {
    base::HeldLock held(&lock_);
    // The flag is set before the queue is finished: a reader woken by Finish then sees the cancel
    // and discards a chunk it may have received.
    cancelled_ = true;
  }
  queue_.Finish();
}

void ScriptSourceStream::FinishInput() { queue_.Finish(); }

uint64_t ScriptSourceStream::bytes_handed_to_engine() {
  base::HeldLock held(&lock_);
  return bytes_handed_;
}

uint64_t ScriptSourceStream::bytes_copied() {
  base::HeldLock held(&lock_);
  return bytes_copied_;
}

bool ScriptSourceStream::cancelled() {
  base::HeldLock held(&lock_);
  return cancelled_;
}

// The streamer. -----------------------------------------------------------------------------------

bool ScriptStreamer::StartStreaming(StreamingPendingScript* pending, int32_t kind,
                                    int32_t cache_option, ScriptContextState* state,
                                    base::RefPtr<base::TaskRunner> task_runner) {
  runtime_base::ScriptResource* resource = pending->streaming_resource();
  int32_t reason = -1;
  if (resource->load_status() > runtime_base::kResourcePending) {
    reason = kNotStreamedAlreadyLoaded;
  } else if (!resource->UrlIsHttpFamily()) {
    reason = kNotStreamedNotHttp;
  } else if (resource->is_revalidating()) {
    reason = kNotStreamedRevalidation;
  }
  if (reason >= 0) {
    RecordNotStreamingReason(kind, reason);
    return false;
  }
  int32_t compile_option = cache_option == kScriptCacheParseData ? 1 : 0;
  ScriptStreamer* streamer = MakeGarbageCollected<ScriptStreamer>(
      pending, resource, kind, state, compile_option, std::move(task_runner));
  pending->SetStreamer(streamer);
  pending->CheckInvariants();
  return true;
}

ScriptStreamer::ScriptStreamer(StreamingPendingScript* pending,
                               runtime_base::ScriptResource* resource, int32_t kind,
                               ScriptContextState* state, int32_t compile_option,
                               base::RefPtr<base::TaskRunner> task_runner)
    : pending_script_(pending),
      resource_(resource),
      compile_option_(compile_option),
      context_state_(state),
      script_kind_(kind),
      task_runner_(std::move(task_runner)) {}

ScriptStreamer::~ScriptStreamer() = default;

void ScriptStreamer::NotifyAppendData(runtime_base::ScriptResource* resource) {
  // Cancel clears resource_, so this check cannot hold afterwards: no notification may reach a
  // cancelled streamer.
  KILN_CHECK(resource != nullptr && resource == resource_.get(),
             "a streamer hears only of its own resource");
  if (suppressed_) return;
  if (!decided_) {
    if (resource->data()->size() < kMinimumStreamingBytes) return;
    decided_ = true;
    if (!StartEngineTask()) return;
  }
  if (source_stream_ != nullptr) source_stream_->DidReceiveData(this);
}

bool ScriptStreamer::StartEngineTask() {
  // The encoding of the first four bytes.
  uint8_t first[4];
  if (!resource_->data()->CopyPrefix(first, sizeof(first))) return false;
  int32_t reason = -1;
  std::string encoding_name = FirstBytesEncodingName(resource_.get(), first, sizeof(first));
  if (!DetectStreamingEncoding(encoding_name.c_str(), &source_encoding_)) {
    reason = kNotStreamedEncodingNotSupported;
  } else {
    if (ScriptStreamingThread::Shared()->IsRunningTask()) reason = kNotStreamedThreadBusy;
  }
  if (reason < 0 && !HasUsableContext(context_state_.get())) reason = kNotStreamedContextNotValid;
  if (reason >= 0) {
    Suppress();
    RecordNotStreamingReason(script_kind_, reason);
    RecordStreamingStarted(script_kind_, 0);
    return false;
  }

  v8::Isolate* isolate = context_state_->isolate();
  source_stream_ = std::make_unique<ScriptSourceStream>();
  // The engine's record owns the forwarder and the streamer owns the stream behind it, which is
  // why source_stream_ is created first and, when the engine refuses below, reset last.
  streamed_source_ = std::make_unique<v8::ScriptCompiler::StreamedSource>(
      std::make_unique<ForwardingSourceStream>(source_stream_.get()), source_encoding_);
  v8::HandleScope handles(isolate);
  v8::Local<v8::Context> context = context_state_->GetContext();
  v8::Context::Scope in_context(context);
  // Note: this engine takes no compile options when a stream starts; the option is kept for the
  // compilation that follows.
  std::unique_ptr<v8::ScriptCompiler::ScriptStreamingTask> task(
      v8::ScriptCompiler::StartStreaming(isolate, streamed_source_.get()));
  if (task == nullptr) {
    Suppress();
    streamed_source_.reset();
    source_stream_.reset();
    RecordNotStreamingReason(script_kind_, kNotStreamedEngineRefused);
    RecordStreamingStarted(script_kind_, 0);
    return false;
  }
  // From now on DropStreamedSourceWhenUnused keeps the source, and the pending script is not told,
  // until StreamingComplete has set streaming_finished_.
  task_posted_ = true;
  ScriptStreamingThread::Shared()->PostTask(
      std::move(task), base::BindOnce(&ScriptStreamer::PostStreamingComplete,
                                      CrossThreadGcRootHandle<ScriptStreamer>(this), task_runner_));
  RecordStreamingStarted(script_kind_, 1);
  return true;
}

void ScriptStreamer::NotifyFinished(runtime_base::ScriptResource* resource) {
  KILN_CHECK(resource != nullptr && resource == resource_.get(),
             "a streamer hears only of its own resource");
  if (!decided_) {
    // The whole script arrived before enough bytes for a decision.
    RecordNotStreamingReason(script_kind_, kNotStreamedScriptTooSmall);
    RecordStreamingStarted(script_kind_, 0);
    Suppress();
  }
  // Lets the engine's task reach the end: without it the task would wait in Receive for data that
  // never comes.
  if (source_stream_ != nullptr) source_stream_->FinishInput();
  loading_finished_ = true;
  NotifyPendingScriptWhenDone();
}

// Called at both ends, by NotifyFinished and StreamingComplete, which may come in either order;
// the later one gets past the tests unless the streamer was cancelled. Without a posted task
// NotifyFinished alone is enough.
void ScriptStreamer::NotifyPendingScriptWhenDone() {
  // Note: a streamer given up after its task was posted still waits for the task to come back,
  // so that the script never runs (or its record goes) while the engine reads the stream.
  if (told_ || detached() || !loading_finished_) return;
  if (task_posted_ && !streaming_finished_) return;
  told_ = true;
  pending_script_->CheckInvariants();
  pending_script_->StreamingFinished();
}

void ScriptStreamer::PostStreamingComplete(CrossThreadGcRootHandle<ScriptStreamer> streamer,
                                           base::RefPtr<base::TaskRunner> task_runner) {
  // Moves the completion to the streamer's task runner, so its state changes there and not
  // wherever this callback is run. A handle that is empty by then drops the completion.
  task_runner->PostTask(KILN_FROM_HERE, base::BindOnce(
                                       [](CrossThreadGcRootHandle<ScriptStreamer> streamer) {
                                         if (ScriptStreamer* alive = streamer.Get())
                                           alive->StreamingComplete();
                                       },
                                       std::move(streamer)));
}

void ScriptStreamer::StreamingComplete() {
  // The flag goes first, as both calls below do nothing while a posted task counts as unfinished.
  streaming_finished_ = true;
  DropStreamedSourceWhenUnused();
  NotifyPendingScriptWhenDone();
}

void ScriptStreamer::DropStreamedSourceWhenUnused() {
  // The engine's task reads through this object until it comes back, so an early request just
  // returns; StreamingComplete asks again.
  if (task_posted_ && !streaming_finished_) return;
  if (compiled_ || suppressed_ || detached()) streamed_source_.reset();
}

void ScriptStreamer::Cancel() {
  detached_ = 1;
  resource_ = nullptr;
  pending_script_ = nullptr;
  // Wakes a task waiting in Receive, so that it can end. With the task still out the source
  // survives this call and goes in StreamingComplete.
  if (source_stream_ != nullptr) source_stream_->Cancel();
  DropStreamedSourceWhenUnused();
}

bool ScriptStreamer::CanCompileStreamed() const {
  return streamed_source_ != nullptr && streaming_finished_ && !suppressed_ && !detached() &&
         !compiled_;
}

v8::MaybeLocal<v8::Script> ScriptStreamer::CompileStreamed(v8::Local<v8::Context> context,
                                                           v8::Local<v8::String> full_source,
                                                           const v8::ScriptOrigin& origin) {
  KILN_CHECK(CanCompileStreamed(), "only a finished background parse is compiled from");
  // Set first, so the parse is used once whether or not the compilation succeeds, and so that the
  // drop below frees the source. The check above guarantees that the task has come back.
  compiled_ = true;
  v8::MaybeLocal<v8::Script> script =
      v8::ScriptCompiler::Compile(context, streamed_source_.get(), full_source, origin);
  DropStreamedSourceWhenUnused();
  return script;
}

}  // namespace engine
