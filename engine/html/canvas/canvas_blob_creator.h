// CanvasBlobCreator: turns a snapshot of a canvas's pixels into an image blob without blocking
// the page. PNG and JPEG are encoded row by row in the idle time of the asking thread, under two
// time-outs that switch to encoding the rest at once when idle time does not come; WebP is
// encoded in one piece on a pool thread. The blob goes to a script callback (the canvas
// element's request) or settles a promise (the offscreen canvas's request).
//
//   auto pixels = std::make_shared<const std::vector<uint8_t>>(std::move(rgba));
//   CanvasBlobCreator* creator = CanvasBlobCreator::Create(
//       std::move(pixels), CanvasBlobCreator::kMimePng, {w, h}, callback, now, document, nullptr);
//   creator->Start(/*quality=*/0.92);      // the blob arrives in a later task
//
// States (CanvasBlobCreatorState): 0 idle job scheduled, 1 started in idle time, 2 completed,
// 3 failed, 4 switched to immediate encoding, 5 idle tasks not used (WebP). The job ends with
// exactly one DeliverBlob or DeliverFailure, after which the creator holds nothing of the page.
//
// The pixel snapshot is 8-bit RGBA with straight alpha, width x 4 bytes a row; a snapshot whose
// length is not width x height x 4 fails the job. Lives on the collected heap of the asking thread
// (the main thread or a worker), where every task but the WebP encoding runs; posted tasks root
// the creator until they run. Subclasses (tests) replace the virtual steps; tasks call them
// through the object, so the replacements run.

#ifndef ENGINE_HTML_CANVAS_CANVAS_BLOB_CREATOR_H_
#define ENGINE_HTML_CANVAS_CANVAS_BLOB_CREATOR_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/callback/code_location.h"
#include "base/memory/ref_counted_object.h"
#include "base/sync/lock_word.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"
#include "engine/heap/gc_allocation.h"

namespace gfx2d {
class JpegRowEncoder;
class PngRowEncoder;
}  // namespace gfx2d

namespace engine {

class Blob;
class Document;
class PendingPromise;

enum CanvasBlobCreatorState : int32_t {
  kIdleJobNotStarted = 0,
  kIdleJobStarted = 1,
  kIdleJobCompleted = 2,
  kIdleJobFailed = 3,
  kIdleJobSwitchedToImmediate = 4,
  kIdleTasksNotUsed = 5,
};

// The script callback of a canvas element's blob request: run with the blob, or null when the
// encoding failed. Implementations report their own script exceptions.
class BlobCallback {
 public:
  virtual ~BlobCallback() = default;
  virtual void Invoke(Blob* blob) = 0;
  virtual void Trace(GcTracer*) const {}
};

// The cross-thread task runners of a document's frame, by task type. Any thread may read them;
// they are set on the document's thread when the creator is made.
class FrameTaskRunners final : public base::RefCountedObject {
 public:
  void Set(int32_t type, base::RefPtr<base::TaskRunner> runner);
  // The runner of `type`, or null.
  base::RefPtr<base::TaskRunner> Get(int32_t type);

 private:
  base::LockWord lock_;
  std::map<int32_t, base::RefPtr<base::TaskRunner>> runners_;
};

// The runners of `document`'s frame for the task types the creator posts to (its own and 6).
base::RefPtr<FrameTaskRunners> CreateFrameTaskRunners(Document& document);

// The stages of RecordBlobCreatorElapsed.
enum BlobCreatorStage : int32_t {
  kBlobStageIdleWait = 0,    // from scheduling the idle start to its running
  kBlobStageIdleEncode = 1,  // time spent encoding in idle tasks
  kBlobStageTotal = 2,       // from the request to the delivery
};

inline constexpr char kBlobCreatorStatusHistogram[] = "Kiln.Canvas.ToBlob.State";
inline constexpr char kBlobCreatorFailureMessage[] = "Encoding the canvas image failed.";

// Records `state` in the status histogram (six values).
void RecordBlobCreatorStatus(int32_t state);
// Records `seconds` x 1,000,000 for the stage and MIME kind: stages 0 and 1 for PNG and JPEG,
// stage 2 for all three kinds; other pairs record nothing.
void RecordBlobCreatorElapsed(int32_t stage, int32_t mime_kind, double seconds);

class CanvasBlobCreator {
 public:
  enum MimeKind : int32_t { kMimePng = 0, kMimeJpeg = 1, kMimeWebp = 2 };

  struct Size {
    int32_t width = 0;
    int32_t height = 0;
  };

  // The task type of the frame runner the creator posts to.
  static constexpr int32_t kCanvasBlobTaskType = 6;
  // How long the idle start may wait, and how long a started idle job may take, before the
  // rest is encoded at once.
  static constexpr double kStartTimeoutSeconds = 0.2;
  static constexpr double kCompleteTimeoutSeconds = 1.0;
  // The idle encoders give the thread back this long before the deadline.
  static constexpr double kDeadlineMarginSeconds = 0.001;

