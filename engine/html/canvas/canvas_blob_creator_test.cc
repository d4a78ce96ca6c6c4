#include "engine/html/canvas/canvas_blob_creator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/sample_store.h"
#include "base/tasks/task_loop.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/fileapi/blob.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/jpeg_codec.h"
#include "gfx2d/png_codec.h"
#include "gfx2d/webp_codec.h"
#include "runtime_base/threads/idle_tasks.h"

namespace engine {
namespace {

// What the callback was given: the blob's type and size, or "null".
class RecordingCallback final : public BlobCallback {
 public:
  explicit RecordingCallback(std::string* log, base::LoopRun* run = nullptr)
      : log_(log), run_(run) {}
  void Invoke(Blob* blob) override {
    *log_ += blob == nullptr ? std::string("callback:null ")
                             : "callback:" + RefStringToUtf8(blob->type()) + " ";
    if (run_ != nullptr) run_->Quit();
  }

 private:
  std::string* log_;
  base::LoopRun* run_;
};

// Keeps the time-out tasks for the test to run, optionally leaves the idle start to the test,
// and logs the hooks and deliveries with the state at that moment.
class RecordingCreator final : public CanvasBlobCreator {
 public:
  RecordingCreator(std::string* log, bool post_idle_start)
      : log_(log), post_idle_(post_idle_start) {}

  void RunDelayedTask(size_t index) {
    base::BoundCallback task = std::move(delayed_.at(index));
    std::move(task).Run();
  }
  size_t delayed_count() const { return delayed_.size(); }
  const std::vector<uint8_t>& delivered_bytes() const { return delivered_bytes_; }

 protected:
  void SignalJobSwitchedAtStartTimeout() override { *log_ += "switched-at-start "; }
  void SignalJobSwitchedAtCompleteTimeout() override { *log_ += "switched-at-complete "; }
  void SignalTimeoutPathFinished() override { *log_ += "path-finished "; }
  void SchedulePngStart() override {
    if (post_idle_) CanvasBlobCreator::SchedulePngStart();
  }
  void ScheduleJpegStart(double quality) override {
    if (post_idle_) CanvasBlobCreator::ScheduleJpegStart(quality);
  }
  void PostDelayedTask(const base::CodeLocation&, base::BoundCallback task,
                       base::Duration) override {
    delayed_.push_back(std::move(task));
  }
  void DeliverBlob() override {
    *log_ += "blob@" + std::to_string(state()) + " ";
    delivered_bytes_ = encoded_bytes();
    CanvasBlobCreator::DeliverBlob();
  }
  void DeliverFailure() override {
    *log_ += "failure@" + std::to_string(state()) + " ";
    CanvasBlobCreator::DeliverFailure();
  }

 private:
  std::string* log_;
  bool post_idle_;
  std::vector<base::BoundCallback> delayed_;
  std::vector<uint8_t> delivered_bytes_;
};

// A 6 x 5 opaque image, each row a flat colour: row y is (40 y, 200 - 30 y, 90, 255).
constexpr int32_t kWidth = 6;
constexpr int32_t kHeight = 5;
CanvasBlobCreator::Pixels MakeRows() {
  auto pixels = std::make_shared<std::vector<uint8_t>>();
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      pixels->insert(pixels->end(),
                     {static_cast<uint8_t>(40 * y), static_cast<uint8_t>(200 - 30 * y), 90, 255});
    }
  }
  return pixels;
}

