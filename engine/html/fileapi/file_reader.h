// FileReader: the script-made event target that reads one blob at a time, asynchronously, as an
// array buffer, a binary string, text or a data URL, reporting its course with progress events
// (loadstart, progress, then load, error or abort, and last loadend).
//
//   FileReader* reader = FileReader::Create(context);
//   reader->ReadInternal(blob, kBlobReadAsText, &errors);   // LOADING; queued or started
//   ...                                                     // events; then result()
//
// Each read is a BlobReadLoader whose client the reader is; ReaderThrottling limits how many of a
// context's readers load at once. A loader replaced while it is calling the reader (a new read
// started from a load or loadend handler) is destroyed only after that call has returned. The
// reader keeps its wrapper alive while it is loading or firing events. Collected; the thread of
// its context.

#ifndef ENGINE_HTML_FILEAPI_FILE_READER_H_
#define ENGINE_HTML_FILEAPI_FILE_READER_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/bindings/core/tracked_object_set.h"
#include "engine/dom/events/event_target.h"
#include "engine/html/fileapi/blob_read_loader.h"

namespace engine {

class Blob;
class BlobDataHandle;
class DomException;

class FileReader final : public EventTargetWithStore,
                         public LifecycleObserver,
                         public BlobReadClient,
                         public TrackedObjectMixin {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // Ready states.
  static constexpr int32_t kEmpty = 0;
  static constexpr int32_t kLoading = 1;
  static constexpr int32_t kDone = 2;
  // Loading states.
  static constexpr int32_t kLoadingNone = 0;
  static constexpr int32_t kLoadingPending = 1;
  static constexpr int32_t kLoadingRunning = 2;
  static constexpr int32_t kLoadingAborted = 3;
  // Progress events come at most once per this many milliseconds.
  static constexpr double kProgressIntervalMs = 50;

  static FileReader* Create(ExecutionContext* context);
  explicit FileReader(ExecutionContext* context);
  ~FileReader() override;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "FileReader"; }
  ExecutionContext* GetExecutionContext() const override { return context(); }
  void Trace(GcTracer* tracer) const override;

  // The four read methods (kinds 0 to 3): code 9 while LOADING or for a closed blob, code 17
  // without a context or in a document without a frame; then LOADING and queued.
  void ReadInternal(Blob* blob, BlobReadKind read_kind, BindingErrorState* errors);
  // readAsText's label (an unknown one reads as UTF-8).
  void SetEncoding(const RefString& label) { encoding_ = label; }
  void Abort();
  // Starts the load; the throttling calls it when the reader may run.
  void ExecutePendingRead();

  int32_t ready_state() const { return ready_state_; }
  int32_t loading_state() const { return loading_state_; }
  DomException* error() const { return error_; }
  BlobReadLoader* loader() const { return loader_.get(); }
  BlobReadKind read_kind() const { return read_kind_; }
  // 1 for the first read, counting up.
  uint64_t read_generation() const { return read_generation_; }

  // BlobReadClient.
  void OnStarted() override;
  void OnDataReceived() override;
  void OnFinished() override;
  void OnFailed(BlobReadError error) override;

  // LifecycleObserver.
  void OnContextDestroyed() override;

  // TrackedObjectMixin.
  bool HasPendingActivity() const override;
  WrappableObject* TrackedWrappable() override { return this; }

  // The clock of progress events (milliseconds); tests set their own. Null restores the
  // monotonic clock.
  using Clock = double (*)();
  static void SetClockForTesting(Clock clock);

 private:
  void FireEvent(const char* type);
  // After a removal from the throttling: lets the next readers start when this one was running.
  void FinishWithThrottling(bool was_running);
  void Terminate();
  // Destroys `loader` once the call that may be running inside it has returned.
  void RetireLoader(std::unique_ptr<BlobReadLoader> loader);

  int32_t ready_state_ = kEmpty;
  int32_t loading_state_ = kLoadingNone;
  bool still_firing_events_ = false;
  RefString blob_type_;
  base::RefPtr<BlobDataHandle> blob_data_;
  BlobReadKind read_kind_ = kBlobReadAsBinaryString;
  RefString encoding_;
  std::unique_ptr<BlobReadLoader> loader_;
  DomException* error_ = nullptr;
  double last_progress_time_ = 0;
  // Counts reads, so a termination posted by an abort leaves a later read alone.
  uint64_t read_generation_ = 0;
  // Loaders waiting for their call to return, where no task runner can take them.
  std::vector<std::unique_ptr<BlobReadLoader>> retired_loaders_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FILEAPI_FILE_READER_H_
