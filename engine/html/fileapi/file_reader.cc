#include "engine/html/fileapi/file_reader.h"

#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "base/time/time_values.h"
#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/dom/events/progress_event.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/fileapi/blob.h"
#include "engine/html/fileapi/reader_throttling.h"
#include "runtime_base/process/script_engine_support.h"
#include "runtime_base/text/text_encoding.h"

namespace engine {
namespace {

double MonotonicMilliseconds() {
  return static_cast<double>(base::MonotonicTime::Now().ToMicroseconds()) / 1000.0;
}

// AbortError.
constexpr int32_t kFileReaderAbortErrorCode = 17;

FileReader::Clock g_clock = &MonotonicMilliseconds;

// The name a debugger shows for a read's asynchronous task.
constexpr char kReadTaskName[] = "FileReader";

// The debugger of the engine instance the reader's events run on: the main one for a document's
// reader, else the calling thread's. Null when none is attached.
EngineDebuggerLink* DebuggerOf(ExecutionContext* context) {
  v8::Isolate* isolate = context != nullptr && context->IsDocument()
                             ? MainEngineInstance()
                             : runtime_base::CurrentScriptIsolateIfAny();
  return isolate != nullptr ? EngineDebuggerLink::From(isolate) : nullptr;
}

// Marks the events fired inside it as running the reader's asynchronous task.
class AsyncTaskScope {
 public:
  AsyncTaskScope(ExecutionContext* context, const void* task)
      : link_(DebuggerOf(context)), task_(task) {
    if (link_ != nullptr) link_->AsyncTaskStarted(task_);
  }
  ~AsyncTaskScope() {
    if (link_ != nullptr) link_->AsyncTaskFinished(task_);
  }
  AsyncTaskScope(const AsyncTaskScope&) = delete;
  AsyncTaskScope& operator=(const AsyncTaskScope&) = delete;

 private:
  EngineDebuggerLink* link_;
  const void* task_;
};

// Sets the flag for a scope and restores its earlier value after.
class ScopedFlag {
 public:
  explicit ScopedFlag(bool* flag) : flag_(flag), saved_(*flag) { *flag = true; }
  ~ScopedFlag() { *flag_ = saved_; }

