/*
 * Encodes a canvas snapshot as PNG, JPEG or WebP and delivers a blob, or a failure, to a callback
 * or a promise. PNG and JPEG are encoded row by row in idle periods, while a start and a
 * completion time-out can move the remaining rows to a normal task. WebP is encoded in one piece,
 * on a pool thread when started from the main thread. state_ decides which path owns the work,
 * rows_completed_ is where the next path resumes, and delivered_ lets only the first outcome
 * through.
 */
#include "engine/html/canvas/canvas_blob_creator.h"

#include <math.h>
#include <string.h>

#include <utility>

#include "base/callback/bind.h"
#include "base/metrics/histogram.h"
#include "base/sync/held_lock.h"
#include "base/tasks/system_pool.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/callbacks/pending_promise.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/fileapi/blob.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/jpeg_row_encoder.h"
#include "gfx2d/png_row_encoder.h"
#include "gfx2d/webp_codec.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/threads/idle_tasks.h"

namespace engine {

namespace {

// The code of the failure's DOM exception (EncodingError).
constexpr int32_t kEncodingErrorCode = 30;
// Qualities used when the caller's is outside 0..1.
constexpr double kDefaultJpegQuality = 0.92;
constexpr double kDefaultWebpQuality = 0.8;

// While null, Now reads the idle clock. Deadlines and elapsed times both go through Now, so a test
// clock moves them together.
CanvasBlobCreator::Clock g_clock_for_testing = nullptr;

using CreatorHandle = GcRootHandle<CanvasBlobCreator>;

int QualityPercent(double quality, double fallback) {
  // Written as a negated range test so that NaN also takes the fallback. A quality of 0.5 gives
  // 50; 1.5 for a JPEG falls back to 0.92 and gives 92.
  if (!(quality >= 0 && quality <= 1)) quality = fallback;
  return static_cast<int>(lround(quality * 100));
}

// The snapshot as a straight-alpha RGBA bitmap, for the whole-image encoder.
bool BitmapFromRgba(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                    gfx2d::Bitmap* out) {
  if (!out->Allocate(gfx2d::ImageInfo::Make(width, height, gfx2d::ColorType::kRgba8888,
                                            gfx2d::AlphaType::kUnpremul))) {
    return false;
  }
  const size_t row = static_cast<size_t>(width) * 4;
  for (int32_t y = 0; y < height; ++y) {
    // Copying through GetRow keeps the code independent of the bitmap's row spacing; the source
    // rows are packed at width * 4 bytes.
    memcpy(out->GetRow(y), pixels.data() + row * static_cast<size_t>(y), row);
  }
  return true;
}

// A failed bitmap allocation ends the chain here, and the encoder is not called.
bool EncodeWholeWebp(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                     double quality, std::vector<uint8_t>* out) {
  gfx2d::Bitmap bitmap;
  return BitmapFromRgba(pixels, width, height, &bitmap) &&
         gfx2d::EncodeWebp(bitmap, static_cast<float>(QualityPercent(quality, kDefaultWebpQuality)),
                           out);
}

}  // namespace

// --- Frame task runners ---

void FrameTaskRunners::Set(int32_t type, base::RefPtr<base::TaskRunner> runner) {
  // The lock is needed because EncodeOnBackgroundThread looks up runners from a pool thread.
  base::HeldLock held(&lock_);
  runners_[type] = std::move(runner);
}

base::RefPtr<base::TaskRunner> FrameTaskRunners::Get(int32_t type) {
  base::HeldLock held(&lock_);
  auto found = runners_.find(type);
  // The caller gets its own reference, taken under the lock, so the runner outlives a later Set
  // for the same type.
  return found == runners_.end() ? nullptr : found->second;
}

base::RefPtr<FrameTaskRunners> CreateFrameTaskRunners(Document& document) {
  auto runners = base::MakeRefCounted<FrameTaskRunners>();
  base::RefPtr<base::TaskRunner> runner =
      DomServices::Current().html->TaskRunnerFor(document, CanvasBlobCreator::kCanvasBlobTaskType);
  // Without a runner for the document the map stays empty, Get returns null, and the callers fall
  // back to another runner.
  if (runner != nullptr) runners->Set(CanvasBlobCreator::kCanvasBlobTaskType, std::move(runner));
  return runners;
}

// --- Histograms ---

void RecordBlobCreatorStatus(int32_t state) {
  // Looked up once, on the first call, and kept for the life of the process.
  static base::Histogram* const histogram = base::LinearBucketHistogram::GetOrCreate(
      kBlobCreatorStatusHistogram, 1, 6, 7, base::kReportingFlag);
  if (histogram != nullptr) histogram->Add(state);
}

// Stage and format index the name table. WebP has only a total time because it does not pass
// through the idle stages; its null names end the call early.
void RecordBlobCreatorElapsed(int32_t stage, int32_t mime_kind, double seconds) {
  static constexpr const char* kNames[3][3] = {
      {"Kiln.Canvas.ToBlob.IdleWait.PNG", "Kiln.Canvas.ToBlob.IdleWait.JPEG", nullptr},
      {"Kiln.Canvas.ToBlob.IdleEncode.PNG", "Kiln.Canvas.ToBlob.IdleEncode.JPEG", nullptr},
      {"Kiln.Canvas.ToBlob.Total.PNG", "Kiln.Canvas.ToBlob.Total.JPEG",
       "Kiln.Canvas.ToBlob.Total.WebP"}};
  static base::Histogram* histograms[3][3] = {};
  if (stage < 0 || stage > 2 || mime_kind < 0 || mime_kind > 2) return;
  const char* name = kNames[stage][mime_kind];
  if (name == nullptr) return;
  // A reference into the cache, so the assignment below fills the slot for later calls.
  base::Histogram*& histogram = histograms[stage][mime_kind];
  if (histogram == nullptr) {
    histogram = base::Histogram::GetOrCreate(name, 0, 10'000'000, 50, base::kReportingFlag);
    if (histogram == nullptr) return;
  }
  double micros = seconds * 1'000'000;
  // The negated test turns NaN as well as negative times into 0. The upper clamp of 2,000,000,000
  // microseconds, which is 2000 seconds, keeps the cast within int32_t.
  if (!(micros >= 0)) micros = 0;
  if (micros > 2'000'000'000) micros = 2'000'000'000;
  histogram->Add(static_cast<int32_t>(micros));
}

// --- The creator ---

CanvasBlobCreator* CanvasBlobCreator::Create(Pixels pixel_data, int32_t mime_kind, Size size,
                                             BlobCallback* callback, double start_time,
                                             Document* document, PendingPromise* resolver) {
  auto* creator = MakeGarbageCollected<CanvasBlobCreator>();
  creator->Construct(std::move(pixel_data), mime_kind, size, callback, start_time, document,
                     resolver);
  return creator;
}

CanvasBlobCreator::CanvasBlobCreator() = default;
CanvasBlobCreator::~CanvasBlobCreator() { Destroy(); }

void CanvasBlobCreator::Construct(Pixels pixel_data, int32_t mime_kind, Size size,
                                  BlobCallback* callback, double start_time, Document* document,
                                  PendingPromise* resolver) {
  state_ = kIdleTasksNotUsed;
  pixel_data_ = std::move(pixel_data);
  mime_kind_ = mime_kind;
  size_ = size;
  // Widened before the multiplication, so a large width cannot overflow 32 bits. A width of 100
  // gives 400 bytes per row.
  row_stride_ = int64_t{size.width} * 4;
  callback_ = callback;
  start_time_ = start_time;
  document_ = document;
  resolver_ = resolver;
  // 1 settles the promise and 0 uses the callback; a resolver takes precedence when both are
  // given.
  result_kind_ = resolver != nullptr ? 1 : 0;
  if (document != nullptr) {
    frame_task_runners_ = CreateFrameTaskRunners(*document);
    task_runner_ = frame_task_runners_->Get(kCanvasBlobTaskType);
  }
  // Without a document, or when the document has no runner for this task type, results go to the
  // thread that constructs the creator.
  if (task_runner_ == nullptr && base::HasCurrentTaskRunner()) {
    task_runner_ = base::GetCurrentTaskRunner();
  }
}

void CanvasBlobCreator::Destroy() {
  // The encoders were given the address of encoded_bytes_, so they go before it is emptied.
  png_encoder_state_.reset();
  jpeg_encoder_state_.reset();
  encoded_bytes_.clear();
  // clear() keeps the capacity, so this asks for the memory itself to be given back.
  encoded_bytes_.shrink_to_fit();
  frame_task_runners_ = nullptr;
}

// These are plain pointers to collected objects. After delivery they are null, and the creator no
// longer keeps the page's objects alive.
void CanvasBlobCreator::Trace(GcTracer* tracer) const {
  tracer->TraceMember(document_);
  tracer->TraceMember(callback_);
  tracer->TraceMember(resolver_);
}

void CanvasBlobCreator::SetClockForTesting(Clock clock) { g_clock_for_testing = clock; }

double CanvasBlobCreator::Now() {
  return g_clock_for_testing != nullptr ? g_clock_for_testing()
                                        : runtime_base::IdleClockNowSeconds();
}

namespace {

// A deadline counts as near once the margin before it has begun.
bool IsDeadlineNear(double deadline) {
  // Reaching the margin exactly already counts as near, since the difference is then 0.
  return deadline - CanvasBlobCreator::kDeadlineMarginSeconds - CanvasBlobCreator::Now() <= 0;
}

}  // namespace

const char* CanvasBlobCreator::MimeTypeText(int32_t mime_kind) {
  switch (mime_kind) {
    case kMimePng:
      return "image/png";
    case kMimeJpeg:
      return "image/jpeg";
    case kMimeWebp:
      return "image/webp";
  }
  return "image/unknown";
}

// Chooses the path by format. For PNG and JPEG it only schedules: the idle start and the start
// time-out race, and whichever runs first moves state_ out of kIdleJobNotStarted.
void CanvasBlobCreator::Start(double quality) {
  if (mime_kind_ == kMimeWebp) {
    // WebP has no row encoder: one piece, on a pool thread when asked from the main thread.
    if (runtime_base::IsMainThread()) {
      // The cross-thread root handle keeps the creator alive while the pool thread holds it;
      // nothing else might refer to it by then.
      bool posted = base::PostToOsThreadPool(
          KILN_FROM_HERE,
          base::BindOnce([](CrossThreadGcRootHandle<CanvasBlobCreator> creator,
                            double quality) { creator.Get()->EncodeOnBackgroundThread(quality); },
                         CrossThreadGcRootHandle<CanvasBlobCreator>(this), quality),
          false);
      if (!posted) PostDeliverFailure();
      return;
    }
    // Off the main thread the encoding runs right here, but the result is still posted, so the
    // outcome does not arrive before Start returns.
    const bool ok =
        pixel_data_ != nullptr &&
        EncodeWholeWebp(*pixel_data_, size_.width, size_.height, quality, &encoded_bytes_);
    if (ok) {
      PostDeliverBlob();
    } else {
      PostDeliverFailure();
    }
    return;
  }
  // Set before anything is scheduled, because the idle start and the time-out both read it.
  state_ = kIdleJobNotStarted;
  if (mime_kind_ == kMimePng) {
    SchedulePngStart();
  } else {
    ScheduleJpegStart(quality);
  }
  // The time-out carries the quality because it may have to create the JPEG encoder itself.
  PostDelayedTask(KILN_FROM_HERE,
                  base::BindOnce([](CreatorHandle creator,
                                    double quality) { creator.Get()->OnStartTimeout(quality); },
                                 CreatorHandle(this), quality),
                  base::Duration::FromSecondsDouble(kStartTimeoutSeconds));
}

void CanvasBlobCreator::SchedulePngStart() {
  // The start of the wait that StartPngWhenIdle records.
  idle_start_time_ = Now();
  // The root handle in the task keeps the creator alive until the idle period comes.
  PostIdleTask(KILN_FROM_HERE,
               base::BindOnce([](CreatorHandle creator,
                                 double deadline) { creator.Get()->StartPngWhenIdle(deadline); },
                              CreatorHandle(this)));
}

void CanvasBlobCreator::ScheduleJpegStart(double quality) {
  idle_start_time_ = Now();
  PostIdleTask(KILN_FROM_HERE, base::BindOnce(
                                   [](CreatorHandle creator, double quality, double deadline) {
                                     creator.Get()->StartJpegWhenIdle(quality, deadline);
                                   },
                                   CreatorHandle(this), quality));
}

void CanvasBlobCreator::StartPngWhenIdle(double deadline) {
  // The wait is recorded even if the job was switched meanwhile, so long waits are counted too.
  RecordBlobCreatorElapsed(kBlobStageIdleWait, mime_kind_, Now() - idle_start_time_);
  // The start time-out came first and encodes in a normal task.
  if (state_ == kIdleJobSwitchedToImmediate) return;
  state_ = kIdleJobStarted;
  // The maker has already delivered the failure, so only the state remains to be set.
  if (!MakePngEncoderState()) {
    state_ = kIdleJobFailed;
    return;
  }
  EncodePngRowsWhileIdle(deadline);
}

void CanvasBlobCreator::StartJpegWhenIdle(double quality, double deadline) {
  RecordBlobCreatorElapsed(kBlobStageIdleWait, mime_kind_, Now() - idle_start_time_);
  // After a switch the normal task owns the encoder; making another one here would replace it and
  // restart the output.
  if (state_ == kIdleJobSwitchedToImmediate) return;
  state_ = kIdleJobStarted;
  if (!MakeJpegEncoderState(quality)) {
    state_ = kIdleJobFailed;
    return;
  }
  EncodeJpegRowsWhileIdle(deadline);
}

// Writes rows until the image is done or the deadline is near, and then posts itself again.
// Stopping before row 40 stores 40 in rows_completed_: rows 0 to 39 are written and the next run
// begins at 40.
void CanvasBlobCreator::EncodePngRowsWhileIdle(double deadline) {
  // The completion time-out may have come between two idle periods. The remaining rows then belong
  // to the normal task, and writing them here too would feed the encoder the same rows twice.
  if (state_ == kIdleJobSwitchedToImmediate) return;
  const double started = Now();
  const uint8_t* pixels = pixel_data_->data();
  for (int32_t row = rows_completed_; row < size_.height; ++row) {
    if (IsDeadlineNear(deadline)) {
      // Give the thread back and go on in the next idle period.
      rows_completed_ = row;
      // Summed over all idle periods, so the recorded encode time leaves out the gaps between
      // them.
      idle_encoding_time_ += Now() - started;
      PostIdleTask(KILN_FROM_HERE, base::BindOnce(
                                       [](CreatorHandle creator, double deadline) {
                                         creator.Get()->EncodePngRowsWhileIdle(deadline);
                                       },
                                       CreatorHandle(this)));
      return;
    }
    if (!png_encoder_state_->WriteRow(pixels + row_stride_ * row)) {
      state_ = kIdleJobFailed;
      DeliverFailure();
      // Delivery has dropped the pixels and the encoder, so nothing may follow it here.
      return;
    }
  }
  rows_completed_ = size_.height;
  // The output is complete only after Finish, which can fail although every row was written.
  if (!png_encoder_state_->Finish()) {
    state_ = kIdleJobFailed;
    DeliverFailure();
    return;
  }
  // Set before delivery, because DeliverBlob records state_ as the outcome.
  state_ = kIdleJobCompleted;
  idle_encoding_time_ += Now() - started;
  RecordBlobCreatorElapsed(kBlobStageIdleEncode, mime_kind_, idle_encoding_time_);
  // The blob is delivered within this idle period if time is left; otherwise a normal task does
  // it, so the idle deadline is not overrun.
  if (!IsDeadlineNear(deadline)) {
    DeliverBlob();
  } else {
    PostDeliverBlob();
  }
}

void CanvasBlobCreator::EncodeJpegRowsWhileIdle(double deadline) {
  if (state_ == kIdleJobSwitchedToImmediate) return;
  const double started = Now();
  // The encoder checks the deadline itself, using the same margin and clock. It returns the height
  // when finished, a negative number on failure, and otherwise the row to resume from.
  const int32_t rows = jpeg_encoder_state_->EncodeRowsUntil(pixel_data_->data(), rows_completed_,
                                                            kDeadlineMarginSeconds, deadline, &Now);
  idle_encoding_time_ += Now() - started;
  if (rows == size_.height) {
    rows_completed_ = rows;
    state_ = kIdleJobCompleted;
    RecordBlobCreatorElapsed(kBlobStageIdleEncode, mime_kind_, idle_encoding_time_);
    if (!IsDeadlineNear(deadline)) {
      DeliverBlob();
    } else {
      PostDeliverBlob();
    }
    return;
  }
  if (rows < 0) {
    state_ = kIdleJobFailed;
    DeliverFailure();
    return;
  }
  // With 100 rows and a result of 60, the next idle period goes on from row 60.
  rows_completed_ = rows;
  PostIdleTask(KILN_FROM_HERE, base::BindOnce(
                                   [](CreatorHandle creator, double deadline) {
                                     creator.Get()->EncodeJpegRowsWhileIdle(deadline);
                                   },
                                   CreatorHandle(this)));
}

// Acts on how far the idle job has come. A running job gets more time, a finished or failed one
// needs nothing, and one that never started is taken over by a normal task.
void CanvasBlobCreator::OnStartTimeout(double quality) {
  if (state_ == kIdleJobStarted) {
    // The idle job runs: give it until the completion time-out.
    PostDelayedTask(
        KILN_FROM_HERE,
        base::BindOnce([](CreatorHandle creator) { creator.Get()->OnCompleteTimeout(); },
                       CreatorHandle(this)),
        base::Duration::FromSecondsDouble(kCompleteTimeoutSeconds));
    return;
  }
  if (state_ != kIdleJobNotStarted) {
    SignalTimeoutPathFinished();
    return;
  }
  // The idle start never ran.
  state_ = kIdleJobSwitchedToImmediate;
  SignalJobSwitchedAtStartTimeout();
  // The idle start did not run, so no encoder exists yet. state_ is already switched, which makes
  // a late idle start return without creating a second one.
  const bool made = mime_kind_ == kMimePng ? MakePngEncoderState() : MakeJpegEncoderState(quality);
  if (!made) {
    SignalTimeoutPathFinished();
    return;
  }
  PostEncodeRemainingRows();
}

// Takes over a job that is still running in idle periods. The encoder and rows_completed_ are
// kept, so encoding goes on at the next row rather than from the beginning.
void CanvasBlobCreator::OnCompleteTimeout() {
  if (state_ != kIdleJobStarted) {
    SignalTimeoutPathFinished();
    return;
  }
  // The switch comes before the post, so an idle task that runs in between stops at its state
  // check.
  state_ = kIdleJobSwitchedToImmediate;
  SignalJobSwitchedAtCompleteTimeout();
  PostEncodeRemainingRows();
}

void CanvasBlobCreator::PostEncodeRemainingRows() {
  PostTask(KILN_FROM_HERE, base::BindOnce(
                               [](CreatorHandle creator) {
                                 CanvasBlobCreator* self = creator.Get();
                                 if (self->mime_kind_ == kMimePng) {
                                   self->EncodeRemainingPngRows();
                                 } else {
                                   self->EncodeRemainingJpegRows();
                                 }
                               },
                               CreatorHandle(this)));
}

void CanvasBlobCreator::EncodeRemainingPngRows() {
  // Both are null once a result has been delivered, so the check has to come before their use.
  bool ok = png_encoder_state_ != nullptr && pixel_data_ != nullptr;
  // Testing ok in the loop condition stops at the first row that fails, and Finish is then
  // skipped.
  for (int32_t row = rows_completed_; ok && row < size_.height; ++row) {
    ok = png_encoder_state_->WriteRow(pixel_data_->data() + row_stride_ * row);
  }
  if (ok) {
    rows_completed_ = size_.height;
    ok = png_encoder_state_->Finish();
  }
  FinishImmediateEncoding(ok);
}

void CanvasBlobCreator::EncodeRemainingJpegRows() {
  bool ok = jpeg_encoder_state_ != nullptr && pixel_data_ != nullptr &&
            jpeg_encoder_state_->EncodeRemainingRows(pixel_data_->data(), rows_completed_);
  if (ok) rows_completed_ = size_.height;
  FinishImmediateEncoding(ok);
}

void CanvasBlobCreator::FinishImmediateEncoding(bool ok) {
  // On success state_ stays kIdleJobSwitchedToImmediate, so the status histogram shows that the
  // blob came from the fallback path.
  if (!ok) state_ = kIdleJobFailed;
  // On the main thread the result is delivered directly; on another thread it goes through the
  // task runner first.
  if (runtime_base::IsMainThread()) {
    if (ok) {
      DeliverBlob();
    } else {
      DeliverFailure();
    }
  } else if (ok) {
    PostDeliverBlob();
  } else {
    PostDeliverFailure();
  }
  // Signalled last, when the result has been delivered or its delivery posted.
  SignalTimeoutPathFinished();
}

void CanvasBlobCreator::EncodeOnBackgroundThread(double quality) {
  // The output goes into a local vector that is moved into the task, so the pool thread does not
  // write encoded_bytes_.
  std::vector<uint8_t> bytes;
  const bool ok = pixel_data_ != nullptr &&
                  EncodeWholeWebp(*pixel_data_, size_.width, size_.height, quality, &bytes);
  base::RefPtr<base::TaskRunner> runner =
      frame_task_runners_ != nullptr ? frame_task_runners_->Get(kCanvasBlobTaskType) : nullptr;
  // The same fallback order as in Construct: the document's runner first, then the one kept at
  // construction.
  if (runner == nullptr) runner = task_runner_;
  if (runner == nullptr) return;
  runner->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [](CrossThreadGcRootHandle<CanvasBlobCreator> creator, std::vector<uint8_t> bytes,
             bool ok) { creator.Get()->FinishBackgroundEncoding(std::move(bytes), ok); },
          CrossThreadGcRootHandle<CanvasBlobCreator>(this), std::move(bytes), ok));
}