// Decodes what the creator delivered and checks the size and row 3's colour.
void ExpectImageOfRows(int32_t kind, const std::vector<uint8_t>& bytes) {
  gfx2d::Bitmap decoded;
  const bool ok = kind == CanvasBlobCreator::kMimePng
                      ? gfx2d::DecodePng(bytes.data(), bytes.size(), &decoded)
                  : kind == CanvasBlobCreator::kMimeJpeg
                      ? gfx2d::DecodeJpeg(bytes.data(), bytes.size(), &decoded)
                      : gfx2d::DecodeWebp(bytes.data(), bytes.size(), &decoded);
  ASSERT_TRUE(ok);
  EXPECT_EQ(decoded.width(), kWidth);
  EXPECT_EQ(decoded.height(), kHeight);
  const uint32_t color = decoded.GetColor(2, 3);
  const int slack = kind == CanvasBlobCreator::kMimePng ? 0 : 12;
  const int expected[] = {255, 120, 110, 90};
  for (int channel = 0; channel < 4; ++channel) {
    const int actual = static_cast<int>((color >> (24 - 8 * channel)) & 255);
    EXPECT_NEAR(actual, expected[channel], slack) << "channel " << channel;
  }
}

// A clock that moves on by a second at every read, so an idle slice ends after a row or two.
double g_ticks = 0;
double TickingClock() { return g_ticks += 1; }

int32_t StatusCount() {
  base::HistogramRoot* histogram =
      base::HistogramRegistry::FindHistogram(kBlobCreatorStatusHistogram);
  return histogram == nullptr ? 0 : histogram->CopySamples()->TotalCount();
}

class CanvasBlobCreatorTest : public DomTest {
 protected:
  CanvasBlobCreatorTest() : loop_(base::TaskLoop::kTypeDefault), idle_(&loop_) {}
  void TearDown() override {
    CanvasBlobCreator::SetClockForTesting(nullptr);
    DomTest::TearDown();
  }

  RecordingCreator* NewCreator(int32_t kind, bool post_idle_start,
                               CanvasBlobCreator::Pixels pixels = MakeRows()) {
    auto* creator = MakeGarbageCollected<RecordingCreator>(&log_, post_idle_start);
    callback_ = MakeGarbageCollected<RecordingCallback>(&log_, &run_);
    creator->Construct(std::move(pixels), kind, {kWidth, kHeight}, callback_.Get(), 0, nullptr,
                       nullptr);
    creator_ = creator;
    return creator;
  }
  void RunUntilIdle() {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }

  base::TaskLoop loop_;
  runtime_base::IdleTaskQueue idle_;
  base::LoopRun run_;
  std::string log_;
  GcRootHandle<RecordingCreator> creator_;
  GcRootHandle<RecordingCallback> callback_;
};

const struct {
  int32_t kind;
  const char* type;
} kRowKinds[] = {{CanvasBlobCreator::kMimePng, "image/png"},
                 {CanvasBlobCreator::kMimeJpeg, "image/jpeg"}};

// Idle time comes: every row is written in it, and the start time-out then finds nothing to do.
TEST_F(CanvasBlobCreatorTest, RowsAreEncodedInIdleTime) {
  for (const auto& c : kRowKinds) {
    SCOPED_TRACE(c.type);
    log_.clear();
    RecordingCreator* creator = NewCreator(c.kind, true);
    creator->Start(0.9);
    EXPECT_EQ(creator->state(), kIdleJobNotStarted);
    RunUntilIdle();
    EXPECT_EQ(log_, std::string("blob@2 callback:") + c.type + " ");
    EXPECT_FALSE(creator->holds_page_references());
    ExpectImageOfRows(c.kind, creator->delivered_bytes());
    ASSERT_EQ(creator->delayed_count(), 1u);
    creator->RunDelayedTask(0);
    EXPECT_EQ(log_, std::string("blob@2 callback:") + c.type + " path-finished ");
  }
}