  using Pixels = std::shared_ptr<const std::vector<uint8_t>>;
  using Clock = double (*)();

  static CanvasBlobCreator* Create(Pixels pixel_data, int32_t mime_kind, Size size,
                                   BlobCallback* callback, double start_time, Document* document,
                                   PendingPromise* resolver);
  CanvasBlobCreator();
  virtual ~CanvasBlobCreator();
  // Fills the record; result kind 1 exactly when `resolver` is given.
  void Construct(Pixels pixel_data, int32_t mime_kind, Size size, BlobCallback* callback,
                 double start_time, Document* document, PendingPromise* resolver);
  // Releases the encoders, the bytes and the frame runners.
  void Destroy();
  void Trace(GcTracer* tracer) const;

  // Begins the job; `quality` is 0..1 for JPEG and WebP (others use a default).
  void Start(double quality);

  // Idle tasks (a deadline in seconds of the idle clock).
  void StartPngWhenIdle(double deadline);
  void StartJpegWhenIdle(double quality, double deadline);
  // Plain tasks.
  void OnStartTimeout(double quality);
  void OnCompleteTimeout();
  void EncodeRemainingPngRows();
  void EncodeRemainingJpegRows();
  // On a pool thread (WebP asked on the main thread): encodes the whole image and posts the
  // delivery back to the frame's runner of task type 6.
  void EncodeOnBackgroundThread(double quality);

  // True and an encoder made; false after delivering the failure.
  [[nodiscard]] bool MakePngEncoderState();
  [[nodiscard]] bool MakeJpegEncoderState(double quality);

  // The MIME text of a kind (a fixed fallback for others).
  static const char* MimeTypeText(int32_t mime_kind);
  // A clock in seconds standing for the idle clock; null restores it.
  static void SetClockForTesting(Clock clock);
  // The clock the creator reads: seconds of the idle clock, or the testing clock.
  static double Now();

  CanvasBlobCreatorState state() const { return state_; }
  int32_t rows_completed() const { return rows_completed_; }
  int32_t result_kind() const { return result_kind_; }
  const std::vector<uint8_t>& encoded_bytes() const { return encoded_bytes_; }
  bool holds_page_references() const {
    return pixel_data_ != nullptr || document_ != nullptr || callback_ != nullptr ||
           resolver_ != nullptr || frame_task_runners_ != nullptr;
  }

 protected:
  // Hooks told when the start or the completion time-out switches the job to immediate encoding,
  // and when a time-out path has finished; nothing by default.
  virtual void SignalJobSwitchedAtStartTimeout() {}
  virtual void SignalJobSwitchedAtCompleteTimeout() {}
  virtual void SchedulePngStart();
  virtual void ScheduleJpegStart(double quality);
  virtual void EncodePngRowsWhileIdle(double deadline);
  virtual void EncodeJpegRowsWhileIdle(double deadline);
  virtual void PostDelayedTask(const base::CodeLocation& from, base::BoundCallback task,
                               base::Duration delay);
  virtual void SignalTimeoutPathFinished() {}
  virtual void DeliverBlob();
  virtual void DeliverFailure();

 private:
  // Posts `task` to the creator's task runner at once.
  void PostTask(const base::CodeLocation& from, base::BoundCallback task);
  // Posts an idle task of the current thread; nothing on a thread without idle tasks (the
  // time-outs then take over).
  void PostIdleTask(const base::CodeLocation& from, base::Callback<void(double)> task);
  void PostDeliverBlob();
  void PostDeliverFailure();
  void PostEncodeRemainingRows();
  // The end of an immediate encoding: delivers (now on the main thread, else in a task).
  void FinishImmediateEncoding(bool ok);
  bool PixelsMatchSize() const;
  // Takes the bytes made on the pool thread and delivers them.
  void FinishBackgroundEncoding(std::vector<uint8_t> bytes, bool ok);
  void ReleasePageReferences();

  CanvasBlobCreatorState state_ = kIdleTasksNotUsed;
  std::unique_ptr<gfx2d::PngRowEncoder> png_encoder_state_;
  std::unique_ptr<gfx2d::JpegRowEncoder> jpeg_encoder_state_;
  Pixels pixel_data_;
  std::vector<uint8_t> encoded_bytes_;
  int32_t rows_completed_ = 0;
  Document* document_ = nullptr;
  Size size_;
  int64_t row_stride_ = 0;
  int32_t mime_kind_ = kMimePng;
  double start_time_ = 0;
  double idle_start_time_ = 0;
  double idle_encoding_time_ = 0;
  int32_t result_kind_ = 0;
  base::RefPtr<FrameTaskRunners> frame_task_runners_;
  BlobCallback* callback_ = nullptr;
  PendingPromise* resolver_ = nullptr;
  // The runner the creator's own tasks go to.
  base::RefPtr<base::TaskRunner> task_runner_;
  bool delivered_ = false;
};

}  // namespace engine

#endif  // ENGINE_HTML_CANVAS_CANVAS_BLOB_CREATOR_H_