void CanvasBlobCreator::FinishBackgroundEncoding(std::vector<uint8_t> bytes, bool ok) {
  if (!ok) {
    DeliverFailure();
    return;
  }
  // Stored first, because DeliverBlob builds the blob from encoded_bytes_.
  encoded_bytes_ = std::move(bytes);
  DeliverBlob();
}

// The row encoders read the pixels by stride without a length, so the size must match exactly: 100
// by 50 needs 400 * 50 = 20,000 bytes. The sign tests come first because a negative height would
// turn into a huge unsigned number.
bool CanvasBlobCreator::PixelsMatchSize() const {
  return pixel_data_ != nullptr && size_.width > 0 && size_.height > 0 &&
         static_cast<uint64_t>(pixel_data_->size()) ==
             static_cast<uint64_t>(row_stride_) * static_cast<uint64_t>(size_.height);
}

// Returns false only after delivering the failure itself, so callers must not deliver it again. A
// size mismatch and an encoder that cannot be created end the same way.
bool CanvasBlobCreator::MakePngEncoderState() {
  if (PixelsMatchSize()) {
    png_encoder_state_ = gfx2d::PngRowEncoder::Create(size_.width, size_.height, &encoded_bytes_);
  }
  if (png_encoder_state_ != nullptr) return true;
  DeliverFailure();
  return false;
}