// A thread that is never idle: the start time-out switches the job to state 4 and encodes every
// row in one task; the idle start that comes afterwards does nothing.
TEST_F(CanvasBlobCreatorTest, StartTimeOutEncodesEverythingAtOnce) {
  for (const auto& c : kRowKinds) {
    SCOPED_TRACE(c.type);
    log_.clear();
    RecordingCreator* creator = NewCreator(c.kind, true);
    creator->Start(0.9);
    creator->RunDelayedTask(0);
    EXPECT_EQ(creator->state(), kIdleJobSwitchedToImmediate);
    RunUntilIdle();
    EXPECT_EQ(log_, std::string("switched-at-start blob@4 path-finished callback:") + c.type + " ");
    EXPECT_EQ(creator->delayed_count(), 1u);
    ExpectImageOfRows(c.kind, creator->delivered_bytes());
  }
}

// An idle job that starts but gets too little time: the completion time-out finishes it from the
// last completed row.
TEST_F(CanvasBlobCreatorTest, StarvedIdleJobFinishesAfterTheCompletionTimeOut) {
  CanvasBlobCreator::SetClockForTesting(&TickingClock);
  for (const auto& c : kRowKinds) {
    SCOPED_TRACE(c.type);
    log_.clear();
    RecordingCreator* creator = NewCreator(c.kind, false);
    creator->Start(0.9);
    g_ticks = 0;
    if (c.kind == CanvasBlobCreator::kMimePng) {
      creator->StartPngWhenIdle(4.5);
    } else {
      creator->StartJpegWhenIdle(0.9, 4.5);
    }
    EXPECT_EQ(creator->state(), kIdleJobStarted);
    EXPECT_GT(creator->rows_completed(), 0);
    EXPECT_LT(creator->rows_completed(), kHeight);
    creator->RunDelayedTask(0);  // the start time-out: the job runs, so wait longer
    ASSERT_EQ(creator->delayed_count(), 2u);
    creator->RunDelayedTask(1);  // the completion time-out
    EXPECT_EQ(creator->state(), kIdleJobSwitchedToImmediate);
    RunUntilIdle();  // the reposted idle slice stops at once; the rest is encoded in a task
    EXPECT_EQ(log_,
              std::string("switched-at-complete blob@4 path-finished callback:") + c.type + " ");
    ExpectImageOfRows(c.kind, creator->delivered_bytes());
  }
}

// An encoder that cannot be made (the snapshot is short) fails the job once, the callback getting
// no blob, on the idle path and on the time-out path alike.
TEST_F(CanvasBlobCreatorTest, EncoderThatCannotBeMadeDeliversNoBlobOnce) {
  base::HistogramRegistry::Instance();
  auto short_pixels = std::make_shared<std::vector<uint8_t>>(kWidth * 4);
  for (bool idle : {true, false}) {
    SCOPED_TRACE(idle ? "idle start" : "start time-out");
    log_.clear();
    const int32_t before = StatusCount();
    RecordingCreator* creator = NewCreator(CanvasBlobCreator::kMimeJpeg, idle, short_pixels);
    creator->Start(0.5);
    if (idle) {
      RunUntilIdle();
      EXPECT_EQ(creator->state(), kIdleJobFailed);
    }
    creator->RunDelayedTask(0);
    RunUntilIdle();
    EXPECT_EQ(log_, idle ? "failure@1 callback:null path-finished "
                         : "switched-at-start failure@4 path-finished callback:null ");
    EXPECT_EQ(StatusCount(), before + 1);
    EXPECT_FALSE(creator->holds_page_references());
  }
}

// WebP asked on the main thread is encoded on a pool thread, with no idle task or time-out.
TEST_F(CanvasBlobCreatorTest, WebpIsEncodedOnAPoolThread) {
  RecordingCreator* creator = NewCreator(CanvasBlobCreator::kMimeWebp, true);
  creator->Start(1.0);
  EXPECT_EQ(idle_.pending_count(), 0u);
  EXPECT_EQ(creator->delayed_count(), 0u);
  run_.Run();  // the callback quits it
  EXPECT_EQ(log_, "blob@5 callback:image/webp ");
  ExpectImageOfRows(CanvasBlobCreator::kMimeWebp, creator->delivered_bytes());
}

}  // namespace
}  // namespace engine
