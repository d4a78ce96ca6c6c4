#include "app/api/page/page_load_timing_recorder.h"

#include <limits>
#include <memory>

#include "base/metrics/histogram.h"

namespace app {

namespace {

const char kRecorderKey = 0;

constexpr int32_t kMaximumMilliseconds = 3600000;
constexpr int32_t kBucketCount = 50;

}  // namespace

PageLoadTimingRecorder* PageLoadTimingRecorder::AttachTo(
    runtime_base::HostedPageContents* contents) {
  if (auto* found = static_cast<PageLoadTimingRecorder*>(contents->GetAttachment(&kRecorderKey))) {
    return found;
  }
  auto* recorder = new PageLoadTimingRecorder(contents);
  contents->SetAttachment(&kRecorderKey, std::unique_ptr<runtime_base::PageAttachment>(recorder));
  return recorder;
}

int32_t PageLoadTimingRecorder::ElapsedSample(base::WallTime start, base::WallTime now) {
  const int64_t elapsed = (now - start).ToMicroseconds();
  if (elapsed == std::numeric_limits<int64_t>::max()) return -1;
  return static_cast<int32_t>(elapsed / 1000);
}

PageLoadTimingRecorder::PageLoadTimingRecorder(runtime_base::HostedPageContents* contents)
    : contents_(contents) {
  if (contents_ != nullptr) contents_->AddLoadObserver(this);
}

PageLoadTimingRecorder::~PageLoadTimingRecorder() {
  if (contents_ != nullptr) contents_->RemoveLoadObserver(this);
}

void PageLoadTimingRecorder::OnNavigationFinished(const Navigation& navigation) {
  if (start_time_.IsNull() || !navigation.committed || navigation.is_error_page) return;
  Record(kLoadFinishedHistogram);
  start_time_ = base::WallTime();
}

bool PageLoadTimingRecorder::OnNavigationReported(const Navigation& navigation) {
  if (navigation.committed && !navigation.is_error_page) pending_ = false;
  return navigation.is_error_page;
}

void PageLoadTimingRecorder::OnSecondMilestone() {
  if (!start_time_.IsNull()) Record(kSecondMilestoneHistogram);
}

void PageLoadTimingRecorder::Record(const char* histogram) {
  base::Histogram::GetOrCreate(histogram, 1, kMaximumMilliseconds, kBucketCount,
                               base::kReportingFlag)
      ->Add(ElapsedSample(start_time_, base::WallTime::Now()));
}

void PageLoadTimingRecorder::OnContentsDestroyed() {
  contents_->RemoveLoadObserver(this);
  contents_ = nullptr;
}

void PageLoadTimingRecorder::DidStartLoading(const runtime_base::ParsedUrl&) {
  pending_ = true;
  if (start_time_.IsNull()) start_time_ = base::WallTime::Now();
}

void PageLoadTimingRecorder::DidCommitNavigation(const runtime_base::ParsedUrl&) {
  OnNavigationReported({true, false});
}

void PageLoadTimingRecorder::DidFinishLoad(const runtime_base::ParsedUrl&) {
  OnNavigationFinished({true, false});
}

void PageLoadTimingRecorder::DidFailLoad(const runtime_base::ParsedUrl&, int) {
  OnNavigationFinished({false, true});
}

}  // namespace app