bool CanvasBlobCreator::MakeJpegEncoderState(double quality) {
  if (PixelsMatchSize()) {
    // The quality is converted to a percentage here, once; later rows need only the encoder.
    jpeg_encoder_state_ = gfx2d::JpegRowEncoder::Create(
        size_.width, size_.height, QualityPercent(quality, kDefaultJpegQuality), &encoded_bytes_);
  }
  if (jpeg_encoder_state_ != nullptr) return true;
  DeliverFailure();
  return false;
}

void CanvasBlobCreator::PostDelayedTask(const base::CodeLocation& from, base::BoundCallback task,
                                        base::Duration delay) {
  if (task_runner_ == nullptr) return;
  task_runner_->PostTaskAfter(from, std::move(task), delay);
}

void CanvasBlobCreator::PostTask(const base::CodeLocation& from, base::BoundCallback task) {
  if (task_runner_ != nullptr && task_runner_->PostTask(from, std::move(task))) return;
  // FIXME: a thread without a task runner (or one that refuses tasks) cannot deliver later;
  // the task is dropped with the job unfinished.
}

void CanvasBlobCreator::PostIdleTask(const base::CodeLocation& from,
                                     base::Callback<void(double)> task) {
  // When the thread cannot run idle tasks the job is not lost: state_ stays where it is, and the
  // next time-out finds it and moves the encoding to a normal task.
  if (!runtime_base::CanRunIdleTasks()) return;
  runtime_base::PostIdleTask(from, std::move(task));
}

