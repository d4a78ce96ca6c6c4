/*
 * Drives the process-wide trace recorder and passes what it recorded to a sink. StopRecording
 * turns recording off and starts a flush, which calls DeliverPiece for the pieces; that feeds each
 * text to the sink and closes it after the last. FileTraceSink joins the texts in memory and
 * writes one JSON document on Close. GetTraceController is the way in and prefers a controller
 * installed by a test.
 */
#include "runtime_base/trace/trace_controller.h"

#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/files/whole_file_io.h"
#include "base/process/logging.h"
#include "base/trace/trace_flush.h"
#include "base/trace/trace_recorder.h"

namespace runtime_base {

namespace {

TraceController* g_controller_for_testing = nullptr;

class FileTraceSink final : public TraceDataSink {
 public:
  FileTraceSink(const base::FilePath& path, base::Callback<void()> done)
      : path_(path), done_(std::move(done)) {}

  void AddTraceChunk(const std::string& chunk) override {
    if (chunk.empty()) return;
    // The comma goes before every chunk but the first, so chunks {"a":1} and {"b":2} become
    // {"a":1},{"b":2} with no trailing comma.
    if (!first_) events_ += ",";
    events_ += chunk;
    first_ = false;
  }

  void Close() override {
    if (!path_.empty()) {
      const std::string text = "{\"traceEvents\":[" + events_ + "]}\n";
      if (base::WriteWholeFile(path_, text.data(), static_cast<int>(text.size())) < 0) {
        KILN_LOG(base::kLogError) << "cannot write the trace to " << path_.ToUtf8Text();
      }
    }
    events_.clear();
    // Runs after a failed write too; the callback takes no argument, so the failure shows only in
    // the log.
    if (done_) done_.RunOnce();
  }

 private:
  const base::FilePath path_;
  base::Callback<void()> done_;
  std::string events_;
  bool first_ = true;
};

void DeliverPiece(base::RefPtr<TraceDataSink> sink, const base::TracePiece& piece, bool has_more) {
  // The piece and the end are tested apart, so a call with a null piece can still close the sink.
  if (piece != nullptr) sink->AddTraceChunk(piece->text());
  if (!has_more) sink->Close();
}

}  // namespace

bool TraceController::GetCategories(CategoriesCallback done) {
  std::vector<std::string> names;
  base::GetTraceRecorder()->ListAddedCategoryNames(&names);
  // Building a set sorts the names and folds duplicates into one.
  done.RunOnce(std::set<std::string>(names.begin(), names.end()));
  return true;
}

bool TraceController::StartRecording(const base::TraceSettings& settings,
                                     base::Callback<void()> done) {
  base::TraceRecorder* recorder = base::GetTraceRecorder();
  if (recorder->IsRecording()) return false;
  recorder->EnableModes(settings, base::kRecordingMode);
  done.RunOnce();
  return true;
}

void TraceController::StopRecording(base::RefPtr<TraceDataSink> sink) {
  base::GetTraceRecorder()->DisableModes();
  // The bound reference keeps the sink alive between pieces, and the callback is repeating because
  // it runs once per piece.
  base::FlushTrace(base::BindRepeating(&DeliverPiece, std::move(sink)),
                   /*use_worker_thread=*/false);
}

bool TraceController::GetBufferUsage(UsageCallback done) {
  const base::TraceFillState state = base::GetTraceRecorder()->GetFillState();
  // A zero capacity answers 0 instead of dividing by it; 50 events in a capacity of 200 give 0.25.
  const float fraction = state.event_capacity == 0 ? 0.0f
                                                   : static_cast<float>(state.event_count) /
                                                         static_cast<float>(state.event_capacity);
  done.RunOnce(fraction, state.event_count);
  return true;
}

TraceController* GetTraceController() {
  if (g_controller_for_testing != nullptr) return g_controller_for_testing;
  static TraceController* const controller = new TraceController;
  return controller;
}

void SetTraceControllerForTesting(TraceController* controller) {
  g_controller_for_testing = controller;
}

base::RefPtr<TraceDataSink> CreateFileTraceSink(const base::FilePath& path,
                                                base::Callback<void()> done) {
  return base::MakeRefCounted<FileTraceSink>(path, std::move(done));
}

}  // namespace runtime_base
