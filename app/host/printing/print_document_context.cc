#include "app/host/printing/print_document_context.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <utility>

#include "base/check/check.h"
#include "base/metrics/histogram.h"
#include "base/process/logging.h"

namespace app {

namespace {

// The four histograms share their layout but for the range. Each is made on first use and kept
// for the process in `*slot` (a null result is asked for again next time).
void RecordMilliseconds(std::atomic<base::Histogram*>* slot, const char* name, int32_t minimum,
                        int32_t maximum, base::Duration d) {
  base::Histogram* histogram = slot->load(std::memory_order_acquire);
  if (histogram == nullptr) {
    histogram = base::Histogram::GetOrCreate(name, minimum, maximum, 50, base::kReportingFlag);
    if (histogram == nullptr) return;
    slot->store(histogram, std::memory_order_release);
  }
  histogram->Add(DurationMilliseconds(d));
}

constinit std::atomic<base::Histogram*> g_page_render_time{nullptr};
constinit std::atomic<base::Histogram*> g_document_render_time{nullptr};
constinit std::atomic<base::Histogram*> g_document_total_time{nullptr};
constinit std::atomic<base::Histogram*> g_document_time_per_page{nullptr};

}  // namespace

base::Duration DivideDuration(base::Duration d, int64_t n) {
  int64_t microseconds = d.ToMicroseconds();
  bool overflows = n == 0 || (n == -1 && microseconds == std::numeric_limits<int64_t>::min());
  if (!overflows) return base::Duration::FromMicroseconds(microseconds / n);
  bool agree = (microseconds < 0) == (n == 0);
  return agree ? base::Duration::Max() : -base::Duration::Max();
}

int32_t DurationMilliseconds(base::Duration d) {
  if (d.IsMax()) return std::numeric_limits<int32_t>::max();
  int64_t milliseconds = d.ToMicroseconds() / 1000;
  return static_cast<int32_t>(std::clamp<int64_t>(milliseconds, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

void PrintDocumentContext::Initialize(runtime_base::EngineFrame* frame) {
  state_ = kInitialized;
  source_frame_.Reset(frame);
  source_node_ = nullptr;
}

bool PrintDocumentContext::CreateDocument(std::unique_ptr<PreparedPrintFrame> prepared,
                                          const std::vector<int32_t>& pages) {
  state_ = kRendering;
  prepared_frame_ = std::move(prepared);
  prepared_frame_->StartPrinting();
  total_page_count_ = prepared_frame_->expected_page_count();
  if (total_page_count_ == 0) {
    KILN_LOG(base::kLogError) << "the document to render has no pages";
    error_ = kDocumentErrorZeroPages;
    return false;
  }

  document_ = std::make_unique<runtime_base::RecordedDocument>();
  // The writer is made in memory; failing here means the process cannot make one at all.
  KILN_CHECK(document_->Initialize(), "the recorded document could not start");

  // The requested pages first, in ascending order, each once; numbers outside [0, total) are
  // dropped (negative ones as well as those beyond the end).
  next_page_index_ = 0;
  pages_.clear();
  for (int32_t page : pages) {
    if (page >= 0 && page < total_page_count_) pages_.push_back(page);
  }
  std::sort(pages_.begin(), pages_.end());
  pages_.erase(std::unique(pages_.begin(), pages_.end()), pages_.end());
  ready_page_count_ = static_cast<int32_t>(pages_.size());

  if (pages_.empty()) {
    ready_page_count_ = total_page_count_;
    for (int32_t page = 0; page < total_page_count_; ++page) pages_.push_back(page);
  } else {
    std::vector<int32_t> requested = pages_;
    for (int32_t page = 0; page < total_page_count_; ++page) {
      if (!std::binary_search(requested.begin(), requested.end(), page)) pages_.push_back(page);
    }
  }
  render_time_ = base::Duration();
  start_time_ = base::MonotonicTime::Now();
  return true;
}

void PrintDocumentContext::RenderedPage(base::Duration render_time) {
  render_time_ += render_time;
  RecordMilliseconds(&g_page_render_time, kPageRenderTimeHistogram, 1, 10000, render_time);
}

void PrintDocumentContext::FinalizeReadyDocument() {
  base::MonotonicTime started = base::MonotonicTime::Now();
  document_->Finish();
  if (ready_page_count_ < 1) return;
  RecordMilliseconds(&g_document_render_time, kDocumentRenderTimeHistogram, 10, 180000,
                     render_time_);
  base::Duration total = (base::MonotonicTime::Now() - started) + render_time_;
  RecordMilliseconds(&g_document_total_time, kDocumentTotalTimeHistogram, 10, 180000, total);
  RecordMilliseconds(&g_document_time_per_page, kDocumentTimePerPageHistogram, 10, 180000,
                     DivideDuration(total, static_cast<int64_t>(pages_.size())));
}

void PrintDocumentContext::Clear() {
  prepared_frame_.reset();
  document_.reset();
  pages_.clear();
  error_ = kDocumentErrorNone;
}

}  // namespace app