void CanvasBlobCreator::PostDeliverBlob() {
  PostTask(KILN_FROM_HERE,
           base::BindOnce([](CreatorHandle creator) { creator.Get()->DeliverBlob(); },
                          CreatorHandle(this)));
}

void CanvasBlobCreator::PostDeliverFailure() {
  PostTask(KILN_FROM_HERE,
           base::BindOnce([](CreatorHandle creator) { creator.Get()->DeliverFailure(); },
                          CreatorHandle(this)));
}

void CanvasBlobCreator::DeliverBlob() {
  // Several paths can end in a delivery, for example a posted one and a direct one. The first wins
  // and the others return here, before they touch the released members.
  if (delivered_) return;
  delivered_ = true;
  // For WebP this is still kIdleTasksNotUsed, because that path leaves state_ alone.
  RecordBlobCreatorStatus(state_);
  RecordBlobCreatorElapsed(kBlobStageTotal, mime_kind_, Now() - start_time_);
  Blob* blob =
      Blob::CreateFromBytes(encoded_bytes_.data(), encoded_bytes_.size(), MimeTypeText(mime_kind_));
  if (result_kind_ == 1) {
    // A promise is settled right here, while a callback gets a task of its own, so the page's code
    // does not run inside the encoding step.
    resolver_->Settle(blob, PendingPromise::kToBeResolved);
  } else if (callback_ != nullptr) {
    // The task roots the callback and the blob itself, because the creator drops its callback
    // below and does not keep the blob.
    PostTask(KILN_FROM_HERE,
             base::BindOnce([](GcRootHandle<BlobCallback> callback,
                               GcRootHandle<Blob> blob) { callback.Get()->Invoke(blob.Get()); },
                            GcRootHandle<BlobCallback>(callback_), GcRootHandle<Blob>(blob)));
  }
  ReleasePageReferences();
}