 private:
  bool* flag_;
  bool saved_;
};

}  // namespace

void FileReader::SetClockForTesting(Clock clock) {
  g_clock = clock != nullptr ? clock : &MonotonicMilliseconds;
}

FileReader* FileReader::Create(ExecutionContext* context) {
  return MakeGarbageCollected<FileReader>(context);
}

FileReader::FileReader(ExecutionContext* context) {
  SetContext(context);
  TrackedObjectMixin::Construct();
}

FileReader::~FileReader() = default;

void FileReader::ReadInternal(Blob* blob, BlobReadKind read_kind, BindingErrorState* errors) {
  if (ready_state_ == kLoading) {
    errors->ThrowDomException(kInvalidStateErrorCode, "The reader is reading a blob already.");
    return;
  }
  if (blob->closed()) {
    errors->ThrowDomException(kInvalidStateErrorCode,
                              blob->IsFile() ? "The file is closed." : "The blob is closed.");
    return;
  }
  ExecutionContext* context = this->context();
  if (context == nullptr) {
    errors->ThrowDomException(kFileReaderAbortErrorCode,
                              "Reading from a detached FileReader is not supported.");
    return;
  }
  if (context->IsDocument() && static_cast<Document*>(context)->frame() == nullptr) {
    errors->ThrowDomException(kFileReaderAbortErrorCode,
                              "Reading from a Document-detached FileReader is not supported.");
    return;
  }
  blob_data_ = blob->data_handle();
  blob_type_ = blob->type();
  read_kind_ = read_kind;
  ready_state_ = kLoading;
  loading_state_ = kLoadingPending;
  error_ = nullptr;
  ++read_generation_;
  ReaderThrottling* throttling = ReaderThrottling::From(context);
  if (throttling == nullptr) return;
  if (EngineDebuggerLink* link = DebuggerOf(context)) link->AsyncTaskScheduled(kReadTaskName, this);
  throttling->PushReader(this);
}

void FileReader::ExecutePendingRead() {
  loading_state_ = kLoadingRunning;
  // The loader this replaces may be the one calling us (a read started from its load or
  // loadend handler): it dies only once that call has returned.
  if (loader_) RetireLoader(std::move(loader_));
  loader_ = std::make_unique<BlobReadLoader>(read_kind_, this);
  if (!encoding_.IsEmpty()) {
    loader_->set_encoding(runtime_base::FindTextEncoding(RefStringToUtf8(encoding_)));
  }
  loader_->set_data_type(blob_type_);
  last_progress_time_ = 0;
  // Start may fail at once and call OnFailed, which may start another read that replaces the
  // loader: hold this one until Start returns.
  BlobReadLoader* loader = loader_.get();
  base::RefPtr<BlobDataHandle> data = std::move(blob_data_);
  loader->Start(context(), std::move(data));
}

void FileReader::RetireLoader(std::unique_ptr<BlobReadLoader> loader) {
  loader->Cancel();
  if (base::HasCurrentTaskRunner()) {
    base::GetCurrentTaskRunner()->PostTask(
        KILN_FROM_HERE, base::BindOnce([](std::unique_ptr<BlobReadLoader>) {}, std::move(loader)));
    return;
  }
  retired_loaders_.push_back(std::move(loader));
}

void FileReader::FireEvent(const char* type) {
  bool computable = false;
  uint64_t loaded = 0;
  uint64_t total = 0;
  if (loader_) {
    computable = loader_->total_bytes() >= 0;
    loaded = static_cast<uint64_t>(loader_->bytes_loaded());
    total = static_cast<uint64_t>(std::max<int64_t>(loader_->total_bytes(), 0));
  }
  AsyncTaskScope task(context(), this);
  RefString name;
  MakeRefString(&name, type);
  DispatchTrustedEvent(ProgressEvent::Create(name, computable, loaded, total));
}

void FileReader::OnStarted() {
  if (loading_state_ == kLoadingAborted) return;
  ScopedFlag firing(&still_firing_events_);
  FireEvent("loadstart");
}

void FileReader::OnDataReceived() {
  // After an abort the read says nothing more.
  if (loading_state_ == kLoadingAborted) return;
  double now = g_clock();
  // The first chunk only starts the clock.
  if (last_progress_time_ == 0) {
    last_progress_time_ = now;
    return;
  }
  if (now - last_progress_time_ <= kProgressIntervalMs) return;
  ScopedFlag firing(&still_firing_events_);
  FireEvent("progress");
  last_progress_time_ = now;
}

void FileReader::OnFinished() {
  if (loading_state_ == kLoadingAborted) return;
  ScopedFlag firing(&still_firing_events_);
  loading_state_ = kLoadingNone;
  FireEvent("progress");
  // A progress handler may have aborted the read: then neither load nor loadend of this read.
  if (loading_state_ == kLoadingAborted) return;
  ready_state_ = kDone;
  ReaderThrottling* throttling = ReaderThrottling::From(context());
  bool was_running = throttling != nullptr && throttling->RemoveReader(this);
  FireEvent("load");
  FireEvent("loadend");
  FinishWithThrottling(was_running);
}

void FileReader::OnFailed(BlobReadError error) {
  if (loading_state_ == kLoadingAborted) return;
  ScopedFlag firing(&still_firing_events_);
  ready_state_ = kDone;
  loading_state_ = kLoadingNone;
  error_ = CreateBlobReadErrorObject(error);
  HeapWriteBarrier(this, error_);
  ReaderThrottling* throttling = ReaderThrottling::From(context());
  bool was_running = throttling != nullptr && throttling->RemoveReader(this);
  FireEvent("error");
  FireEvent("loadend");
  FinishWithThrottling(was_running);
}

void FileReader::Abort() {
  if (loading_state_ != kLoadingPending && loading_state_ != kLoadingRunning) return;
  loading_state_ = kLoadingAborted;
  ready_state_ = kDone;
  // No more bytes for this read; the loader itself goes with the termination below.
  if (loader_) loader_->Cancel();
  {
    ScopedFlag firing(&still_firing_events_);
    error_ = CreateBlobReadErrorObject(kBlobReadAborted);
    HeapWriteBarrier(this, error_);
    ReaderThrottling* throttling = ReaderThrottling::From(context());
    bool was_running = throttling != nullptr && throttling->RemoveReader(this);
    FireEvent("abort");
    FireEvent("loadend");
    FinishWithThrottling(was_running);
  }
  // The loader goes in a later task; a read started meanwhile is not this one and stays.
  ExecutionContext* context = this->context();
  if (context == nullptr) return;
  GcRootHandle<FileReader> keep(this);
  uint64_t generation = read_generation_;
  context->PostTask(
      kFileReadingTaskType, KILN_FROM_HERE,
      [keep, generation](ExecutionContext*) {
        if (keep.Get()->read_generation_ == generation) keep.Get()->Terminate();
      },
      RefString());
}

void FileReader::FinishWithThrottling(bool was_running) {
  ExecutionContext* context = this->context();
  if (context == nullptr) return;
  ReaderThrottling* throttling = ReaderThrottling::From(context);
  if (throttling == nullptr) return;
  if (was_running) throttling->ExecuteReaders();
  if (EngineDebuggerLink* link = DebuggerOf(context)) link->AsyncTaskCanceled(this);
}

void FileReader::Terminate() {
  if (loader_) {
    loader_->SetError(kBlobReadAborted);
    loader_->Cleanup();
    loader_.reset();
  }
  retired_loaders_.clear();
  ready_state_ = kDone;
  loading_state_ = kLoadingNone;
}

void FileReader::OnContextDestroyed() {
  if (loading_state_ == kLoadingAborted) return;
  if (HasPendingActivity()) {
    // The dying context's throttling forgets the reader; nothing else starts there.
    if (ReaderThrottling* throttling = ReaderThrottling::From(context())) {
      (void)throttling->RemoveReader(this);
    }
  }
  Terminate();
}

bool FileReader::HasPendingActivity() const {
  return ready_state_ == kLoading || still_firing_events_;
}

void FileReader::Trace(GcTracer* tracer) const {
  tracer->TraceMember(error_);
  EventTargetWithStore::Trace(tracer);
}

}  // namespace engine