void CanvasBlobCreator::DeliverFailure() {
  if (delivered_) return;
  delivered_ = true;
  RecordBlobCreatorStatus(state_);
  if (result_kind_ == 1) {
    RefString message;
    MakeRefString(&message, kBlobCreatorFailureMessage);
    // The promise is rejected with a DOM exception, whereas a callback has no error argument and
    // is called with null instead.
    resolver_->Settle(CreateErrorFromCode(kEncodingErrorCode, message, RefString()),
                      PendingPromise::kToBeRejected);
  } else if (callback_ != nullptr) {
    PostTask(
        KILN_FROM_HERE,
        base::BindOnce([](GcRootHandle<BlobCallback> callback) { callback.Get()->Invoke(nullptr); },
                       GcRootHandle<BlobCallback>(callback_)));
  }
  ReleasePageReferences();
}

// The last step of both deliveries. The page's objects, the pixels and the encoders can go now,
// even if a pending task still keeps the creator alive. The encoded bytes stay until Destroy.
void CanvasBlobCreator::ReleasePageReferences() {
  pixel_data_ = nullptr;
  document_ = nullptr;
  frame_task_runners_ = nullptr;
  callback_ = nullptr;
  resolver_ = nullptr;
  png_encoder_state_.reset();
  jpeg_encoder_state_.reset();
}

}  // namespace engine
